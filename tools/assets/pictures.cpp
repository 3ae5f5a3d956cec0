// Every picture of the trainer, drawn with QPainter in one palette: soft gradients, rounded
// shapes, friendly colours. Sizes are kept in twips, as the windows lay them out.
#include "pictures.h"

#include "app/drill_table.h"
#include "core/twips.h"
#include "drills/mole/field_cells.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>

namespace {

// The palette.
const QColor kNavy(0x23, 0x39, 0x5B);
const QColor kSky(0x5B, 0xC0, 0xEB);
const QColor kBlue(0x3D, 0x7D, 0xD8);
const QColor kTeal(0x1F, 0xAF, 0xA6);
const QColor kGreen(0x3B, 0xB2, 0x73);
const QColor kSun(0xFF, 0xC1, 0x45);
const QColor kOrange(0xFF, 0x9F, 0x1C);
const QColor kCoral(0xFF, 0x6B, 0x6B);
const QColor kViolet(0x8E, 0x7C, 0xC3);
const QColor kSlate(0x6C, 0x7A, 0x93);
const QColor kCream(0xFF, 0xF8, 0xEC);
const QColor kBrown(0x8B, 0x5E, 0x3C);

QColor WithAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

class Writer {
public:
    // Each picture is written under the "image/" folder of the program directory given to the
    // constructor, and the list of written paths grows only after a file has been encoded and
    // committed.
    explicit Writer(QString dir) : dir_(std::move(dir)) {}
    // Callers must pass a path relative to "image/"; its extension alone picks the encoder, so
    // anything not ending in ".jpg" becomes PNG. Any failure throws, which ends DrawPictures at
    // that picture with the earlier files already on disk.
    void save(const QImage& image, const QString& relative)
    {
        const QString path = dir_ + "/image/" + relative;
        // mkpath creates every missing parent folder, so relative paths such as "按钮/x.jpg" need no
        // folder set up beforehand.
        QDir().mkpath(QFileInfo(path).absolutePath());
        const bool jpeg = relative.endsWith(".jpg");
        // QSaveFile writes to a temporary file and only replaces the target on commit(), so a
        // failed encode does not leave a half-written picture under the final name.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + path.toStdString());
        // JPEG has no alpha channel, so the premultiplied ARGB canvas is flattened to RGB32 first.
        // Every picture saved as .jpg here is drawn on an opaque Canvas (transparent = false), so
        // no transparent pixels reach this conversion.
        const QImage out = jpeg ? image.convertToFormat(QImage::Format_RGB32) : image;
        // Quality 92 applies to JPEG only; -1 asks Qt for its default PNG settings.
        if (!out.save(&file, jpeg ? "JPG" : "PNG", jpeg ? 92 : -1) || !file.commit())
            throw std::runtime_error("cannot encode " + path.toStdString());
        // The recorded path carries the "image/" prefix, matching where the file really lies under
        // the program directory.
        written_ << "image/" + relative;
    }
    QStringList written() const { return written_; }

private:
    QString dir_;
    QStringList written_;
};

// Every picture starts here. The size is given in twips and passed through Tw, the same way the
// windows lay the picture out. Transparent canvases are for PNG overlays; white canvases are for
// the opaque JPEG pictures.
QImage Canvas(int widthTwips, int heightTwips, bool transparent)
{
    QImage image(Tw(widthTwips), Tw(heightTwips), QImage::Format_ARGB32_Premultiplied);
    image.fill(transparent ? Qt::transparent : Qt::white);
    return image;
}

// Called right after each QPainter is created, so every shape, text and transformed drawing is
// antialiased.
void Smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Pixel size rather than point size keeps text at the same size on the canvas whatever the screen
// DPI; bold is the default because most captions are bold.
QFont Sans(int pixels, bool bold = true)
{
    QFont f("Noto Sans CJK SC");
    f.setPixelSize(pixels);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont Serif(int pixels, bool bold = true)
{
    QFont f("Noto Serif CJK SC");
    f.setPixelSize(pixels);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// The gradient runs from the rectangle's top edge to its bottom edge, so it must be built from the
// same rectangle that is then filled.
QLinearGradient Vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// A soft shadow under a rounded shape: a few widening, fading outlines.
void Shadow(QPainter& p, const QRectF& r, double radius, int strength = 40, int spread = 6)
{
    // Layers run from the widest (i = spread) to the narrowest, each with alpha strength / spread
    // under integer division, e.g. 40 / 6 = 6. Overlapping layers add up, so the centre is darkest
    // and the edge fades. Each layer is shifted 3 px down so the shadow falls below the shape.
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = spread; i >= 1; --i) {
        p.setBrush(QColor(20, 30, 60, strength / spread));
        p.drawRoundedRect(r.adjusted(-i, -i + 3, i, i + 3), radius + i, radius + i);
    }
    p.restore();
}

// Translucent circles scattered over an area: the soft "bokeh" of every background.
void Bokeh(QPainter& p, const QRectF& area, unsigned seed, int count, const std::vector<QColor>& colours)
{
    // A fixed seed makes the scatter the same on every run, so rebuilding the pictures gives
    // identical files. Each background passes its own seed so that no two look alike.
    std::mt19937 rng(seed);
    // Maps rng() % 10000 onto [lo, hi) in steps of 1/10000 of the span, e.g. lo 8 and hi 46 with a
    // draw of 5000 gives 27.
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (rng() % 10000) / 10000.0; };
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF c(uniform(area.left(), area.right()), uniform(area.top(), area.bottom()));
        // Radii fall between 8 and 46 px, independent of the area's size.
        const double r = uniform(8, 46);
        QRadialGradient g(c, r);
        const QColor col = colours[rng() % colours.size()];
        // Each circle fades from alpha 70 at the centre through 40 at 70 % of the radius to fully
        // clear at the rim, so circles blend softly where they overlap.
        g.setColorAt(0, WithAlpha(col, 70));
        g.setColorAt(0.7, WithAlpha(col, 40));
        g.setColorAt(1, WithAlpha(col, 0));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
    p.restore();
}

// Gentle layered waves along the bottom edge.
void Waves(QPainter& p, const QRectF& area, const std::vector<QColor>& colours)
{
    p.save();
    p.setPen(Qt::NoPen);
    const double w = area.width();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Layer i starts (n - i) * 18 px above the bottom, so the first colour is the highest band
        // and each later band is drawn lower and over it. With two colours the bands start 36 px
        // and 18 px above the bottom.
        const double base = area.bottom() - (colours.size() - i) * 18.0;
        QPainterPath path(QPointF(area.left(), area.bottom()));
        path.lineTo(area.left(), base);
        // 41 samples across the width trace a sine with an amplitude of 9 px. The phase offset i *
        // 1.7 keeps the layers' crests from lining up.
        for (int x = 0; x <= 40; ++x) {
            const double px = area.left() + w * x / 40.0;
            path.lineTo(px, base + 9 * std::sin(x * 0.45 + i * 1.7));
        }
        path.lineTo(area.right(), area.bottom());
        path.closeSubpath();
        p.setBrush(colours[i]);
        p.drawPath(path);
    }
    p.restore();
}

void Star(QPainter& p, QPointF c, double r, const QColor& colour)
{
    QPainterPath path;
    // Ten vertices 36° apart, starting straight up at -π/2, alternate between the outer radius r
    // and an inner radius of 0.45 r, giving a five-pointed star.
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = i % 2 == 0 ? r : r * 0.45;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    p.fillPath(path, colour);
}

// ----- Buttons ---------------------------------------------------------------------------

