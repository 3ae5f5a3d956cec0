/*
 * Turns a roster file into a plan of rows to add and rows to refuse, without writing anything.
 * PlanRosterImportFile opens the file and checks its size, then hands the bytes to
 * PlanRosterImport. That function decodes the text, picks the column separator from the first
 * line, parses the CSV and maps the header titles to columns. Each later row is then counted as
 * blank, refused with a reason, or planned for adding. A problem with the whole file fills
 * plan.problem and returns at once, leaving the lists empty.
 */
#include "core/exam/roster_import.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "core/csv.h"
#include "core/import_text.h"

namespace {

// Header titles are compared after trimming; only 班级 and 姓名 must be present, so a file without a
// 学号 column gives every row an empty number.
const QString kClassColumn = QStringLiteral("班级");
const QString kNameColumn = QStringLiteral("姓名");
const QString kNumberColumn = QStringLiteral("学号");

// Why the roster's rules refuse a row, told field by field: each text is tried on its own
// beside texts the rules accept, so the verdict stays the roster's own.
QString RefusalOf(const NewUser& u)
{
    const QString fine = QStringLiteral("合格");
    // Too long means over kMaxRosterTextLength characters counted as UCS-4, so a character outside
    // the BMP counts once. Any other refusal of that field is reported as line breaks, tabs or
    // invisible characters.
    const auto why = [](const QString& field, const QString& text) {
        if (text.toUcs4().size() > kMaxRosterTextLength)
            return QStringLiteral("%1超过 %2 个字").arg(field).arg(kMaxRosterTextLength);
        return QStringLiteral("%1含有换行、制表符或看不见的字符").arg(field);
    };
    // The empty and too-short name checks come first, so those two cases get their own message
    // before the general rules are asked.
    if (u.userName.isEmpty())
        return QStringLiteral("没有姓名");
    if (u.userName.toUcs4().size() < kMinUserNameLength)
        return QStringLiteral("姓名至少要有 %1 个字").arg(kMinUserNameLength);
    // The fields are tried in the order name, class, number, so a row with several bad fields
    // reports only the first of them.
    if (!IsAcceptableNewUser({fine, u.userName, {}}))
        return why(kNameColumn, u.userName);
    if (!IsAcceptableNewUser({u.userClass, fine, {}}))
        return why(kClassColumn, u.userClass);
    if (!IsAcceptableNewUser({fine, fine, u.studentNumber}))
        return why(kNumberColumn, u.studentNumber);
    return {};
}

}   // namespace

