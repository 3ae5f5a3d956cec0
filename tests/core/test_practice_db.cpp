// Opening the practice database at start, opening a second file for import, and the
// history row written when a session ends.
#include <QDir>
#include <QFile>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "store/database.h"
#include "store/store_links.h"
#include "store/practice_db.h"
#include "store/practice_schema.h"
#include "support/fakes.h"
#include "support/permissions.h"
#include "ui/storage/practice_file.h"
#include "support/session_recording.h"
#include "ui/storage/recording.h"

namespace {

// Gives a file or folder a mode for one test and its old one back afterwards (so that the
// temporary folder can be removed by whoever runs the tests).
class ModeForTest {
public:
    // Saves only the permission bits (the mask 07777 drops the file-type bits) before changing
    // them; if stat fails, the zeroed struct makes 0 the mode restored later.
    ModeForTest(const QString& path, mode_t mode) : path_(QFile::encodeName(path))
    {
        struct stat st {};
        ::stat(path_.constData(), &st);
        old_ = st.st_mode & 07777;
        ::chmod(path_.constData(), mode);
    }
    // Restoring in the destructor also runs when a check fails part-way, so the temporary folder
    // stays removable.
    ~ModeForTest() { ::chmod(path_.constData(), old_); }

private:
    // Kept in encoded form because the destructor needs it again for chmod.
    QByteArray path_;
    mode_t old_ = 0;
};

// Applies the same 07777 mask, so results compare directly with octal literals such as 0600; a
// path that cannot be stat'ed reads as 0.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Makes the parent folder first, so the database file can be created at the context's path.
void makePracticeDb(TestContext& t)
{
    QDir().mkpath(QFileInfo(t.state.gDbPath).path());
    CreatePracticeDatabase(t.state.gDbPath, t.state.gDbPassword);
}

// A failed QVERIFY here returns only from this helper, not from the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file and an empty file both read as an empty array.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ways a file at the database's place can be unusable.
enum class BadFile { WrongPassword, DamagedHeader, TextFile, EmptyFile, ForeignDatabase, NewerProgram };

// Leaves, at the practice database's own path, a file of the given kind that the opening code must
// refuse.
void makeBadFile(TestContext& t, BadFile kind)
{
    const QString path = t.state.gDbPath;
    switch (kind) {
    case BadFile::WrongPassword:
        QDir().mkpath(QFileInfo(path).path());
        // A real practice database, but locked with a password that differs from the one the
        // context uses.
        CreatePracticeDatabase(path, QStringLiteral("another password"));
        break;
    case BadFile::DamagedHeader: {
        makePracticeDb(t);
        QByteArray bytes = readBytes(path);
        // Overwrites at most the first 1024 bytes with the pattern i*7 cut to a byte and leaves
        // the rest alone. For example, byte 40 becomes 280 - 256 = 24.
        for (int i = 0; i < 1024 && i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7);
        writeBytes(path, bytes);
        break;
    }
    case BadFile::TextFile:
        // Repeating the text 200 times gives a file far larger than an empty one, so size alone
        // cannot mark it as bad.
        writeBytes(path, QByteArray("姓名,学号,班级\n张三,1,一班\n").repeated(200));
        break;
    case BadFile::EmptyFile:
        writeBytes(path, QByteArray());
        break;
    case BadFile::ForeignDatabase: {
        // Right password, but not the trainer's tables.
        QDir().mkpath(QFileInfo(path).path());
        Database db;
        db.create(path, t.state.gDbPassword);
        db.execute(QStringLiteral("CREATE TABLE 用户 (姓名 TEXT)"));
        break;
    }
    case BadFile::NewerProgram: {
        // A later program's file: its tables of a version this program does not know.
        makePracticeDb(t);
        Database db;
        db.open(path, t.state.gDbPassword);
        // Sets the stored version one past the highest this program accepts.
        db.execute(QStringLiteral("UPDATE keyvora_schema SET version = ?"), {kPracticeSchemaVersion + 1});
        break;
    }
    }
}

}   // namespace