struct ButtonLook {
    // The colour of the tile; the border, the gradient ends and the key-cap text colour are all
    // derived from it.
    QColor colour;
    QString key;       // "F2", "ESC", or empty for an answer button
    QString caption;   // "开始"
};

// A command or answer picture, 1125 x 465: a rounded tile in the command's colour, the
// function key in a white key cap on the left and the caption in white beside it.
QImage CommandButton(const ButtonLook& look)
{
    // The canvas is opaque because command buttons are saved as JPEG.
    QImage image = Canvas(1125, 465, false);
    QPainter p(&image);
    Smooth(p);
    const QRectF all(0, 0, image.width(), image.height());
    // The whole canvas is filled with a darker shade first, so the 1 px inset tile drawn next
    // leaves that shade showing as a border.
    p.fillRect(all, look.colour.darker(135));
    const QRectF tile = all.adjusted(1, 1, -1, -1);
    QLinearGradient g = Vertical(tile, look.colour.lighter(125), look.colour.darker(110));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(tile, 6, 6);
    // Glossy upper half.
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawRoundedRect(QRectF(tile.left() + 2, tile.top() + 1, tile.width() - 4, tile.height() / 2 - 1), 5, 5);

    QRectF textArea = tile;
    if (!look.key.isEmpty()) {
        // Three-character keys such as "ESC" get a wider cap (27 px instead of 22) and a smaller
        // font (9 instead of 11) so they fit.
        const double capWidth = look.key.size() > 2 ? 27 : 22;
        const QRectF cap(5, 6, capWidth, tile.height() - 10);
        p.setBrush(QColor(0, 0, 0, 40));
        // A translucent copy of the cap, 1.5 px lower, gives the cap a drop shadow.
        p.drawRoundedRect(cap.translated(0, 1.5), 4, 4);
        p.setBrush(Vertical(cap, QColor(255, 255, 255), QColor(0xE8, 0xEE, 0xF6)));
        p.drawRoundedRect(cap, 4, 4);
        p.setPen(look.colour.darker(150));
        p.setFont(Sans(look.key.size() > 2 ? 9 : 11));
        p.drawText(cap, Qt::AlignCenter, look.key);
        // The caption is then centred in the space right of the cap rather than across the whole
        // tile.
        textArea.setLeft(cap.right() + 1);
    }
    // Answer buttons have no key cap and so get the slightly larger caption font.
    p.setFont(Sans(look.key.isEmpty() ? 15 : 14));
    p.setPen(QColor(0, 0, 0, 60));
    // The caption is drawn twice, first as a faint dark copy 1 px lower and then in white, to give
    // it a shadow.
    p.drawText(textArea.translated(0, 1), Qt::AlignCenter, look.caption);
    p.setPen(Qt::white);
    p.drawText(textArea, Qt::AlignCenter, look.caption);
    return image;
}

// Round page arrow, 450 x 450, pointing left (previous) or right (next).
QImage PageArrow(bool next)
{
    QImage image = Canvas(450, 450, true);
    QPainter p(&image);
    Smooth(p);
    // The disc is inset by 1.5 px so that the 1 px outline is not clipped by the canvas edge.
    const QRectF disc(1.5, 1.5, image.width() - 3, image.height() - 3);
    p.setPen(QPen(kBlue.darker(130), 1));
    p.setBrush(Vertical(disc, kSky.lighter(115), kBlue));
    p.drawEllipse(disc);
    const QPointF c = disc.center();
    // d mirrors the chevron horizontally: its tip lies at c.x + 5 d, so d = 1 points right for
    // "next" and d = -1 points left.
    const double d = next ? 1 : -1;
    QPainterPath arrow;
    arrow.moveTo(c.x() - 4 * d, c.y() - 8);
    arrow.lineTo(c.x() + 5 * d, c.y());
    arrow.lineTo(c.x() - 4 * d, c.y() + 8);
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
    return image;
}

// ----- Frames and boards -----------------------------------------------------------------

// A decorative frame: shadow, a broad gradient rim with a thin inner line, a light middle
// (the white panel itself lies over the middle).
QImage DecorativeFrame(int widthTwips, int heightTwips, const QColor& from, const QColor& to)
{
    QImage image = Canvas(widthTwips, heightTwips, true);
    QPainter p(&image);
    Smooth(p);
    // The inset is uneven (8 at the sides, 6 at the top, 12 at the bottom) to leave room for the
    // shadow, which Shadow shifts downward.
    const QRectF outer = QRectF(image.rect()).adjusted(8, 6, -8, -12);
    Shadow(p, outer, 22, 60, 7);
    QLinearGradient rim(outer.topLeft(), outer.bottomRight());
    rim.setColorAt(0, from);
    rim.setColorAt(1, to);
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawRoundedRect(outer, 22, 22);
    // Dots along the rim.
    p.setBrush(QColor(255, 255, 255, 110));
    // Dots sit 22 px apart along both the top and bottom rims, starting 26 px from the left and
    // stopping 20 px before the right edge.
    for (double x = outer.left() + 26; x < outer.right() - 20; x += 22) {
        p.drawEllipse(QPointF(x, outer.top() + 8), 2.2, 2.2);
        p.drawEllipse(QPointF(x, outer.bottom() - 8), 2.2, 2.2);
    }
    // The inner panel sits 16 px inside the rim. Its translucent white outline is the thin inner
    // line between rim and middle.
    const QRectF inner = outer.adjusted(16, 16, -16, -16);
    p.setBrush(Vertical(inner, QColor(0xFF, 0xFF, 0xFF), QColor(0xF3, 0xF8, 0xFF)));
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.drawRoundedRect(inner, 12, 12);
    // The four stars sit 14 px in from each outer corner, on the rim itself.
    for (const QPointF& corner : {outer.topLeft() + QPointF(14, 14), outer.topRight() + QPointF(-14, 14),
                                  outer.bottomLeft() + QPointF(14, -14), outer.bottomRight() + QPointF(-14, -14)})
        Star(p, corner, 7, kSun);
    return image;
}

// The notice board behind the pause and end panel, 4140 x 4605: a cream card with a
// coloured header for the title.
QImage NoticeBoard()
{
    QImage image = Canvas(4140, 4605, true);
    QPainter p(&image);
    Smooth(p);
    // The bottom inset is larger than the others to leave room for the downward-shifted shadow.
    const QRectF card = QRectF(image.rect()).adjusted(4, 3, -4, -7);
    Shadow(p, card, 18, 60, 4);
    p.setPen(QPen(kOrange.darker(115), 2));
    p.setBrush(Vertical(card, kCream, QColor(0xFF, 0xEF, 0xD6)));
    p.drawRoundedRect(card, 18, 18);
    QPainterPath header;
    // Intersecting the card's rounded outline with a 52 px band gives a header whose top corners
    // follow the card's rounding while its bottom edge stays straight.
    header.addRoundedRect(card.adjusted(1, 1, -1, 0), 17, 17);
    QPainterPath band;
    band.addRect(QRectF(card.left(), card.top(), card.width(), 52));
    p.setPen(Qt::NoPen);
    QLinearGradient hg(card.topLeft(), card.topRight());
    hg.setColorAt(0, kCoral);
    hg.setColorAt(1, kOrange);
    p.setBrush(hg);
    p.drawPath(header.intersected(band));
    p.setBrush(QColor(255, 255, 255, 50));
    p.drawRoundedRect(QRectF(card.left() + 8, card.top() + 5, card.width() - 16, 18), 9, 9);
    // Faint ruled lines for the four text lines.
    p.setPen(QPen(WithAlpha(kOrange, 50), 1, Qt::DashLine));
    for (int i = 0; i < 4; ++i) {
        const double y = card.top() + 95 + i * 38;
        p.drawLine(QPointF(card.left() + 20, y), QPointF(card.right() - 20, y));
    }
    Star(p, QPointF(card.left() + 20, card.top() + 26), 8, QColor(255, 255, 255, 200));
    Star(p, QPointF(card.right() - 20, card.top() + 26), 8, QColor(255, 255, 255, 200));
    return image;
}

