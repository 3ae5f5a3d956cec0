// The main window: roster, login, adding and removing users, and the menu's keys and cues.
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "store/database.h"
#include "store/store_links.h"
#include "store/exam_store.h"
#include "store/outbox.h"
#include "store/practice_db.h"
#include "support/fakes.h"
#include "support/test_server.h"
#include "store/account_store.h"
#include "ui/storage/class_server.h"
#include "ui/common/fonts.h"
#include "app/drill_table.h"
#include "ui/main/main_window.h"
#include "ui/stats/statistics_window.h"
#include "ui/teacher/teacher_window.h"

namespace {
// One roster row for MainWindowFixture to insert. Both fields are bound as query parameters, so a
// test passes QVariant() to get a NULL class or name. The roster is then expected to show that
// side as empty, e.g. " _ 无班级" for a NULL class.
struct User {
    QVariant userClass, userName;   // an invalid QVariant stores NULL
};

// Every drill opens a plain stand-in window, so the menu is tested apart from the drills.
DrillTable standInDrills()
{
    // Starts from the real table so every entry keeps its place and name. Only `open` is replaced:
    // choosing any drill creates a parentless, and so top-level, QWidget. Tests find that widget
    // among QApplication::topLevelWidgets() and delete it themselves.
    DrillTable table = MakeDrillTable();
    for (DrillEntry& e : table)
        e.open = [](AppContext&, QWidget*, std::optional<ExamTake>) -> QWidget* { return new QWidget; };
    return table;
}

// A program folder with a practice database holding `users`, and the main window on it.
class MainWindowFixture {
public:
    // The order matters: make the database, drop its indexes, insert the rows, close the
    // connection, and only then build the window. The window's load then sees exactly these rows.
    // `drills` defaults to a fresh standInDrills() table on each construction and is moved into
    // the window.
    explicit MainWindowFixture(const QList<User>& users = {}, DrillTable drills = standInDrills())
    {
        // Creates the practice database in the fixture's folder; the index drop and the inserts
        // below run on t.store.gConn, which this opens.
        t.openPracticeDatabase();
        // As a file made before names had to be unique, so that a roster may hold one name
        // twice; loading adds the rule back when the roster allows it.
        for (const Row& r : t.store.gConn.query(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '用户'")).rows)
            t.store.gConn.execute(QStringLiteral("DROP INDEX \"%1\"").arg(r.at(0).toString()));
        // Rows go in list order with 学号 fixed at '1', which is why storedUsers reports "1" as
        // every number. The roster is expected to list them in this same order.
        for (const User& u : users)
            t.store.gConn.execute(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES (?, '1', ?)"),
                                  {u.userName, u.userClass});
        t.store.gConn.close();   // the main window opens it itself when it loads
        // Built after the close, so the window's own load is the first reader of the rows just
        // written.
        window = std::make_unique<MainWindow>(t.ctx, std::move(drills));
    }

    // Keyboard tests need this: key() sends to the window's QWindow, and the wait returns false if
    // the window never becomes active. Callers wrap it in QVERIFY.
    bool showAndActivate()
    {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    // Looks up a descendant by objectName and returns nullptr when there is none; panelShown
    // relies on that null.
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
    QListWidget* list() const { return find<QListWidget>(QStringLiteral("List1")); }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    QStringList listTexts() const
    {
        QStringList texts;
        // Reads the item texts in list order, i.e. exactly what a user sees, including the " _ "
        // joins.
        for (int i = 0; i < list()->count(); ++i)
            texts << list()->item(i)->text();
        return texts;
    }
    void clickEntry(int row)
    {
        QListWidget* l = list();
        // Clicks the centre of the item's rectangle on the viewport, so selection goes through the
        // same mouse path as a user's click and enables the buttons the way a real click does.
        // `row` must be in range.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
    }
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The int is cast back to Qt::Key so data-driven rows can carry keys as plain ints.
        // Sending to the QWindow lets the key reach whichever widget has focus, as a real key
        // press would.
        QTest::keyClick(window->windowHandle(), static_cast<Qt::Key>(qtKey), modifiers);
    }
    // The login sequence used throughout. CmdLx(0) is disabled until an entry is selected, and
    // click() on a disabled button does nothing, so the entry click must come first.
    void loginAs(int row)
    {
        clickEntry(row);
        button(QStringLiteral("CmdLx(0)"))->click();
    }
    QList<QStringList> storedUsers() const
    {
        // A separate connection on the same path and password reads what the window actually
        // committed, independent of the window's own connection.
        Database db;
        db.open(t.state.gDbPath, t.state.gDbPassword);
        QList<QStringList> rows;
        // rowid order is insertion order, so rows added later come last. A NULL column comes back
        // as a null QString, which tests compare against QString().
        for (const Row& r : db.query(QStringLiteral("SELECT 班级, 姓名, 学号 FROM 用户 ORDER BY rowid")).rows)
            rows << QStringList{r.at(0).toString(), r.at(1).toString(), r.at(2).toString()};
        return rows;
    }
    // A panel not made yet is not shown.
    bool panelShown(const QString& name) const
    {
        // Hidden is checked on the panel itself rather than visibility, so the answer does not
        // depend on whether the window has been shown.
        const QWidget* panel = find(name);
        return panel && !panel->isHidden();
    }
    // The file the sound fake is expected to record when a menu entry is opened. Tests compare
    // t.sound.waves against it.
    QString cue() const { return t.ctx.path(QStringLiteral("\\sound\\2.wav")); }

    // Declared before `window`, so the window is destroyed first; it was built on t.ctx and must
    // not outlive it.
    TestContext t;
    std::unique_ptr<MainWindow> window;
};
}   // namespace

// Each private slot is one test case. A slot with a matching `_data` slot runs once per row added
// there.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before any window in this class is built.
    void initTestCase() { InstallFontSubstitutions(); }