// Needed so that BadFile can serve as a QTest data column.
Q_DECLARE_METATYPE(BadFile)

class TestPracticeDb : public QObject {
    Q_OBJECT

private slots:
    void missingFileEndsTheProgramWithItsMessage()
    {
        TestContext t;
        // No file was made, so opening must fail. It must show exactly one warning with the path
        // appended, end the program once, and leave the connection closed.
        QVERIFY(!OpenPracticeDatabase(t.ctx));
        QCOMPARE(t.dialogs.messages.size(), 1);
        const RecordedMessage m = t.dialogs.messages.first();
        QCOMPARE(m.text, QStringLiteral("找不到初始化数据库") + t.state.gDbPath);
        QCOMPARE(m.title, QStringLiteral("错误"));
        QCOMPARE(m.icon, MessageIcon::Warning);
        QCOMPARE(t.endProgramCalls, 1);
        QVERIFY(!t.store.gConn.isOpen());
    }

    void practiceDatabaseOpensWithoutAWord()
    {
        TestContext t;
        makePracticeDb(t);
        QVERIFY(OpenPracticeDatabase(t.ctx));
        QVERIFY(t.store.gConn.isOpen());
        QVERIFY(t.dialogs.messages.isEmpty());
        QCOMPARE(t.endProgramCalls, 0);
        // A fresh database opens with no message and an empty history table.
        QCOMPARE(t.store.gConn.query(QStringLiteral("SELECT count(*) FROM 历史记录")).rows[0][0].toInt(), 0);
    }

