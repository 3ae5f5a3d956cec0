#include "ui/common/picture.h"

#include <QMouseEvent>
#include <QPainter>

QPixmap LoadPicture(const QString& fullPath)
{
    QPixmap p;
    p.load(fullPath);   // leaves p null when the file is missing or unreadable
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