    void loadShowsWelcomeTextRosterAndLoginPanel()
    {
        // Two classes out of alphabetical order, an apostrophe, a NULL class and a NULL name, each
        // of which the listing must show unchanged.
        MainWindowFixture f({{QStringLiteral("二班"), QStringLiteral("赵六")},
                             {QStringLiteral("一班"), QStringLiteral("O'Neil")},
                             {QVariant(), QStringLiteral("无班级")},
                             {QStringLiteral("三班"), QVariant()}});
        QVERIFY(f.window->loaded());
        QCOMPARE(f.window->objectName(), QStringLiteral("FrmFm"));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Keyvora"));
        // Table order, not sorted; NULL shown as empty.
        QCOMPARE(f.listTexts(), (QStringList{QStringLiteral("二班 _ 赵六"), QStringLiteral("一班 _ O'Neil"),
                                             QStringLiteral(" _ 无班级"), QStringLiteral("三班 _ ")}));
        // gUserCount is the number of roster rows read at load. gMenuIndex is -1 until someone
        // logs in; loginAs makes it 0.
        QCOMPARE(f.t.state.gUserCount, int16_t(4));
        QCOMPARE(f.t.state.gMenuIndex, int16_t(-1));

        const QString welcome = QStringLiteral(
            "本软件是集单机练习和网络考试为一体数字小键盘训练软件，该软件提供了包括打地鼠、消消看、台帐录入、"
            "综合练习和传票录入等形式多样的训练形式，丰富的训练内容、科学的评价方法和方便的网络考核平台。"
            "寓练于乐，大大提高了学生的学习积极性。");
        // Fixing the length makes the slicing below exact. Six slices of 20 start at 0, 20, …,
        // 100. The sixth, mid(100, 20), returns only the remaining 113 − 100 = 13 characters, and
        // each slice is followed by "\r\n\r\n".
        QCOMPARE(welcome.size(), 113);
        QString expected;
        for (int i = 0; i < 6; ++i)
            expected += welcome.mid(20 * i, 20) + QStringLiteral("\r\n\r\n");
        QCOMPARE(f.find<QLabel>(QStringLiteral("LbTshi"))->text(), expected);

        // Before any login only the panels FraLx and ImgKJ are up, and PicCmd is disabled. Of the
        // buttons, only CmdLx(3) works until an entry is clicked, and it is the only way out of an
        // empty roster.
        QVERIFY(f.panelShown(QStringLiteral("FraLx")));
        QVERIFY(f.panelShown(QStringLiteral("ImgKJ")));
        QVERIFY(!f.panelShown(QStringLiteral("FraZc")));
        QVERIFY(!f.find(QStringLiteral("PicCmd"))->isEnabled());
        QVERIFY(!f.button(QStringLiteral("CmdLx(0)"))->isEnabled());
        QVERIFY(!f.button(QStringLiteral("CmdLx(2)"))->isEnabled());
        QVERIFY(f.button(QStringLiteral("CmdLx(3)"))->isEnabled());
        // No pictures in this program folder: each menu entry still shows its caption.
        const QStringList captions{"打地鼠 (1)", "消消看 (2)", "台帐录入(3)", "综合测试(4)",
                                   "传票录入(5)", "历史记录(6)", "用户管理(7)", "退出系统(8)", "教师管理(9)"};
        for (int i = 0; i < 9; ++i)
            QCOMPARE(f.find<QLabel>(QStringLiteral("CmdMl(%1)").arg(i))->text(), captions[i]);
        // ImgLink starts level with the first entry. Later tests check that it moves to the y of
        // whichever entry becomes highlighted.
        QCOMPARE(f.find(QStringLiteral("ImgLink"))->y(), f.find(QStringLiteral("CmdMl(0)"))->y());
    }

    // 教师管理(9): without a teacher password the student is told how one is set; with one,
    // the console opens only for the right password.
    void teacherEntryAsksForTheTeacherPassword()
    {
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        QVERIFY(f.showAndActivate());
        // Teacher entry needs a logged-in student: keys do nothing before the first login.
        f.loginAs(0);
        QStringList opened;
        // Replacing runTeacherWindow keeps the dialog from running modally and lets the test
        // inspect it. Any call records the dialog's title, so an empty `opened` proves the console
        // did not open.
        f.window->runTeacherWindow = [&](QDialog& d) {
            opened << d.windowTitle();
            auto* tabs = d.findChild<QTabWidget*>(QStringLiteral("teacherTabs"));
            QVERIFY(tabs);
            QCOMPARE(tabs->count(), 3);
            QCOMPARE(tabs->tabText(0), QStringLiteral("班级总览"));
        };
        // Keypad 9 highlights index 8, the ninth entry, and ImgLink moves to it; Return then
        // chooses it.
        f.key(Qt::Key_9, Qt::KeypadModifier);
        QCOMPARE(f.find(QStringLiteral("ImgLink"))->y(), f.find(QStringLiteral("CmdMl(8)"))->y());
        f.key(Qt::Key_Return);
        QVERIFY(opened.isEmpty());
        QVERIFY(!f.t.dialogs.messages.isEmpty());
        QVERIFY(f.t.dialogs.messages.last().text.contains(QStringLiteral("keyvora-make-db --teacher-password")));

        SetLocalTeacherPassword(f.t.store.gConn, QStringLiteral("老师"));
        // Consumed one per prompt, in order. The first chooseMenu(8) gets "学生" and reports a wrong
        // password. The second gets nullopt, a cancelled prompt with no console. The third, at the
        // later chooseMenu(8), gets the right password "老师".
        f.t.dialogs.inputAnswers = {QStringLiteral("学生"), std::nullopt, QStringLiteral("老师")};
        f.window->chooseMenu(8);
        QCOMPARE(f.t.dialogs.messages.last().text, QStringLiteral("教师密码不对，没有打开教师管理。"));
        f.window->chooseMenu(8);   // cancelled
        QVERIFY(opened.isEmpty());
        // The overview opens one statistics window per student; a second click brings it forward.
        QList<qsizetype> statistics;
        f.window->runTeacherWindow = [&](QDialog& d) {
            opened << d.windowTitle();
            auto* teacher = qobject_cast<TeacherWindow*>(&d);
            const Student zhang{QStringLiteral("一班"), QStringLiteral("张三")};
            // Requests for 张三, 张三, 李四 and 张三 give counts 1, 1, 2, 2. A repeated student adds no
            // window, and a new one adds exactly one.
            for (const Student& s : {zhang, zhang, Student{QStringLiteral("一班"), QStringLiteral("李四")}, zhang}) {
                emit teacher->statisticsRequested(s);
                statistics << d.findChildren<StatisticsWindow*>().size();
            }
        };
        f.window->chooseMenu(8);
        QCOMPARE(opened, QStringList{QStringLiteral("教师管理")});
        QCOMPARE(statistics, (QList<qsizetype>{1, 1, 2, 2}));
    }

    // On the class server the login panel asks for the student's password after the name and
    // says when it is wrong; a first password is changed (typed twice) before anything else. A
    // teacher logs in from the panel itself and lands in 教师管理 without any student.
    void serverLoginAsksForThePassword()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        // A student account on the test server, created with the first password that the login
        // below must replace.
        NewUser u{QStringLiteral("一班"), QStringLiteral("张三"), QStringLiteral("1")};
        const QString first = FirstPassword();
        QCOMPARE(AddStudentAccount(server.teacher(), u, first).result, AddUserResult::Added);
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        ClassServer link(f.t.ctx, server.appConninfo);
        // Must be set before refreshRoster so the roster and login panel are built for the class
        // server.
        f.t.ctx.server = &link;
        QVERIFY(f.showAndActivate());
        f.window->refreshRoster();
        // On the server CmdJs, the teacher's login, is shown and CmdLx(1) is hidden.
        QVERIFY(!f.button(QStringLiteral("CmdJs"))->isHidden());
        QVERIFY(f.button(QStringLiteral("CmdLx(1)"))->isHidden());
        // Trace, one answer per prompt. "猜的密码" is wrong, giving message 1. The first password is
        // accepted and forces a change. 新密码123 then 新密码124 do not match, giving message 2. "短"
        // twice is too short, giving message 3. 新密码123 twice is accepted, giving message 4. The
        // emptiness check below proves all eight were read.
        f.t.dialogs.inputAnswers = {QStringLiteral("猜的密码"), first, QStringLiteral("新密码123"), QStringLiteral("新密码124"),
                                    QStringLiteral("短"), QStringLiteral("短"), QStringLiteral("新密码123"),
                                    QStringLiteral("新密码123")};
        f.loginAs(0);
        QStringList told;
        for (const RecordedMessage& m : f.t.dialogs.messages)
            told << m.text;
        QCOMPARE(told, (QStringList{QStringLiteral("张三的密码不对，请重新输入。"),
                                    QStringLiteral("两次输入的密码不一样，请重新设置。"),
                                    QStringLiteral("密码至少要 6 个字符，请重新设置。"),
                                    QStringLiteral("新密码已设置，以后请用它登录。")}));
        QCOMPARE(f.t.state.gUserName, QStringLiteral("张三"));
        QVERIFY(f.t.dialogs.inputAnswers.empty());
        // The trainer works on the student's own login, with the new password.
        const Database own = TestServer::connect(link.conninfo());
        QVERIFY(!MustChangePassword(own));
        QCOMPARE(own.query(QStringLiteral("SELECT (keyvora_caller()).姓名")).rows[0][0].toString(), QStringLiteral("张三"));

