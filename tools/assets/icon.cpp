/*
 * Builds one list of filled shapes, each solid or with a vertical gradient, on a 128-unit grid,
 * and turns it into both an SVG document and antialiased PNG images, so every output comes from
 * the same geometry. Describe returns the layers in painting order. Render paints them scaled to a
 * pixel size, and Svg writes them out with gradient definitions and opacity. Save creates the
 * folder and writes each file atomically. DrawIcon runs this for the SVG and for three PNG sizes
 * and returns the relative paths it wrote.
 */
#include "icon.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <stdexcept>
#include <vector>

namespace {

// Both outputs share this grid: Render scales it to the pixel size, e.g. 48 / 128 = 0.375, and the
// SVG viewBox is 0 0 128 128.
constexpr double kSide = 128;   // the icon is described on a 128 × 128 grid

// One filled shape: a solid colour, or a gradient from top to bottom of the shape's box.
struct Layer {
    // The path is in grid units. Equal top and bottom colours mean a solid fill, which Svg writes
    // without a gradient definition.
    QPainterPath path;
    QColor top, bottom;
};

QPainterPath RoundedSquare(double x, double y, double side, double radius)
{
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, side, side), radius, radius);
    return p;
}

// A keypad on a sky tile: nine key caps (7 8 9 / 4 5 6 / 1 2 3), the home key 5 in sun
// yellow, each with a darker edge below it so it reads as a key at any size.
std::vector<Layer> Describe()
{
    // Layers are painted in order, so each later entry lies over the earlier ones: the tile first,
    // then for each key its shadow, cap and digit, and the bar last.
    std::vector<Layer> layers;
    layers.push_back({RoundedSquare(6, 6, 116, 26), QColor(0x5B, 0xC0, 0xEB), QColor(0x3D, 0x7D, 0xD8)});
    QFont digits(QStringLiteral("Noto Sans CJK SC"));
    digits.setPixelSize(20);
    digits.setWeight(QFont::Bold);
    const char* labels = "789456123";
    for (int i = 0; i < 9; ++i) {
        // Keys sit 31 units apart in a 3×3 grid. For example i = 4 gives column 1 and row 1, so x
        // = 51 and y = 49, which is the home key.
        const double x = 20 + (i % 3) * 31, y = 18 + (i / 3) * 31;
        const bool home = i == 4;
        // The shadow is the same 26-unit cap moved 4 units down and drawn first, so the cap covers
        // all of it except a strip at the bottom. On ordinary keys its alpha of 110 lets the tile
        // show through.
        layers.push_back({RoundedSquare(x, y + 4, 26, 7), home ? QColor(0xE0, 0x8A, 0x10) : QColor(0x23, 0x39, 0x5B, 110),
                          home ? QColor(0xE0, 0x8A, 0x10) : QColor(0x23, 0x39, 0x5B, 110)});
        layers.push_back({RoundedSquare(x, y, 26, 7), home ? QColor(0xFF, 0xC1, 0x45) : QColor(0xFF, 0xFF, 0xFF),
                          home ? QColor(0xFF, 0xB0, 0x30) : QColor(0xFF, 0xF8, 0xEC)});
        QPainterPath glyph;
        // The text is added at the origin and then moved by the distance from its bounding-box
        // centre to the cap centre (x + 13, y + 13), so each digit is centred whatever the font's
        // metrics.
        glyph.addText(0, 0, digits, QString(QLatin1Char(labels[i])));
        const QRectF box = glyph.boundingRect();
        glyph.translate(x + 13 - box.center().x(), y + 13 - box.center().y());
        layers.push_back({glyph, QColor(0x23, 0x39, 0x5B), QColor(0x23, 0x39, 0x5B)});
    }
    // A bar under the keys: the entry line the figures are typed into.
    QPainterPath bar;
    bar.addRoundedRect(QRectF(20, 104, 88, 9), 4.5, 4.5);
    layers.push_back({bar, QColor(0x3B, 0xB2, 0x73), QColor(0x1F, 0xAF, 0xA6)});
    return layers;
}

