#include "ui/common/picture.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <future>
#include <memory>
#include <map>
#include <vector>

namespace {
// Decoded pictures by file, and the decodings still under way; GUI thread only.
QHash<QString, QPixmap>& decoded()
{
    static QHash<QString, QPixmap> pictures;
    return pictures;
}
std::map<QString, std::future<QImage>>& underWay()
{
    static std::map<QString, std::future<QImage>> decodings;
    return decodings;
}

// Read as the format its name gives, so that the plug-ins of other formats are not loaded to
// look at it; a file whose contents do not match its name is still read by its contents.
QImage ReadPicture(const QString& path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        image.load(path);   // stays null when the file is missing or unreadable
    return image;
}
}   // namespace

void PreloadPictures(const QStringList& fullPaths)
{
    // One thread decodes them in order; QImage may be read on any thread, only the pixmap is
    // made on the GUI thread. The batches are kept, so that the program waits for them at exit.
    static std::vector<std::future<void>> batches;
    auto promises = std::make_shared<std::vector<std::pair<QString, std::promise<QImage>>>>();
    for (const QString& path : fullPaths) {
        if (decoded().contains(path) || underWay().count(path))
            continue;
        promises->emplace_back(path, std::promise<QImage>());
        underWay().emplace(path, promises->back().second.get_future());
    }
    if (promises->empty())
        return;
    batches.push_back(std::async(std::launch::async, [promises] {
        for (auto& [path, promise] : *promises)
            promise.set_value(ReadPicture(path));
    }));
}

QPixmap LoadPicture(const QString& fullPath)
{
    if (const auto found = decoded().constFind(fullPath); found != decoded().constEnd())
        return *found;
    QPixmap p;
    if (const auto pending = underWay().find(fullPath); pending != underWay().end()) {
        // Converted in place: the decoded pixels become the pixmap's, with no second copy.
        p = QPixmap::fromImage(pending->second.get());
        underWay().erase(pending);
    } else {
        p = QPixmap::fromImage(ReadPicture(fullPath));   // null when the file is missing or unreadable
    }
    decoded().insert(fullPath, p);
    return p;
}

ImageButton::ImageButton(QWidget* parent) : QLabel(parent)
{
    setScaledContents(true);
    setCursor(Qt::PointingHandCursor);
}

void ImageButton::setPicture(const QString& fullPath)
{
    setPixmap(LoadPicture(fullPath));
}

void ImageButton::paintEvent(QPaintEvent* event)
{
    if (!pixmap().isNull() || tag_.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(0x23, 0x39, 0x5B), 1.5));
    p.setBrush(isEnabled() ? QColor(0xF4, 0xF8, 0xFF) : QColor(0xE0, 0xE0, 0xE0));
    p.drawRoundedRect(r, 6, 6);
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(std::max(10, height() * 2 / 5));
    p.setFont(f);
    p.setPen(isEnabled() ? QColor(0x23, 0x39, 0x5B) : QColor(0x80, 0x80, 0x80));
    p.drawText(r, Qt::AlignCenter, tag_);
}

void ImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    QLabel::mousePressEvent(event);
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click && isEnabled())
        emit clicked();
}