        QStringList opened;
        f.window->runTeacherWindow = [&](QDialog& d) { opened << d.windowTitle(); };
        f.t.dialogs.messages.clear();
        // Name, a wrong password, then the right one. Exactly one complaint is recorded and one
        // console opens.
        f.t.dialogs.inputAnswers = {QStringLiteral("测试教师"), QStringLiteral("猜的密码"), server.teacherPassword};
        f.button(QStringLiteral("CmdJs"))->click();
        QCOMPARE(opened, QStringList{QStringLiteral("教师管理")});
        QCOMPARE(f.t.dialogs.messages.size(), 1);
        QCOMPARE(f.t.dialogs.messages[0].text, QStringLiteral("测试教师的密码不对，请重新输入。"));
        // An unknown teacher name is refused outright and no console opens; opened stays at one.
        f.t.dialogs.inputAnswers = {QStringLiteral("不是老师"), QStringLiteral("随便什么")};
        f.button(QStringLiteral("CmdJs"))->click();
        QCOMPARE(f.t.dialogs.messages.last().text, QStringLiteral("班级服务器上没有名为“不是老师”的教师账号。"));
        QCOMPARE(opened.size(), 1);
    }

    // An open exam of the student's class is offered with its key; entering it asks first and
    // opens its drill, spending nothing (the drill's Start begins the attempt); once its
    // attempts are used up it is offered no more.
    void anOpenExamIsOfferedAndEnteredByChoice()
    {
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        QVERIFY(f.showAndActivate());
        f.loginAs(0);
        auto* offer = f.button(QStringLiteral("CmdKs"));
        // No exam exists yet, so the offer button is hidden.
        QVERIFY(offer && offer->isHidden());

        const Database& db = f.t.store.gConn;
        // SaveExam and OpenExam below are given this same password string.
        SetLocalTeacherPassword(db, QStringLiteral("老师"));
        Exam exam;
        exam.name = QStringLiteral("周测");
        exam.userClass = QStringLiteral("一班");
        exam.drillName = QStringLiteral("台帐录入");
        exam.settings.minutes = 3;
        exam.attempts = 2;
        // One fixed timestamp shared by saving, opening and the attempts, so the results do not
        // depend on the clock.
        const QDateTime now(QDate(2026, 3, 7), QTime(9, 0));
        exam.id = SaveExam(db, QStringLiteral("老师"), exam, now);
        OpenExam(db, QStringLiteral("老师"), exam.id, now);
        // With the local store the offer is read at once, so it can be checked right after.
        f.window->refreshExam();
        QVERIFY(!offer->isHidden());
        // The button's text is also its accessible name, so a screen reader reads the same offer.
        QCOMPARE(offer->text(), QStringLiteral("考试：周测（限时 3 分钟）　按 0 进入"));
        QCOMPARE(offer->accessibleName(), offer->text());

        // Answered no: nothing opens.
        f.key(Qt::Key_0, Qt::KeypadModifier);
        // Two attempts allowed and none taken yet, so the prompt counts this as the first. With no
        // queued answer the question is taken as no and the window stays up.
        QCOMPARE(f.t.dialogs.prompts.last(), QStringLiteral("进入考试“周测”？限时 3 分钟，共 2 次，这是第 1 次"));
        QVERIFY(f.window->isVisible());

        // Records one attempt directly, so the next prompt must say 第 2 次. The top-level snapshot
        // lets the drill's new window be found afterwards.
        BeginExamAttempt(db, exam.id, exam.userClass, QStringLiteral("张三"), now);   // the first, taken earlier
        f.window->refreshExam();
        const QWidgetList before = QApplication::topLevelWidgets();
        // Answers yes. The drill's module is set and the main window hides, yet AttemptsTaken
        // stays 1, because entering alone spends nothing.
        f.t.dialogs.askAnswers.push_back(true);
        f.key(Qt::Key_0, Qt::KeypadModifier);
        QCOMPARE(f.t.dialogs.prompts.last(), QStringLiteral("进入考试“周测”？限时 3 分钟，共 2 次，这是第 2 次"));
        QCOMPARE(f.t.state.gModuleName, QStringLiteral("台帐录入"));
        QVERIFY(!f.window->isVisible());
        QCOMPARE(AttemptsTaken(db, exam.id, QStringLiteral("张三")), 1);
        // Deletes the drill window that opened so the menu can be shown and activated again.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible())
                delete w;
        QVERIFY(f.showAndActivate());

        // A second attempt uses up both, so the offer hides; closing the exam keeps it hidden.
        BeginExamAttempt(db, exam.id, exam.userClass, QStringLiteral("张三"), now);
        f.window->refreshExam();
        QVERIFY(offer->isHidden());
        CloseExam(db, QStringLiteral("老师"), exam.id, now);
        f.window->refreshExam();
        QVERIFY(offer->isHidden());
    }

    // Two open exams: last week's with its attempts used up no longer hides this week's; with
    // two that can still be taken the student chooses, and cancelling the choice enters none.
    void severalOpenExamsAreChosenAmong()
    {
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        QVERIFY(f.showAndActivate());
        f.loginAs(0);
        const Database& db = f.t.store.gConn;
        SetLocalTeacherPassword(db, QStringLiteral("老师"));
        QVector<qint64> ids;
        for (const QString& name : {QStringLiteral("第一周"), QStringLiteral("第二周"), QStringLiteral("第三周")}) {
            Exam exam;
            exam.name = name;
            exam.userClass = QStringLiteral("一班");
            exam.drillName = QStringLiteral("台帐录入");
            exam.settings.minutes = 5;
            // Opened a week apart, at day offsets 0, 7 and 14 from ids.size(). `attempts` keeps
            // its default, which the prompt below shows as 1.
            const QDateTime opened = QDateTime(QDate(2026, 3, 7), QTime(9, 0)).addDays(7 * ids.size());
            exam.id = SaveExam(db, QStringLiteral("老师"), exam, opened);
            OpenExam(db, QStringLiteral("老师"), exam.id, opened);
            ids << exam.id;
        }
        // Uses up the first week's only attempt. The offer then names 第二周 and counts the one other
        // exam still open to the student.
        BeginExamAttempt(db, ids[0], QStringLiteral("一班"), QStringLiteral("张三"), QDateTime());
        f.window->refreshExam();
        auto* offer = f.button(QStringLiteral("CmdKs"));
        QCOMPARE(offer->text(), QStringLiteral("考试：第二周（限时 5 分钟），另有 1 场　按 0 进入"));

        // No queued choice means the chooser is cancelled. It listed only the two exams with
        // attempts left, and nothing opened.
        f.key(Qt::Key_0, Qt::KeypadModifier);   // the choice cancelled
        QCOMPARE(f.t.dialogs.choices.last(),
                 (QStringList{"第二周（限时 5 分钟，还可考 1 次）", "第三周（限时 5 分钟，还可考 1 次）"}));
        QVERIFY(f.window->isVisible());

        // Index 1 of that list picks 第三周. The following question gets no queued answer, so no exam
        // is entered.
        f.t.dialogs.chooseAnswers.push_back(1);
        f.key(Qt::Key_0, Qt::KeypadModifier);   // the third chosen, the question answered no
        QCOMPARE(f.t.dialogs.prompts.last(), QStringLiteral("进入考试“第三周”？限时 5 分钟，共 1 次，这是第 1 次"));
        QVERIFY(f.window->isVisible());
    }

