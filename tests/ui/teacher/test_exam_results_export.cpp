// An exam's results as files: the CSV bytes a spreadsheet reads, and the PDF report read
// back with pdftotext as a search or a copy would read it (the Chinese text and every digit
// embedded, one page for a class of forty, a large class over pages with the table's header
// on each).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support/drill_names.h"
#include "ui/common/fonts.h"
#include "ui/teacher/exam_results_export.h"

namespace {
// The class shared by the exam, every entry and every roster name, so the CSV's 班级 column and the
// PDF's 班级 line show one value.
const QString kClass = QStringLiteral("会计一班");

// A closed exam whose name starts with '=' and holds a comma. The expected CSV shows the name
// prefixed with an apostrophe and then quoted, so one name exercises both the formula guard and
// the comma quoting.
Exam TheExam()
{
    Exam e;
    e.id = 7;
    e.name = QStringLiteral("=期中,考试");   // a formula-like name with a comma
    e.userClass = kClass;
    e.drillName = QStringLiteral("台帐录入");
    e.settings.rangeName = QStringLiteral("水平");
    e.settings.decDigits = 2;
    e.settings.minutes = 10;
    e.state = ExamState::Closed;
    e.openedAt = QDateTime(QDate(2026, 3, 20), QTime(9, 0));
    e.closedAt = QDateTime(QDate(2026, 3, 20), QTime(9, 30));
    return e;
}

// Every entry starts and finishes at the same times, ten minutes apart, which is why each taker's
// row in the CSV and in the PDF ends with the same pair of times.
ExamEntry Entry(const QString& name, int64_t keys, int64_t wrong, double seconds, double score)
{
    ExamEntry e;
    e.userClass = kClass;
    e.userName = name;
    e.keystrokes = keys;
    e.wrongKeystrokes = wrong;
    e.workSeconds = seconds;
    e.score = score;
    e.startedAt = QDateTime(QDate(2026, 3, 20), QTime(9, 1, 5));
    e.finishedAt = QDateTime(QDate(2026, 3, 20), QTime(9, 11, 5));
    return e;
}

QVector<RankedResult> Results()
{
    // The fourth argument is the roster. 王小明 and 李一 have entries; -张大 has none and comes back as
    // an unranked 缺考 row. The trailing figures match correct keystrokes per hour: (1809 − 9) ×
    // 3600 / 600 = 10800, and 1800 / 1809 ≈ 99.5 %. For 李一, (1474 − 74) × 6 = 8400 and 1400 / 1474
    // ≈ 95.0 %.
    QVector<RankedResult> results = RankResults({Entry(QStringLiteral("王小明"), 1809, 9, 600, 88.5),    // 10800 KPH, 99.5 %
                        Entry(QStringLiteral("李一"), 1474, 74, 600, 60)},       // 8400 KPH, 95.0 %
                       TheExam().bands, TheExam().settings.minutes, {{kClass, QStringLiteral("王小明")}, {kClass, QStringLiteral("李一")},
                                         {kClass, QStringLiteral("-张大")}});
    // The ranked takers come first, 王小明 at rank 1. The absent student at index 2 keeps an empty
    // number, which matches the blank 学号 in the CSV's last row.
    results[0].number = QStringLiteral("2024001");
    results[1].number = QStringLiteral("2024002");
    return results;
}

// The PDF's results, with 学号 as the roster gives them.
QVector<RankedResult> NumberedResults()
{
    // Every row is renumbered here, the absent student included, so the PDF's 缺考 row can be
    // checked for its 学号 (2026033). A name missing from the map would get an empty number from
    // value().
    QVector<RankedResult> ranked = Results();
    const QMap<QString, QString> numbers{{QStringLiteral("王小明"), QStringLiteral("2026034")},
                                         {QStringLiteral("李一"), QStringLiteral("2026025")},
                                         {QStringLiteral("-张大"), QStringLiteral("2026033")}};
    for (RankedResult& r : ranked)
        r.number = numbers.value(r.userName);
    return ranked;
}

// `perClass` students in each class, ranked together as the results page has them.
QVector<RankedResult> Classes(const QVector<int>& perClass)
{
    // Each class reuses the names 学生001, 学生002 and so on, so only the class tells rows apart.
    // Keystrokes rise with i, wrong keystrokes cycle through i % 5, and the score equals i.
    QVector<ExamEntry> entries;
    for (qsizetype c = 0; c < perClass.size(); ++c)
        for (int i = 0; i < perClass[c]; ++i) {
            // Pads to three digits: i = 0 gives 学生001, and i = 119 gives 学生120.
            ExamEntry e = Entry(QStringLiteral("学生%1").arg(i + 1, 3, 10, QLatin1Char('0')), 1000 + i * 20, i % 5, 600, i);
            // The class name mixes a Latin word, a space and Chinese, so the page-head regex has
            // to read "Week3 财会N班" across that single space.
            e.userClass = QStringLiteral("Week3 财会%1班").arg(c + 1);
            entries << e;
        }
    // Default bands and no roster, so every row is a taker with results. The number "S" plus the
    // name's digits (mid(2) drops 学生) lets a PDF row prove its number sits beside its own name.
    QVector<RankedResult> ranked = RankResults(entries, GradeBands{}, TheExam().settings.minutes);
    for (RankedResult& r : ranked)
        r.number = QStringLiteral("S%1").arg(r.userName.mid(2));
    return ranked;
}

// Returns the program's stdout. On a timeout of 60 s, a start failure or a non-zero exit it
// returns a "failed:" text with stderr instead, so a later contains() check fails and prints that
// text.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + program + QLatin1Char(' ') + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives -1 when pdfinfo's output has no "Pages:" line, so the page-count comparison fails instead
// of passing by accident.
int PagesOf(const QString& pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text with its runs of blanks made one, so the test reads words, not layout.
QString Squeezed(QString text) { return text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" ")); }
}   // namespace

