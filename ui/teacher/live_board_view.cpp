/*
 * Draws the live board: each BoardStudent becomes a rounded tile, coloured by its phase and, once
 * finished, by its grade, with a name line and up to two state lines taken from TileLines.
 * columns() tries every column count and keeps the one that gives the tallest tile at the 1.8
 * aspect. tileRect repeats that layout for one index, and both paintEvent and setStudent use it,
 * so a partial repaint covers the tile that gets drawn. setStudents and setStudent keep students_
 * and the accessible description in step before they ask for a repaint.
 */
#include "ui/teacher/live_board_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kTileAspect = 1.8;   // width : height
constexpr double kGap = 8;

struct TileColours {
    QColor fill, edge, text;
};

// Not-started and typing tiles ignore the grade; a finished tile without a result falls through to
// the Fail colours.
TileColours ColoursOf(const BoardStudent& s)
{
    switch (s.phase) {
    case BoardPhase::NotStarted: return {QColor(0xEE, 0xF0, 0xF3), QColor(0xB8, 0xBE, 0xC7), QColor(0x55, 0x5E, 0x6B)};
    case BoardPhase::Typing: return {QColor(0xDD, 0xEB, 0xFF), QColor(0x1F, 0x6F, 0xD1), QColor(0x0B, 0x2A, 0x55)};
    case BoardPhase::Finished: break;
    }
    switch (s.result ? s.result->grade : Grade::Fail) {
    case Grade::Excellent: return {QColor(0xD3, 0xF2, 0xDE), QColor(0x1E, 0x8E, 0x4E), QColor(0x0B, 0x3D, 0x20)};
    case Grade::Good: return {QColor(0xD6, 0xEF, 0xF0), QColor(0x17, 0x86, 0x8C), QColor(0x08, 0x3A, 0x3D)};
    case Grade::Pass: return {QColor(0xFF, 0xF0, 0xC8), QColor(0xC2, 0x8A, 0x00), QColor(0x4D, 0x36, 0x00)};
    case Grade::Fail: break;
    }
    return {QColor(0xFB, 0xDC, 0xD9), QColor(0xC0, 0x2B, 0x22), QColor(0x5C, 0x0E, 0x0A)};
}

// A figure that is missing shows as a dash, so a typing student who has not reported a speed or an
// accuracy yet still gets a full line.
QString Figures(const std::optional<double>& kph, const std::optional<double>& accuracy)
{
    return QStringLiteral("%1 击/小时　%2")
        .arg(kph ? QString::number(ShownKph(*kph)) : QStringLiteral("—"),
             accuracy ? AccuracyText(*accuracy) + QLatin1Char('%') : QStringLiteral("—"));
}
}   // namespace