// ----- Main window -------------------------------------------------------------------------

QImage MenuEntry(int index, const QString& caption, const QColor& colour)
{
    QImage image = Canvas(2010, 450, true);
    QPainter p(&image);
    Smooth(p);
    // The corner radius is half the pill's height, so both ends are full semicircles.
    const QRectF pill = QRectF(image.rect()).adjusted(1, 1, -1, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    // A translucent dark copy, 1.5 px lower, serves as the pill's shadow.
    p.drawRoundedRect(pill.translated(0, 1.5), pill.height() / 2, pill.height() / 2);
    QLinearGradient g(pill.topLeft(), pill.topRight());
    g.setColorAt(0, colour.lighter(118));
    g.setColorAt(1, colour.darker(108));
    p.setBrush(g);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.setBrush(QColor(255, 255, 255, 50));
    p.drawRoundedRect(QRectF(pill.left() + 6, pill.top() + 1.5, pill.width() - 12, pill.height() * 0.42), 6, 6);

    // An icon in a white disc at the left.
    const QPointF c(pill.left() + pill.height() / 2 + 1, pill.center().y());
    p.setBrush(Qt::white);
    p.drawEllipse(c, 11, 11);
    // ink is a darker shade of the entry's colour. Its brush is the default for the icon; cases
    // that need another colour set their own brush.
    const QColor ink = colour.darker(140);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The index decides the icon. Index 7, and any index without its own case, falls to the power
    // sign under default.
    switch (index) {
    case 0:   // mole: a round face with two eyes
        p.setBrush(kBrown);
        p.drawEllipse(c + QPointF(0, 1.5), 7.5, 7);
        p.setBrush(QColor(0xF3, 0xD9, 0xB8));
        p.drawEllipse(c + QPointF(0, 3.5), 4, 3.2);
        p.setBrush(Qt::black);
        p.drawEllipse(c + QPointF(-3, -1.5), 1.2, 1.4);
        p.drawEllipse(c + QPointF(3, -1.5), 1.2, 1.4);
        break;
    case 1:   // penguin
        p.setBrush(kNavy);
        p.drawEllipse(c, 6.5, 8.5);
        p.setBrush(Qt::white);
        p.drawEllipse(c + QPointF(0, 2), 4, 5.5);
        p.setBrush(kOrange);
        p.drawEllipse(c + QPointF(0, -3), 2, 1.2);
        break;
    case 2:   // ledger: a page with lines
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(c.x() - 6, c.y() - 7.5, 12, 15), 2, 2);
        p.setPen(QPen(Qt::white, 1.3));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(c.x() - 3.5, c.y() - 4 + 3 * i), QPointF(c.x() + 3.5, c.y() - 4 + 3 * i));
        break;
    case 3:   // keypad: 3 x 3 keys
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                p.drawRoundedRect(QRectF(c.x() - 7 + k * 5, c.y() - 7 + r * 5, 4, 4), 1, 1);
        break;
    case 4:   // vouchers: stacked slips
        for (int i = 2; i >= 0; --i) {
            p.setBrush(i == 0 ? ink : ink.lighter(140 + 20 * i));
            p.drawRoundedRect(QRectF(c.x() - 7 + i * 2, c.y() - 5 - i * 2, 12, 9), 1.5, 1.5);
        }
        break;
    case 5:   // history: a clock
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 7, 7);
        p.drawLine(c, c + QPointF(0, -4.5));
        p.drawLine(c, c + QPointF(3.5, 1.5));
        break;
    case 6:   // users: a person
        p.drawEllipse(c + QPointF(0, -3.5), 3.5, 3.5);
        // A chord from 0° to 180° (Qt angles are in 1/16 degree) draws the upper half of an
        // ellipse as the person's shoulders.
        p.drawChord(QRectF(c.x() - 7, c.y() + 1, 14, 12), 0, 180 * 16);
        break;
    case 8: {   // teacher: a board on an easel with a tick
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawRect(QRectF(c.x() - 7, c.y() - 6.5, 14, 9.5));
        p.drawLine(c + QPointF(-3.5, 3), c + QPointF(-5.5, 7.5));
        p.drawLine(c + QPointF(3.5, 3), c + QPointF(5.5, 7.5));
        p.drawPolyline(QPolygonF{c + QPointF(-3.5, -2), c + QPointF(-1, 0.5), c + QPointF(4, -4)});
        break;
    }
    default: {   // exit: a power sign
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // An arc of 300° starting at 120° leaves a 60° gap at the top, where the power sign's
        // vertical stroke is then drawn.
        p.drawArc(QRectF(c.x() - 6.5, c.y() - 5.5, 13, 13), 120 * 16, 300 * 16);
        p.drawLine(c + QPointF(0, -7), c + QPointF(0, -1));
        break;
    }
    }
    // The caption is centred between the icon disc's right side (13 px past its centre) and 4 px
    // before the pill's right end.
    const QRectF textArea(c.x() + 13, pill.top(), pill.right() - c.x() - 17, pill.height());
    p.setFont(Sans(15));
    p.setPen(QColor(0, 0, 0, 70));
    p.drawText(textArea.translated(0.8, 1), Qt::AlignVCenter | Qt::AlignHCenter, caption);
    p.setPen(Qt::white);
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignHCenter, caption);
    return image;
}