QImage Render(const std::vector<Layer>& layers, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling the painter rather than the paths keeps Describe in grid units. The transparent fill
    // leaves the corners outside the rounded tile clear.
    p.scale(size / kSide, size / kSide);
    p.setPen(Qt::NoPen);
    for (const Layer& l : layers) {
        const QRectF box = l.path.boundingRect();
        // The gradient spans each path's own bounding box in grid units, which matches the
        // userSpaceOnUse gradient that Svg writes from the same box.
        QLinearGradient g(box.topLeft(), box.bottomLeft());
        g.setColorAt(0, l.top);
        g.setColorAt(1, l.bottom);
        p.setBrush(g);
        p.drawPath(l.path);
    }
    return image;
}

// Formats with two decimals, then strips trailing zeros and a bare point: 4.5 gives "4.5", 26
// gives "26" and 0.4314 gives "0.43".
QString Number(double v) { return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

// HexRgb drops alpha, so Svg carries translucency in a separate fill-opacity attribute.
QString SvgColour(const QColor& c) { return c.name(QColor::HexRgb); }

// Maps each path element to an SVG command. A cubic curve in QPainterPath is one CurveTo element
// followed by two data elements, holding the second control point and the end point, so the code
// reads i + 1 and i + 2 and then skips them.
QString SvgPathData(const QPainterPath& path)
{
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            d += QStringLiteral("M%1 %2").arg(Number(e.x), Number(e.y));
        } else if (e.isLineTo()) {
            d += QStringLiteral("L%1 %2").arg(Number(e.x), Number(e.y));
        } else if (e.isCurveTo()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            d += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                     .arg(Number(e.x), Number(e.y), Number(c2.x), Number(c2.y), Number(end.x), Number(end.y));
            i += 2;
        }
    }
    return d;
}

QString Svg(const std::vector<Layer>& layers)
{
    QString defs, shapes;
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& l = layers[i];
        QString fill = SvgColour(l.top);
        // Only layers whose two colours differ get a gradient definition. It is named g plus the
        // layer index, so ids never collide.
        if (l.top != l.bottom) {
            const QRectF box = l.path.boundingRect();
            defs += QStringLiteral("<linearGradient id=\"g%1\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"%2\" "
                                   "x2=\"0\" y2=\"%3\"><stop offset=\"0\" stop-color=\"%4\"/>"
                                   "<stop offset=\"1\" stop-color=\"%5\"/></linearGradient>\n")
                        .arg(i)
                        .arg(Number(box.top()), Number(box.bottom()), SvgColour(l.top), SvgColour(l.bottom));
            fill = QStringLiteral("url(#g%1)").arg(i);
        }
        QString opacity;
        // For the shadow colour with alpha 110, alphaF is about 0.431, which is written as
        // fill-opacity "0.43".
        if (l.top.alpha() != 255)
            opacity = QStringLiteral(" fill-opacity=\"%1\"").arg(Number(l.top.alphaF()));
        shapes += QStringLiteral("<path fill=\"%1\"%2 fill-rule=\"%3\" d=\"%4\"/>\n")
                      .arg(fill, opacity,
                           l.path.fillRule() == Qt::OddEvenFill ? QStringLiteral("evenodd") : QStringLiteral("nonzero"),
                           SvgPathData(l.path));
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" viewBox=\"0 0 128 128\">\n"
                          "<defs>\n%1</defs>\n%2</svg>\n")
        .arg(defs, shapes);
}

void Save(const QString& path, const QByteArray& bytes)
{
    // mkpath creates any missing parent folders. QSaveFile writes to a temporary file and replaces
    // the target only on commit, so a failed write leaves any earlier file intact.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

}   // namespace

QStringList DrawIcon(const QString& programDir)
{
    const std::vector<Layer> layers = Describe();
    QStringList written;
    const QString svg = QStringLiteral("icons/hicolor/scalable/apps/keyvora.svg");
    // The returned list holds paths relative to programDir; only the write uses the joined path.
    Save(programDir + QLatin1Char('/') + svg, Svg(layers).toUtf8());
    written << svg;
    for (const int size : {48, 64, 128}) {
        const QString png = QStringLiteral("icons/hicolor/%1x%1/apps/keyvora.png").arg(size);
        // The PNG is encoded into memory first, so an encoding failure throws before anything is
        // written. The inner scope ends the buffer before its bytes are saved.
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (!Render(layers, size).save(&buffer, "PNG"))
                throw std::runtime_error("cannot encode " + png.toStdString());
        }
        Save(programDir + QLatin1Char('/') + png, bytes);
        written << png;
    }
    return written;
}
