#include "ui/teacher/exam_results_export.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/csv.h"
#include "core/text_format.h"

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
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QStringList ResultCells(const RankedResult& r, bool examOver)
{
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

// Millimetres on the page in the writer's units.
constexpr int kDpi = 300;
double Mm(double mm) { return mm * kDpi / 25.4; }

QFont ReportFont(double points, bool bold = false)
{
    QFont f;
    f.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC")});
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QString BandsText(const GradeBands& b)
{
    QStringList parts;
    for (Grade g : {Grade::Excellent, Grade::Good, Grade::Pass})
        parts << QStringLiteral("%1 ≥ %2 击/小时且正确率 ≥ %3%")
                     .arg(GradeName(g))
                     .arg(b.band(g).minKph)
                     .arg(ShortestDecimal(b.band(g).minAccuracy));
    return QStringLiteral("评分标准：") + parts.join(QStringLiteral("；")) + QStringLiteral("；其余为不及格");
}

// Column widths of the table as shares of its width: 名次, 姓名, 每小时击键, 正确率, 成绩, 等级,
// 开始时间, 结束时间.
constexpr std::array<double, 8> kColumnShares{0.07, 0.15, 0.12, 0.11, 0.08, 0.08, 0.195, 0.195};
const QStringList& TableHeader()
{
    static const QStringList h{QStringLiteral("名次"), QStringLiteral("姓名"),     QStringLiteral("每小时击键"),
                               QStringLiteral("正确率(%)"), QStringLiteral("成绩"), QStringLiteral("等级"),
                               QStringLiteral("开始时间"), QStringLiteral("结束时间")};
    return h;
}

void DrawRow(QPainter& p, const QRectF& row, const QStringList& cells, bool header)
{
    double x = row.left();
    for (int c = 0; c < int(kColumnShares.size()); ++c) {
        const QRectF cell(x, row.top(), row.width() * kColumnShares[size_t(c)], row.height());
        if (header)
            p.fillRect(cell, QColor(0xE4, 0xEC, 0xF6));
        p.drawRect(cell);
        // Names left, figures and times centred.
        const Qt::Alignment align = (c == 1 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
        p.drawText(cell.adjusted(Mm(1), 0, -Mm(1), 0), align, cells.value(c));
        x = cell.right();
    }
}

// One class's pages. Rows shrink to fit one page down to a legible height, then go on.
void DrawClass(QPdfWriter& writer, QPainter& p, const Exam& exam, const QString& settingsText, const QString& userClass,
               const QVector<RankedResult>& results, const QDateTime& printedAt, bool firstPage)
{
    const QRectF page(Mm(15), Mm(15), writer.width() - Mm(30), writer.height() - Mm(30));
    const double minRow = Mm(4.2), maxRow = Mm(7.5);
    qsizetype next = 0;
    do {
        if (!firstPage)
            writer.newPage();
        firstPage = false;
        double y = page.top();
        p.setPen(Qt::black);
        p.setFont(ReportFont(16, true));
        p.drawText(QRectF(page.left(), y, page.width(), Mm(10)), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("考试成绩报告"));
        y += Mm(13);
        p.setFont(ReportFont(10));
        const QStringList lines{
            QStringLiteral("班级：%1　　考试：%2　　项目：%3").arg(userClass, exam.name, exam.drillName),
            QStringLiteral("设置：") + settingsText + QStringLiteral("　可考次数：%1").arg(exam.attempts),
            QStringLiteral("开考时间：%1　　结束时间：%2")
                .arg(ExamTimeText(exam.openedAt), exam.closedAt.isValid() ? ExamTimeText(exam.closedAt)
                                                                           : QStringLiteral("考试进行中")),
            BandsText(exam.bands)};
        for (const QString& line : lines) {
            const QRectF box(page.left(), y, page.width(), Mm(12));
            const QRectF used = p.boundingRect(box, Qt::TextWordWrap, line);
            p.drawText(box, Qt::TextWordWrap, line);
            y += used.height() + Mm(1.5);
        }
        y += Mm(2);

        const double footer = Mm(16);
        const double room = page.bottom() - footer - y;
        const qsizetype left = results.size() - next;
        const double rowHeight = std::clamp(room / double(left + 1), minRow, maxRow);
        const qsizetype fits = std::max<qsizetype>(1, qsizetype(std::floor(room / rowHeight)) - 1);
        const qsizetype end = std::min(results.size(), next + fits);
        p.setPen(QPen(Qt::black, Mm(0.2)));
        p.setFont(ReportFont(std::min(10.0, rowHeight / Mm(1) * 1.45), true));
        DrawRow(p, QRectF(page.left(), y, page.width(), rowHeight), TableHeader(), true);
        y += rowHeight;
        p.setFont(ReportFont(std::min(10.0, rowHeight / Mm(1) * 1.45)));
        for (; next < end; ++next) {
            DrawRow(p, QRectF(page.left(), y, page.width(), rowHeight), ResultCells(results[next], ExamOver(exam)), false);
            y += rowHeight;
        }

        if (next == results.size()) {
            p.setFont(ReportFont(11, true));
            p.drawText(QRectF(page.left(), y + Mm(3), page.width(), Mm(8)), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("成绩分布：") + GradeCountsText(CountGrades(results), ExamOver(exam)));
        }
        p.setFont(ReportFont(8));
        p.drawText(QRectF(page.left(), page.bottom() - Mm(6), page.width(), Mm(6)), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("打印时间：") + ExamTimeText(printedAt));
    } while (next < results.size());
}

// The PDF names each character by the first code point the font maps to its glyph. Fonts
// that draw 一 and the radical ⼀ (U+2F00) with one glyph would then make the text copied from
// the report, or read by a search, say "会计⼀班"; a blank would come out as a tab. Each such
// stand-in is put back as the character it stands for, in place and of the same length, so
// the file's offsets stay as the writer made them.
uint MeantCharacter(uint code)
{
    if (code == '\t')
        return ' ';
    if (code >= 0x2E80 && code <= 0x2FDF) {   // the radicals
        const QString meant = QString(QChar(char16_t(code))).normalized(QString::NormalizationForm_KC);
        if (meant.size() == 1)
            return meant[0].unicode();
    }
    return code;
}

// Puts back the character of the code of four hex digits at `at` ("<2F00>").
void PutBack(QByteArray& pdf, qsizetype at)
{
    if (at + 5 >= pdf.size() || pdf[at + 5] != '>')
        return;
    bool hex = false;
    const uint code = pdf.mid(at + 1, 4).toUInt(&hex, 16);
    const uint meant = hex ? MeantCharacter(code) : code;
    if (meant != code)
        pdf.replace(at + 1, 4, QByteArray::number(meant, 16).toUpper().rightJustified(4, '0'));
}

// Only the characters a glyph stands for are touched, never the glyph numbers: in a line of
// a bfchar list "<glyph> <char>", of a bfrange list "<first> <last> [<char> <char> ...]", or
// "<glyph> <glyph> <char>" for a single glyph (a run of consecutive characters is left as is).
void PutBackStandIns(QByteArray& pdf)
{
    qsizetype at = 0;
    while ((at = pdf.indexOf("beginbf", at)) >= 0) {
        const bool ranges = pdf.mid(at, 12) == "beginbfrange";
        const qsizetype end = pdf.indexOf(ranges ? "endbfrange" : "endbfchar", at);
        if (end < 0)
            return;
        for (qsizetype line = pdf.indexOf('\n', at) + 1; line > 0 && line < end;) {
            qsizetype eol = pdf.indexOf('\n', line);
            if (eol < 0 || eol > end)
                eol = end;
            QVector<qsizetype> codes;
            qsizetype bracket = -1;
            for (qsizetype i = line; i < eol; ++i) {
                if (pdf[i] == '<')
                    codes << i;
                else if (pdf[i] == '[' && bracket < 0)
                    bracket = i;
            }
            if (ranges && bracket >= 0) {
                for (qsizetype c : codes)
                    if (c > bracket)
                        PutBack(pdf, c);
            } else if (ranges && codes.size() == 3 && pdf.mid(codes[0], 6) == pdf.mid(codes[1], 6)) {
                PutBack(pdf, codes[2]);
            } else if (!ranges && codes.size() == 2) {
                PutBack(pdf, codes[1]);
            }
            line = eol + 1;
        }
        at = end;
    }
}

}   // namespace

ExportOutcome ExportExamResultsPdf(const Exam& exam, const QVector<RankedResult>& results, const QString& path,
                                   const QDateTime& printedAt, const DrillList& drills)
{
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kDpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(QStringLiteral("考试成绩报告：%1（%2）").arg(exam.name, exam.userClass));
        writer.setCreator(QStringLiteral("Keyvora"));
        QPainter p(&writer);
        // One page (or more, for a very large class) per class, in the order the classes
        // first appear in the ranking.
        QStringList classes;
        QMap<QString, QVector<RankedResult>> byClass;
        for (const RankedResult& r : results) {
            if (!classes.contains(r.userClass))
                classes << r.userClass;
            byClass[r.userClass] << r;
        }
        if (classes.isEmpty())
            classes << exam.userClass;
        for (qsizetype i = 0; i < classes.size(); ++i)
            DrawClass(writer, p, exam, ExamSettingsText(exam, drills), classes[i], byClass.value(classes[i]), printedAt, i == 0);
        p.end();
    }
    PutBackStandIns(pdf);

    ExportOutcome outcome;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size() && file.commit()) {
        outcome.ok = true;
        outcome.rows = int(results.size());
        return outcome;
    }
    outcome.problem = FileNotWrittenText(file.errorString());
    return outcome;
}
