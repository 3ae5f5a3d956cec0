#pragma once
// "考试": the exams of every class. A new exam is described here (name, class, drill, the
// drill's own settings, attempts, grade bands) and saved as a draft; a draft can be changed
// or deleted, then opened for its class, and an open exam closed for good. An exam that has
// been opened is shown, not edited, except its grade bands, which may be corrected (its results
// are graded anew); any stored exam can be copied as a new draft. The live board of an open
// exam opens from here.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/exam/exam.h"

class Clock;
class Dialogs;
class GradeBandEditor;
class LiveBoardWindow;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TeacherData;

class ExamPage : public QWidget {
    Q_OBJECT
public:
    ExamPage(TeacherData& data, Dialogs& dialogs, Clock& clock, QWidget* parent = nullptr);

    // Reads the exams, classes and data blocks again; keeps the exam shown and what the
    // teacher is typing. A failure is told unless `tellFailure` is false.
    void reload(bool tellFailure = true);
    const QVector<Exam>& exams() const { return exams_; }
    // Shows an exam (its id) in the form; 0 starts a new one.
    void showExam(qint64 examId);
    qint64 shownExamId() const { return shownId_; }
    // The exam as the form describes it.
    Exam formExam() const;

    // The buttons' commands.
    void newExam();
    void saveExam();
    void deleteExam();
    // A new draft copied from the exam shown (for next week), shown to be renamed.
    void copyExam();
    void openExam();
    void closeExam();
    void openBoard();
    LiveBoardWindow* board() const;

signals:
    void examsEdited();

private:
    void buildControls();
    QWidget* buildForm();
    void fillList();
    void fillForm(const Exam& exam);
    void showDrillSettings();
    void updateCommands();
    const Exam* shownExam() const;
    // Runs a store call; false (after telling the user) when it failed.
    bool tryStore(const QString& what, const std::function<void()>& call);
    // Saves the corrected bands of an exam that has been opened.
    void saveBands(const Exam& exam);

    TeacherData& data_;
    Dialogs& dialogs_;
    Clock& clock_;
    QVector<Exam> exams_;
    QStringList classes_, blockTitles_;
    qint64 shownId_ = 0;
    Exam filled_;   // the exam as the form was last filled from the store
    QPointer<LiveBoardWindow> board_;

    QTableWidget* list_ = nullptr;
    QFormLayout* form_ = nullptr;
    QWidget* formPanel_ = nullptr;
    QLabel* formTitle_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* userClass_ = nullptr;
    QComboBox* drill_ = nullptr;
    QComboBox* range_ = nullptr;
    QComboBox* intDigits_ = nullptr;
    QComboBox* decDigits_ = nullptr;
    QComboBox* block_ = nullptr;
    QComboBox* mode_ = nullptr;
    QSpinBox* level_ = nullptr;
    QSpinBox* minutes_ = nullptr;
    QSpinBox* attempts_ = nullptr;
    GradeBandEditor* bands_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* boardButton_ = nullptr;
};
