#pragma once
// "班级总览": one class at a glance. One row per student (sessions, practice time, best and
// latest speed, accuracy, last practice, and a mark for those who need attention, with the
// two thresholds set on the page), sortable by any column; a click on a student asks for
// their statistics window; the class's keypad heat map beside the table, and under it the
// class's weakest key pairs with the teacher's choice for 教师指定; and "名单导入",
// a class roster from a CSV file, previewed before anything is written.
#include <QPointer>
#include <QWidget>

#include "core/exam/class_overview.h"
#include "print/pdf_documents.h"
#include "store/roster_store.h"
#include "store/session_stats_store.h"

class ClassFocusPanel;
class Clock;
class Dialogs;
class KeypadHeatMap;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class RosterImportDialog;
class TeacherData;

class ClassOverviewPage : public QWidget {
    Q_OBJECT
public:
    ClassOverviewPage(TeacherData& data, Dialogs& dialogs, Clock& clock, QWidget* parent = nullptr);

    // Reads the class list again, keeping the class shown when it is still there.
    void reloadClasses();
    // Shows a class (reads its sessions and keys).
    void showClass(const QString& userClass);
    QString shownClass() const;
    // The students shown, in the class's order (the table may be sorted otherwise).
    const QVector<StudentOverview>& students() const { return students_; }

    // The speed the class's key pairs are judged against (the teacher's setting).
    void setTargetKph(double kph);

    // "名单导入": asks for the file, reads it and shows what would be added and refused.
    void importRoster();
    // On the class server: one student added by hand, with an account and a slip.
    void addStudent();
    // The preview while it is open.
    RosterImportDialog* importPreview() const;

signals:
    // A student was clicked: their statistics window should open.
    void statisticsRequested(const Student& student);
    // Students were added or removed: the other pages' lists of classes are out of date.
    void rosterChanged();

private:
    void buildControls();
    void load();
    void fillTable();
    void chooseRow(int row);
    void saveSlips(const QVector<AccountSlip>& slips);
    std::optional<Student> studentOfRow(int row) const;
    void resetPassword(int row);
    void removeStudent(int row);
    void makeMissingAccounts();
    // Adds the students, all or none; `title` heads the messages, `failure` begins the refusal's.
    void commitImport(const QVector<NewUser>& students, const QString& title = QStringLiteral("名单导入"),
                      const QString& failure = QStringLiteral("名单没有导入，一个学生也没有添加："));

    TeacherData& data_;
    Dialogs& dialogs_;
    Clock& clock_;
    QVector<StudentOverview> students_;
    QPointer<RosterImportDialog> importPreview_;

    QComboBox* classList_ = nullptr;
    QDoubleSpinBox* minAccuracy_ = nullptr;
    QSpinBox* idleDays_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* summary_ = nullptr;
    KeypadHeatMap* heatMap_ = nullptr;
    ClassFocusPanel* focus_ = nullptr;
};