QImage MenuPointer()
{
    QImage image = Canvas(360, 285, true);
    QPainter p(&image);
    Smooth(p);
    QPainterPath arrow;
    const double h = image.height(), w = image.width();
    // A block arrow: the shaft runs from x = 2 to half the width and spans 32 % to 68 % of the
    // height, and the head runs from half the width to the tip at w - 2, halfway down.
    arrow.moveTo(2, h * 0.32);
    arrow.lineTo(w * 0.5, h * 0.32);
    arrow.lineTo(w * 0.5, 2);
    arrow.lineTo(w - 2, h / 2);
    arrow.lineTo(w * 0.5, h - 2);
    arrow.lineTo(w * 0.5, h * 0.68);
    arrow.lineTo(2, h * 0.68);
    arrow.closeSubpath();
    p.setPen(QPen(kOrange.darker(130), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, kSun);
    g.setColorAt(1, kOrange);
    p.setBrush(g);
    p.drawPath(arrow);
    return image;
}

// A small keypad drawing for the left page.
void KeypadDrawing(QPainter& p, const QRectF& area)
{
    p.save();
    Shadow(p, area, 14, 50, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(area, QColor(0x4A, 0x5A, 0x78), QColor(0x2C, 0x3A, 0x55)));
    p.drawRoundedRect(area, 14, 14);
    // The labels follow the physical keypad layout. Empty labels mark cells taken by keys that
    // span more than one cell.
    const char* labels[5][4] = {{"Num", "/", "*", "-"},
                                {"7", "8", "9", "+"},
                                {"4", "5", "6", ""},
                                {"1", "2", "3", "↵"},
                                {"0", "", ".", ""}};
    const double pad = 9, gap = 5;
    // The key size is derived from the area, so the drawing scales: four columns with three gaps
    // across, five rows with four gaps down, all inside a 9 px padding.
    const double kw = (area.width() - 2 * pad - 3 * gap) / 4, kh = (area.height() - 2 * pad - 4 * gap) / 5;
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 4; ++c) {
            // These cells are skipped because a neighbouring key spans them, as the adjustments
            // below set up.
            if ((r == 2 && c == 3) || (r == 4 && c == 1) || (r == 4 && c == 3))
                continue;   // covered by the tall + and Enter keys and the wide 0
            double w = kw, hgt = kh;
            // The keys at row 1 and row 3 of the last column (+ and Enter) are two rows tall plus
            // one gap.
            if ((r == 1 || r == 3) && c == 3)
                hgt = 2 * kh + gap;
            // The 0 key spans two columns plus one gap, covering the cell at row 4, column 1.
            if (r == 4 && c == 0)
                w = 2 * kw + gap;
            const QRectF key(area.left() + pad + c * (kw + gap), area.top() + pad + r * (kh + gap), w, hgt);
            const bool home = r == 2 && c == 1;
            QColor top = home ? kSun : QColor(0xFA, 0xFC, 0xFF), bottom = home ? kOrange : QColor(0xD9, 0xE2, 0xEE);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 70));
            p.drawRoundedRect(key.translated(0, 2), 6, 6);
            p.setBrush(Vertical(key, top, bottom));
            p.drawRoundedRect(key, 6, 6);
            p.setPen(kNavy);
            // Multi-character labels such as "Num" get the smaller font. The size counts UTF-16
            // units, so "↵" counts as one character.
            p.setFont(Sans(QString(labels[r][c]).size() > 1 ? 10 : 15));
            p.drawText(key, Qt::AlignCenter, QString::fromUtf8(labels[r][c]));
            if (home) {   // the bump of the 5 key
                p.setPen(QPen(kNavy, 1.6, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(key.center().x() - 4, key.bottom() - 6), QPointF(key.center().x() + 4, key.bottom() - 6));
            }
        }
    }
    p.restore();
}

// The main window, 16875 x 12165: an open book on a soft sky. The left page carries the
// title, the menu column (twips 2700 to 5070 across, 4095 to 8715 down) and a little keypad;
// the right page is a night-blue page for the yellow welcome text.
QImage MainBackground()
{
    // The canvas is opaque because it is saved as JPEG. Every page and cover position below is
    // given in twips through Tw so it matches where the main window places its controls.
    QImage image = Canvas(16875, 12165, false);
    QPainter p(&image);
    Smooth(p);
    const QRectF all = image.rect();
    QLinearGradient sky = Vertical(all, QColor(0xBF, 0xE7, 0xFB), QColor(0xFD, 0xE4, 0xE6));
    p.fillRect(all, sky);
    // Seed 7 with 40 circles fixes the main window's bokeh.
    Bokeh(p, all, 7, 40, {Qt::white, kSun, kSky, kCoral});

    // The book: cover, then two pages that curve up towards the spine's top.
    const QRectF cover(Tw(1350), Tw(1050), Tw(14250), Tw(10500));
    Shadow(p, cover, 26, 90, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(cover, QColor(0x3B, 0x6E, 0xA5), QColor(0x27, 0x4C, 0x78)));
    p.drawRoundedRect(cover, 26, 26);
    // The spine's x position divides the cover. The left page ends 2 px before it and the right
    // page begins 2 px after it.
    const double spine = Tw(8475);
    const QRectF left(cover.left() + 16, cover.top() + 14, spine - cover.left() - 18, cover.height() - 30);
    const QRectF right(spine + 2, cover.top() + 14, cover.right() - 16 - spine - 2, cover.height() - 30);
    // Each page's top edge curves between a lower outer corner (lift px down) and a higher corner
    // at the spine. The bottom edge sags toward the middle. The left and right versions mirror
    // each other.
    auto page = [&](const QRectF& r, bool isLeft) {
        QPainterPath path;
        const double lift = 10;
        if (isLeft) {
            path.moveTo(r.left(), r.top() + lift);
            path.quadTo(QPointF(r.center().x(), r.top() - lift), QPointF(r.right(), r.top()));
            path.lineTo(r.right(), r.bottom());
            path.quadTo(QPointF(r.center().x(), r.bottom() - 2 * lift), QPointF(r.left(), r.bottom() - lift / 2));
        } else {
            path.moveTo(r.left(), r.top());
            path.quadTo(QPointF(r.center().x(), r.top() - lift), QPointF(r.right(), r.top() + lift));
            path.lineTo(r.right(), r.bottom() - lift / 2);
            path.quadTo(QPointF(r.center().x(), r.bottom() - 2 * lift), QPointF(r.left(), r.bottom()));
        }
        path.closeSubpath();
        return path;
    };
    const QPainterPath leftPage = page(left, true), rightPage = page(right, false);
    // Page edges peeking out below (the thickness of the book).
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0xE9, 0xE1, 0xD0));
        p.drawPath(leftPage.translated(-i, 2 * i));
        p.drawPath(rightPage.translated(i, 2 * i));
    }
    QLinearGradient paper(left.topLeft(), left.topRight());
    paper.setColorAt(0, QColor(0xFF, 0xFB, 0xF2));
    // The paper darkens sharply over its last 12 % toward the spine, shading the fold.
    paper.setColorAt(0.88, QColor(0xFB, 0xF3, 0xE2));
    paper.setColorAt(1, QColor(0xE4, 0xD6, 0xBC));
    p.setBrush(paper);
    p.drawPath(leftPage);
    QLinearGradient night(right.topLeft(), right.bottomLeft());
    night.setColorAt(0, QColor(0x1E, 0x2A, 0x5A));
    night.setColorAt(1, QColor(0x33, 0x2A, 0x66));
    p.setBrush(night);
    p.drawPath(rightPage);
    // A 40 px dark-to-clear gradient, painted over the right page from its spine edge, darkens the
    // fold on the night page.
    QLinearGradient gutter(right.topLeft(), right.topLeft() + QPointF(40, 0));
    gutter.setColorAt(0, QColor(0, 0, 0, 110));
    gutter.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(gutter);
    p.drawPath(rightPage);

    // Left page: title, ruled lines, keypad.
    p.setPen(kNavy);
    p.setFont(Serif(34));
    p.drawText(QRectF(left.left(), Tw(1500), left.width(), 50), Qt::AlignHCenter | Qt::AlignVCenter, "Keyvora");
    p.setFont(Sans(19));
    p.setPen(kBlue);
    p.drawText(QRectF(left.left(), Tw(2250), left.width(), 30), Qt::AlignHCenter | Qt::AlignVCenter,
               QString::fromUtf8("数字小键盘训练"));
    p.setPen(QPen(WithAlpha(kOrange, 160), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(left.center().x() - 60, Tw(2850)), QPointF(left.center().x() + 60, Tw(2850)));
    p.setPen(QPen(QColor(0x9E, 0xC5, 0xE8, 90), 1));
    for (double y = Tw(3300); y < left.bottom() - 20; y += 22)
        p.drawLine(QPointF(left.left() + 30, y), QPointF(left.right() - 30, y));
    KeypadDrawing(p, QRectF(Tw(5700), Tw(4300), Tw(2250), Tw(3300)));
    p.setFont(Sans(12, false));
    p.setPen(kSlate);
    p.drawText(QRectF(Tw(5500), Tw(7800), Tw(2650), 24), Qt::AlignHCenter,
               QString::fromUtf8("按 1–9 选择，回车进入"));

    // Right page: stars, a moon, soft hills, a thin gold border.
    std::mt19937 rng(11);
    // A separate seed of 11 makes the star field the same on every run. Stars are kept 20 px
    // inside the sides and within the top 75 % of the page.
    for (int i = 0; i < 60; ++i) {
        const QPointF c(right.left() + 20 + rng() % static_cast<int>(right.width() - 40),
                        right.top() + 20 + rng() % static_cast<int>(right.height() * 0.75));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60 + rng() % 140));
        const double r = 0.6 + (rng() % 10) / 8.0;
        p.drawEllipse(c, r, r);
    }
    Star(p, QPointF(right.left() + 60, right.top() + 55), 7, WithAlpha(kSun, 200));
    Star(p, QPointF(right.right() - 150, right.top() + 120), 5, WithAlpha(kSun, 170));
    const QPointF moon(right.right() - 70, right.top() + 70);
    p.setBrush(QColor(0xFF, 0xE9, 0x9E));
    p.drawEllipse(moon, 26, 26);
    // A disc in the page's own night colour, offset by (11, -7), covers most of the yellow disc
    // and leaves a crescent.
    p.setBrush(QColor(0x1F, 0x2B, 0x5B));
    p.drawEllipse(moon + QPointF(11, -7), 23, 23);
    p.save();
    // The hills are ellipses centred below the page. Clipping to the page outline keeps them from
    // spilling onto the cover, and save/restore drops the clip afterwards.
    p.setClipPath(rightPage);
    p.setBrush(QColor(0x2C, 0x4C, 0x7A));
    p.drawEllipse(QPointF(right.left() + 110, right.bottom() + 40), 240, 110);
    p.setBrush(QColor(0x24, 0x3E, 0x6A));
    p.drawEllipse(QPointF(right.right() - 80, right.bottom() + 60), 300, 120);
    p.restore();
    p.setPen(QPen(WithAlpha(kSun, 120), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(right.adjusted(16, 18, -16, -22), 12, 12);
    // The spine.
    p.setPen(QPen(QColor(0, 0, 0, 60), 2));
    p.drawLine(QPointF(spine, cover.top() + 10), QPointF(spine, cover.bottom() - 14));
    return image;
}

// ----- Drill backgrounds -------------------------------------------------------------------

using Motif = std::function<void(QPainter&, const QRectF&)>;

// The layers go in a fixed order: gradient, 34 bokeh circles, the optional motif, then waves. The
// waves therefore always cover the bottom of the motif.
QImage DrillBackground(int widthTwips, int heightTwips, const QColor& top, const QColor& bottom, unsigned seed,
                       const std::vector<QColor>& bokeh, const std::vector<QColor>& waves, const Motif& motif)
{
    QImage image = Canvas(widthTwips, heightTwips, false);
    QPainter p(&image);
    Smooth(p);
    const QRectF all = image.rect();
    p.fillRect(all, Vertical(all, top, bottom));
    Bokeh(p, all, seed, 34, bokeh);
    // An empty std::function draws no motif.
    if (motif)
        motif(p, all);
    Waves(p, all, waves);
    return image;
}

void LedgerMotif(QPainter& p, const QRectF& all)
{
    // A faint ledger: ruled columns with a red double margin line.
    p.setPen(QPen(QColor(0x7F, 0xA7, 0xD6, 40), 1));
    // Rules run every 26 px from y = 60 down to 70 px above the bottom, where the waves take over.
    for (double y = 60; y < all.bottom() - 70; y += 26)
        p.drawLine(QPointF(30, y), QPointF(all.right() - 30, y));
    for (double x = 30; x < all.right() - 20; x += 250)
        p.drawLine(QPointF(x, 50), QPointF(x, all.bottom() - 70));
    p.setPen(QPen(WithAlpha(kCoral, 50), 1));
    p.drawLine(QPointF(80, 50), QPointF(80, all.bottom() - 70));
    p.drawLine(QPointF(84, 50), QPointF(84, all.bottom() - 70));
}

void SnowMotif(QPainter& p, const QRectF& all)
{
    // Distant icy hills and snowflakes.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 120));
    // Both hill ellipses are centred below the bottom edge, so only their upper arcs show.
    p.drawEllipse(QPointF(all.width() * 0.2, all.bottom() + 40), all.width() * 0.35, 150);
    p.setBrush(QColor(0xE3, 0xF4, 0xFF, 160));
    p.drawEllipse(QPointF(all.width() * 0.75, all.bottom() + 60), all.width() * 0.4, 170);
    std::mt19937 rng(5);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 70; ++i) {
        const QPointF c(rng() % static_cast<int>(all.width()), rng() % static_cast<int>(all.height()));
        const double r = 2 + rng() % 5;
        // Three strokes through the centre, at 0°, 60° and 120°, form a six-armed flake with a
        // radius of 2 to 6 px.
        for (int k = 0; k < 3; ++k) {
            const double a = k * M_PI / 3;
            p.drawLine(c + QPointF(r * std::cos(a), r * std::sin(a)), c - QPointF(r * std::cos(a), r * std::sin(a)));
        }
    }
}