    // An exam on a data block this store does not have is refused by name before an attempt
    // is spent on it.
    void anExamOnAMissingDataBlockSpendsNoAttempt()
    {
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        QVERIFY(f.showAndActivate());
        f.loginAs(0);
        const Database& db = f.t.store.gConn;
        SetLocalTeacherPassword(db, QStringLiteral("老师"));
        Exam exam;
        exam.name = QStringLiteral("传票周测");
        exam.userClass = QStringLiteral("一班");
        exam.drillName = QStringLiteral("传票录入");
        // A block title this store has no data block for.
        exam.settings.dataBlockTitle = QStringLiteral("第九册");
        exam.settings.minutes = 10;
        const QDateTime now(QDate(2026, 3, 7), QTime(9, 0));
        exam.id = SaveExam(db, QStringLiteral("老师"), exam, now);
        OpenExam(db, QStringLiteral("老师"), exam.id, now);
        f.window->refreshExam();

        // Compared by count afterwards, to prove no drill window was created before the refusal.
        const QWidgetList before = QApplication::topLevelWidgets();
        f.key(Qt::Key_0, Qt::KeypadModifier);
        QCOMPARE(f.t.dialogs.messages.last().text,
                 QStringLiteral("不能进入考试“传票周测”：找不到数据块“第九册”，请告诉老师。"));
        // Refused before BeginExamAttempt, so the attempt count stays 0.
        QCOMPARE(AttemptsTaken(db, exam.id, QStringLiteral("张三")), 0);
        QVERIFY(f.window->isVisible());
        QCOMPARE(QApplication::topLevelWidgets().size(), before.size());
    }