    // Another copy in the middle of a long write holds the file: that is no reason to call
    // it damaged or the password wrong.
    void lockHeldPastTheWaitIsToldAsBusy()
    {
        TestContext t;
        makePracticeDb(t);
        Database other;
        other.open(t.state.gDbPath, t.state.gDbPassword);
        // A second connection takes an exclusive lock and holds it while the context tries to open
        // the file.
        other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        // The shared lock wait is saved here and restored before any check, so a failing check
        // cannot leave a zero wait for the tests that follow.
        const int wait = Database::lockWait();
        Database::setLockWait(0);   // the copy holds on past any wait; none is needed to show it
        const bool opened = OpenPracticeDatabase(t.ctx);
        Database::setLockWait(wait);
        // Releasing the lock is what lets the second open below succeed on the same context.
        other.execute(QStringLiteral("ROLLBACK"));

        QVERIFY(!opened);
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].text, QStringLiteral("无法打开练习数据库 ") + t.state.gDbPath +
                                                 QStringLiteral("\n练习数据库正被另一个程序使用，请稍后再试。"));
        QCOMPARE(t.dialogs.messages[0].icon, MessageIcon::Error);
        QCOMPARE(t.endProgramCalls, 1);
        // Once the other copy lets go, the same file opens.
        t.dialogs.messages.clear();
        QVERIFY(OpenPracticeDatabase(t.ctx));
        QVERIFY(t.dialogs.messages.isEmpty());
    }

    // A file or folder this user may not read is a permission to fix, not a lost database.
    void unreadableFileOrFolderIsToldAsSuch_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("file without read permission") << false;
        QTest::newRow("folder that cannot be entered") << true;
    }
    void unreadableFileOrFolderIsToldAsSuch()
    {
        QFETCH(bool, folder);
        TestContext t;
        makePracticeDb(t);
        const QString target = folder ? QFileInfo(t.state.gDbPath).path() : t.state.gDbPath;
        {
            // For the folder, 0600 keeps read and write but drops execute, so it cannot be
            // entered; for the file, 0000 removes every right.
            ModeForTest locked(target, folder ? 0600 : 0000);
            WithoutOverridingPermissions asAnyone;
            // Both guards end with this block: the mode is restored before the message is checked.
            QVERIFY(!OpenPracticeDatabase(t.ctx));
        }
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].text,
                 QStringLiteral("无法打开练习数据库 ") + t.state.gDbPath +
                     QStringLiteral("\n无法读取这个文件或它所在的文件夹，请检查它们的权限。"));
        QCOMPARE(t.endProgramCalls, 1);
    }

    // A database that cannot be written is said at once, the trainer carries on, and a
    // session recorded later fails with a message that says why.
    void readOnlyDatabaseWarnsAtStartAndRecordingSaysWhy_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("engineText");
        // The engine's wording differs for a read-only file and a read-only folder; each is
        // expected quoted inside the recording error's parentheses.
        QTest::newRow("read-only file") << false << "attempt to write a readonly database";
        QTest::newRow("read-only folder") << true << "unable to open database file";
    }
    void readOnlyDatabaseWarnsAtStartAndRecordingSaysWhy()
    {
        QFETCH(bool, folder);
        QFETCH(QString, engineText);
        TestContext t;
        makePracticeDb(t);
        {
            Database db;
            db.open(t.state.gDbPath, t.state.gDbPassword);
            // A row is written while the file is still writable, so the end of the test can show
            // that the existing data stays readable.
            db.execute(QStringLiteral("INSERT INTO 历史记录 (姓名) VALUES ('张三')"));
        }
        const QString target = folder ? QFileInfo(t.state.gDbPath).path() : t.state.gDbPath;
        // Read and enter but no write (0500 for the folder, 0400 for the file). It stays in force
        // for the rest of the test, so the recording below meets the same state.
        ModeForTest readOnly(target, folder ? 0500 : 0400);
        WithoutOverridingPermissions asAnyone;

        // Unlike the unreadable cases, a read-only database still opens. It gives a single warning
        // and does not end the program.
        QVERIFY(OpenPracticeDatabase(t.ctx));
        QCOMPARE(t.endProgramCalls, 0);
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].text,
                 QStringLiteral("练习数据库是只读的，成绩将无法保存。\n文件：") + t.state.gDbPath +
                     QStringLiteral("\n请让运行本程序的用户可以写入这个文件和它所在的文件夹。"));
        QCOMPARE(t.dialogs.messages[0].title, QStringLiteral("警告"));
        QCOMPARE(t.dialogs.messages[0].icon, MessageIcon::Warning);

        t.state.gUserName = QStringLiteral("李四");
        // The failed write shows a second message, an error this time, that carries the engine's
        // own text.
        QVERIFY(!RecordTestSession(t.ctx));
        QCOMPARE(t.dialogs.messages.size(), 2);
        QCOMPARE(t.dialogs.messages[1].text, QStringLiteral("成绩没有保存到历史记录：练习数据库或它所在的文件夹不能写入（") +
                                                 engineText + QStringLiteral("）"));
        QCOMPARE(t.dialogs.messages[1].icon, MessageIcon::Error);
        // What was there is still there and readable.
        QCOMPARE(t.store.gConn.query(QStringLiteral("SELECT 姓名 FROM 历史记录")).rows.size(), 1);
    }

    // The database is as private as its password: group and others lose their rights at
    // start; the owner's own rights are kept, so a file made read-only stays read-only.
    void folderAndFileAreMadePrivateAtStart_data()
    {
        QTest::addColumn<int>("folderBefore");
        QTest::addColumn<int>("fileBefore");
        QTest::addColumn<int>("folderAfter");
        QTest::addColumn<int>("fileAfter");
        // Group and other bits are cleared and the owner's are kept as they were: 0755/0644 become
        // 0700/0600, and 0444 becomes 0400 with no write added.
        QTest::newRow("open to everyone") << 0777 << 0666 << 0700 << 0600;
        QTest::newRow("usual defaults") << 0755 << 0644 << 0700 << 0600;
        QTest::newRow("already private") << 0700 << 0600 << 0700 << 0600;
        QTest::newRow("read-only file stays read-only") << 0755 << 0444 << 0700 << 0400;
    }
    void folderAndFileAreMadePrivateAtStart()
    {
        QFETCH(int, folderBefore);
        QFETCH(int, fileBefore);
        QFETCH(int, folderAfter);
        QFETCH(int, fileAfter);
        TestContext t;
        makePracticeDb(t);
        const QString folder = QFileInfo(t.state.gDbPath).path();
        ::chmod(QFile::encodeName(folder).constData(), folderBefore);
        ::chmod(QFile::encodeName(t.state.gDbPath).constData(), fileBefore);
        // The return value does not matter here; only the modes afterwards are checked.
        OpenPracticeDatabase(t.ctx);
        QCOMPARE(modeOf(folder), mode_t(folderAfter));
        QCOMPARE(modeOf(t.state.gDbPath), mode_t(fileAfter));
    }

    void unusableFileIsExplainedAndEndsTheProgram_data()
    {
        QTest::addColumn<BadFile>("kind");
        QTest::addColumn<QString>("reason");
        // Four of the bad kinds cannot be told apart, so they share one reason.
        const QString unreadable = QStringLiteral("文件已损坏、不是练习数据库，或者数据库密码设置不对。");
        QTest::newRow("wrong password") << BadFile::WrongPassword << unreadable;
        QTest::newRow("damaged header") << BadFile::DamagedHeader << unreadable;
        QTest::newRow("text file") << BadFile::TextFile << unreadable;
        QTest::newRow("empty file") << BadFile::EmptyFile << unreadable;
        QTest::newRow("another program's database")
            << BadFile::ForeignDatabase << QStringLiteral("数据库中缺少数据表：历史记录、数据块。这不是练习数据库，或者文件已损坏。");
        // The reason quotes both numbers: the file's version, one above this program's, and the
        // highest version this program knows.
        QTest::newRow("a newer program's file")
            << BadFile::NewerProgram
            << QStringLiteral("这个文件是较新版本的程序建立或升级的（数据表版本 %1，本程序只认识到版本 %2）。"
                              "本程序不能使用它，也没有改动它；请用新版的程序打开。")
                   .arg(kPracticeSchemaVersion + 1)
                   .arg(kPracticeSchemaVersion);
    }
    void unusableFileIsExplainedAndEndsTheProgram()
    {
        QFETCH(BadFile, kind);
        QFETCH(QString, reason);
        TestContext t;
        makeBadFile(t, kind);
        // The raw bytes are taken before the open attempt, so the check at the end can show the
        // file was left untouched.
        const QByteArray before = readBytes(t.state.gDbPath);
        QVERIFY(!OpenPracticeDatabase(t.ctx));
        QCOMPARE(t.dialogs.messages.size(), 1);
        const RecordedMessage m = t.dialogs.messages.first();
        // Expected form: the fixed prefix, the path, a newline, then the reason for this kind.
        QCOMPARE(m.text, QStringLiteral("无法打开练习数据库 ") + t.state.gDbPath + QLatin1Char('\n') + reason);
        QCOMPARE(m.title, QStringLiteral("错误"));
        QCOMPARE(m.icon, MessageIcon::Error);
        QCOMPARE(t.endProgramCalls, 1);
        QVERIFY(!t.store.gConn.isOpen());
        // Looking at a file never changes it: the students' data may still be rescued.
        QCOMPARE(readBytes(t.state.gDbPath), before);
    }

    // Nothing of the students' data can be read from the file without the password.
    void fileIsEncrypted()
    {
        TestContext t;
        makePracticeDb(t);
        QVERIFY(OpenPracticeDatabase(t.ctx));
        const QString marker = QStringLiteral("Zhang-San-unique-marker");
        t.state.gUserName = marker;
        // The marker is written into a history row through the normal recording path.
        QVERIFY(RecordTestSession(t.ctx));
        // The connection is closed before the raw file is read.
        t.store.gConn.close();
        const QByteArray bytes = readBytes(t.state.gDbPath);
        QVERIFY(bytes.size() > 0);
        // Neither the plain database header, nor the marker, nor the table name may appear
        // anywhere in the bytes.
        QVERIFY(!bytes.startsWith(QByteArray("SQLite format 3")));
        QVERIFY(!bytes.contains(marker.toUtf8()));
        QVERIFY(!bytes.contains(QStringLiteral("历史记录").toUtf8()));
    }

    void importDatabaseSaysWhatItDoes_data()
    {
        QTest::addColumn<QString>("file");        // under the temporary folder; "" for the practice database
        QTest::addColumn<bool>("opens");
        QTest::newRow("practice database of the same password") << "" << true;
        QTest::newRow("missing file") << "nowhere/other.vqd" << false;
        QTest::newRow("other password") << "other.vqd" << false;
        QTest::newRow("text file") << "figures.txt" << false;
        QTest::newRow("empty file") << "empty.vqd" << false;
    }
    void importDatabaseSaysWhatItDoes()
    {
        QFETCH(QString, file);
        QFETCH(bool, opens);
        TestContext t;
        makePracticeDb(t);
        // All fixture files are made in every row, and each row opens just one of them.
        CreatePracticeDatabase(t.dir.filePath(QStringLiteral("other.vqd")), QStringLiteral("other password"));
        writeBytes(t.dir.filePath(QStringLiteral("figures.txt")), "标题\n2,3,20\n123.45\n");
        writeBytes(t.dir.filePath(QStringLiteral("empty.vqd")), QByteArray());
        // A previous import left its connection open.
        QVERIFY(OpenImportDatabase(t.ctx, t.store.gImportConn, t.state.gDbPath));
        t.dialogs.messages.clear();

        const QString path = file.isEmpty() ? t.state.gDbPath : t.dir.filePath(file);
        // The result must match the row's expectation.
        QCOMPARE(OpenImportDatabase(t.ctx, t.store.gImportConn, path), opens);
        QStringList texts;
        for (const RecordedMessage& m : std::as_const(t.dialogs.messages)) {
            texts << m.text;
            QCOMPARE(m.title, AppTitle());
            // Every message carries the application title and no icon.
            QCOMPARE(m.icon, MessageIcon::None);
        }
        QStringList expected{QStringLiteral("准备连接数据库")};
        // The first message is always shown; the second appears only on success.
        if (opens)
            expected << QStringLiteral("连接完毕");
        QCOMPARE(texts, expected);
        // A failed import never leaves the previous file's connection to be read by mistake.
        QCOMPARE(t.store.gImportConn.isOpen(), opens);
        if (opens)
            QCOMPARE(t.store.gImportConn.query(QStringLiteral("SELECT count(*) FROM 数据块")).rows[0][0].toInt(), 0);
        QCOMPARE(t.endProgramCalls, 0);
    }

    // A value keeps its kind on the way into a statement: a count held in a `long` or an
    // unsigned short compares as a number, not as text ('5' = 5 is false in the engine).
    void boundValuesKeepTheirKind_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("kind");
        // Integers of every width report integer and floats report real; both compare equal to 5.
        // The text "5" reports text and compares unequal. A null compares as NULL, which reads as
        // 0 and so also as false.
        QTest::newRow("int") << QVariant(5) << "integer";
        QTest::newRow("16-bit") << QVariant::fromValue(qint16(5)) << "integer";
        QTest::newRow("long") << QVariant::fromValue(5L) << "integer";
        QTest::newRow("unsigned short") << QVariant::fromValue(quint16(5)) << "integer";
        QTest::newRow("unsigned char") << QVariant::fromValue(quint8(5)) << "integer";
        QTest::newRow("long long") << QVariant::fromValue(qint64(5)) << "integer";
        QTest::newRow("single") << QVariant(5.0f) << "real";
        QTest::newRow("double") << QVariant(5.0) << "real";
        QTest::newRow("digits typed as text") << QVariant(QStringLiteral("5")) << "text";
        QTest::newRow("null") << QVariant() << "null";
    }
    void boundValuesKeepTheirKind()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, kind);
        TestContext t;
        makePracticeDb(t);
        QVERIFY(OpenPracticeDatabase(t.ctx));
        // The same value is bound to both placeholders, once for its type and once for the
        // comparison.
        const QueryResult r = t.store.gConn.query(QStringLiteral("SELECT typeof(?), ? = 5"), {value, value});
        QCOMPARE(r.rows[0][0].toString(), kind);
        QCOMPARE(r.rows[0][1].toInt() == 1, kind == QLatin1String("integer") || kind == QLatin1String("real"));
    }

    void historyRowHoldsTheSession_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("userClass");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("intDigits");
        QTest::addColumn<int>("decDigits");
        QTest::addColumn<int>("level");
        QTest::addColumn<float>("score");
        // The score comes in as a float; storedScore is the double it must read back as.
        QTest::addColumn<double>("storedScore");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("difficulty");
        QTest::addColumn<QString>("recorded");

        QTest::newRow("ledger right after start-up")
            << "张三" << "会计1班" << "水平" << 3 << 2 << 0 << 87.5f << 87.5 << QDate(2026, 3, 7) << "第1关" << "03月07日";
        QTest::newRow("random digits") << "李四" << "会计2班" << "随机" << 0 << 9 << 0 << 12.3f << 12.3 << QDate(2026, 12, 31)
                                       << "第1关" << "12月31日";
        QTest::newRow("after a game that ended on level 4")
            << "王五" << "" << "0+水平" << 0 << 9 << 4 << 12.25f << 12.25 << QDate(2027, 1, 2) << "第5关" << "01月02日";
        // Quotes and a statement-like name must come back exactly as given, so the values cannot
        // be pasted into the statement text.
        QTest::newRow("apostrophes") << "O'Brien" << "高一'3'班" << "垂直单指" << 5 << 0 << 0 << -7.5f << -7.5 << QDate(2026, 3, 7)
                                     << "第1关" << "03月07日";
        QTest::newRow("statement-like name") << "x'); DROP TABLE 历史记录; --" << "'" << "随机" << 2 << 1 << 0 << 0.0f << 0.0
                                             << QDate(2026, 3, 7) << "第1关" << "03月07日";
    }
    void aGameRecordsTheLevelItPlayed_data()
    {
        QTest::addColumn<QString>("drill");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("difficulty");
        // Game drills record the level as it stands, so 1 gives 第1关 and 4 gives 第4关. The ledger
        // row shows how the ledger differs.
        QTest::newRow("whack-a-mole on level 1") << DrillName::Mole << 1 << "第1关";
        QTest::newRow("penguins on level 4") << DrillName::Penguin << 4 << "第4关";
        QTest::newRow("a ledger after a game on level 4") << DrillName::Ledger << 4 << "第5关";
    }
    void aGameRecordsTheLevelItPlayed()
    {
        QFETCH(QString, drill);
        QFETCH(int, level);
        QFETCH(QString, difficulty);
        TestContext t;
        makePracticeDb(t);
        QVERIFY(OpenPracticeDatabase(t.ctx));
        t.state.gModuleName = drill;
        // The level is narrowed to the 16-bit type the session state holds.
        t.state.gLevel = static_cast<int16_t>(level);
        QVERIFY(RecordTestSession(t.ctx));
        QCOMPARE(t.store.gConn.query(QStringLiteral("SELECT 考试难度 FROM 历史记录")).rows[0][0].toString(), difficulty);
    }

    void historyRowHoldsTheSession()
    {
        QFETCH(QString, userName);
        QFETCH(QString, userClass);
        QFETCH(QString, range);
        QFETCH(int, intDigits);
        QFETCH(int, decDigits);
        QFETCH(int, level);
        QFETCH(float, score);
        QFETCH(double, storedScore);
        QFETCH(QDate, date);
        QFETCH(QString, difficulty);
        QFETCH(QString, recorded);

        TestContext t;
        makePracticeDb(t);
        QVERIFY(OpenPracticeDatabase(t.ctx));
        SessionState& s = t.state;
        s.gUserName = userName;
        s.gUserClass = userClass;
        s.gModuleName = DrillName::Ledger;
        s.gRangeName = range;
        s.gIntDigits = static_cast<int16_t>(intDigits);
        s.gDecDigits = static_cast<int16_t>(decDigits);
        s.gLevel = static_cast<int16_t>(level);
        // Designated initializers fill the counts; fields left out keep their defaults.
        const SessionCounts counts{.right = 38, .wrong = 2, .score = score, .duration = QStringLiteral("4:58")};
        // The fake clock supplies the date the row records.
        t.clock.date = date;

        QVERIFY(RecordTestSession(t.ctx, counts));
        QVERIFY(t.dialogs.messages.isEmpty());
        const QueryResult r = t.store.gConn.query(QStringLiteral("SELECT * FROM 历史记录"));
        QCOMPARE(r.rows.size(), 1);
        // Reads a column of the only row by name.
        const auto v = [&](const char* column) { return r.value(0, QString::fromUtf8(column)); };
        QCOMPARE(v("班级").toString(), userClass);
        QCOMPARE(v("姓名").toString(), userName);
        QCOMPARE(v("考试形式").toString(), QStringLiteral("台帐录入"));
        QCOMPARE(v("模块").toString(), QStringLiteral("练习"));
        QCOMPARE(v("考试范围").toString(), range);
        QCOMPARE(v("考试难度").toString(), difficulty);
        QCOMPARE(v("整数位数").toInt(), intDigits);
        QCOMPARE(v("小数位数").toInt(), decDigits);
        QCOMPARE(v("记录时间").toString(), recorded);
        QCOMPARE(v("持续时间").toString(), QStringLiteral("4:58"));
        QCOMPARE(v("对").toInt(), 38);
        QCOMPARE(v("错").toInt(), 2);
        // The fraction is kept, as the student saw it (12.3 stays 12.3, not 12.3000001907...).
        QCOMPARE(v("成绩").toDouble(), storedScore);
    }

    // Two sessions for the same user must give two rows in the order they were inserted, with the
    // first row unchanged.
    void sessionsAddRowsAndNeverReplaceThem()
    {
        TestContext t;
        makePracticeDb(t);
        QVERIFY(OpenPracticeDatabase(t.ctx));
        t.state.gUserName = QStringLiteral("张三");
        QVERIFY(RecordTestSession(t.ctx, {.score = 10}));
        QVERIFY(RecordTestSession(t.ctx, {.score = 20}));
        const QueryResult r = t.store.gConn.query(QStringLiteral("SELECT 成绩 FROM 历史记录 ORDER BY rowid"));
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.rows[0][0].toDouble(), 10.0);
        QCOMPARE(r.rows[1][0].toDouble(), 20.0);
    }

    void failedHistoryInsertIsReported_data()
    {
        QTest::addColumn<QString>("breakage");
        // Three ways to break the insert: the table is gone, the table is renamed, and an empty
        // string, which means the connection is closed.
        QTest::newRow("table dropped") << "DROP TABLE 历史记录";
        QTest::newRow("column renamed away") << "ALTER TABLE 历史记录 RENAME TO 旧记录";
        QTest::newRow("database not open") << "";
    }
    void failedHistoryInsertIsReported()
    {
        QFETCH(QString, breakage);
        TestContext t;
        makePracticeDb(t);
        QVERIFY(OpenPracticeDatabase(t.ctx));
        if (breakage.isEmpty())
            t.store.gConn.close();
        else
            t.store.gConn.execute(breakage);
        t.state.gUserName = QStringLiteral("张三");

        // Each breakage gives one error message that ends with the full-width closing parenthesis,
        // and the program is never ended.
        QVERIFY(!RecordTestSession(t.ctx));
        QCOMPARE(t.dialogs.messages.size(), 1);
        QVERIFY(t.dialogs.messages[0].text.startsWith(QStringLiteral("成绩没有保存到历史记录：")));
        QVERIFY(t.dialogs.messages[0].text.endsWith(QStringLiteral("）")));   // the engine's own words last
        QCOMPARE(t.dialogs.messages[0].title, QStringLiteral("错误"));
        QCOMPARE(t.dialogs.messages[0].icon, MessageIcon::Error);
        QCOMPARE(t.endProgramCalls, 0);
    }
};

// Runs under a core application with no windows.
QTEST_GUILESS_MAIN(TestPracticeDb)
#include "test_practice_db.moc"