void KeysMotif(QPainter& p, const QRectF& all)
{
    // Floating key caps with digits, very faint.
    std::mt19937 rng(21);
    p.setFont(Sans(18));
    for (int i = 0; i < 26; ++i) {
        // Random draws come from one seeded generator in a fixed order: x, y, rotation, digit.
        // Changing the order or the count moves every later key.
        const QRectF key(rng() % static_cast<int>(all.width() - 40), 40 + rng() % static_cast<int>(all.height() - 120),
                         34, 34);
        p.save();
        // Translating to the key's centre, rotating, then translating back spins each key about
        // its own middle. save/restore keeps the rotations from adding up from key to key.
        p.translate(key.center());
        // The rotation lies between -20° and 19°.
        p.rotate(static_cast<int>(rng() % 40) - 20);
        p.translate(-key.center());
        p.setPen(QPen(QColor(255, 255, 255, 120), 1.5));
        p.setBrush(QColor(255, 255, 255, 50));
        p.drawRoundedRect(key, 7, 7);
        p.setPen(QColor(0x5A, 0x4E, 0x9A, 70));
        p.drawText(key, Qt::AlignCenter, QString::number(rng() % 10));
        p.restore();
    }
}

void VoucherMotif(QPainter& p, const QRectF& all)
{
    // Stacks of slips at the sides.
    for (int side = 0; side < 2; ++side) {
        const double x = side == 0 ? 40 : all.right() - 180;
        for (int i = 0; i < 6; ++i) {
            // Six slips per stack, each 14 px higher than the one before, alternately shifted 6 px
            // so the stack looks loosely piled.
            QRectF slip(x + (i % 2) * 6, all.bottom() - 150 - i * 14, 140, 60);
            p.setPen(QPen(QColor(0xE0, 0xA8, 0x70, 90), 1));
            p.setBrush(QColor(255, 255, 255, 90));
            p.drawRoundedRect(slip, 4, 4);
        }
    }
}

