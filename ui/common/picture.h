#pragma once
// Pictures beside the program. A missing or unreadable file gives an empty pixmap and is
// not reported. Each file is decoded once per run and shared by every window that shows it
// (a drill opened again finds its pictures ready).
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QStringList>

QPixmap LoadPicture(const QString& fullPath);

// Starts decoding these files on other threads, while the window that needs them is built;
// LoadPicture of one of them then waits for its decoding instead of doing it again.
void PreloadPictures(const QStringList& fullPaths);

// An image control: shows a picture, carries a tag, and reports clicks. Without its
// picture (a missing file) it draws its tag as a caption, so it stays usable.
class ImageButton : public QLabel {
    Q_OBJECT
public:
    explicit ImageButton(QWidget* parent = nullptr);
    QString tag() const { return tag_; }
    // The tag is also the name a screen reader or an automation tool knows it by.
    void setTag(const QString& tag)
    {
        tag_ = tag;
        setAccessibleName(tag);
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
