// A class roster read from a CSV file as spreadsheets save it: the encodings, the rows the
// roster's rules refuse and why, duplicates in the file and on the roster; nothing written.
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "core/exam/roster_import.h"

namespace {
const QString kFile = QStringLiteral("名单.csv");

// Writes each planned student as "line:class/name/number", so one comparison checks the order, the
// source line and the trimmed fields together.
QStringList Added(const RosterImportPlan& plan)
{
    QStringList rows;
    for (const PlannedStudent& s : plan.toAdd)
        rows << QStringLiteral("%1:%2/%3/%4").arg(s.line).arg(s.user.userClass, s.user.userName, s.user.studentNumber);
    return rows;
}

// Writes each refused row as "line:name reason"; a row with no name gives "4: 没有姓名", with the
// empty name leaving only the space.
QStringList Refused(const RosterImportPlan& plan)
{
    QStringList rows;
    for (const RefusedRow& r : plan.refused)
        rows << QStringLiteral("%1:%2 %3").arg(r.line).arg(r.user.userName, r.reason);
    return rows;
}

// The WriteBom flag makes the encoder put a byte-order mark before the text, as spreadsheet
// programs do when saving UTF-16 text.
QByteArray Encoded(const QString& text, const char* encoding)
{
    QStringEncoder e(encoding, QStringEncoder::Flag::WriteBom);
    return e.encode(text);
}
}   // namespace

class TestRosterImport : public QObject {
    Q_OBJECT
private slots:
    // Each row holds the same three-student roster as a spreadsheet might save it, so any
    // difference in the plan can only come from how the bytes are decoded and split.
    void everyEncodingASpreadsheetSavesReadsTheSame_data()
    {
        const QString csv = QStringLiteral("班级,姓名,学号\r\n会计一班,王小明,2026001\r\n会计一班,\"欧阳,娜娜\",2026002\r\n");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8") << csv.toUtf8();
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + csv.toUtf8();
        QStringEncoder gb("GB18030");
        QTest::newRow("GB18030") << QByteArray(gb.encode(csv));
        // The quotes around 欧阳,娜娜 are dropped, every comma becomes a tab, and then the comma
        // inside the name is put back, so the tab-separated row carries an unquoted comma that
        // must stay part of the name.
        QString tabs = csv;
        tabs.replace(QStringLiteral("\"欧阳,娜娜\""), QStringLiteral("欧阳,娜娜"));
        tabs.replace(QLatin1Char(','), QLatin1Char('\t'));
        tabs.replace(QStringLiteral("欧阳\t娜娜"), QStringLiteral("欧阳,娜娜"));
        QTest::newRow("UTF-16 text with tabs") << Encoded(tabs, "UTF-16LE");
    }
    void everyEncodingASpreadsheetSavesReadsTheSame()
    {
        QFETCH(QByteArray, bytes);
        // The roster is empty, so nothing is refused as a duplicate; kFile only appears in the
        // messages.
        const RosterImportPlan plan = PlanRosterImport(bytes, {}, kFile);
        QCOMPARE(plan.problem, QString());
        QCOMPARE(Added(plan), (QStringList{"2:会计一班/王小明/2026001", "3:会计一班/欧阳,娜娜/2026002"}));
        QVERIFY(plan.refused.isEmpty());
    }