    // On the class server the offer is read on the server's worker: refreshExam returns at once
    // with nothing offered yet, the offer follows the answer, and an exam on a data block the
    // server lacks is refused from what that answer said, with no attempt spent.
    void aServerExamIsOfferedWithoutTheWindowWaiting()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        NewUser u{QStringLiteral("一班"), QStringLiteral("张三"), QStringLiteral("1")};
        const QString first = FirstPassword();
        QCOMPARE(AddStudentAccount(server.teacher(), u, first).result, AddUserResult::Added);
        const Database teacher = server.teacher();
        Exam exam;
        exam.name = QStringLiteral("传票周测");
        exam.userClass = QStringLiteral("一班");
        exam.drillName = QStringLiteral("传票录入");
        exam.settings.dataBlockTitle = QStringLiteral("第九册");
        exam.settings.minutes = 10;
        // The server keeps real time, so the exam is opened at the current moment rather than a
        // fixed date. The teacher connection is given an empty password string.
        const QDateTime now = QDateTime::currentDateTime();
        exam.id = SaveExam(teacher, QString(), exam, now);
        OpenExam(teacher, QString(), exam.id, now);

        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        ClassServer link(f.t.ctx, server.appConninfo);
        f.t.ctx.server = &link;
        QVERIFY(f.showAndActivate());
        f.window->refreshRoster();
        // The first password, then the new one typed twice, as the forced change requires.
        f.t.dialogs.inputAnswers = {first, QStringLiteral("新密码123"), QStringLiteral("新密码123")};
        // Asked at the login itself, before the windows' own connection has moved to the
        // server: the student does not wait for the next half-minute round.
        auto* offer = f.button(QStringLiteral("CmdKs"));
        f.loginAs(0);
        // Hidden right after login: the offer is read asynchronously and appears only once the
        // answer arrives, within ten seconds.
        QVERIFY(offer->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(!offer->isHidden(), 10'000);
        QCOMPARE(offer->text(), QStringLiteral("考试：传票周测（限时 10 分钟）　按 0 进入"));

        // And every half minute after, on the worker.
        QTRY_VERIFY_WITH_TIMEOUT(f.t.store.gConn.isServer(), 10'000);
        QSignalSpy answered(&link, &ClassServer::examOffersRead);
        f.window->refreshExam();
        // A count of 0 right after the call shows that refreshExam returned before the answer. The
        // signal then arrives within ten seconds.
        QCOMPARE(answered.count(), 0);
        QVERIFY(answered.wait(10'000));
        QVERIFY(!offer->isHidden());

        f.t.dialogs.messages.clear();
        f.key(Qt::Key_0, Qt::KeypadModifier);
        // Exactly one message: the refusal comes from the block information already in the offer's
        // answer, with no attempt recorded on the server.
        QCOMPARE(f.t.dialogs.messages.size(), 1);
        QCOMPARE(f.t.dialogs.messages[0].text,
                 QStringLiteral("不能进入考试“传票周测”：找不到数据块“第九册”，请告诉老师。"));
        QCOMPARE(AttemptsTaken(teacher, exam.id, QStringLiteral("张三")), 0);
        QVERIFY(f.window->isVisible());
    }

    // A session the class server refuses for good is set aside on this PC, and the teacher
    // who opens 教师管理 here sees it on a page of its own, with the server's reason.
    void refusedSessionsAreShownToTheTeacher()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        NewUser u{QStringLiteral("一班"), QStringLiteral("张三"), QStringLiteral("1")};
        const QString first = FirstPassword();
        QCOMPARE(AddStudentAccount(server.teacher(), u, first).result, AddUserResult::Added);
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        ClassServer link(f.t.ctx, server.appConninfo);
        f.t.ctx.server = &link;
        // Figures no server takes: fewer than no keys right.
        OutboxSession refused{NewSessionId(), HistoryRecord{QStringLiteral("一班"), QStringLiteral("张三"),
                                                            QStringLiteral("台帐录入")}, std::nullopt, std::nullopt};
        refused.record.rightCount = -5;
        KeepInOutbox(f.t.store.file, refused);
        QVERIFY(f.showAndActivate());
        f.window->refreshRoster();
        f.t.dialogs.inputAnswers = {first, QStringLiteral("新密码123"), QStringLiteral("新密码123")};
        f.loginAs(0);
        // After login the outbox is sent. The server refuses this record, and within ten seconds
        // it is counted as set aside in the local file.
        QTRY_COMPARE_WITH_TIMEOUT(SetAsideCount(f.t.store.file), 1, 10'000);

        QStringList pages, row;
        // Collects every tab title and the first row of setAsideTable. The `table &&` in the loop
        // condition leaves `row` empty if that table is missing.
        f.window->runTeacherWindow = [&](QDialog& d) {
            auto* window = qobject_cast<TeacherWindow*>(&d);
            for (int i = 0; i < window->tabs()->count(); ++i)
                pages << window->tabs()->tabText(i);
            auto* table = window->findChild<QTableWidget*>(QStringLiteral("setAsideTable"));
            for (int column = 0; table && column < table->columnCount(); ++column)
                row << table->item(0, column)->text();
        };
        f.t.dialogs.inputAnswers = {QStringLiteral("测试教师"), server.teacherPassword};
        f.button(QStringLiteral("CmdJs"))->click();
        // The last tab shows the number of set-aside sessions, here one.
        QCOMPARE(pages.last(), QStringLiteral("未上传（1）"));
        QCOMPARE(row.value(2), QStringLiteral("张三"));
        // Column 8 must not be empty. On failure the whole row is printed joined by '|'.
        QVERIFY2(!row.value(8).isEmpty(), qPrintable(row.join(QLatin1Char('|'))));
    }

    // With their pictures the entries show no text: their names say what they are.
    void menuEntriesAreNamedByTheirCaptions()
    {
        TestContext t;
        t.openPracticeDatabase();
        // Closed before the window is built, as in the fixture, so the window opens the file
        // itself.
        t.store.gConn.close();
        QDir().mkpath(t.dir.path() + QStringLiteral("/image/主界面"));
        // Nine solid 40×12 pictures, 菜单0.png to 菜单8.png, one per entry, in the folder the window
        // reads menu pictures from.
        QImage picture(40, 12, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        for (int i = 0; i < 9; ++i)
            QVERIFY(picture.save(t.dir.path() + QStringLiteral("/image/主界面/菜单%1.png").arg(i)));
        MainWindow window(t.ctx, standInDrills());
        const QStringList captions{"打地鼠 (1)", "消消看 (2)", "台帐录入(3)", "综合测试(4)",
                                   "传票录入(5)", "历史记录(6)", "用户管理(7)", "退出系统(8)", "教师管理(9)"};
        for (int i = 0; i < 9; ++i) {
            auto* entry = window.findChild<QLabel*>(QStringLiteral("CmdMl(%1)").arg(i));
            // A non-null pixmap proves the picture was loaded. The accessible name must still be
            // the caption, since no text is shown.
            QVERIFY(!entry->pixmap().isNull());
            QAccessibleInterface* named = QAccessible::queryAccessibleInterface(entry);
            QVERIFY(named);
            QCOMPARE(named->text(QAccessible::Name), captions[i]);
        }
    }

    void missingDatabaseStopsLoading()
    {
        TestContext t;   // no database file made
        // Uses the full drill table, since loading stops before any drill could open.
        MainWindow window(t.ctx, MakeDrillTable());
        QVERIFY(!window.loaded());
        // A missing file ends the program exactly once. The single message ends with gDbPath, and
        // the roster stays empty.
        QCOMPARE(t.endProgramCalls, 1);
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].text, QStringLiteral("找不到初始化数据库") + t.state.gDbPath);
        QCOMPARE(window.findChild<QListWidget*>(QStringLiteral("List1"))->count(), 0);
    }

    // Two entries that both read "A _ B _ C" must stay two different users.
    void loginAndRemoveUseTheEntrysOwnClassAndName()
    {
        MainWindowFixture f({{QStringLiteral("A _ B"), QStringLiteral("C")},
                             {QStringLiteral("A"), QStringLiteral("B _ C")},
                             {QStringLiteral("初'三"), QStringLiteral("D'Arcy")}});
        // Class "A _ B" with name "C", and class "A" with name "B _ C", both display as "A _ B _
        // C".
        QCOMPARE(f.listTexts().at(0), f.listTexts().at(1));

        // Row 1 logs in as class "A" and name "B _ C", so login uses each entry's own stored
        // values, not a split of its text.
        f.loginAs(1);
        QCOMPARE(f.t.state.gUserClass, QStringLiteral("A"));
        QCOMPARE(f.t.state.gUserName, QStringLiteral("B _ C"));
        // After login the panels are hidden, the menu's PicCmd is enabled and the first entry is
        // highlighted.
        QVERIFY(!f.panelShown(QStringLiteral("FraLx")));
        QVERIFY(!f.panelShown(QStringLiteral("ImgKJ")));
        QVERIFY(f.find(QStringLiteral("PicCmd"))->isEnabled());
        QCOMPARE(f.t.state.gMenuIndex, int16_t(0));

        // Index 6 is 用户管理, which brings the login panel back so another entry can be chosen.
        f.window->chooseMenu(6);   // 用户管理
        f.loginAs(2);
        QCOMPARE(f.t.state.gUserClass, QStringLiteral("初'三"));
        QCOMPARE(f.t.state.gUserName, QStringLiteral("D'Arcy"));

        f.window->chooseMenu(6);
        f.clickEntry(0);
        // Removes only the row whose class and name both match entry 0. The other "A _ B _ C" row
        // and the apostrophe row stay.
        f.button(QStringLiteral("CmdLx(2)"))->click();
        QCOMPARE(f.storedUsers(), (QList<QStringList>{{QStringLiteral("A"), QStringLiteral("B _ C"), "1"},
                                                     {QStringLiteral("初'三"), QStringLiteral("D'Arcy"), "1"}}));
        f.clickEntry(1);
        // Entry 1 is now the apostrophe row, and it is removed by its exact class and name.
        f.button(QStringLiteral("CmdLx(2)"))->click();
        QCOMPARE(f.storedUsers(), (QList<QStringList>{{QStringLiteral("A"), QStringLiteral("B _ C"), "1"}}));
        QCOMPARE(f.listTexts(), QStringList{QStringLiteral("A _ B _ C")});
    }

    void removeDeletesEveryMatchingRowButOnlyTheSelectedEntry()
    {
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("王五")},
                             {QStringLiteral("二班"), QStringLiteral("王五")},
                             {QStringLiteral("一班"), QStringLiteral("王五")},
                             {QVariant(), QStringLiteral("无班级")}});
        // Entry 2 is the second 一班 王五. Removing it deletes both matching rows from the table
        // without asking, but only this entry leaves the list. That is why "一班 _ 王五" still shows
        // at entry 0.
        f.clickEntry(2);
        QVERIFY(f.button(QStringLiteral("CmdLx(0)"))->isEnabled());
        QVERIFY(f.button(QStringLiteral("CmdLx(2)"))->isEnabled());
        f.button(QStringLiteral("CmdLx(2)"))->click();
        QVERIFY(f.t.dialogs.messages.isEmpty());   // no confirmation
        QCOMPARE(f.storedUsers(), (QList<QStringList>{{QStringLiteral("二班"), QStringLiteral("王五"), "1"},
                                                     {QString(), QStringLiteral("无班级"), "1"}}));
        QCOMPARE(f.listTexts(), (QStringList{QStringLiteral("一班 _ 王五"), QStringLiteral("二班 _ 王五"),
                                             QStringLiteral(" _ 无班级")}));
        // After a removal the selection is cleared, so 确定 and 移除 are disabled until another click.
        QVERIFY(!f.button(QStringLiteral("CmdLx(0)"))->isEnabled());
        QVERIFY(!f.button(QStringLiteral("CmdLx(2)"))->isEnabled());
        QVERIFY(f.list()->selectedItems().isEmpty());

        // A NULL class is listed as empty and can be removed like any other.
        f.clickEntry(2);
        f.button(QStringLiteral("CmdLx(2)"))->click();
        QCOMPARE(f.storedUsers(), (QList<QStringList>{{QStringLiteral("二班"), QStringLiteral("王五"), "1"}}));
    }

