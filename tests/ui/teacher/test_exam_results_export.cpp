// An exam's results as files: the CSV bytes a spreadsheet reads, and the PDF report read
// back with pdftotext as a search or a copy would read it (the Chinese text embedded, one
// page for a class of forty).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support/drill_names.h"
#include "ui/common/fonts.h"
#include "ui/teacher/exam_results_export.h"

namespace {
const QString kClass = QStringLiteral("会计一班");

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
    QVector<RankedResult> results = RankResults({Entry(QStringLiteral("王小明"), 1809, 9, 600, 88.5),    // 10800 KPH, 99.5 %
                        Entry(QStringLiteral("李一"), 1474, 74, 600, 60)},       // 8400 KPH, 95.0 %
                       TheExam().bands, TheExam().settings.minutes, {{kClass, QStringLiteral("王小明")}, {kClass, QStringLiteral("李一")},
                                         {kClass, QStringLiteral("-张大")}});
    results[0].number = QStringLiteral("2024001");
    results[1].number = QStringLiteral("2024002");
    return results;
}

QString Run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + program + QLatin1Char(' ') + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text with its runs of blanks made one, so the test reads words, not layout.
QString Squeezed(QString text) { return text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" ")); }
}   // namespace

class TestExamResultsExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void csvFollowsTheStatisticsExportsRules()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ExamResultsFileName(TheExam(), QStringLiteral("csv")));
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

    void aFileThatCannotBeWrittenLeavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("没有的文件夹/成绩.pdf"));
        for (const ExportOutcome& o : {ExportExamResultsCsv(TheExam(), Results(), path),
                                       ExportExamResultsPdf(TheExam(), Results(), path, QDateTime(), ProgramDrills())}) {
            QVERIFY(!o.ok);
            QVERIFY2(o.problem.startsWith(QStringLiteral("文件不能写入：")), qPrintable(o.problem));
        }
        QVERIFY(!QFile::exists(path));
    }

    void pdfReportReadsBackWithItsChineseText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("成绩.pdf"));
        const ExportOutcome outcome =
            ExportExamResultsPdf(TheExam(), Results(), path, QDateTime(QDate(2026, 3, 21), QTime(8, 0)), ProgramDrills());
        QVERIFY2(outcome.ok, qPrintable(outcome.problem));

        const QString text = Squeezed(Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}));
        for (const QString& expected : {
                 QStringLiteral("考试成绩报告"),
                 QStringLiteral("班级：会计一班 考试：=期中,考试 项目：台帐录入"),
                 QStringLiteral("范围：水平 整数位数：随机 小数位数：2 时间：10 分钟"),
                 QStringLiteral("开考时间：2026-03-20 09:00:00 结束时间：2026-03-20 09:30:00"),
                 QStringLiteral("名次 姓名 每小时击键 正确率(%) 成绩 等级 开始时间 结束时间"),
                 QStringLiteral("1 王小明 10800 99.5 88.5 优秀 2026-03-20 09:01:05 2026-03-20 09:11:05"),
                 QStringLiteral("2 李一 8400 95.0 60 不及格"),
                 QStringLiteral("-张大 缺考"),
                 QStringLiteral("成绩分布：优秀 1 人 良好 0 人 及格 0 人 不及格 1 人 缺考 1 人"),
                 QStringLiteral("打印时间：2026-03-21 08:00:00"),
             })
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + text));

        // Every font is embedded, so the report prints the same on a PC without it.
        const QStringList fonts = Run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(fonts.size() > 2);
        for (const QString& line : fonts.mid(2))
            QVERIFY2(line.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+yes\\b"))), qPrintable(line));
    }

    void aClassOfFortyFitsOnePage()
    {
        QVector<ExamEntry> entries;
        for (int i = 0; i < 40; ++i)
            entries << Entry(QStringLiteral("学生%1").arg(i + 1, 2, 10, QLatin1Char('0')), 1000 + i * 20, i % 5, 600, i);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("四十人.pdf"));
        QVERIFY(ExportExamResultsPdf(TheExam(), RankResults(entries, GradeBands{}, TheExam().settings.minutes), path, QDateTime(), ProgramDrills()).ok);
        QVERIFY(Run(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        const QString text = Run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("学生01")));
        QVERIFY(text.contains(QStringLiteral("学生40")));
    }
};

QTEST_MAIN(TestExamResultsExport)
#include "test_exam_results_export.moc"
