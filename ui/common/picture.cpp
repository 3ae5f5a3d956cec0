#include "ui/common/picture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <future>
#include <memory>
#include <map>
#include <vector>

#include <csetjmp>
#include <cstdio>   // jpeglib.h needs FILE
#include <jpeglib.h>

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
// Those of them decoded before Qt was there, by libjpeg alone: one it could not read is
// read by Qt when it is asked for.
QSet<QString>& decodedBeforeQt()
{
    static QSet<QString> paths;
    return paths;
}

// libjpeg's way of reporting a fatal error is a call that must not return: it jumps back
// into DecodeJpeg, and its warnings are not printed.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};
[[noreturn]] void JumpOnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void IgnoreJpegMessage(j_common_ptr) {}

// Decodes straight into the pixmap's own pixel layout: no conversion pass over the picture
// afterwards, and no image plug-in to find and load, so it may run before Qt is set up. Only
// plain C data lives in this frame, so the error jump passes no destructor. False when the
// data is no JPEG this can read (CMYK ones are left to Qt).
bool DecodeJpeg(const QByteArray& data, QImage* out)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpOnJpegError;
    error.manager.output_message = IgnoreJpegMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // A picture larger than Qt's own reader would allocate is left to it, to refuse.
    if (const int limitMiB = QImageReader::allocationLimit();
        limitMiB > 0 && quint64(info.image_width) * info.image_height * 4 > quint64(limitMiB) << 20) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // QImage::Format_RGB32 as bytes in memory, with the unused byte set to 0xFF.
    info.out_color_space = Q_BYTE_ORDER == Q_BIG_ENDIAN ? JCS_EXT_XRGB : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    *out = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (out->isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool NamedJpeg(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0;
}

// A file named .jpg read by libjpeg alone; null when it is missing or not a JPEG after all.
QImage ReadJpeg(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImage image;
    if (!DecodeJpeg(file.readAll(), &image))
        return {};
    return image;
}

// Read as the format its name gives, so that the plug-ins of other formats are not loaded to
// look at it; a file whose contents do not match its name is still read by its contents.
// Needs the application object (the image plug-ins).
QImage ReadPicture(const QString& path)
{
    // A missing picture is simply not drawn; the readers would only warn about it.
    if (!QFileInfo::exists(path))
        return {};
    if (NamedJpeg(path)) {
        QImage image = ReadJpeg(path);
        if (!image.isNull())
            return image;
    }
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
    // QImage may be read on any thread, only the pixmap is made on the GUI thread. JPEGs are
    // decoded by libjpeg alone, so they may start before the application object exists; the
    // other formats need Qt's image plug-ins and wait for a call made after it. One thread
    // decodes each batch in order; the batches are kept, so that the program waits for them
    // at exit.
    static std::vector<std::future<void>> batches;
    const bool qtReady = QCoreApplication::instance() != nullptr;
    auto promises = std::make_shared<std::vector<std::pair<QString, std::promise<QImage>>>>();
    for (const QString& path : fullPaths) {
        if (decoded().contains(path) || underWay().count(path) || (!qtReady && !NamedJpeg(path)))
            continue;
        promises->emplace_back(path, std::promise<QImage>());
        underWay().emplace(path, promises->back().second.get_future());
        if (!qtReady)
            decodedBeforeQt().insert(path);
    }
    if (promises->empty())
        return;
    batches.push_back(std::async(std::launch::async, [promises, qtReady] {
        for (auto& [path, promise] : *promises)
            promise.set_value(qtReady ? ReadPicture(path) : ReadJpeg(path));
    }));
}

QPixmap LoadPicture(const QString& fullPath)
{
    if (const auto found = decoded().constFind(fullPath); found != decoded().constEnd())
        return *found;
    QImage image;
    bool read = false;
    if (const auto pending = underWay().find(fullPath); pending != underWay().end()) {
        image = pending->second.get();
        underWay().erase(pending);
        read = !decodedBeforeQt().remove(fullPath) || !image.isNull();
    }
    if (!read)
        image = ReadPicture(fullPath);   // null when the file is missing or unreadable
    // Converted in place: the decoded pixels become the pixmap's, with no second copy.
    const QPixmap p = QPixmap::fromImage(std::move(image));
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