    void addUser_data()
    {
        // The icon is kept as an int so the rows can be compared with int(MessageIcon) below.
        QTest::addColumn<QString>("typedClass");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("typedNumber");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("stored");   // the new row, empty when refused

        const QString ok = QStringLiteral("用户注册成功");
        const QString badName = QStringLiteral("请填写规范的姓名");
        const QString duplicate = QStringLiteral("该用户已经存在，请选择其他名字。");
        const int info = int(MessageIcon::Information), error = int(MessageIcon::Error), none = int(MessageIcon::None);
        // Class, name and number are trimmed. The number keeps its leading zero as "07".
        QTest::newRow("trimmed") << QStringLiteral("  三班 ") << QStringLiteral("  李四  ") << QStringLiteral(" 07 ")
                                 << ok << QStringLiteral("注册") << info
                                 << QStringList{QStringLiteral("三班"), QStringLiteral("李四"), QStringLiteral("07")};
        QTest::newRow("apostrophes") << QStringLiteral("O'班") << QStringLiteral("D'Arcy") << QString() << ok
                                     << QStringLiteral("注册") << info
                                     << QStringList{QStringLiteral("O'班"), QStringLiteral("D'Arcy"), QString()};
        // A name of one character is refused, even when it is one character only after trimming.
        QTest::newRow("one character") << QStringLiteral("三班") << QStringLiteral("李") << QString() << badName
                                       << QStringLiteral("警告") << error << QStringList{};
        QTest::newRow("one character with blanks") << QStringLiteral("三班") << QStringLiteral("  李 ") << QString()
                                                   << badName << QStringLiteral("警告") << error << QStringList{};
        QTest::newRow("blanks only") << QStringLiteral("三班") << QStringLiteral("    ") << QString() << badName
                                     << QStringLiteral("警告") << error << QStringList{};
        // U+3000 counts as a blank and is trimmed, like an ASCII space.
        QTest::newRow("full-width blanks trimmed")
            << QStringLiteral("\u3000三班") << QStringLiteral("\u3000李四\u3000") << QString() << ok << QStringLiteral("注册")
            << info << QStringList{QStringLiteral("三班"), QStringLiteral("李四"), QString()};
        // A name containing U+202E is refused even though it has two other characters.
        QTest::newRow("direction override") << QStringLiteral("三班") << QStringLiteral("\u202E四李") << QString()
                                            << badName << QStringLiteral("警告") << error << QStringList{};
        // Fifty-one characters is over the name limit.
        QTest::newRow("name of 51 characters") << QStringLiteral("三班") << QStringLiteral("李").repeated(51)
                                               << QString() << badName << QStringLiteral("警告") << error
                                               << QStringList{};
        // " 张三 " trims to the existing 张三, and is refused in a different class, so names must be
        // unique across classes. This refusal carries no icon and its own title.
        QTest::newRow("same name in another class")
            << QStringLiteral("九班") << QStringLiteral(" 张三 ") << QString() << duplicate << QStringLiteral("Keyvora")
            << none << QStringList{};
    }
    void addUser()
    {
        QFETCH(QString, typedClass);
        QFETCH(QString, typedName);
        QFETCH(QString, typedNumber);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(QStringList, stored);

        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        // CmdLx(1) swaps the login panel for the new-user panel FraZc, placed at the same x.
        f.button(QStringLiteral("CmdLx(1)"))->click();
        QVERIFY(f.panelShown(QStringLiteral("FraZc")));
        QVERIFY(!f.panelShown(QStringLiteral("FraLx")));
        QCOMPARE(f.find(QStringLiteral("FraZc"))->x(), f.find(QStringLiteral("FraLx"))->x());
        f.find<QLineEdit>(QStringLiteral("TxtBj"))->setText(typedClass);
        f.find<QLineEdit>(QStringLiteral("TxtXm"))->setText(typedName);
        f.find<QLineEdit>(QStringLiteral("TxtXh"))->setText(typedNumber);
        // CmdZc(0) submits; each case expects exactly one message.
        f.button(QStringLiteral("CmdZc(0)"))->click();

        QCOMPARE(f.t.dialogs.messages.size(), 1);
        QCOMPARE(f.t.dialogs.messages[0].text, message);
        QCOMPARE(f.t.dialogs.messages[0].title, title);
        QCOMPARE(int(f.t.dialogs.messages[0].icon), icon);
        const QList<QStringList> users = f.storedUsers();
        // Refused: the table and roster still hold only 张三, and FraZc stays open with the typed
        // name untouched.
        if (stored.isEmpty()) {
            QCOMPARE(users.size(), 1);
            QCOMPARE(f.listTexts().size(), 1);
            QVERIFY(f.panelShown(QStringLiteral("FraZc")));   // the panel stays open with its text
            QCOMPARE(f.find<QLineEdit>(QStringLiteral("TxtXm"))->text(), typedName);
        } else {
            // Accepted: the new row follows 张三, the roster shows "class _ name", the login panel
            // returns, and no entry is selected, so 确定 is disabled.
            QCOMPARE(users.size(), 2);
            QCOMPARE(users[1], stored);
            QCOMPARE(f.listTexts().last(), stored[0] + QStringLiteral(" _ ") + stored[1]);
            QVERIFY(!f.panelShown(QStringLiteral("FraZc")));
            QVERIFY(f.panelShown(QStringLiteral("FraLx")));
            QVERIFY(f.panelShown(QStringLiteral("ImgKJ")));
            QVERIFY(!f.button(QStringLiteral("CmdLx(0)"))->isEnabled());
            // The new entry logs in like one read from the table.
            f.loginAs(1);
            QCOMPARE(f.t.state.gUserClass, stored[0]);
            QCOMPARE(f.t.state.gUserName, stored[1]);
        }
    }

    void databaseFailuresAreReportedAndLeaveTheRosterAlone()
    {
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        {
            // A separate connection, closed at the end of this block, drops the table under the
            // window's feet.
            Database other;
            other.open(f.t.state.gDbPath, f.t.state.gDbPassword);
            other.execute(QStringLiteral("DROP TABLE 用户"));
        }
        f.clickEntry(0);
        f.button(QStringLiteral("CmdLx(2)"))->click();
        QCOMPARE(f.t.dialogs.messages.size(), 1);
        // The failed removal reports with an error icon and leaves the roster as it was.
        QVERIFY(f.t.dialogs.messages[0].text.startsWith(QStringLiteral("移除用户失败")));
        QCOMPARE(f.t.dialogs.messages[0].icon, MessageIcon::Error);
        QCOMPARE(f.listTexts(), QStringList{QStringLiteral("一班 _ 张三")});

        f.button(QStringLiteral("CmdLx(1)"))->click();
        f.find<QLineEdit>(QStringLiteral("TxtXm"))->setText(QStringLiteral("李四"));
        f.button(QStringLiteral("CmdZc(0)"))->click();
        QCOMPARE(f.t.dialogs.messages.size(), 2);
        // The failed add reports once, with no success message after it, and FraZc stays open.
        QVERIFY(f.t.dialogs.messages[1].text.startsWith(QStringLiteral("添加用户失败")));
        QCOMPARE(f.t.dialogs.messages.size(), 2);   // no success after a failure
        QVERIFY(f.panelShown(QStringLiteral("FraZc")));
        QCOMPARE(f.listTexts(), QStringList{QStringLiteral("一班 _ 张三")});
    }

