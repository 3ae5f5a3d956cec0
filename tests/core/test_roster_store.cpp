// The roster table: which names are stored and which refused, the one-name-one-user rule
// kept by the table itself, and old files made before that rule was kept there.
#include <QTest>

#include "store/database.h"
#include "store/store_links.h"
#include "store/practice_db.h"
#include "store/roster_store.h"
#include "support/fakes.h"
#include "ui/storage/practice_file.h"

namespace {

QList<QStringList> storedUsers(const Database& db)
{
    QList<QStringList> rows;
    for (const Row& r : db.query(QStringLiteral("SELECT 班级, 姓名, 学号 FROM 用户 ORDER BY rowid")).rows)
        rows << QStringList{r.at(0).toString(), r.at(1).toString(), r.at(2).toString()};
    return rows;
}

// A file made before 姓名 had to be unique: the table without its index.
void makeOldFile(const Database& db)
{
    const QueryResult indexes = db.query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '用户'"));
    for (const Row& r : indexes.rows)
        db.execute(QStringLiteral("DROP INDEX \"%1\"").arg(r.at(0).toString()));
}

QString repeated(const QString& piece, int times) { return piece.repeated(times); }

}   // namespace

Q_DECLARE_METATYPE(AddUserResult)

class TestRosterStore : public QObject {
    Q_OBJECT
private slots:
    // Blanks of every kind (U+0020, the full-width U+3000, the no-break space) are trimmed
    // from both ends; lengths count characters, not UTF-16 units; characters that garble the
    // list or hide what a name is are refused.
    void namesAreStoredOrRefused_data()
    {
        QTest::addColumn<QString>("typedClass");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("typedNumber");
        QTest::addColumn<QStringList>("stored");   // class, name, number; empty when refused

        const QStringList refused;
        const auto row = [](const char* name, const QString& c, const QString& n, const QString& x,
                            const QStringList& stored) { QTest::newRow(name) << c << n << x << stored; };
        row("plain", "一班", "张三", "07", {"一班", "张三", "07"});
        row("blanks around", "  一班 ", "  张三  ", " 07 ", {"一班", "张三", "07"});
        row("full-width blanks around", u"\u3000一班\u3000"_qs, u"\u3000张三\u3000"_qs, "07", {"一班", "张三", "07"});
        row("no-break blanks around", "一班", u"\u00A0张三\u00A0"_qs, "", {"一班", "张三", ""});
        row("blank inside kept", "一班", "Anna Li", "", {"一班", "Anna Li", ""});
        row("apostrophe", "O'班", "D'Arcy", "", {"O'班", "D'Arcy", ""});
        row("two characters", "", "李四", "", {"", "李四", ""});
        row("one character", "一班", "李", "", refused);
        row("one character between blanks", "一班", u" 李\u3000"_qs, "", refused);
        row("blanks only", "一班", u"  \u3000 "_qs, "", refused);
        row("empty", "一班", "", "", refused);
        // U+20000 is one character written with two UTF-16 units.
        row("one character outside the BMP", "一班", u"\U00020000"_qs, "", refused);
        row("two characters outside the BMP", "一班", u"\U00020000\U00020001"_qs, "",
            {"一班", u"\U00020000\U00020001"_qs, ""});
        row("tab inside", "一班", "张\t三", "", refused);
        row("tab at the end", "一班", "张三\t", "", refused);
        row("line feed", "一班", "张三\n李四", "", refused);
        row("carriage return", "一班", "张三\r", "", refused);
        row("line separator", "一班", u"张三\u2028"_qs, "", refused);
        row("paragraph separator", "一班", u"张\u2029三"_qs, "", refused);
        row("right-to-left override", "一班", u"\u202E三张"_qs, "", refused);
        row("right-to-left isolate", "一班", u"张\u2067三"_qs, "", refused);
        row("left-to-right mark", "一班", u"张三\u200E"_qs, "", refused);
        row("zero-width space", "一班", u"张\u200B三"_qs, "", refused);
        row("zero-width joiner", "一班", u"张\u200D三"_qs, "", refused);
        row("byte-order mark", "一班", u"\uFEFF张三"_qs, "", refused);
        row("broken surrogate", "一班", u"张"_qs + QChar(0xD800) + u"三"_qs, "", refused);
        row("control character in the class", u"一\u0007班"_qs, "张三", "", refused);
        row("override in the class", u"\u202E一班"_qs, "张三", "", refused);
        row("line feed in the number", "一班", "张三", "07\n08", refused);
        row("name of 50 characters", "一班", repeated(u"张"_qs, 50), "", {"一班", repeated(u"张"_qs, 50), ""});
        row("name of 51 characters", "一班", repeated(u"张"_qs, 51), "", refused);
        row("name of 50 characters outside the BMP", "一班", repeated(u"\U00020000"_qs, 50), "",
            {"一班", repeated(u"\U00020000"_qs, 50), ""});
        row("name of 50 characters and blanks", "一班", "  " + repeated(u"张"_qs, 50) + "  ", "",
            {"一班", repeated(u"张"_qs, 50), ""});
        row("class of 50 characters", repeated(u"班"_qs, 50), "张三", "", {repeated(u"班"_qs, 50), "张三", ""});
        row("class of 51 characters", repeated(u"班"_qs, 51), "张三", "", refused);
        row("number of 51 characters", "一班", "张三", repeated(u"7"_qs, 51), refused);
    }
    void namesAreStoredOrRefused()
    {
        QFETCH(QString, typedClass);
        QFETCH(QString, typedName);
        QFETCH(QString, typedNumber);
        QFETCH(QStringList, stored);
        TestContext t;
        t.openPracticeDatabase();
        NewUser user{typedClass, typedName, typedNumber};
        const AddUserResult result = AddUser(t.store.gConn, user);
        QCOMPARE(result, stored.isEmpty() ? AddUserResult::BadName : AddUserResult::Added);
        QCOMPARE(storedUsers(t.store.gConn), stored.isEmpty() ? QList<QStringList>{} : QList<QStringList>{stored});
        if (!stored.isEmpty())
            QCOMPARE((QStringList{user.userClass, user.userName, user.studentNumber}), stored);
    }