class TestExamResultsExport : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test function, so the font substitutions are in place before the first
    // PDF is drawn.
    void initTestCase() { InstallFontSubstitutions(); }

    // The file must begin with a UTF-8 byte order mark, end every row with CRLF, and count the
    // absent student among its 3 rows. That row has no rank, number or figures, shows 缺考 with 0
    // attempts, and guards the leading '-' of its name with an apostrophe.
    void csvFollowsTheStatisticsExportsRules()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ExamResultsFileName(TheExam(), QStringLiteral("csv")));
        // The file name keeps the exam name's '=' and ',' as they are; only the cells inside the
        // file are guarded.
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("考试成绩_=期中,考试_会计一班.csv"));
        const ExportOutcome outcome = ExportExamResultsCsv(TheExam(), Results(), path);
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.rows, 3);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
            QStringLiteral("考试,班级,名次,学号,姓名,每小时击键,正确率(%),成绩,等级,考试次数,开始时间,结束时间\r\n"
                           "\"'=期中,考试\",会计一班,1,2024001,王小明,10800,99.5,88.5,优秀,1,2026-03-20 09:01:05,2026-03-20 09:11:05\r\n"
                           "\"'=期中,考试\",会计一班,2,2024002,李一,8400,95.0,60,不及格,1,2026-03-20 09:01:05,2026-03-20 09:11:05\r\n"
                           "\"'=期中,考试\",会计一班,,,'-张大,,,,缺考,0,,\r\n")
                .toUtf8();
        QCOMPARE(f.readAll(), expected);
    }

    // The folder does not exist, so neither export can create the file. The two report their
    // failure in different wording, and neither may leave a file behind.
    void aFileThatCannotBeWrittenLeavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("没有的文件夹/成绩.pdf"));
        const ExportOutcome csv = ExportExamResultsCsv(TheExam(), Results(), path);
        QVERIFY(!csv.ok);
        QVERIFY2(csv.problem.startsWith(QStringLiteral("文件不能写入：")), qPrintable(csv.problem));
        const ExportOutcome pdf = ExportExamResultsPdf(TheExam(), Results(), path, QDateTime(), ProgramDrills());
        QVERIFY(!pdf.ok);
        // The PDF message names the path with the platform's native separators, so the expected
        // text is built the same way.
        QVERIFY2(pdf.problem.contains(QStringLiteral("文件 %1 不能写入").arg(QDir::toNativeSeparators(path))),
                 qPrintable(pdf.problem));
        QVERIFY(!QFile::exists(path));
    }

    void pdfReportReadsBackWithItsChineseText()
    {
        Exam exam = TheExam();
        // Replaces the name to put Latin letters and digits beside Chinese, checking that every
        // glyph reads back as its own character.
        exam.name = QStringLiteral("Week3 一〇二测验");   // digits beside Chinese, and 一 that fonts share with ⼀
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("成绩.pdf"));
        const ExportOutcome outcome =
            ExportExamResultsPdf(exam, NumberedResults(), path, QDateTime(QDate(2026, 3, 21), QTime(8, 0)), ProgramDrills());
        QVERIFY2(outcome.ok, qPrintable(outcome.problem));
        QCOMPARE(outcome.rows, 3);

        // -layout keeps each table row on one line and "-" sends the text to stdout. Squeezed then
        // turns column padding into single spaces, which is why each expected string uses single
        // spaces.
        const QString text = Squeezed(Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}));
        for (const QString& expected : {
                 QStringLiteral("考试成绩报告"),
                 QStringLiteral("班级：会计一班 考试：Week3 一〇二测验 项目：台帐录入"),
                 QStringLiteral("范围：水平 整数位数：随机 小数位数：2 时间：10 分钟"),
                 QStringLiteral("开考时间：2026-03-20 09:00:00 结束时间：2026-03-20 09:30:00"),
                 QStringLiteral("评分标准：优秀 ≥ 10000 击/小时且正确率 ≥ 98%"),
                 QStringLiteral("名次 学号 姓名 每小时击键 正确率(%) 成绩 等级 开始时间 结束时间"),
                 QStringLiteral("1 2026034 王小明 10800 99.5 88.5 优秀 2026-03-20 09:01:05 2026-03-20 09:11:05"),
                 QStringLiteral("2 2026025 李一 8400 95.0 60 不及格"),
                 QStringLiteral("2026033 -张大 缺考"),
                 QStringLiteral("成绩分布：优秀 1 人 良好 0 人 及格 0 人 不及格 1 人 缺考 1 人"),
                 QStringLiteral("打印时间：2026-03-21 08:00:00 第 1 页，共 1 页"),
             })
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + text));

        // Every font is embedded, so the report prints the same on a PC without it.
        const QStringList fonts = Run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // pdffonts prints two header lines before the fonts, so more than two lines means at least
        // one font. Each font line must read yes under emb, either value under sub, and yes under
        // uni; the last lets the text be extracted, as the checks above need.
        QVERIFY(fonts.size() > 2);
        for (const QString& line : fonts.mid(2))
            QVERIFY2(line.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+yes\\b"))), qPrintable(line));
    }

    // A class to a page, as long as a class fits on one; a large class goes on over pages,
    // each with the table's header, its students in order, none lost or repeated.
    void eachClassOnPagesOfItsOwn_data()
    {
        // Each row gives the class sizes and the expected page count. A class always starts a new
        // page, so 120 students take 3 pages and one more class of one adds a fourth.
        QTest::addColumn<QVector<int>>("perClass");
        QTest::addColumn<int>("pages");
        QTest::newRow("a class of forty fits one page") << QVector<int>{40} << 1;
        QTest::newRow("two classes") << QVector<int>{3, 2} << 2;
        QTest::newRow("a class of 120") << QVector<int>{120} << 3;
        QTest::newRow("120 and one") << QVector<int>{120, 1} << 4;
    }
    void eachClassOnPagesOfItsOwn()
    {
        QFETCH(QVector<int>, perClass);
        QFETCH(int, pages);
        // All classes are ranked together, so the rows interleave classes. The PDF has to regroup
        // them by class.
        const QVector<RankedResult> results = Classes(perClass);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("成绩.pdf"));
        QVERIFY(ExportExamResultsPdf(TheExam(), results, path, QDateTime(), ProgramDrills()).ok);
        QCOMPARE(PagesOf(path), pages);

        // pdftotext separates pages with form feeds. SkipEmptyParts drops the empty piece after
        // the final one, so the count equals the number of pages.
        const QStringList pageTexts = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                                          .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pageTexts.size(), pages);
        QStringList rows;   // "Week3 财会1班 学生001", as read page after page
        for (int p = 0; p < pages; ++p) {
            const QString page = Squeezed(pageTexts[p]);
            QVERIFY2(page.contains(QStringLiteral("名次 学号 姓名 每小时击键 正确率(%) 成绩 等级 开始时间 结束时间")), qPrintable(page));
            QVERIFY2(page.contains(QStringLiteral("第 %1 页，共 %2 页").arg(p + 1).arg(pages)), qPrintable(page));
            // The title may carry （续） on a continuation page. The class captured here labels every
            // row found on the page, which only holds if no page mixes two classes.
            const QRegularExpressionMatch head =
                QRegularExpression(QStringLiteral("考试成绩报告(（续）)?\\s+班级：(Week3 财会\\d班)")).match(page);
            QVERIFY2(head.hasMatch(), qPrintable(page));
            for (const QRegularExpressionMatch& m :
                 QRegularExpression(QStringLiteral("\\bS(\\d{3}) 学生(\\d{3})\\b")).globalMatch(page)) {
                QCOMPARE(m.captured(1), m.captured(2));   // the 学号 in its student's row
                rows << head.captured(2) + QLatin1Char(' ') + m.captured(2);
            }
        }
        // The expected order keeps the classes in the order they first appear in the ranking, and
        // keeps ranking order within each class. Comparing whole lists catches lost, repeated or
        // misordered rows across page breaks.
        QStringList expected;   // ranked within each class, the classes as they first appear
        QStringList classes;
        for (const RankedResult& r : results)
            if (!classes.contains(r.userClass))
                classes << r.userClass;
        for (const QString& userClass : classes)
            for (const RankedResult& r : results)
                if (r.userClass == userClass)
                    expected << r.userClass + QLatin1Char(' ') + r.userName.mid(2);
        QCOMPARE(rows, expected);
    }
};

QTEST_MAIN(TestExamResultsExport)
#include "test_exam_results_export.moc"
