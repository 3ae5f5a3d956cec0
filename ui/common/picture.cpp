#include "ui/common/picture.h"

#include <QMouseEvent>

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
