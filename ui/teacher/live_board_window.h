#pragma once
// "实时看板": an exam's live board in a window of its own, which goes full screen for a
// projector (Esc comes back). On a class server every trainer's report shows at once, as the
// server's notification brings it; on a single PC's file "刷新" reads what is recorded.
// While the live feed is cut off a banner says so (and 刷新 is there); once it is back the
// board reads what is recorded. A typing student whose PC has not reported for 30 s (the
// program's steady clock) is marked 无响应.
#include <QWidget>
#include <memory>

#include "core/exam/exam.h"
#include "core/exam/live_board.h"

class Clock;
class Dialogs;
class LiveBoardView;
class QLabel;
class QPushButton;
class QTimer;
class TeacherData;

class LiveBoardWindow : public QWidget {
    Q_OBJECT
public:
    LiveBoardWindow(TeacherData& data, Dialogs& dialogs, Clock& clock, const Exam& exam, QWidget* parent = nullptr);
    ~LiveBoardWindow() override;

    const LiveBoard& board() const { return *board_; }
    LiveBoardView* view() const { return view_; }
    QString countsText() const;

    // Reads the class and every report recorded so far again.
    void refresh();
    // Marks the students silent for 30 s by the clock as 无响应 (a timer calls it each second).
    void markSilent();
    // The banner telling that the live feed is cut off (hidden while it works).
    QLabel* feedBanner() const { return banner_; }
    // The projector's view: the board alone, full screen.
    void setProjectorView(bool on);
    bool projectorView() const { return projector_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void take(const ProgressReport& report);
    void showBoard();
    void showFeedState();

    TeacherData& data_;
    Dialogs& dialogs_;
    Clock& clock_;
    Exam exam_;
    std::unique_ptr<LiveBoard> board_;
    bool projector_ = false;

    QLabel* title_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* banner_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QTimer* silence_ = nullptr;
    LiveBoardView* view_ = nullptr;
    QWidget* commands_ = nullptr;
    QPushButton* fullScreen_ = nullptr;
};