void ChartMotif(QPainter& p, const QRectF& all)
{
    // A soft bar chart rising to the right, and a trend line.
    p.setPen(Qt::NoPen);
    const int bars = 12;
    for (int i = 0; i < bars; ++i) {
        // The bar heights rise by 14 px per bar with a sine wobble of ±25 px, e.g. bar 0 is 40 px
        // high.
        const double h = 40 + 14 * i + 25 * std::sin(i * 1.3);
        const QRectF bar(60 + i * (all.width() - 120) / bars, all.bottom() - 40 - h, 34, h);
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawRoundedRect(bar, 6, 6);
    }
    p.setPen(QPen(QColor(255, 255, 255, 130), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath trend;
    for (int i = 0; i < bars; ++i) {
        // The x offset 77 is the bar start 60 plus half a bar (17), so each point sits over a
        // bar's centre. Its height is 10 - 2 i px relative to the bar's top: below it at bar 0,
        // level at bar 5, 12 px above at bar 11, so the line climbs faster than the bars.
        const QPointF pt(77 + i * (all.width() - 120) / bars, all.bottom() - 70 - 16 * i - 25 * std::sin(i * 1.3));
        if (i == 0)
            trend.moveTo(pt);
        else
            trend.lineTo(pt);
    }
    p.setBrush(Qt::NoBrush);
    p.drawPath(trend);
}

// ----- Whack-a-mole ------------------------------------------------------------------------


QImage Meadow(unsigned seed)
{
    // The canvas is opaque because meadows are saved as JPEG, both as the whack-a-mole background
    // and under the two fields.
    QImage image = Canvas(14955, 10575, false);
    QPainter p(&image);
    Smooth(p);
    const QRectF all = image.rect();
    p.fillRect(all, Vertical(all, QColor(0x9B, 0xDD, 0x6F), QColor(0x5B, 0xB3, 0x4A)));
    // Mown stripes.
    for (int i = 0; i < 14; i += 2) {
        p.fillRect(QRectF(0, i * all.height() / 14, all.width(), all.height() / 14), QColor(255, 255, 255, 14));
    }
    // A strip of sky with clouds at the very top, behind the status bar.
    QRectF skyBand(0, 0, all.width(), 46);
    p.fillRect(skyBand, Vertical(skyBand, QColor(0xA8, 0xDD, 0xF7), QColor(0xCF, 0xEE, 0xC0)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 210));
    for (double x : {80.0, 420.0, 610.0}) {
        p.drawEllipse(QPointF(x, 22), 26, 12);
        p.drawEllipse(QPointF(x + 22, 16), 20, 13);
        p.drawEllipse(QPointF(x + 42, 24), 22, 10);
    }
    // Grass tufts and little flowers scattered at random; the holes are drawn over them.
    std::mt19937 rng(seed);
    for (int i = 0; i < 260; ++i) {
        const QPointF c(rng() % static_cast<int>(all.width()), 50 + rng() % static_cast<int>(all.height() - 50));
        p.setPen(QPen(QColor(0x3E, 0x8E, 0x3A, 110), 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, c + QPointF(-3, -7));
        p.drawLine(c, c + QPointF(0, -9));
        p.drawLine(c, c + QPointF(3, -7));
    }
    const QColor petals[] = {QColor(0xFF, 0xFF, 0xFF), kSun, QColor(0xFF, 0xB3, 0xC6)};
    for (int i = 0; i < 45; ++i) {
        const QPointF c(rng() % static_cast<int>(all.width()), 60 + rng() % static_cast<int>(all.height() - 60));
        p.setPen(Qt::NoPen);
        p.setBrush(petals[rng() % 3]);
        // Five petals at multiples of 1.2566 rad (about 2π / 5) sit 3 px around the centre.
        for (int k = 0; k < 5; ++k)
            p.drawEllipse(c + QPointF(3 * std::cos(k * 1.2566), 3 * std::sin(k * 1.2566)), 2.2, 2.2);
        p.setBrush(kOrange);
        p.drawEllipse(c, 1.6, 1.6);
    }
    // A wooden fence along the bottom, below the field and behind the command images.
    const double fenceTop = all.bottom() - 70;
    p.setBrush(QColor(0xC8, 0x93, 0x5C));
    p.drawRoundedRect(QRectF(0, fenceTop + 18, all.width(), 9), 3, 3);
    p.drawRoundedRect(QRectF(0, fenceTop + 42, all.width(), 9), 3, 3);
    for (double x = 10; x < all.width(); x += 34) {
        QPainterPath post;
        post.moveTo(x, fenceTop + 70);
        post.lineTo(x, fenceTop + 8);
        post.lineTo(x + 8, fenceTop);
        post.lineTo(x + 16, fenceTop + 8);
        post.lineTo(x + 16, fenceTop + 70);
        post.closeSubpath();
        p.setBrush(QColor(0xE0, 0xAE, 0x74));
        p.setPen(QPen(QColor(0xA8, 0x74, 0x42), 1));
        p.drawPath(post);
    }
    return image;
}

// A hole where a mole stands at (left, top) of its cell: the mole picture covers
// (left - 100, top - 90) to (left + 785, top + 975); the hole lies at its foot.
void Hole(QPainter& p, int cellLeft, int cellTop)
{
    // The hole's centre lies at a fixed twip offset from the cell's top-left, so it lines up with
    // the cell positions that the field's windows use.
    const QPointF c(Tw(cellLeft + 342), Tw(cellTop + 840));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6B, 0x47, 0x25));
    // The layers are drawn from the outside in: a dark rim 2 px lower, a lighter earth ring, then
    // a dark radial gradient for the opening.
    p.drawEllipse(c + QPointF(0, 2), 31, 12.5);          // the dirt rim
    p.setBrush(QColor(0x9A, 0x6B, 0x3E));
    p.drawEllipse(c, 30, 11.5);
    QRadialGradient dark(c + QPointF(0, 1.5), 26);
    dark.setColorAt(0, QColor(0x1E, 0x12, 0x08));
    dark.setColorAt(1, QColor(0x3E, 0x28, 0x14));
    p.setBrush(dark);
    p.drawEllipse(c + QPointF(0, 1.5), 24, 8);
    p.restore();
}

// The keypad field: a hole for each keypad symbol where its key lies, with the symbol
// on a small sign beside it so a beginner can learn where the keys are.
QImage KeypadField()
{
    // Seed 3 gives this field its own scatter of tufts and flowers.
    QImage image = Meadow(3);
    QPainter p(&image);
    Smooth(p);
    const CellPlaces cells = KeypadFieldCells();
    // Each entry pairs a cell index in KeypadFieldCells with the symbol printed on its sign. There
    // are sixteen keys, and cells without an entry get no hole.
    const struct { int cell; const char* symbol; } keys[] = {
        {2, "/"}, {3, "*"}, {4, "－"}, {7, "7"}, {8, "8"}, {9, "9"}, {13, "4"}, {14, "5"},
        {15, "6"}, {16, "＋"}, {19, "1"}, {20, "2"}, {21, "3"}, {25, "0"}, {27, "."}, {28, "┛"},
    };
    // A soft plate under the whole keypad (columns 1 to 4, rows 0 to 4, with the signs).
    const QRectF plate(Tw(3900), Tw(780), Tw(10950 - 3900), Tw(7400 - 780));
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    p.setBrush(QColor(0x2F, 0x7D, 0x32, 55));
    p.drawRoundedRect(plate, 30, 30);
    for (const auto& k : keys) {
        const auto [left, top] = cells[k.cell];
        Hole(p, left, top);
        // The sign sits at a fixed twip offset from the cell's top-left and has a fixed pixel size
        // of 20 x 17.
        const QRectF sign(Tw(left + 800), Tw(top + 600), 20, 17);
        p.setPen(QPen(QColor(0xA8, 0x74, 0x42), 1));
        p.setBrush(QColor(0xF5, 0xDE, 0xB3));
        p.drawRoundedRect(sign, 4, 4);
        p.setPen(QColor(0x6B, 0x47, 0x25));
        p.setFont(Sans(12));
        p.drawText(sign, Qt::AlignCenter, QString::fromUtf8(k.symbol));
    }
    return image;
}

// The open field: 6 x 6 holes, one for every cell.
QImage OpenField()
{
    // Seed 4 gives this field a scatter different from the keypad field and from the plain meadow.
    QImage image = Meadow(4);
    QPainter p(&image);
    Smooth(p);
    for (const auto& [left, top] : OpenFieldCells())
        Hole(p, left, top);
    return image;
}

// A mole popping out of its hole, 885 x 1065. The cell's symbol is drawn by the window over
// the light face patch (the cell covers 100..670 across and 90..495 down, in twips).
QImage Mole(const QColor& fur, const QColor& face, const QColor& accent, bool flower)
{
    // The canvas is transparent because the mole is saved as PNG and laid over the field.
    QImage image = Canvas(885, 1065, true);
    QPainter p(&image);
    Smooth(p);
    const double w = image.width(), h = image.height();
    // Every feature is placed around this x position, so the cell's symbol, drawn by the window,
    // lands on the face patch.
    const double cx = Tw(385);   // the middle of the cell
    p.setPen(Qt::NoPen);
    // Body.
    QRectF body(cx - 24, 2, 48, h - 14);
    p.setBrush(Vertical(body, fur.lighter(115), fur.darker(115)));
    p.drawRoundedRect(body, 24, 24);
    // Ears.
    p.setBrush(fur.darker(110));
    p.drawEllipse(QPointF(cx - 19, 8), 5, 5);
    p.drawEllipse(QPointF(cx + 19, 8), 5, 5);
    if (flower) {   // the second mole wears a flower behind its ear, so the two are told apart
        p.setBrush(kSun);
        for (int k = 0; k < 5; ++k)
            p.drawEllipse(QPointF(cx + 20 + 3.2 * std::cos(k * 1.2566), 5 + 3.2 * std::sin(k * 1.2566)), 2.3, 2.3);
        p.setBrush(kOrange.darker(120));
        p.drawEllipse(QPointF(cx + 20, 5), 1.6, 1.6);
    }
    // Eyes with a sparkle, above the face patch.
    p.setBrush(QColor(0x22, 0x22, 0x22));
    p.drawEllipse(QPointF(cx - 9, 7.5), 2.6, 2.9);
    p.drawEllipse(QPointF(cx + 9, 7.5), 2.6, 2.9);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(cx - 8.2, 6.6), 0.9, 0.9);
    p.drawEllipse(QPointF(cx + 9.8, 6.6), 0.9, 0.9);
    // The face patch where the symbol shows.
    p.setBrush(face);
    // The light patch is drawn after the eyes and leaves them showing above it. Accent cheeks and
    // nose are drawn next at its edge.
    p.drawEllipse(QRectF(cx - 18.5, 9.5, 37, 25));
    // Cheeks and a nose at the patch's edge.
    p.setBrush(WithAlpha(accent, 150));
    p.drawEllipse(QPointF(cx - 20, 24), 3.5, 2.5);
    p.drawEllipse(QPointF(cx + 20, 24), 3.5, 2.5);
    p.setBrush(accent.darker(115));
    p.drawEllipse(QPointF(cx, 36.5), 3.2, 2.4);
    // Paws resting on the rim.
    p.setBrush(face.darker(105));
    p.drawEllipse(QPointF(cx - 13, h - 21), 6, 4);
    p.drawEllipse(QPointF(cx + 13, h - 21), 6, 4);
    // The mound of earth it has pushed up.
    QPainterPath mound;
    // The mound is a cubic curve from near the left corner to near the right corner, with both
    // control points 22 px above the bottom, closed along the bottom edge.
    mound.moveTo(2, h - 1);
    mound.cubicTo(QPointF(6, h - 22), QPointF(w - 6, h - 22), QPointF(w - 2, h - 1));
    mound.closeSubpath();
    p.setBrush(Vertical(QRectF(0, h - 22, w, 22), QColor(0xA8, 0x78, 0x48), QColor(0x7A, 0x52, 0x2E)));
    p.drawPath(mound);
    p.setBrush(QColor(0x6B, 0x47, 0x25));
    for (double x : {12.0, 24.0, 40.0, 50.0})
        p.drawEllipse(QPointF(x, h - 6 - (static_cast<int>(x) % 3)), 2, 1.5);
    return image;
}

