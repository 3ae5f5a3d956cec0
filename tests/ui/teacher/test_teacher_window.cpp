// The teacher's console against data held in memory: the class overview with its marks,
// sorting and clicks; the roster import previewed and written all or nothing; an exam's
// life from the form; the live board and the results as reports and entries arrive; and an
// accessible name on every control.
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "support/class_sessions.h"
#include "support/fakes.h"
#include "support/memory_teacher_data.h"
#include "ui/common/fonts.h"
#include "ui/stats/keypad_heat_map.h"
#include "ui/teacher/class_overview_page.h"
#include "ui/teacher/exam_page.h"
#include "ui/teacher/grade_band_editor.h"
#include "ui/teacher/live_board_view.h"
#include "ui/teacher/live_board_window.h"
#include "ui/teacher/results_page.h"
#include "ui/teacher/roster_import_dialog.h"
#include "ui/teacher/class_focus_panel.h"
#include "ui/teacher/teacher_window.h"

namespace {
const QString kClass = QStringLiteral("会计一班");

OverviewSession Session(const QString& name, qint64 row, const QString& on, int64_t keys, int64_t wrong, double seconds)
{
    return ClassSession(kClass, name, row, on, keys, wrong, seconds);
}

struct Console {
    Console()
    {
        clock.date = QDate(2026, 3, 20);
        data.addStudent(kClass, QStringLiteral("王小明"), QStringLiteral("01"));
        data.addStudent(kClass, QStringLiteral("李华"), QStringLiteral("02"));
        data.addStudent(kClass, QStringLiteral("陈新"), QStringLiteral("03"));
        data.addStudent(QStringLiteral("会计二班"), QStringLiteral("赵强"));
        data.sessions << Session(QStringLiteral("王小明"), 5, QStringLiteral("03月18日"), 1000, 10, 600)   // 6000 KPH
                      << Session(QStringLiteral("王小明"), 2, QStringLiteral("03月10日"), 2000, 90, 600)   // 12000 KPH
                      << Session(QStringLiteral("李华"), 1, QStringLiteral("03月01日"), 500, 50, 300);     // 90 %
        data.keyCounts[kClass][size_t(PadKey::Seven)] = {100, 5};
        window = std::make_unique<TeacherWindow>(data, dialogs, clock);
    }
    template <typename T = QWidget>
    T* child(const QString& name) const
    {
        T* w = window->findChild<T*>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    QStringList row(const QString& table, int r) const
    {
        const QTableWidget* t = child<QTableWidget>(table);
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c)
            cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
        return cells;
    }
    QStringList column(const QString& table, int c) const
    {
        const QTableWidget* t = child<QTableWidget>(table);
        QStringList cells;
        for (int r = 0; r < t->rowCount(); ++r)
            cells << t->item(r, c)->text();
        return cells;
    }
    QString lastMessage() const { return dialogs.messages.isEmpty() ? QString() : dialogs.messages.back().text; }
    void click(const QString& button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }

    FakeClock clock;
    RecordingDialogs dialogs;
    MemoryTeacherData data;
    std::unique_ptr<TeacherWindow> window;
};

// Every control a user acts on in `top`, bar the editors inside spin and combo boxes.
QStringList UnnamedControls(QWidget* top)
{
    QStringList unnamed;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QAbstractItemView*>(w) || qobject_cast<QTabBar*>(w);
        const bool inner = qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget());
        if (control && !inner && w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(top) && w->accessibleName().isEmpty())
            unnamed << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    }
    return unnamed;
}
}   // namespace

class TestTeacherWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void overviewShowsEachStudentMarksAndSorts()
    {
        Console c;
        c.window->show();
        QCOMPARE(c.window->windowTitle(), QStringLiteral("教师管理"));
        QTabWidget* tabs = c.window->tabs();
        QCOMPARE((QStringList{tabs->tabText(0), tabs->tabText(1), tabs->tabText(2)}),
                 (QStringList{"班级总览", "考试", "成绩"}));
        QCOMPARE(c.child<QComboBox>("classList")->currentText(), kClass);
        QCOMPARE(c.row("overviewTable", 0),
                 (QStringList{"王小明", "01", "2", "20 分", "12000", "6000", "96.7", "03-18（2 天前）", ""}));
        QCOMPARE(c.row("overviewTable", 1),
                 (QStringList{"李华", "02", "1", "5 分", "6000", "6000", "90.0", "03-01（19 天前）",
                              "！正确率 90.0% 低于 95%；19 天没有练习"}));
        QCOMPARE(c.row("overviewTable", 2).last(), QStringLiteral("！还没有练习过"));
        QCOMPARE(c.child<QLabel>("overviewSummary")->text(), QStringLiteral("共 3 名学生，需要关注 2 名。"));
        QCOMPARE(c.child<KeypadHeatMap>("classHeatMap")->counts()[size_t(PadKey::Seven)].wrong, 5);

        // A stricter threshold marks 王小明 too, without reading the class again.
        const int reads = c.data.sessionReads;
        c.child<QDoubleSpinBox>("minAccuracy")->setValue(97);
        QCOMPARE(c.row("overviewTable", 0).last(), QStringLiteral("！正确率 96.7% 低于 97%"));
        QCOMPARE(c.data.sessionReads, reads);

        // A click on a column header sorts by its figures; a student without one sorts below.
        QTableWidget* table = c.child<QTableWidget>("overviewTable");
        QHeaderView* header = table->horizontalHeader();
        const QPoint bestKph(header->sectionViewportPosition(4) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, bestKph);
        QCOMPARE(c.column("overviewTable", 0), (QStringList{"陈新", "李华", "王小明"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, bestKph);
        QCOMPARE(c.column("overviewTable", 0), (QStringList{"王小明", "李华", "陈新"}));

        // A click on a student asks for their statistics.
        QSignalSpy asked(c.window.get(), &TeacherWindow::statisticsRequested);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(1, 3)).center());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(0).value<Student>(), (Student{kClass, QStringLiteral("李华")}));
    }

    // Under the heat map: the class's weakest pairs, of which the teacher ticks at most three
    // for 教师指定, saves them and takes them back.
    void theTeacherChoosesPairsForTheClass()
    {
        Console c;
        StudentMeasures a, b;
        const auto set = [](StudentMeasures& m, KeyPair p, double seconds) {
            m.pairs[size_t(PairIndex(p))] = {seconds, 0.0, 20, 20};
        };
        for (int to = 0; to < 4; ++to)
            set(a, {1, to}, 0.30);
        set(a, {4, 7}, 0.90);
        set(b, {4, 7}, 0.70);
        set(b, {8, 0}, 0.50);
        c.data.pairMeasures[kClass] = {a, b};
        c.window->overviewPage()->setTargetKph(10000);
        auto* panel = c.child<ClassFocusPanel>("classFocus");
        QVERIFY(panel->weakestText().startsWith(QStringLiteral("班级最弱的键对：4→7（把握度 0.45，错误率 0.0%，2 人）、8→0")));
        QCOMPARE(panel->offered().size(), size_t(6));
        QCOMPARE(panel->choiceText(), QStringLiteral("本班尚未指定键对"));

        c.click("saveClassFocus");   // nothing ticked: asked to tick first, nothing stored
        QVERIFY(c.lastMessage().contains(QStringLiteral("请先勾选")));
        QVERIFY(!c.data.focus.contains(kClass));

        for (const KeyPair p : panel->offered())
            panel->setTicked(p, true);   // the fourth and later ticks are taken back
        QCOMPARE(panel->ticked().size(), size_t(kFocusPairCount));
        c.click("saveClassFocus");
        QVERIFY(c.data.focus.value(kClass) == (std::vector<KeyPair>{{4, 7}, {8, 0}, {1, 0}}));
        QCOMPARE(panel->choiceText(), QStringLiteral("已指定：4→7  8→0  1→0"));

        c.click("clearClassFocus");
        QVERIFY(!c.data.focus.contains(kClass));
        QCOMPARE(panel->choiceText(), QStringLiteral("本班尚未指定键对"));
    }

    void rosterImportIsPreviewedThenWrittenAllOrNothing()
    {
        Console c;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("三班名单.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("班级,姓名,学号\n会计三班,孙悦,31\n会计三班,周正,32\n会计三班,王小明,33\n").toUtf8());
        f.close();
        ClassOverviewPage* page = c.window->overviewPage();

        // Someone adds 周正 while the preview is open: nothing of the file is written.
        c.dialogs.fileAnswers = {path};
        page->importRoster();
        RosterImportDialog* preview = page->importPreview();
        QVERIFY(preview && preview->isVisible());
        QCOMPARE(preview->addedTable()->rowCount(), 2);
        QCOMPARE(preview->refusedTable()->item(0, 4)->text(), QStringLiteral("名单中已有同名的学生（班级：会计一班）"));
        QCOMPARE(preview->importButton()->text(), QStringLiteral("导入这 2 名学生"));
        c.data.addStudent(QStringLiteral("会计二班"), QStringLiteral("周正"));
        const qsizetype before = c.data.students.size();
        QTest::mouseClick(preview->importButton(), Qt::LeftButton);
        QCOMPARE(c.lastMessage(), QStringLiteral("名单没有导入，一个学生也没有添加：名单中已有“周正”，名单没有改动。"));
        QCOMPARE(c.data.students.size(), before);

        // Read again, the file now offers 孙悦 alone.
        c.dialogs.fileAnswers = {path};
        page->importRoster();
        preview = page->importPreview();
        QCOMPARE(preview->refusedTable()->rowCount(), 2);
        QTest::mouseClick(preview->importButton(), Qt::LeftButton);
        QCOMPARE(c.lastMessage(), QStringLiteral("已把 1 名学生加入名单。"));
        QCOMPARE(c.data.students.back().userName, QStringLiteral("孙悦"));
        QCOMPARE(page->shownClass(), QStringLiteral("会计三班"));
        QCOMPARE(c.column("overviewTable", 0), QStringList{"孙悦"});
        // The new class can be given an exam without closing the console.
        QVERIFY(c.child<QComboBox>("examClass")->findText(QStringLiteral("会计三班")) >= 0);

        // A file that is not a roster is told by name, and nothing is previewed.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a,b\n1,2\n");
        f.close();
        c.dialogs.fileAnswers = {path};
        page->importRoster();
        QCOMPARE(c.lastMessage(), QStringLiteral("文件 三班名单.csv 的第一行应是各列的标题：班级,姓名,学号。"));
    }

    void anExamIsSetOpenedAndClosedFromTheForm()
    {
        Console c;
        c.window->show();
        c.window->tabs()->setCurrentIndex(1);
        ExamPage* page = c.window->examPage();
        c.child<QLineEdit>("examName")->setText(QStringLiteral("期中考试"));
        QComboBox* drill = c.child<QComboBox>("examDrill");
        QCOMPARE(drill->currentText(), QStringLiteral("台帐录入"));
        // Each drill shows the settings it has, and its own time limit.
        QVERIFY(c.child("examRange")->isVisible() && c.child("examIntDigits")->isVisible());
        QVERIFY(!c.child("examBlock")->isVisible() && !c.child("examMode")->isVisible());
        QCOMPARE(c.child<QSpinBox>("examMinutes")->maximum(), 30);
        drill->setCurrentText(QStringLiteral("打地鼠"));
        QVERIFY(c.child("examMode")->isVisible() && c.child("examLevel")->isVisible() && c.child("examRange")->isVisible());
        QVERIFY(!c.child("examIntDigits")->isVisible());
        drill->setCurrentText(QStringLiteral("传票录入"));
        QVERIFY(c.child("examBlock")->isVisible() && !c.child("examRange")->isVisible());
        QCOMPARE(c.child<QSpinBox>("examMinutes")->maximum(), 60);
        c.child<QSpinBox>("examMinutes")->setValue(15);

        // Bands out of order are told at once and stop the saving.
        GradeBandEditor* bands = c.child<GradeBandEditor>("examBands");
        bands->kphBox(Grade::Excellent)->setValue(7000);
        QCOMPARE(c.child<QLabel>("bandProblems")->text(),
                 QStringLiteral("优秀的速度要求（7000 击/小时）不能低于良好的（8000 击/小时）。"));
        c.click("saveExam");
        QCOMPARE(c.lastMessage(),
                 QStringLiteral("考试没有保存，请先改正：\n优秀的速度要求（7000 击/小时）不能低于良好的（8000 击/小时）。"));
        QVERIFY(c.data.examList.isEmpty());
        c.click("defaultBands");
        QVERIFY(c.child<QLabel>("bandProblems")->text().isEmpty());
        c.click("saveExam");
        QCOMPARE(c.data.examList.size(), 1);
        const Exam stored = c.data.examList.front();
        QCOMPARE(stored.state, ExamState::Draft);
        QCOMPARE(stored.drillName, QStringLiteral("传票录入"));
        QCOMPARE(stored.settings.dataBlockTitle, QStringLiteral("传票一"));
        QCOMPARE(stored.settings.minutes, 15);
        QCOMPARE(stored.bands, GradeBands{});
        QCOMPARE(page->shownExamId(), stored.id);
        QVERIFY(!c.child<QPushButton>("closeExam")->isEnabled());

        // Opened: the class may take it, and its settings no longer change (its bands alone may
        // be corrected).
        c.dialogs.askAnswers = {true};
        c.click("openExam");
        QCOMPARE(c.data.examList.front().state, ExamState::Open);
        QCOMPARE(c.data.examList.front().openedAt, c.data.now);
        QCOMPARE(c.child<QPushButton>("saveExam")->text(), QStringLiteral("保存评分标准"));
        QVERIFY(!c.child("examName")->isEnabled());
        QVERIFY(!c.child<QPushButton>("openExam")->isEnabled() && !c.child<QPushButton>("deleteExam")->isEnabled());

        // Closed for good: nothing opens it again.
        c.dialogs.askAnswers = {false};
        c.click("closeExam");
        QCOMPARE(c.data.examList.front().state, ExamState::Open);
        c.dialogs.askAnswers = {true};
        c.data.now = c.data.now.addSecs(1800);
        c.click("closeExam");
        QCOMPARE(c.data.examList.front().state, ExamState::Closed);
        QCOMPARE(c.data.examList.front().closedAt, c.data.now);
        QVERIFY(!c.child<QPushButton>("openExam")->isEnabled() && !c.child<QPushButton>("closeExam")->isEnabled());

        // A draft can go; the store's refusal of another (opened meanwhile) is told.
        c.click("newExam");
        c.child<QLineEdit>("examName")->setText(QStringLiteral("小测验"));
        c.click("saveExam");
        QCOMPARE(c.data.examList.size(), 2);
        c.data.examList.front().state = ExamState::Open;   // opened on another PC, unseen here yet
        c.dialogs.askAnswers = {true};
        c.click("deleteExam");
        QCOMPARE(c.lastMessage(), QStringLiteral("考试没有删除：这场考试已经开始，不能再修改。"));
        QCOMPARE(c.data.examList.size(), 2);
    }

    void boardAndResultsFollowTheReports()
    {
        Console c;
        Exam exam;
        exam.name = QStringLiteral("周测");
        exam.userClass = kClass;
        exam.drillName = QStringLiteral("台帐录入");
        exam.settings.minutes = 10;
        const qint64 id = c.data.createExam(exam);
        c.data.openExam(id);
        c.window->show();
        c.window->tabs()->setCurrentIndex(1);
        ExamPage* page = c.window->examPage();
        page->showExam(id);
        c.click("openBoard");
        LiveBoardWindow* board = page->board();
        QVERIFY(board && board->isVisible());
        QCOMPARE(board->countsText(), QStringLiteral("未开始 3　答题中 0　已交卷 0"));

        ProgressReport r;
        r.examId = id;
        r.userClass = kClass;
        r.userName = QStringLiteral("王小明");
        r.sequence = 1;
        r.keystrokes = 100;
        r.workSeconds = 60;
        r.secondsLeft = 240;
        c.data.report(r);
        QCOMPARE(LiveBoardView::TileLines(board->view()->students().at(0)),
                 (QStringList{"王小明", "6000 击/小时　100.0%", "100 键　剩 4:00"}));
        QCOMPARE(board->countsText(), QStringLiteral("未开始 2　答题中 1　已交卷 0"));
        // A student added to the roster after the board opened joins it.
        ProgressReport late = r;
        late.userName = QStringLiteral("新同学");
        c.data.report(late);
        QCOMPARE(board->view()->students().size(), 4);
        QCOMPARE(board->view()->students().at(3).phase, BoardPhase::Typing);

        // The finish: the entry is recorded, then the report of it arrives.
        ExamEntry entry;
        entry.userClass = kClass;
        entry.userName = QStringLiteral("王小明");
        entry.keystrokes = 1809;   // 1800 right in the exam's 10 minutes: 10800 KPH, 99.5 %
        entry.wrongKeystrokes = 9;
        entry.workSeconds = 600;
        entry.score = 90;
        entry.startedAt = c.data.now;
        entry.finishedAt = c.data.now.addSecs(600);
        c.data.entries[id] << entry;
        r.sequence = 2;
        r.finished = true;
        r.keystrokes = 1809;
        r.wrongKeystrokes = 9;
        r.workSeconds = 600;
        r.score = 90;
        c.data.report(r);
        QCOMPARE(LiveBoardView::TileLines(board->view()->students().at(0)).last(), QStringLiteral("已交卷　优秀"));

        c.window->tabs()->setCurrentIndex(2);
        ResultsPage* results = c.window->resultsPage();
        QCOMPARE(results->shownExamId(), id);
        QCOMPARE(c.row("resultsTable", 0),
                 (QStringList{"1", "王小明", "10800", "99.5", "90", "优秀", "2026-03-20 09:00:00", "2026-03-20 09:10:00"}));
        // Still running: those without an entry have not handed in yet.
        QCOMPARE(c.row("resultsTable", 1).at(5), QStringLiteral("未交卷"));
        QCOMPARE(c.child<QLabel>("gradeCounts")->text(),
                 QStringLiteral("成绩分布：优秀 1 人　良好 0 人　及格 0 人　不及格 0 人　未交卷 2 人"));

        // The projector's view, and back with Esc.
        QTest::mouseClick(board->findChild<QPushButton*>(QStringLiteral("projectorView")), Qt::LeftButton);
        QVERIFY(board->isFullScreen());
        QVERIFY(!board->findChild<QPushButton*>(QStringLiteral("closeBoard"))->isVisible());
        QTest::keyClick(board, Qt::Key_Escape);
        QVERIFY(!board->isFullScreen() && !board->projectorView());

        // The exports go where the teacher says; a name without an ending gets one.
        QTemporaryDir dir;
        c.dialogs.fileAnswers = {dir.filePath(QStringLiteral("成绩")), dir.filePath(QStringLiteral("报告.pdf"))};
        c.click("exportResultsCsv");
        QCOMPARE(c.dialogs.proposedNames.last(), QStringLiteral("考试成绩_周测_会计一班.csv"));
        QCOMPARE(c.lastMessage(), QStringLiteral("已把 3 名学生的成绩导出到文件 %1").arg(dir.filePath(QStringLiteral("成绩.csv"))));
        c.click("exportResultsPdf");
        QCOMPARE(c.lastMessage(), QStringLiteral("成绩报告已保存到文件 %1").arg(dir.filePath(QStringLiteral("报告.pdf"))));
        QVERIFY(QFile(dir.filePath(QStringLiteral("报告.pdf"))).size() > 1000);

        // Every control of the console and the board has a name a screen reader can say.
        for (int t = 0; t < 3; ++t) {
            c.window->tabs()->setCurrentIndex(t);
            QCOMPARE(UnnamedControls(c.window.get()), QStringList());
        }
        QCOMPARE(UnnamedControls(board), QStringList());
    }

    // The board tells the truth: a cut feed shows a banner on the board (no dialog) until it is
    // back, and then what was recorded meanwhile; a typing PC silent for 30 s of the clock is
    // 无响应, not a moment before, and its next report clears it.
    void theBoardTellsACutFeedAndASilentPc()
    {
        Console c;
        Exam exam;
        exam.name = QStringLiteral("周测");
        exam.userClass = kClass;
        exam.drillName = QStringLiteral("台帐录入");
        exam.settings.minutes = 10;
        const qint64 id = c.data.createExam(exam);
        c.data.openExam(id);
        c.window->show();
        c.window->tabs()->setCurrentIndex(1);
        c.window->examPage()->showExam(id);
        c.click("openBoard");
        LiveBoardWindow* board = c.window->examPage()->board();
        QVERIFY(board && board->isVisible());
        QVERIFY(!board->feedBanner()->isVisible());
        QVERIFY(!board->findChild<QPushButton*>(QStringLiteral("refreshBoard"))->isVisible());

        const int messages = c.dialogs.messages.size();
        c.data.setLiveFeedLost(true);
        QVERIFY(board->feedBanner()->isVisible());
        QVERIFY(board->feedBanner()->text().contains(QStringLiteral("连接断了")));
        QVERIFY(board->findChild<QPushButton*>(QStringLiteral("refreshBoard"))->isVisible());
        // Recorded while the feed is cut, unheard by the board.
        ProgressReport r;
        r.examId = id;
        r.userClass = kClass;
        r.userName = QStringLiteral("王小明");
        r.sequence = 1;
        r.keystrokes = 100;
        r.workSeconds = 60;
        r.secondsLeft = 540;
        c.data.reports[id] << r;
        QCOMPARE(board->countsText(), QStringLiteral("未开始 3　答题中 0　已交卷 0"));
        c.data.setLiveFeedLost(false);
        QVERIFY(!board->feedBanner()->isVisible());
        QVERIFY(!board->findChild<QPushButton*>(QStringLiteral("refreshBoard"))->isVisible());
        QCOMPARE(board->countsText(), QStringLiteral("未开始 2　答题中 1　已交卷 0"));
        QCOMPARE(c.dialogs.messages.size(), messages);

        // 王小明's PC last told the board at the read above; 李华's 10 s later.
        c.clock.advance(10);
        ProgressReport li = r;
        li.userName = QStringLiteral("李华");
        c.data.report(li);
        const auto stale = [board](int i) { return LiveBoardView::TileLines(board->view()->students().at(i)).last(); };
        c.clock.advance(19.9);
        board->markSilent();
        QCOMPARE(stale(0), QStringLiteral("100 键　剩 9:00"));
        // A change of the exam reads the board again; the silence is not forgotten.
        emit c.data.examsChanged();
        c.clock.advance(0.1);
        board->markSilent();
        QCOMPARE(stale(0), QStringLiteral("无响应　100 键　剩 9:00"));
        QCOMPARE(stale(1), QStringLiteral("100 键　剩 9:00"));
        r.sequence = 2;
        r.keystrokes = 130;
        c.data.report(r);
        QCOMPARE(stale(0), QStringLiteral("130 键　剩 9:00"));
        c.clock.advance(20);
        board->markSilent();
        QCOMPARE(stale(1), QStringLiteral("无响应　100 键　剩 9:00"));
        QCOMPARE(stale(0), QStringLiteral("130 键　剩 9:00"));
        QCOMPARE(UnnamedControls(board), QStringList());
    }

    // The teacher's day after an exam: the closed exam is copied for next week (a draft with the
    // same settings and bands), and a band corrected on the closed one grades its results anew,
    // the results page saying which bands it used; its other settings stay as they were.
    void aClosedExamIsCopiedAndGradedAgain()
    {
        Console c;
        Exam exam;
        exam.name = QStringLiteral("周测");
        exam.userClass = kClass;
        exam.drillName = QStringLiteral("台帐录入");
        exam.settings.minutes = 10;
        exam.attempts = 2;
        const qint64 id = c.data.createExam(exam);
        c.data.openExam(id);
        ExamEntry entry;
        entry.userClass = kClass;
        entry.userName = QStringLiteral("王小明");
        entry.keystrokes = 1809;   // 10800 KPH, 99.5 %: 优秀 by the default bands
        entry.wrongKeystrokes = 9;
        entry.workSeconds = 600;
        entry.startedAt = c.data.now;
        entry.finishedAt = c.data.now.addSecs(600);
        c.data.entries[id] << entry;
        c.data.closeExam(id);
        c.window->show();
        c.window->tabs()->setCurrentIndex(1);
        ExamPage* page = c.window->examPage();
        page->showExam(id);
        QVERIFY(!c.child<QLineEdit>("examName")->isEnabled());
        QVERIFY(!c.child<QSpinBox>("examMinutes")->isEnabled());
        QVERIFY(c.child<GradeBandEditor>("examBands")->isEnabled());
        QCOMPARE(c.child<QPushButton>("saveExam")->text(), QStringLiteral("保存评分标准"));

        c.click("copyExam");
        QCOMPARE(c.data.examList.size(), 2);
        const Exam copy = c.data.examList.front();
        QCOMPARE(copy.name, QStringLiteral("周测（副本）"));
        QCOMPARE(copy.state, ExamState::Draft);
        QCOMPARE(copy.settings, c.data.find(id)->settings);
        QCOMPARE(copy.attempts, 2);
        QCOMPARE(page->shownExamId(), copy.id);
        QVERIFY(c.child<QLineEdit>("examName")->isEnabled());
        QCOMPARE(c.child<QPushButton>("saveExam")->text(), QStringLiteral("保存考试"));

        page->showExam(id);
        GradeBands corrected;
        corrected.band(Grade::Excellent).minKph = 12000;
        c.child<GradeBandEditor>("examBands")->setBands(corrected);
        c.dialogs.askAnswers = {false};
        c.click("saveExam");   // not now
        QCOMPARE(c.data.find(id)->bands, GradeBands{});
        c.dialogs.askAnswers = {true};
        c.click("saveExam");
        QVERIFY(c.dialogs.messages.isEmpty() || !c.lastMessage().contains(QStringLiteral("没有保存")));
        QCOMPARE(c.data.find(id)->bands, corrected);
        QCOMPARE(c.data.find(id)->settings.minutes, 10);
        QCOMPARE(c.data.find(id)->state, ExamState::Closed);
        QCOMPARE(c.data.find(copy.id)->bands, GradeBands{});
        c.window->tabs()->setCurrentIndex(2);
        ResultsPage* results = c.window->resultsPage();
        results->showExam(id);
        QCOMPARE(c.row("resultsTable", 0).at(5), QStringLiteral("良好"));
        QVERIFY2(c.child<QLabel>("resultsInfo")->text().contains(QStringLiteral("12000")),
                 qPrintable(c.child<QLabel>("resultsInfo")->text()));
    }

    void aStoreThatFailsIsToldAndChangesNothing()
    {
        Console c;
        c.window->show();
        c.data.failWith = QStringLiteral("无法连接班级服务器。");
        c.child<QPushButton>("refreshOverview")->click();
        QCOMPARE(c.lastMessage(), QStringLiteral("读取班级失败：无法连接班级服务器。"));
        c.data.failWith.reset();
        c.window->tabs()->setCurrentIndex(1);
        c.child<QLineEdit>("examName")->setText(QStringLiteral("期中考试"));
        c.data.failWith = QStringLiteral("无法连接班级服务器。");
        c.click("saveExam");
        QCOMPARE(c.lastMessage(), QStringLiteral("考试没有保存：无法连接班级服务器。"));
        c.data.failWith.reset();
        QVERIFY(c.data.examList.isEmpty());
        QCOMPARE(c.child<QLineEdit>("examName")->text(), QStringLiteral("期中考试"));
    }

    // The results page gives attempts back: 作废中断 on an interrupted line, 允许重考 on any
    // line, each after a question and listed under the results. Opening a second exam for one
    // class warns; the close question says what closing does and how many are still typing.
    void theTeacherGivesAttemptsBackAndIsWarned()
    {
        Console c;
        QVector<qint64> ids;
        for (const QString& name : {QStringLiteral("第一周"), QStringLiteral("第二周")}) {
            Exam exam;
            exam.name = name;
            exam.userClass = kClass;
            exam.drillName = QStringLiteral("台帐录入");
            exam.settings.minutes = 10;
            ids << c.data.createExam(exam);
        }
        c.data.openExam(ids[0]);
        c.window->show();
        c.window->tabs()->setCurrentIndex(1);
        ExamPage* page = c.window->examPage();
        page->reload();
        page->showExam(ids[1]);
        c.click("openExam");
        QVERIFY2(c.dialogs.prompts.last().contains(QStringLiteral("注意：会计一班还有正在进行的考试“第一周”")),
                 qPrintable(c.dialogs.prompts.last()));

        ExamEntry cut;
        cut.userClass = kClass;
        cut.userName = QStringLiteral("王小明");
        cut.keystrokes = 300;
        cut.state = AttemptState::Interrupted;
        ExamEntry typing = cut;
        typing.userName = QStringLiteral("李华");
        typing.state = AttemptState::Typing;
        c.data.entries[ids[0]] << cut << typing;
        // Esc while exams run asks first; answered no, the console stays.
        c.dialogs.askAnswers.clear();
        QTest::keyClick(c.window.get(), Qt::Key_Escape);
        QVERIFY(c.dialogs.prompts.last().startsWith(QStringLiteral("考试“第一周”正在进行。关闭教师管理吗？")));
        QVERIFY(c.window->isVisible());
        page->showExam(ids[0]);
        c.click("closeExam");
        QVERIFY2(c.dialogs.prompts.last().endsWith(QStringLiteral("正在答题的学生半分钟内自动交卷，成绩照常记录；断网时存在电脑上的成绩，"
                                                                   "结束后 30 分钟内交上的也收下，记为迟交。\n"
                                                                   "现在还有 1 人正在答题。")),
                 qPrintable(c.dialogs.prompts.last()));

        c.window->tabs()->setCurrentIndex(2);
        ResultsPage* results = c.window->resultsPage();
        results->reload();
        results->showExam(ids[0]);
        QCOMPARE(c.row("resultsTable", 0).at(5), QStringLiteral("中断"));
        results->chooseResult(1);   // 李华, typing: not interrupted
        c.click("voidAttempt");
        QCOMPARE(c.lastMessage(), QStringLiteral("请先在表中选出考试中断了的学生。"));
        results->chooseResult(0);
        c.dialogs.askAnswers = {true};
        c.click("voidAttempt");
        QCOMPARE(c.dialogs.prompts.last(), QStringLiteral("作废王小明的第 1 次考试吗？\n作废后这次考试不再算作考过，也不计成绩。"));
        QCOMPARE(c.data.entries[ids[0]].size(), 1);
        results->chooseResult(0);
        c.dialogs.askAnswers = {true};
        c.click("allowRetake");
        QCOMPARE(c.data.acts[ids[0]].size(), 2);
        QCOMPARE(c.child<QLabel>("examActs")->text(),
                 QStringLiteral("老师的操作：\n2026-03-20 09:00 作废王小明的第 1 次考试（中断）\n2026-03-20 09:00 允许%1重考一次")
                     .arg(c.data.acts[ids[0]][1].userName));
    }
};

QTEST_MAIN(TestTeacherWindow)
#include "test_teacher_window.moc"
