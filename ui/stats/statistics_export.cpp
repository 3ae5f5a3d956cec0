/*
 * Turns history rows into CSV records and writes them to a file. ExportHistoryCsv opens a
 * CsvFileWriter and writes the HistoryCsvHeader record. It then writes one HistoryCsvRecord for
 * each row that ReadExportRows hands back, and commits only when every row was read. A database or
 * file failure leaves the outcome with zero rows and a problem text. ExportFileName and
 * SafeFileName build the name the save dialog proposes.
 */
#include "ui/stats/statistics_export.h"

#include <cmath>

#include "core/csv.h"
#include "store/database_failure.h"
#include "core/text_format.h"
#include "ui/history/history_rows.h"

QStringList HistoryCsvHeader()
{
    return {QStringLiteral("记录时间"), QStringLiteral("班级"),     QStringLiteral("姓名"),
            QStringLiteral("形式"),     QStringLiteral("模块"),     QStringLiteral("范围"),
            QStringLiteral("难度"),     QStringLiteral("整数位数"), QStringLiteral("小数位数"),
            QStringLiteral("持续时间"), QStringLiteral("对"),       QStringLiteral("错"),
            QStringLiteral("成绩"),     QStringLiteral("击键数"),   QStringLiteral("练习秒数"),
            QStringLiteral("每小时击键"), QStringLiteral("正确率(%)")};
}

namespace {
// A figure rounded to `decimals` places in its shortest form; empty when there is none.
QString Figure(const QVariant& v, int decimals)
{
    // A missing or null value gives an empty cell rather than 0, so a session without figures
    // stays apart from one whose figures are zero.
    if (!v.isValid() || v.isNull())
        return {};
    // The value is scaled, rounded to a whole number by RoundHalfEven and scaled back: with
    // decimals 1, an accuracy of 97.26 becomes 972.6, then 973, then 97.3.
    const double scale = std::pow(10.0, decimals);
    return ShortestDecimal(double(RoundHalfEven(v.toDouble() * scale)) / scale);
}
}   // namespace

QStringList HistoryCsvRecord(const Row& values)
{
    // Only the first kHistoryValueCount values are formatted as the history viewer shows them; the
    // values after them become the four figure cells below.
    const std::array<QString, 13> cells = FormatHistoryCells(values.mid(0, kHistoryValueCount));
    QStringList record;
    record.reserve(kExportValueCount);
    for (int c = 0; c < 13; ++c) {
        // Dates, names, drill and range texts are texts; the counts and the score are
        // numbers, and a negative score keeps its minus.
        const bool text = c <= 6 || c == 9;
        record << (text ? SpreadsheetText(cells[size_t(c)]) : cells[size_t(c)]);
    }
    // Keystrokes, seconds and KPH are written as whole numbers and accuracy with one decimal; a
    // null value leaves its cell empty.
    record << Figure(values.value(13), 0) << Figure(values.value(14), 0) << Figure(values.value(15), 0)
           << Figure(values.value(16), 1);
    return record;
}

QString ExportFileName(const ExportScope& scope)
{
    // The class is trimmed. A class "3/1" with no student name ends as the prefix plus "_3_1.csv"
    // once SafeFileName has run.
    QString name = QStringLiteral("练习记录_") + scope.userClass.trimmed();
    if (scope.userName)
        name += QLatin1Char('_') + scope.userName->trimmed();
    return SafeFileName(name) + QStringLiteral(".csv");
}

QString FileNotWrittenText(const QString& systemError)
{
    return QStringLiteral("文件不能写入：请检查文件夹是否存在、能否写入，磁盘是否已满。（") + systemError +
           QStringLiteral("）");
}

QString SafeFileName(const QString& name)
{
    QString safe = name;
    for (QChar& c : safe)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return safe;
}

ExportOutcome ExportHistoryCsv(const Database& db, const ExportScope& scope, const QString& path)
{
    ExportOutcome outcome;
    CsvFileWriter writer(path);
    const auto fileProblem = [&] { return FileNotWrittenText(writer.errorString()); };
    // A file that cannot be opened returns before anything is read from the database.
    if (!writer.open()) {
        outcome.problem = fileProblem();
        return outcome;
    }
    writer.writeRecord(HistoryCsvHeader());
    try {
        // Rows are written as they arrive, so the count only says how many reached the writer;
        // both failure paths below set it back to 0.
        ReadExportRows(db, scope, [&](const Row& row) {
            writer.writeRecord(HistoryCsvRecord(row));
            ++outcome.rows;
        });
    } catch (const DatabaseError& e) {
        outcome.rows = 0;
        outcome.problem = DatabaseFailureMessage(QStringLiteral("读取练习记录失败："), e);
        return outcome;   // the writer removes its temporary file
    }
    // The file is put in place only here; a failed commit also reports zero rows.
    if (!writer.commit()) {
        outcome.rows = 0;
        outcome.problem = fileProblem();
        return outcome;
    }
    // ok is set only after both the reading and the commit succeeded.
    outcome.ok = true;
    return outcome;
}