// A penguin holding a white sign above its head, 1800 x 1845; the figure to type lies across
// the sign (from 195 across and 255 down, 1425 x 285 twips).
QImage Penguin()
{
    // The canvas is transparent because the penguin is saved as PNG.
    QImage image = Canvas(1800, 1845, true);
    QPainter p(&image);
    Smooth(p);
    const double w = image.width(), h = image.height();
    const double cx = w / 2;
    p.setPen(Qt::NoPen);
    // Shadow on the ice.
    p.setBrush(QColor(0, 40, 80, 40));
    p.drawEllipse(QPointF(cx, h - 5), 30, 4.5);
    // Feet.
    p.setBrush(kOrange);
    p.drawEllipse(QPointF(cx - 12, h - 7), 9, 4.5);
    p.drawEllipse(QPointF(cx + 12, h - 7), 9, 4.5);
    // Body and belly.
    const QRectF body(cx - 30, 38, 60, h - 48);
    p.setBrush(Vertical(body, QColor(0x2B, 0x3A, 0x55), QColor(0x17, 0x22, 0x38)));
    p.drawEllipse(body);
    p.setBrush(Vertical(body, QColor(0xFF, 0xFF, 0xFF), QColor(0xE4, 0xEE, 0xF7)));
    p.drawEllipse(QRectF(cx - 21, 58, 42, h - 72));
    // Flippers raised to hold the sign.
    p.setBrush(QColor(0x22, 0x30, 0x4A));
    for (int side : {-1, 1}) {
        p.save();
        // The painter moves to each shoulder and turns ±25° before drawing, so the same ellipse
        // yields two mirrored flippers. restore undoes the transform.
        p.translate(cx + side * 27, 52);
        p.rotate(side * 25);
        p.drawEllipse(QRectF(-6, -20, 12, 34));
        p.restore();
    }
    // Face: eyes, cheeks, beak.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(cx - 10, 60), 6, 6.5);
    p.drawEllipse(QPointF(cx + 10, 60), 6, 6.5);
    p.setBrush(QColor(0x1A, 0x1A, 0x1A));
    p.drawEllipse(QPointF(cx - 9, 61), 3, 3.4);
    p.drawEllipse(QPointF(cx + 9, 61), 3, 3.4);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(cx - 8, 59.8), 1, 1);
    p.drawEllipse(QPointF(cx + 10, 59.8), 1, 1);
    p.setBrush(QColor(0xFF, 0x9E, 0xB0, 170));
    p.drawEllipse(QPointF(cx - 17, 70), 4, 2.6);
    p.drawEllipse(QPointF(cx + 17, 70), 4, 2.6);
    QPainterPath beak;
    beak.moveTo(cx - 6, 68);
    beak.quadTo(QPointF(cx, 64), QPointF(cx + 6, 68));
    beak.quadTo(QPointF(cx, 77), QPointF(cx - 6, 68));
    p.setBrush(kOrange);
    p.drawPath(beak);
    // The sign, drawn last so it sits in the flippers.
    const QRectF sign(Tw(195) - 6, Tw(255) - 6, Tw(1425) + 12, Tw(285) + 12);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawRoundedRect(sign.translated(0, 2), 7, 7);
    p.setPen(QPen(kSky.darker(120), 1.6));
    p.setBrush(Vertical(sign, Qt::white, QColor(0xEE, 0xF6, 0xFF)));
    p.drawRoundedRect(sign, 7, 7);
    return image;
}

}  // namespace

