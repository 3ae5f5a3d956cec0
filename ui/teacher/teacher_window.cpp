/*
 * Builds the teacher's console as a dialog whose tab widget holds three pages, each given the same
 * TeacherData, Dialogs and Clock. The overview page's rosterChanged makes the exam page reload,
 * and its statisticsRequested is passed on unchanged as the window's own signal. showSetAside can
 * add a further tab after construction. Escape is intercepted so that closing while an exam is
 * open needs the teacher's confirmation.
 */
#include "ui/teacher/teacher_window.h"

#include <QFont>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/dialogs.h"
#include "ui/common/placement.h"
#include "ui/teacher/class_overview_page.h"
#include "ui/teacher/exam_page.h"
#include "ui/teacher/results_page.h"
#include "ui/teacher/set_aside_page.h"
#include "ui/teacher/teacher_controls.h"

TeacherWindow::TeacherWindow(TeacherData& data, Dialogs& dialogs, Clock& clock, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      dialogs_(dialogs)
{
    setObjectName(QStringLiteral("teacherWindow"));
    setWindowTitle(QStringLiteral("教师管理"));
    setFont(QFont(QStringLiteral("微软雅黑"), 10));
    resize(1180, 760);

    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("teacherTabs"));
    tabs_->setAccessibleName(QStringLiteral("教师管理"));
    overview_ = new ClassOverviewPage(data, dialogs, clock, tabs_);
    exams_ = new ExamPage(data, dialogs, clock, tabs_);
    results_ = new ResultsPage(data, dialogs, clock, tabs_);
    overview_->setAccessibleName(QStringLiteral("班级总览"));
    exams_->setAccessibleName(QStringLiteral("考试"));
    results_->setAccessibleName(QStringLiteral("成绩"));
    // A class added on the overview can be given an exam at once.
    connect(overview_, &ClassOverviewPage::rosterChanged, exams_, [this] { exams_->reload(false); });
    tabs_->addTab(overview_, QStringLiteral("班级总览"));
    tabs_->addTab(exams_, QStringLiteral("考试"));
    tabs_->addTab(results_, QStringLiteral("成绩"));
    tabs_->tabBar()->setAccessibleName(QStringLiteral("教师管理的页面"));
    layout->addWidget(tabs_, 1);

    auto* close = CommandButton(QStringLiteral("关闭"), QStringLiteral("closeTeacher"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(overview_, &ClassOverviewPage::statisticsRequested, this, &TeacherWindow::statisticsRequested);
    PlaceOnScreen(this);
}

void TeacherWindow::showSetAside(const QVector<SetAsideSession>& sessions, const QString& practiceFile)
{
    // With nothing set aside no tab is added, so the console keeps its three pages.
    if (sessions.isEmpty())
        return;
    auto* page = new SetAsidePage(sessions, practiceFile, tabs_);
    // The count goes into the tab's title and accessible name, so three sessions read "未上传（3）".
    const QString title = QStringLiteral("未上传（%1）").arg(sessions.size());
    page->setAccessibleName(title);
    tabs_->addTab(page, title);
}

void TeacherWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        QStringList running;
        // Reads the exam page's exam list; each open exam's name is quoted and joined with "、", so
        // two open exams give "“A”、“B”".
        for (const Exam& e : exams_->exams())
            if (e.state == ExamState::Open)
                running << QStringLiteral("“%1”").arg(e.name);
        // Declining returns without passing the key on, so the dialog stays open. Any other key,
        // or Escape with no exam open, goes to QDialog's default handling.
        if (!running.isEmpty() &&
            !dialogs_.ask(QStringLiteral("考试%1正在进行。关闭教师管理吗？\n考试不会因此结束，学生可以继续答题。")
                              .arg(running.join(QStringLiteral("、"))),
                          QStringLiteral("教师管理"), MessageIcon::Question))
            return;
    }
    QDialog::keyPressEvent(event);
}
