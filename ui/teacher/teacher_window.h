#pragma once
// "教师管理": the teacher's console, three pages: 班级总览 (a class at a glance, its keypad
// heat map, the roster import), 考试 (exams set, opened and closed, with their live board)
// and 成绩 (ranked results and their exports). Everything it shows and changes goes through
// TeacherData. On a PC with sessions the class server refused, a fourth page shows them.
#include <QDialog>

#include "store/outbox.h"
#include "store/session_stats_store.h"

class ClassOverviewPage;
class Clock;
class Dialogs;
class ExamPage;
class QKeyEvent;
class QTabWidget;
class ResultsPage;
class TeacherData;

class TeacherWindow : public QDialog {
    Q_OBJECT
public:
    TeacherWindow(TeacherData& data, Dialogs& dialogs, Clock& clock, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    ClassOverviewPage* overviewPage() const { return overview_; }
    ExamPage* examPage() const { return exams_; }
    ResultsPage* resultsPage() const { return results_; }
    // Adds the page "未上传（N）" for the sessions this PC could not give the class server,
    // when there are any. `practiceFile` names where they stay.
    void showSetAside(const QVector<SetAsideSession>& sessions, const QString& practiceFile);

signals:
    // The teacher clicked a student of the class overview.
    void statisticsRequested(const Student& student);

protected:
    // Esc while an exam runs asks first: a key pressed by mistake should not take the board
    // and the console away in the middle of an exam.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Dialogs& dialogs_;
    QTabWidget* tabs_ = nullptr;
    ClassOverviewPage* overview_ = nullptr;
    ExamPage* exams_ = nullptr;
    ResultsPage* results_ = nullptr;
};
