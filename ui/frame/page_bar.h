#pragma once
// The review page bar FraFy of a drill window: the page line LabTs3 between the previous and
// next page images ImgFy(0) and ImgFy(1). In review it pages through what a session kept;
// the Left and Right arrows page while the image of their way shows.
#include <QWidget>
#include <array>
#include <functional>

struct AppContext;
class ImageButton;
class QLabel;

class PageBar : public QWidget {
public:
    // Puts the page up and returns its page line ("第2页，共3页").
    using ShowPage = std::function<QString(int page)>;

    // The bar at (left, top), 3690 × 540 twips in `parent`, hidden; `filled` gives it a white
    // ground of its own.
    PageBar(QWidget* parent, const AppContext& ctx, int leftTw, int topTw, bool filled);

    // Review from page 1 of `pageCount`, each page put up by `show`.
    void review(int pageCount, ShowPage show);
    // Out of review: the bar and its images are hidden.
    void close();
    // During a session: the line alone, without the images.
    void showLine(const QString& line);

    void previous();
    void next();
    // Left or Right at window level; true when it paged.
    bool pageKey(int vk);

    int page() const { return page_; }
    QLabel* line() const { return LabTs3; }

private:
    void showCurrent();

    QLabel* LabTs3 = nullptr;
    std::array<ImageButton*, 2> ImgFy{};
    ShowPage show_;
    int page_ = 0;
    int count_ = 0;
};