    // Columns in any order, blanks trimmed as the roster trims them, blank rows passed over,
    // and each refused row with its line and its reason.
    void rowsTheRosterRefusesAreToldWithTheirReasons()
    {
        const QString csv = QStringLiteral(
            "学号,姓名,班级,备注\n"                  // 1 header, columns in another order
            "01,　王小明　,会计一班,\n"              // 2 full-width blanks trimmed
            "02,李,会计一班\n"                      // 3 one character
            "03,,会计一班\n"                        // 4 no name
            "04,张\u200B三,会计一班\n"              // 5 a zero-width space
            ",,\n"                                  // 6 blank
            "06,王小明,会计二班\n"                   // 7 again in the file
            "07,陈老,会计一班\n"                     // 8 on the roster, same class
            "08,刘洋,会计二班\n"                     // 9 on the roster in another class
            "09,赵敏,\n"                            // 10 no class
            "10,\"钱\n多多\",会计一班\n"              // 11..12 a line break inside quotes
            "11,孙悦,%1\n"                          // 13 class too long
            "12,周正,会计一班\n")                    // 14
                                .arg(QString(51, QChar(u'班')));
        // 陈老 is on the roster in the same class as the file's row, and 刘洋 is in a different class
        // from it; both are refused, but only the second message names the roster's class.
        const QVector<RosterEntry> roster{{QStringLiteral("会计一班"), QStringLiteral("陈老")},
                                          {QStringLiteral("会计三班"), QStringLiteral("刘洋")}};
        const RosterImportPlan plan = PlanRosterImport(csv.toUtf8(), roster, kFile);
        QCOMPARE(plan.problem, QString());
        QCOMPARE(Added(plan), (QStringList{"2:会计一班/王小明/01", "14:会计一班/周正/12"}));
        QCOMPARE(Refused(plan), (QStringList{
                                    "3:李 姓名至少要有 2 个字",
                                    "4: 没有姓名",
                                    "5:张\u200B三 姓名含有换行、制表符或看不见的字符",
                                    "7:王小明 与第 2 行重名",
                                    "8:陈老 已在名单中",
                                    "9:刘洋 名单中已有同名的学生（班级：会计三班）",
                                    "10:赵敏 没有班级",
                                    "11:钱\n多多 姓名含有换行、制表符或看不见的字符",
                                    "13:孙悦 班级超过 50 个字",
                                }));
        QCOMPARE(plan.blankRows, 1);
    }

    void filesThatCannotBeUsedAreToldByName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << QByteArray() << "文件 名单.csv 是空的。";
        // The first row is a student, so the message spells out the header that was expected.
        QTest::newRow("no header") << QByteArray("会计一班,王小明,01\r\n")
                                   << "文件 名单.csv 的第一行应是各列的标题：班级,姓名,学号。";
        // A header without 学号 is not what is reported; the problem is that no rows follow it.
        QTest::newRow("header only") << QStringLiteral("班级,姓名\r\n").toUtf8() << "文件 名单.csv 中没有学生。";
        QTest::newRow("neither UTF-8 nor GB18030")
            << QByteArray("\xE7\x8F\xAD,\xFF\xFF\x80\r\n")
            << "文件 名单.csv 的文字编码既不是 UTF-8 也不是 GB18030，请在表格软件中另存为“CSV UTF-8”。";
    }
    void filesThatCannotBeUsedAreToldByName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        const RosterImportPlan plan = PlanRosterImport(bytes, {}, kFile);
        QCOMPARE(plan.problem, problem);
        QVERIFY(plan.toAdd.isEmpty() && plan.refused.isEmpty());
    }

    void aFileIsReadWithinItsLimit()
    {
        // The file is not written yet, so the first call must fail to open it and name the file.
        QTemporaryDir dir;
        const QString path = dir.filePath(kFile);
        QVERIFY(PlanRosterImportFile(path, {}).problem.startsWith(QStringLiteral("文件 名单.csv 打不开：")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("班级,姓名,学号\n会计一班,王小明,01\n").toUtf8());
        f.close();
        QCOMPARE(Added(PlanRosterImportFile(path, {})), QStringList{"2:会计一班/王小明/01"});
        QVERIFY(f.open(QIODevice::Append));
        // The spaces alone reach kMaxRosterFileBytes, so with the two lines already written the
        // file is over the limit, and it is refused by size before its contents are planned.
        f.write(QByteArray(kMaxRosterFileBytes, ' '));
        f.close();
        QCOMPARE(PlanRosterImportFile(path, {}).problem,
                 QStringLiteral("文件 名单.csv 太大（超过 1 MB），不像是一个班的名单。"));
    }
};

// No application object is created, because none of these tests needs an event loop or widgets.
QTEST_APPLESS_MAIN(TestRosterImport)
#include "test_roster_import.moc"