QString TimeLeftText(double seconds)
{
    // Negative time counts as zero and any fraction rounds up: 65.2 s gives 66 and "1:06", and the
    // last part of a second shows as 0:01, never 0:00.
    const qint64 whole = qint64(std::ceil(std::max(0.0, seconds)));
    // Minutes are not carried into hours: 3725 s shows as "62:05".
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

LiveBoardView::LiveBoardView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("liveBoardView"));
    setAccessibleName(QStringLiteral("实时看板"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void LiveBoardView::setStudents(const QVector<BoardStudent>& students)
{
    students_ = students;
    // The description is rebuilt from every tile on each change, so it always matches the board.
    describe();
    update();
}

void LiveBoardView::describe()
{
    // What a screen reader says of the board: every tile's text.
    QStringList summary;
    for (const BoardStudent& s : students_)
        summary << TileLines(s).join(QLatin1Char(' '));
    setAccessibleDescription(summary.join(QStringLiteral("；")));
}

void LiveBoardView::setStudent(qsizetype index, const BoardStudent& student)
{
    // An index past the end grows the list, with default BoardStudent values filling any gap, and
    // lays the whole board out again, because the column count and every tile's place may change.
    if (index < 0 || index >= students_.size()) {
        QVector<BoardStudent> all = students_;
        all.resize(std::max(index + 1, all.size()));
        all[index] = student;
        setStudents(all);
        return;
    }
    students_[index] = student;
    describe();
    // The count is unchanged, so the tile keeps its place and only its rectangle is repainted,
    // widened by 2 px for the outline drawn across its edge.
    update(tileRect(int(index)).toAlignedRect().adjusted(-2, -2, 2, 2));
}

QStringList LiveBoardView::TileLines(const BoardStudent& s)
{
    switch (s.phase) {
    case BoardPhase::NotStarted: return {s.userName, QStringLiteral("未开始")};
    case BoardPhase::Typing: {
        // Cut off, the time left means nothing and the silence is told by 中断 itself.
        QString state = s.interrupted ? QStringLiteral("中断　%1 键").arg(s.keystrokes)
                                      : QStringLiteral("%1 键　剩 %2").arg(s.keystrokes).arg(TimeLeftText(s.secondsLeft));
        if (s.attempt > 1)
            state = QStringLiteral("第%1次　").arg(s.attempt) + state;
        if (s.stale && !s.interrupted)
            state = QStringLiteral("无响应　") + state;
        return {s.userName, Figures(s.kph, s.accuracy), state};
    }
    case BoardPhase::Finished:
        // A finished phase without a result leaves the switch and shows the name alone.
        if (!s.result)
            break;
        return {s.userName, Figures(s.result->kph, s.result->accuracy),
                QStringLiteral("已交卷　") + GradeName(s.result->grade)};
    }
    return {s.userName};
}

int LiveBoardView::columns() const
{
    // An empty board is laid out as if it had one tile, so the division by rows stays defined.
    const int n = std::max<int>(1, int(students_.size()));
    int best = 1;
    double bestHeight = 0;
    for (int cols = 1; cols <= n; ++cols) {
        const int rows = (n + cols - 1) / cols;
        const double w = (width() - kGap * (cols + 1)) / cols;
        const double h = (height() - kGap * (rows + 1)) / rows;
        const double tileHeight = std::min(h, w / kTileAspect);
        // Strict > keeps the smaller column count on a tie. With 6 students in 900×560, one column
        // allows 84 px, two allow 176 and three about 161, so the board uses two.
        if (tileHeight > bestHeight) {
            bestHeight = tileHeight;
            best = cols;
        }
    }
    return best;
}

QRectF LiveBoardView::tileRect(int i) const
{
    const int n = std::max<int>(1, int(students_.size()));
    const int cols = columns();
    const int rows = (n + cols - 1) / cols;
    // The layout is worked out again from the widget's size on every call, so a resize needs no
    // other step.
    const double w = (width() - kGap * (cols + 1)) / cols;
    const double h = (height() - kGap * (rows + 1)) / rows;
    // A few students on a large screen get large tiles, not endless ones.
    const double tileHeight = std::min({h, w / kTileAspect, height() / 2.5});
    // With 2 students in 900×560, columns() picks one column and the rows allow 268 px, but the
    // cap of 560/2.5 = 224 px wins: tiles are 403.2×224 and the grid starts at x 248.4.
    const double tileWidth = tileHeight * kTileAspect;
    // The grid stands in the middle of the room across.
    const double left = std::max(kGap, (width() - cols * tileWidth - (cols - 1) * kGap) / 2);
    // Tiles fill each row left to right; the grid is centred across but starts at the top gap.
    return {left + (i % cols) * (tileWidth + kGap), kGap + (i / cols) * (tileHeight + kGap), tileWidth, tileHeight};
}

namespace {
// The font at `pixels`, made smaller where needed so that every text fits `width`.
QFont FittingFont(QFont font, int pixels, const QStringList& texts, double width)
{
    font.setPixelSize(pixels);
    double widest = 0;
    for (const QString& t : texts)
        widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(t));
    // The size is scaled by width/widest with a floor of 9 px, so a text may still overflow at 9
    // px and callers elide it. An empty list, or only empty texts, leave widest at 0 and the size
    // unchanged.
    if (widest > width)
        font.setPixelSize(std::max(9, int(pixels * width / widest)));
    return font;
}
}   // namespace

void LiveBoardView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With no students only the notice is drawn, and no tile layout is used.
    if (students_.isEmpty()) {
        p.setPen(QColor(0x55, 0x5E, 0x6B));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("这个班还没有学生。"));
        return;
    }
    for (int i = 0; i < students_.size(); ++i) {
        const BoardStudent& s = students_[i];
        const QRectF tile = tileRect(i);
        // Tiles outside the repaint area are skipped, which is what keeps setStudent's partial
        // update cheap.
        if (!event->rect().intersects(tile.toAlignedRect()))
            continue;
        const TileColours c = ColoursOf(s);
        QPainterPath shape;
        // The corner radius and the pen width grow with the tile, so the look holds from a small
        // window to a projector.
        shape.addRoundedRect(tile, tile.height() * 0.08, tile.height() * 0.08);
        p.fillPath(shape, c.fill);
        p.setPen(QPen(c.edge, std::max(2.0, tile.height() * 0.025)));
        p.drawPath(shape);

        QStringList lines = TileLines(s);
        // A finished student's grade stands large beside the name, to be read from afar.
        QString grade;
        if (s.phase == BoardPhase::Finished && s.result) {
            grade = GradeName(s.result->grade);
            // The grade moves from the last line to its own large text at the right of the name
            // row, and the line keeps 已交卷 alone.
            lines.last() = QStringLiteral("已交卷");
        }
        const QRectF inner = tile.adjusted(tile.width() * 0.06, tile.height() * 0.08, -tile.width() * 0.06,
                                           -tile.height() * 0.08);
        const double nameHeight = inner.height() * 0.42;
        QFont base(QStringLiteral("微软雅黑"));
        base.setBold(true);
        // The grade may take at most half the inner width; the name gets what is left after the
        // grade and a gap of 4%.
        const QFont gradeFont = FittingFont(base, std::max(10, int(tile.height() * 0.22)), {grade}, inner.width() / 2);
        const double gradeWidth = grade.isEmpty() ? 0 : QFontMetricsF(gradeFont).horizontalAdvance(grade) + inner.width() * 0.04;
        const QFont nameFont =
            FittingFont(base, std::max(10, int(tile.height() * 0.26)), {lines.value(0)}, inner.width() - gradeWidth);
        base.setBold(false);
        // Both state lines share one font, sized so that the wider of them fits.
        const QFont lineFont = FittingFont(base, std::max(9, int(tile.height() * 0.15)), lines.mid(1), inner.width());

        p.setPen(c.text);
        p.setFont(nameFont);
        const QRectF nameRow(inner.left(), inner.top(), inner.width(), nameHeight);
        p.drawText(nameRow, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(nameFont).elidedText(lines.value(0), Qt::ElideRight, inner.width() - gradeWidth));
        if (!grade.isEmpty()) {
            p.setPen(c.edge);
            p.setFont(gradeFont);
            p.drawText(nameRow, Qt::AlignRight | Qt::AlignVCenter, grade);
            p.setPen(c.text);
        }
        p.setFont(lineFont);
        // The name row takes 42% of the inner height and the two state lines split the rest; any
        // third line is not drawn.
        const double lineHeight = (inner.height() - nameHeight) / 2;
        for (int l = 1; l < lines.size() && l <= 2; ++l)
            p.drawText(QRectF(inner.left(), inner.top() + nameHeight + (l - 1) * lineHeight, inner.width(), lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(lineFont).elidedText(lines[l], Qt::ElideRight, inner.width()));
    }
}
