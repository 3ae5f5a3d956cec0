#pragma once
// Pictures beside the program. A missing or unreadable file gives an empty pixmap and is
// not reported.
#include <QLabel>
#include <QPixmap>
#include <QString>

QPixmap LoadPicture(const QString& fullPath);

// An image control: shows a picture, carries a tag, and reports clicks. Without its
// picture (a missing file) it draws its tag as a caption, so it stays usable.
class ImageButton : public QLabel {
    Q_OBJECT
public:
    explicit ImageButton(QWidget* parent = nullptr);
    QString tag() const { return tag_; }
    void setTag(const QString& tag)
    {
        tag_ = tag;
        update();
    }
    // Loads the picture (scaled to the control's size); missing files leave it blank.
    void setPicture(const QString& fullPath);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString tag_;
    bool pressed_ = false;
};