    void keysBeforeTheFirstLoginDoNothing()
    {
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        QVERIFY(f.showAndActivate());
        f.clickEntry(0);
        // Before the first login, Return, Esc, the arrows and keypad digits change nothing. The
        // program keeps running, no entry is highlighted, and nobody is logged in.
        for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Up, Qt::Key_Down})
            f.key(key);
        f.key(Qt::Key_5, Qt::KeypadModifier);
        QCOMPARE(f.t.endProgramCalls, 0);
        QCOMPARE(f.t.state.gMenuIndex, int16_t(-1));
        QVERIFY(f.panelShown(QStringLiteral("FraLx")));
        QVERIFY(f.t.state.gUserName.isEmpty());
        // 取消 before anyone logged in ends the program.
        f.button(QStringLiteral("CmdLx(3)"))->click();
        QCOMPARE(f.t.endProgramCalls, 1);
    }

    void emptyRosterLeavesLoginDisabled()
    {
        // No users: nothing can be selected, so 确定 and 移除 stay disabled.
        MainWindowFixture f;
        QCOMPARE(f.list()->count(), 0);
        QCOMPARE(f.t.state.gUserCount, int16_t(0));
        QVERIFY(!f.button(QStringLiteral("CmdLx(0)"))->isEnabled());
        QVERIFY(!f.button(QStringLiteral("CmdLx(2)"))->isEnabled());
        // Nobody can log in, so 取消 is the way out.
        f.button(QStringLiteral("CmdLx(3)"))->click();
        QCOMPARE(f.t.endProgramCalls, 1);
    }

    void enterAndEscAfterLoginActOnThePanels()
    {
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")},
                             {QStringLiteral("二班"), QStringLiteral("李四")}});
        QVERIFY(f.showAndActivate());
        f.loginAs(0);
        // Keypad 7 highlights index 6 but opens nothing until Return. Return shows the login panel
        // and plays the cue once.
        f.key(Qt::Key_7, Qt::KeypadModifier);   // 用户管理(7)
        QCOMPARE(f.t.state.gMenuIndex, int16_t(6));
        QVERIFY(f.panelShown(QStringLiteral("FraLx")) == false);   // nothing opens before Enter
        f.key(Qt::Key_Return);
        QVERIFY(f.panelShown(QStringLiteral("FraLx")));
        QVERIFY(f.panelShown(QStringLiteral("ImgKJ")));
        QVERIFY(!f.find(QStringLiteral("PicCmd"))->isEnabled());
        QVERIFY(!f.button(QStringLiteral("CmdLx(0)"))->isEnabled());
        QCOMPARE(f.t.sound.waves, QStringList{f.cue()});

        // Enter does nothing while 确定 is disabled, even with the old selection still there.
        f.key(Qt::Key_Return);
        QVERIFY(f.panelShown(QStringLiteral("FraLx")));

        // 移除 the other user, then Esc: back to the menu with the user logged in before.
        f.clickEntry(1);
        // Removes 李四 before Esc. Esc returns to the menu without ending the program, with 张三 still
        // logged in.
        f.button(QStringLiteral("CmdLx(2)"))->click();
        f.key(Qt::Key_Escape);
        QCOMPARE(f.t.endProgramCalls, 0);
        QVERIFY(!f.panelShown(QStringLiteral("FraLx")));
        QVERIFY(f.find(QStringLiteral("PicCmd"))->isEnabled());
        QCOMPARE(f.t.state.gUserName, QStringLiteral("张三"));
        QCOMPARE(f.t.state.gUserClass, QStringLiteral("一班"));

        // User management again: Enter logs in the clicked user; the highlight is kept.
        f.window->chooseMenu(6);
        f.clickEntry(0);
        // Return logs in the clicked entry, and gMenuIndex stays on 6.
        f.key(Qt::Key_Return);
        QVERIFY(!f.panelShown(QStringLiteral("FraLx")));
        QCOMPARE(f.t.state.gMenuIndex, int16_t(6));

        // The new-user panel: Esc cancels it, Enter submits it.
        f.window->chooseMenu(6);
        f.button(QStringLiteral("CmdLx(1)"))->click();
        // Esc closes the new-user panel back to the login panel. Keypad Enter then submits a name
        // with an empty class, listed last as " _ 王五".
        f.key(Qt::Key_Escape);
        QVERIFY(!f.panelShown(QStringLiteral("FraZc")));
        QVERIFY(f.panelShown(QStringLiteral("FraLx")));
        f.button(QStringLiteral("CmdLx(1)"))->click();
        f.find<QLineEdit>(QStringLiteral("TxtXm"))->setText(QStringLiteral("王五"));
        f.key(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(f.listTexts().last(), QStringLiteral(" _ 王五"));

        // Esc on the menu ends the program.
        f.key(Qt::Key_Escape);   // closes the login panel
        QCOMPARE(f.t.endProgramCalls, 0);
        f.key(Qt::Key_Escape);
        QCOMPARE(f.t.endProgramCalls, 1);
    }

    void menuKeysMoveTheHighlight_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("expected");
        // Up and Down step through the nine entries, 0 to 8, and wrap at both ends.
        QTest::newRow("Up on the first wraps") << 0 << int(Qt::Key_Up) << false << 8;
        QTest::newRow("Up") << 5 << int(Qt::Key_Up) << false << 4;
        QTest::newRow("Down on the last wraps") << 8 << int(Qt::Key_Down) << false << 0;
        QTest::newRow("Down") << 2 << int(Qt::Key_Down) << false << 3;
        // Keypad digits 1 to 9 select index digit−1. Keypad 0 and main-keyboard digits do nothing.
        QTest::newRow("keypad 1") << 4 << int(Qt::Key_1) << true << 0;
        QTest::newRow("keypad 8") << 0 << int(Qt::Key_8) << true << 7;
        QTest::newRow("keypad 9: the teacher's entry") << 3 << int(Qt::Key_9) << true << 8;
        QTest::newRow("keypad 0 does nothing") << 3 << int(Qt::Key_0) << true << 3;
        QTest::newRow("main-keyboard 2 does nothing") << 3 << int(Qt::Key_2) << false << 3;
        // With Num Lock off the keypad sends navigation keys with the keypad modifier. They map by
        // key position, so keypad Up (the 8 key) gives 7 from any start, unlike the plain Up
        // arrow, which moves one step.
        QTest::newRow("Num Lock off: keypad 1 (End)") << 5 << int(Qt::Key_End) << true << 0;
        QTest::newRow("Num Lock off: keypad 2 (Down)") << 5 << int(Qt::Key_Down) << true << 1;
        QTest::newRow("Num Lock off: keypad 3 (PageDown)") << 5 << int(Qt::Key_PageDown) << true << 2;
        QTest::newRow("Num Lock off: keypad 4 (Left)") << 0 << int(Qt::Key_Left) << true << 3;
        QTest::newRow("Num Lock off: keypad 5 (Clear)") << 0 << int(Qt::Key_Clear) << true << 4;
        QTest::newRow("Num Lock off: keypad 6 (Right)") << 0 << int(Qt::Key_Right) << true << 5;
        QTest::newRow("Num Lock off: keypad 7 (Home)") << 0 << int(Qt::Key_Home) << true << 6;
        QTest::newRow("Num Lock off: keypad 8 (Up)") << 0 << int(Qt::Key_Up) << true << 7;
        QTest::newRow("Num Lock off: keypad 9 (PageUp)") << 2 << int(Qt::Key_PageUp) << true << 8;
        QTest::newRow("Home off the keypad does nothing") << 2 << int(Qt::Key_Home) << false << 2;
    }
    void menuKeysMoveTheHighlight()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QFETCH(int, expected);
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        QVERIFY(f.showAndActivate());
        f.loginAs(0);
        // Set directly after login, so each row starts from its own highlight.
        f.t.state.gMenuIndex = int16_t(start);
        f.key(key, keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(f.t.state.gMenuIndex, int16_t(expected));
        // Only when the highlight moved must ImgLink sit level with the new entry.
        if (expected != start)
            QCOMPARE(f.find(QStringLiteral("ImgLink"))->y(),
                     f.find(QStringLiteral("CmdMl(%1)").arg(expected))->y());
        QVERIFY(f.t.sound.waves.isEmpty());   // nothing opens until Enter
        QVERIFY(!f.panelShown(QStringLiteral("FraLx")));
    }

    // The highlight moves once per key, and the key still reaches the focused control.
    void keysAlsoReachTheFocusedControl()
    {
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")},
                             {QStringLiteral("二班"), QStringLiteral("李四")},
                             {QStringLiteral("三班"), QStringLiteral("王五")}});
        QVERIFY(f.showAndActivate());
        f.loginAs(0);
        f.window->chooseMenu(6);
        // The list has focus with row 0 current, and the menu is on index 2.
        f.list()->setFocus();
        f.list()->setCurrentRow(0);
        f.t.state.gMenuIndex = 2;
        // One Down moves both: the menu from 2 to 3 and the list from row 0 to 1.
        f.key(Qt::Key_Down);
        QCOMPARE(f.t.state.gMenuIndex, int16_t(3));
        QCOMPARE(f.list()->currentRow(), 1);

        // With focus on a button (which passes arrows on to its panel) still one step.
        f.button(QStringLiteral("CmdLx(3)"))->setFocus();
        f.key(Qt::Key_Up);
        QCOMPARE(f.t.state.gMenuIndex, int16_t(2));

        f.button(QStringLiteral("CmdLx(1)"))->click();
        auto* number = f.find<QLineEdit>(QStringLiteral("TxtXh"));
        number->setFocus();
        // Keypad 5 types "5" into the number box and also highlights index 4.
        f.key(Qt::Key_5, Qt::KeypadModifier);
        QCOMPARE(number->text(), QStringLiteral("5"));
        QCOMPARE(f.t.state.gMenuIndex, int16_t(4));
        // A text box passes Up on to its panel and the window: still one step.
        f.key(Qt::Key_Up);
        QCOMPARE(f.t.state.gMenuIndex, int16_t(3));
    }

    void drillEntriesSetTheModuleAndPlayTheCue_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("module");
        // The entry index and the module name expected after Return. Entry 3's caption is 综合测试,
        // but the module is 综合练习.
        QTest::newRow("打地鼠") << 0 << QStringLiteral("打地鼠");
        QTest::newRow("消消看") << 1 << QStringLiteral("消消看");
        QTest::newRow("台帐录入") << 2 << QStringLiteral("台帐录入");
        QTest::newRow("综合测试") << 3 << QStringLiteral("综合练习");
        QTest::newRow("传票录入") << 4 << QStringLiteral("传票录入");
    }
    void drillEntriesSetTheModuleAndPlayTheCue()
    {
        QFETCH(int, entry);
        QFETCH(QString, module);
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        QVERIFY(f.showAndActivate());
        f.loginAs(0);
        const QWidgetList before = QApplication::topLevelWidgets();
        f.t.state.gMenuIndex = int16_t(entry);
        // Return opens the highlighted drill: the module is set, the cue is the first wave played,
        // and a new visible top-level window replaces the menu.
        f.key(Qt::Key_Return);
        QCOMPARE(f.t.state.gModuleName, module);
        QCOMPARE(f.t.sound.waves.value(0), f.cue());
        // The drill's window is up in place of the menu.
        QWidget* drill = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible())
                drill = w;
        QVERIFY(drill);
        QVERIFY(!f.window->isVisible());
        delete drill;
    }

    void aDrillNotYetAvailableSaysSoAndStaysOnTheMenu()
    {
        DrillTable drills = standInDrills();
        // An empty `open` makes entry 1 unavailable.
        drills[1].open = {};
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}}, drills);
        QVERIFY(f.showAndActivate());
        f.loginAs(0);
        // Cleared first so a module name left over from login cannot pass the emptiness check.
        f.t.state.gModuleName.clear();
        f.t.state.gMenuIndex = 1;
        // The menu stays, a message names 消消看, no module is set and no cue plays.
        f.key(Qt::Key_Return);
        QVERIFY(f.window->isVisible());
        QVERIFY(!f.t.dialogs.messages.isEmpty());
        QVERIFY(f.t.dialogs.messages.last().text.contains(QStringLiteral("消消看")));
        QVERIFY(f.t.state.gModuleName.isEmpty());
        QVERIFY(f.t.sound.waves.isEmpty());
    }

    void historyCuePlaysAfterTheViewerIsClosed()
    {
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        QVERIFY(f.showAndActivate());
        f.loginAs(0);
        QString viewerName;
        qsizetype wavesWhileOpen = -1;
        // Replaces the modal run. The hook records the viewer's objectName and how many waves were
        // played while it was up, and checks that the menu stays visible behind it.
        f.window->runModalDialog = [&](QDialog& viewer) {
            viewerName = viewer.objectName();
            wavesWhileOpen = f.t.sound.waves.size();
            QVERIFY(f.window->isVisible());   // the menu stays behind the viewer
        };
        // Keypad 6 highlights the history entry and Return opens its viewer. The count of 0 while
        // it was open shows the cue plays only after it closes.
        f.key(Qt::Key_6, Qt::KeypadModifier);
        f.key(Qt::Key_Return);
        QCOMPARE(viewerName, QStringLiteral("FrmLsJl"));
        QCOMPARE(wavesWhileOpen, 0);
        QCOMPARE(f.t.sound.waves, QStringList{f.cue()});
    }

    void exitEntryEndsWithoutTheCue()
    {
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        f.loginAs(0);
        auto* exit = f.find<QLabel>(QStringLiteral("CmdMl(7)"));
        // A click on the 退出系统 label after login ends the program once with no cue.
        QTest::mouseClick(exit, Qt::LeftButton);
        QCOMPARE(f.t.endProgramCalls, 1);
        QVERIFY(f.t.sound.waves.isEmpty());
    }

    void menuIsNotClickableWhileAPanelIsShown()
    {
        MainWindowFixture f({{QStringLiteral("一班"), QStringLiteral("张三")}});
        // No login has happened, so the menu ignores the click and the program keeps running.
        QTest::mouseClick(f.find<QLabel>(QStringLiteral("CmdMl(7)")), Qt::LeftButton);
        QCOMPARE(f.t.endProgramCalls, 0);
    }
};

// QTEST_MAIN creates the application and runs every slot above. The moc include is needed because
// a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
