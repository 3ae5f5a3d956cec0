/*
 * Turns ranked exam results into a CSV file and a PDF report. ResultCells() builds eight cells per
 * result, and both the CSV record and the PDF row are rearranged from them, so a change to their
 * order must be followed in both. The CSV header's twelve columns follow ExamResultsCsvRecord()'s
 * order, and the PDF has one section per class.
 */
#include "ui/teacher/exam_results_export.h"

#include <QMap>

#include "core/csv.h"
#include "core/text_format.h"
#include "print/pdf_documents.h"

QStringList ExamResultsCsvHeader()
{
    return {QStringLiteral("考试"),     QStringLiteral("班级"),       QStringLiteral("名次"),
            QStringLiteral("学号"),
            QStringLiteral("姓名"),     QStringLiteral("每小时击键"), QStringLiteral("正确率(%)"),
            QStringLiteral("成绩"),     QStringLiteral("等级"),       QStringLiteral("考试次数"),
            QStringLiteral("开始时间"), QStringLiteral("结束时间")};
}

QString ExamTimeText(const QDateTime& time)
{
    // An invalid time, such as that of an exam never opened, gives an empty cell.
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QStringList ResultCells(const RankedResult& r, bool examOver)
{
    // A result that is absent without an unfinished attempt shows only the name and the absent
    // text, with every other cell empty.
    if (r.absent && !r.unfinished)
        return {QString(), r.userName, QString(), QString(), QString(), AbsentText(examOver), QString(), QString()};
    // An attempt not handed in shows what was last reported of it, unranked.
    return {r.absent ? QString() : QString::number(r.rank),
            r.userName,
            r.kph ? QString::number(ShownKph(*r.kph)) : QString(),
            r.accuracy ? AccuracyText(*r.accuracy) : QString(),
            ShortestDecimal(r.entry.score),
            r.absent ? UnrankedText(r, examOver) : GradeName(r.grade) + (r.entry.late ? QStringLiteral("（迟交）") : QString()),
            ExamTimeText(r.entry.startedAt),
            ExamTimeText(r.entry.finishedAt)};
}

QStringList ExamResultsCsvRecord(const Exam& exam, const RankedResult& r)
{
    // The cells at indexes 0 to 7 are rank, name, speed, accuracy, score, grade, start and end.
    // The exam, class, number and attempt count are placed around them to make the header's twelve
    // columns.
    const QStringList cells = ResultCells(r, ExamOver(exam));
    return {SpreadsheetText(exam.name),
            SpreadsheetText(r.userClass),
            cells[0],
            SpreadsheetText(r.number),
            SpreadsheetText(cells[1]),
            cells[2],
            cells[3],
            cells[4],
            cells[5],
            QString::number(r.attemptsTaken),
            cells[6],
            cells[7]};
}

QString ExamResultsFileName(const Exam& exam, const QString& suffix)
{
    // The name and class are trimmed and passed through SafeFileName before the suffix; a suffix
    // of "csv" gives a name ending in ".csv".
    return SafeFileName(QStringLiteral("考试成绩_%1_%2").arg(exam.name.trimmed(), exam.userClass.trimmed())) +
           QLatin1Char('.') + suffix;
}

ExportOutcome ExportExamResultsCsv(const Exam& exam, const QVector<RankedResult>& results, const QString& path)
{
    ExportOutcome outcome;
    CsvFileWriter writer(path);
    if (writer.open()) {
        writer.writeRecord(ExamResultsCsvHeader());
        for (const RankedResult& r : results)
            writer.writeRecord(ExamResultsCsvRecord(exam, r));
        // ok is set only when the writer both opens and commits; either failure falls through to
        // the same problem text built from the writer's error.
        if (writer.commit()) {
            outcome.ok = true;
            outcome.rows = int(results.size());
            return outcome;
        }
    }
    outcome.problem = FileNotWrittenText(writer.errorString());
    return outcome;
}

// ---- the PDF report ----

namespace {

QString BandsText(const GradeBands& b)
{
    QStringList parts;
    // Bands are listed from the highest grade down, each with its minimum speed and accuracy.
    for (Grade g : {Grade::Excellent, Grade::Good, Grade::Pass})
        parts << QStringLiteral("%1 ≥ %2 击/小时且正确率 ≥ %3%")
                     .arg(GradeName(g))
                     .arg(b.band(g).minKph)
                     .arg(ShortestDecimal(b.band(g).minAccuracy));
    return QStringLiteral("评分标准：") + parts.join(QStringLiteral("；")) + QStringLiteral("；其余为不及格");
}

// One class's section: what the report says of the exam, then its ranked table.
PrintSection ClassSection(const Exam& exam, const QString& settingsText, const QString& userClass,
                          const QVector<RankedResult>& results)
{
    PrintSection s;
    s.title = QStringLiteral("考试成绩报告");
    s.lines = {QStringLiteral("班级：%1　　考试：%2　　项目：%3").arg(userClass, exam.name, exam.drillName),
               QStringLiteral("设置：") + settingsText + QStringLiteral("　可考次数：%1").arg(exam.attempts),
               QStringLiteral("开考时间：%1　　结束时间：%2")
                   .arg(ExamTimeText(exam.openedAt),
                        exam.closedAt.isValid() ? ExamTimeText(exam.closedAt) : QStringLiteral("考试进行中")),
               BandsText(exam.bands)};
    s.continued = QStringLiteral("考试成绩报告（续）　班级：%1　　考试：%2").arg(userClass, exam.name);
    s.table.header = {QStringLiteral("名次"),       QStringLiteral("学号"), QStringLiteral("姓名"),
                      QStringLiteral("每小时击键"), QStringLiteral("正确率(%)"), QStringLiteral("成绩"),
                      QStringLiteral("等级"),       QStringLiteral("开始时间"), QStringLiteral("结束时间")};
    s.table.align = QVector<CellAlign>(s.table.header.size(), CellAlign::Centre);
    // Index 2 is the name column once 学号 has been inserted at 1.
    s.table.align[2] = CellAlign::Left;   // names
    for (const RankedResult& r : results) {
        // 名次, 姓名, 每小时击键, 正确率, 成绩, 等级, 开始时间, 结束时间 with 学号 after 名次.
        QStringList row = ResultCells(r, ExamOver(exam)).mid(0, 8);
        row.insert(1, r.number);
        s.table.rows << row;
    }
    s.closing = {QStringLiteral("成绩分布：") + GradeCountsText(CountGrades(results), ExamOver(exam))};
    return s;
}

// The report as the PDF module draws it.
PrintReport ExamResultsReport(const Exam& exam, const QVector<RankedResult>& results, const QDateTime& printedAt,
                              const DrillList& drills)
{
    PrintReport report;
    report.documentTitle = QStringLiteral("考试成绩报告：%1（%2）").arg(exam.name, exam.userClass);
    report.footer = QStringLiteral("打印时间：") + ExamTimeText(printedAt);
    // A class to a section (a page, or more for a large class), in the order the classes
    // first appear in the ranking.
    QStringList classes;
    // The QMap alone would order the classes by name, so the classes list keeps their order of
    // first appearance.
    QMap<QString, QVector<RankedResult>> byClass;
    for (const RankedResult& r : results) {
        if (!classes.contains(r.userClass))
            classes << r.userClass;
        byClass[r.userClass] << r;
    }
    // With no results, a section for the exam's own class still prints the exam details with an
    // empty table.
    if (classes.isEmpty())
        classes << exam.userClass;
    const QString settingsText = ExamSettingsText(exam, drills);
    for (const QString& userClass : classes)
        report.sections << ClassSection(exam, settingsText, userClass, byClass.value(userClass));
    return report;
}

}   // namespace

ExportOutcome ExportExamResultsPdf(const Exam& exam, const QVector<RankedResult>& results, const QString& path,
                                   const QDateTime& printedAt, const DrillList& drills)
{
    const PdfOutcome written = WriteReportPdf(ExamResultsReport(exam, results, printedAt, drills), path);
    ExportOutcome outcome;
    outcome.ok = written.ok;
    outcome.problem = written.problem;
    // rows keeps its default when writing failed.
    if (written.ok)
        outcome.rows = int(results.size());
    return outcome;
}
