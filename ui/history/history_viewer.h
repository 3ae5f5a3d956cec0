#pragma once
// The history viewer: every recorded session, newest first, with clearing. Opened modally
// from the main menu; it reads the table once, when it is made.
#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <array>

class QKeyEvent;
class QLabel;
class QTableView;
class HistoryModel;
class ImageButton;
class KeyPreview;
class StatisticsWindow;
struct AppContext;

class HistoryViewer : public QDialog {
    Q_OBJECT
public:
    HistoryViewer(AppContext& ctx, QWidget* mainWindow);
    ~HistoryViewer() override;

    HistoryModel* model() const { return model_; }

    // Asks first ("确定要清空全部历史记录吗？", Yes/No); on Yes empties 历史记录 and cuts the
    // grid to its header.
    void clearHistory();
    // Opens the statistics window "练习统计" over the viewer (its image "统计", or F2); it
    // reads its figures now. Returns the window (the one already open, if it is).
    StatisticsWindow* openStatistics();
    StatisticsWindow* statisticsWindow() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    void load();
    void setColumnWidthsFromHeaders();
    void currentCellChanged(const QModelIndex& current, const QModelIndex& previous);
    bool handleKey(QKeyEvent* event);

    AppContext& ctx_;
    QWidget* mainWindow_;
    QPixmap background_;
    QLabel* Label1_ = nullptr;
    QTableView* MsFG_ = nullptr;
    HistoryModel* model_ = nullptr;
    std::array<ImageButton*, 3> ImgCmd_{};   // clear, close, statistics
    QPointer<StatisticsWindow> statistics_;
    QLabel* LabClose_ = nullptr;
    KeyPreview* keyPreview_ = nullptr;
};