RosterImportPlan PlanRosterImport(const QByteArray& bytes, const QVector<RosterEntry>& roster,
                                  const QString& fileName)
{
    RosterImportPlan plan;
    // nullopt means the bytes were none of the encodings DecodeImportText accepts.
    const std::optional<QString> decoded = DecodeImportText(bytes);
    if (!decoded) {
        plan.problem = QStringLiteral("文件 %1 的文字编码既不是 UTF-8 也不是 GB18030，请在表格软件中另存为“CSV UTF-8”。")
                           .arg(fileName);
        return plan;
    }
    QString text = *decoded;
    // A mark left at the start would stick to the first title, and that column's title would then
    // not be found.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // A sheet saved as "Unicode text" separates its columns with tabs.
    const QStringView firstLine = QStringView(text).left(text.indexOf(QLatin1Char('\n')));
    // Tabs win only when the first line has a tab and no comma. "班级\t姓名\t学号" is split on tabs,
    // while a line holding both a tab and a comma is split on commas.
    const QChar separator = firstLine.contains(QLatin1Char('\t')) && !firstLine.contains(QLatin1Char(','))
                                ? QLatin1Char('\t')
                                : QLatin1Char(',');
    const QVector<CsvInputRecord> records = ParseCsv(text, separator);
    const QString header = QStringLiteral("文件 %1 的第一行应是各列的标题：班级,姓名,学号。").arg(fileName);
    if (records.isEmpty()) {
        plan.problem = QStringLiteral("文件 %1 是空的。").arg(fileName);
        return plan;
    }
    // If a title appears twice, insert replaces the earlier index, so the rightmost column of that
    // title is read.
    QHash<QString, int> column;
    for (int i = 0; i < records[0].fields.size(); ++i)
        column.insert(TrimmedRosterText(records[0].fields[i]), i);
    if (!column.contains(kClassColumn) || !column.contains(kNameColumn)) {
        plan.problem = header;
        return plan;
    }
    // A missing column gives an empty text, and so does a row shorter than the header, because
    // value() returns an empty QString past the end.
    const auto cell = [&](const CsvInputRecord& r, const QString& name) {
        const int at = column.value(name, -1);
        return at >= 0 ? TrimmedRosterText(r.fields.value(at)) : QString();
    };

    // If the roster holds a name twice, the class inserted last is the one compared.
    QHash<QString, QString> onRoster;   // name → class
    for (const RosterEntry& e : roster)
        onRoster.insert(e.userName, e.userClass);
    // Only accepted rows are entered, so a name that first came in a refused row does not make a
    // later row a duplicate.
    QHash<QString, int> inFile;         // name → line of its first row
    // Record 0 is the header, so rows start at 1.
    for (qsizetype i = 1; i < records.size(); ++i) {
        const CsvInputRecord& r = records[i];
        NewUser u{cell(r, kClassColumn), cell(r, kNameColumn), cell(r, kNumberColumn)};
        // A row whose three cells are all empty after trimming is counted, not refused.
        if (u.userClass.isEmpty() && u.userName.isEmpty() && u.studentNumber.isEmpty()) {
            ++plan.blankRows;
            continue;
        }
        // Each later check runs only while no reason has been found, so the first failing rule is
        // the one reported.
        QString reason = RefusalOf(u);
        if (reason.isEmpty() && u.userClass.isEmpty())
            reason = QStringLiteral("没有班级");
        if (reason.isEmpty() && inFile.contains(u.userName))
            reason = QStringLiteral("与第 %1 行重名").arg(inFile.value(u.userName));
        if (reason.isEmpty() && onRoster.contains(u.userName)) {
            const QString cls = onRoster.value(u.userName);
            // The same name and class means the student is already there; the same name in another
            // class is refused as a clash and names that class.
            reason = cls == u.userClass ? QStringLiteral("已在名单中")
                                        : QStringLiteral("名单中已有同名的学生（班级：%1）").arg(cls);
        }
        if (!reason.isEmpty()) {
            plan.refused << RefusedRow{r.line, u, reason};
            continue;
        }
        inFile.insert(u.userName, r.line);
        plan.toAdd << PlannedStudent{r.line, u};
    }
    // Only a file with nothing but a header and blank rows is a problem. A file whose rows are all
    // refused still returns a plan with no problem.
    if (plan.toAdd.isEmpty() && plan.refused.isEmpty())
        plan.problem = QStringLiteral("文件 %1 中没有学生。").arg(fileName);
    return plan;
}

RosterImportPlan PlanRosterImportFile(const QString& path, const QVector<RosterEntry>& roster)
{
    // Messages name the file without its directory.
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    RosterImportPlan plan;
    if (!file.open(QIODevice::ReadOnly)) {
        plan.problem = QStringLiteral("文件 %1 打不开：%2").arg(fileName, file.errorString());
        return plan;
    }
    if (file.size() > kMaxRosterFileBytes) {
        plan.problem = QStringLiteral("文件 %1 太大（超过 1 MB），不像是一个班的名单。").arg(fileName);
        return plan;
    }
    // Reading one byte past the limit catches a file that grew after the size check, because
    // bytes.size() then exceeds kMaxRosterFileBytes.
    const QByteArray bytes = file.read(kMaxRosterFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxRosterFileBytes) {
        plan.problem = QStringLiteral("文件 %1 读取失败：%2").arg(fileName, file.errorString());
        return plan;
    }
    return PlanRosterImport(bytes, roster, fileName);
}