QStringList DrawPictures(const QString& programDir)
{
    // All pictures go through one Writer, which returns their paths in the order written. The
    // first failure throws and stops the run.
    Writer out(programDir);
    const QString buttons = QString::fromUtf8("按钮/");

    // Commands, their function key on a key cap.
    const struct { const char* file; QColor colour; const char* key; const char* caption; } commands[] = {
        {"F1设置.jpg", kViolet, "F1", "设置"}, {"F2开始.jpg", kGreen, "F2", "开始"},
        {"F2开始置.jpg", kGreen, "F2", "开始"}, {"F3暂停.jpg", kOrange, "F3", "暂停"},
        {"F4结束.jpg", kCoral, "F4", "结束"}, {"ESC返回.jpg", kBlue, "ESC", "返回"},
        {"ESC暂停.jpg", kOrange, "ESC", "暂停"}, {"F6查看.jpg", kTeal, "F6", "查看"},
        {"F1清空.jpg", kCoral, "F1", "清空"}, {"F2统计.jpg", kTeal, "F2", "统计"},
    };
    // The caption decides the look: two files with the same key, colour and caption come out
    // identical under different names.
    for (const auto& c : commands)
        out.save(CommandButton({c.colour, QString::fromUtf8(c.key), QString::fromUtf8(c.caption)}),
                 buttons + QString::fromUtf8(c.file));

    // Answers on the notice board, and the settings panel's OK and cancel.
    const struct { const char* caption; QColor colour; } answers[] = {
        {"继续玩", kGreen}, {"不玩了", kCoral}, {"再见", kBlue}, {"下一关", kOrange},
        {"重新来", kViolet}, {"确定", kTeal}, {"取消", kSlate},
    };
    // Answer buttons pass an empty key, so CommandButton draws no key cap. Each file is named
    // after its caption.
    for (const auto& a : answers)
        out.save(CommandButton({a.colour, {}, QString::fromUtf8(a.caption)}),
                 buttons + QString::fromUtf8(a.caption) + ".jpg");
    out.save(PageArrow(false), buttons + QString::fromUtf8("前一页.png"));
    out.save(PageArrow(true), buttons + QString::fromUtf8("后一页.png"));

    // Main window.
    const QString home = QString::fromUtf8("主界面/");
    out.save(MainBackground(), home + QString::fromUtf8("背景.jpg"));
    // The drills' entries are the drill table's, each on its own picture; the menu's own
    // entries follow on 菜单5.png .. 菜单8.png.
    const QColor menuColours[] = {kCoral, kOrange, QColor(0xF2, 0xA9, 0x00), kGreen, kTeal};
    const DrillTable drills = MakeDrillTable();
    // Drill i gets icon case i and cycles through the five menu colours by i % 5. Its caption and
    // file name come from the drill table entry.
    for (size_t i = 0; i < drills.size(); ++i)
        out.save(MenuEntry(int(i), drills[i].menuCaption, menuColours[i % std::size(menuColours)]),
                 home + drills[i].menuPicture);
    const struct { const char* caption; QColor colour; } ownEntries[] = {
        {"历史记录(6)", kBlue}, {"用户管理(7)", kViolet}, {"退出系统(8)", kSlate}, {"教师管理(9)", kNavy}};
    // The menu's own entries use icon indices 5 to 8 and are saved as 菜单5.png to 菜单8.png.
    for (int i = 0; i < 4; ++i)
        out.save(MenuEntry(5 + i, QString::fromUtf8(ownEntries[i].caption), ownEntries[i].colour),
                 home + QString::fromUtf8("菜单") + QString::number(5 + i) + ".png");
    out.save(MenuPointer(), home + QString::fromUtf8("指针.png"));
    out.save(DecorativeFrame(6300, 5700, kSky, kViolet), home + QString::fromUtf8("面板框.png"));

    // Drill window backgrounds.
    const QString back = QString::fromUtf8("背景/");
    // Only the history background uses these plain white waves.
    const std::vector<QColor> lightWaves = {QColor(255, 255, 255, 70), QColor(255, 255, 255, 110)};
    // Each drill background has its own twip size, seed (1 to 5) and motif.
    out.save(DrillBackground(15360, 10890, QColor(0xE8, 0xF4, 0xFF), QColor(0xFF, 0xF4, 0xE4), 1,
                             {Qt::white, kSky, kSun}, {WithAlpha(kSky, 60), WithAlpha(kBlue, 50)}, LedgerMotif),
             back + QString::fromUtf8("台帐录入.jpg"));
    // The whack-a-mole background is the plain meadow with seed 2, without holes.
    out.save(Meadow(2), back + QString::fromUtf8("打地鼠.jpg"));
    out.save(DrillBackground(15390, 10875, QColor(0x8F, 0xD3, 0xF7), QColor(0xE6, 0xF6, 0xFF), 2,
                             {Qt::white, kSky}, {QColor(0xC9, 0xEA, 0xFB, 200), QColor(255, 255, 255, 230)},
                             SnowMotif),
             back + QString::fromUtf8("消消看.jpg"));
    out.save(DrillBackground(15390, 10905, QColor(0xE9, 0xE4, 0xFB), QColor(0xDD, 0xF3, 0xFB), 3,
                             {Qt::white, kViolet, kSky}, {WithAlpha(kViolet, 50), WithAlpha(kSky, 60)}, KeysMotif),
             back + QString::fromUtf8("综合练习.jpg"));
    out.save(DrillBackground(14985, 11550, QColor(0xFF, 0xF1, 0xE0), QColor(0xFF, 0xFA, 0xF2), 4,
                             {Qt::white, kSun, kCoral}, {WithAlpha(kOrange, 45), WithAlpha(kSun, 70)}, VoucherMotif),
             back + QString::fromUtf8("传票录入.jpg"));
    out.save(DrillBackground(15135, 11745, QColor(0xD8, 0xF5, 0xEE), QColor(0xDD, 0xEE, 0xFF), 5,
                             {Qt::white, kTeal, kSky}, lightWaves, ChartMotif),
             back + QString::fromUtf8("历史记录.jpg"));

    // Frames.
    out.save(DecorativeFrame(7200, 6600, kTeal, kBlue), QString::fromUtf8("框/设置框.png"));
    out.save(NoticeBoard(), QString::fromUtf8("框/公告板.png"));

    // Whack-a-mole field, moles, penguin.
    out.save(KeypadField(), "MouseMap1.jpg");
    out.save(OpenField(), "MouseMap2.jpg");
    // The two moles differ only in colours and the flower flag; the flower marks the second one.
    out.save(Mole(QColor(0x8B, 0x5E, 0x3C), QColor(0xF6, 0xE3, 0xC8), QColor(0xFF, 0x8F, 0xA3), false),
             QString::fromUtf8("地鼠/地鼠0.png"));
    out.save(Mole(QColor(0xB0, 0x7A, 0x4A), QColor(0xFF, 0xF1, 0xDC), QColor(0xFF, 0x7A, 0x7A), true),
             QString::fromUtf8("地鼠/地鼠1.png"));
    out.save(Penguin(), QString::fromUtf8("企鹅/企鹅.png"));
    // The list holds only pictures that were written successfully, each with its "image/" prefix.
    return out.written();
}