    // Only the name is compared: the same name in another class is the same user.
    void aNameOnTheRosterIsRefusedInAnyClass()
    {
        TestContext t;
        t.openPracticeDatabase();
        NewUser first{QStringLiteral("一班"), QStringLiteral("张三"), QStringLiteral("1")};
        QCOMPARE(AddUser(t.store.gConn, first), AddUserResult::Added);
        NewUser again{QStringLiteral("九班"), QStringLiteral("\u3000张三 "), QStringLiteral("2")};
        QCOMPARE(AddUser(t.store.gConn, again), AddUserResult::Duplicate);
        QCOMPARE(storedUsers(t.store.gConn), (QList<QStringList>{{"一班", "张三", "1"}}));
    }

    // The table itself refuses a second row of one name, so a second copy of the trainer
    // adding the same student at the same moment cannot make two.
    void theTableKeepsNamesUnique()
    {
        TestContext t;
        t.openPracticeDatabase();
        const Database& db = t.store.gConn;
        const QString insert = QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES (?, '', ?)");
        db.execute(insert, {QStringLiteral("张三"), QStringLiteral("一班")});
        try {
            db.execute(insert, {QStringLiteral("张三"), QStringLiteral("二班")});
            QFAIL("a second 张三 was stored");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseFailure::Duplicate);
        }
        QCOMPARE(storedUsers(db).size(), 1);
    }

    // A file from before the rule gets it when the trainer opens it.
    void anOldFileGetsTheRuleWhenOpened()
    {
        TestContext t;
        t.openPracticeDatabase();
        makeOldFile(t.store.gConn);
        t.store.gConn.execute(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES ('张三', '', '一班')"));
        t.store.gConn.close();
        QVERIFY(OpenPracticeDatabase(t.ctx));
        QVERIFY(t.dialogs.messages.isEmpty());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, t.store.gConn.execute(
            QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES ('张三', '', '二班')")));
    }

    // An old file that already holds two users of one name: nothing is deleted, no alarm is
    // raised, and the roster works on (the check before each insert still refuses duplicates).
    void anOldFileWithDuplicatesKeepsEveryUserAndWorksOn()
    {
        TestContext t;
        t.openPracticeDatabase();
        makeOldFile(t.store.gConn);
        for (const char* userClass : {"一班", "二班"})
            t.store.gConn.execute(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES ('王五', '', ?)"),
                                  {QString::fromUtf8(userClass)});
        t.store.gConn.close();
        QVERIFY(OpenPracticeDatabase(t.ctx));
        QVERIFY(t.dialogs.messages.isEmpty());
        QCOMPARE(t.endProgramCalls, 0);
        QCOMPARE(ReadRoster(t.store.gConn).size(), 2);
        QVERIFY(!EnsureUniqueRosterNames(t.store.gConn));

        NewUser same{QStringLiteral("三班"), QStringLiteral("王五"), QString()};
        QCOMPARE(AddUser(t.store.gConn, same), AddUserResult::Duplicate);
        NewUser other{QStringLiteral("三班"), QStringLiteral("赵六"), QString()};
        QCOMPARE(AddUser(t.store.gConn, other), AddUserResult::Added);
        QCOMPARE(storedUsers(t.store.gConn),
                 (QList<QStringList>{{"一班", "王五", ""}, {"二班", "王五", ""}, {"三班", "赵六", ""}}));

        // Once the duplicate is removed, the next opening adds the rule.
        QCOMPARE(RemoveUser(t.store.gConn, {QStringLiteral("二班"), QStringLiteral("王五")}), 1);
        t.store.gConn.close();
        QVERIFY(OpenPracticeDatabase(t.ctx));
        QVERIFY(EnsureUniqueRosterNames(t.store.gConn));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, t.store.gConn.execute(
            QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES ('赵六', '', '四班')")));
    }

    // A failed insert stores nothing and says so by an error, not by a result.
    void aFailedAddStoresNothing()
    {
        TestContext t;
        t.openPracticeDatabase();
        Database other;
        other.open(t.state.gDbPath, t.state.gDbPassword);
        other.execute(QStringLiteral("BEGIN IMMEDIATE"));   // another copy is writing
        const int wait = Database::lockWait();
        Database::setLockWait(0);
        t.store.gConn.close();
        t.store.gConn.open(t.state.gDbPath, t.state.gDbPassword);
        NewUser user{QStringLiteral("一班"), QStringLiteral("张三"), QString()};
        try {
            AddUser(t.store.gConn, user);
            QFAIL("the user was added while another copy held the write lock");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseFailure::Busy);
        }
        Database::setLockWait(wait);
        other.execute(QStringLiteral("ROLLBACK"));
        QVERIFY(storedUsers(t.store.gConn).isEmpty());
        QCOMPARE(AddUser(t.store.gConn, user), AddUserResult::Added);
    }

    // Several users at once: all of them, trimmed, in their order, or none; the first one
    // refused is named, by AddUser's rules.
    void severalUsersAreAddedAllOrNone_data()
    {
        QTest::addColumn<QStringList>("names");   // each added to 二班; the roster holds 张三 of 一班
        QTest::addColumn<AddUserResult>("result");
        QTest::addColumn<QString>("refused");
        QTest::newRow("all new") << QStringList{" 李四 ", u"\u3000王五"_qs} << AddUserResult::Added << QString();
        QTest::newRow("a bad name among them") << QStringList{"李四", "王", "赵六"} << AddUserResult::BadName << QStringLiteral("王");
        QTest::newRow("a name on the roster, in another class")
            << QStringList{"李四", " 张三"} << AddUserResult::Duplicate << QStringLiteral("张三");
        QTest::newRow("one name twice among them")
            << QStringList{"李四", "王五", u"李四\u3000"_qs} << AddUserResult::Duplicate << QStringLiteral("李四");
    }
    void severalUsersAreAddedAllOrNone()
    {
        QFETCH(QStringList, names);
        QFETCH(AddUserResult, result);
        QFETCH(QString, refused);
        TestContext t;
        t.openPracticeDatabase();
        NewUser first{QStringLiteral("一班"), QStringLiteral("张三"), QStringLiteral("1")};
        QCOMPARE(AddUser(t.store.gConn, first), AddUserResult::Added);
        QVector<NewUser> users;
        for (const QString& n : names)
            users << NewUser{QStringLiteral(" 二班"), n, QStringLiteral("7 ")};
        const AddUsersResult r = AddUsers(t.store.gConn, users);
        QCOMPARE(r.result, result);
        QCOMPARE(r.refusedName, refused);
        QVERIFY(r.firstPasswords.isEmpty());   // the practice file has no accounts
        QList<QStringList> expected{{"一班", "张三", "1"}};
        if (result == AddUserResult::Added)
            for (const NewUser& u : users)
                expected << QStringList{"二班", u.userName, "7"};
        QCOMPARE(storedUsers(t.store.gConn), expected);
    }
};

QTEST_GUILESS_MAIN(TestRosterStore)
#include "test_roster_store.moc"
