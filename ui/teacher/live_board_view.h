#pragma once
// The live board drawn as tiles, one per student, sized to fill whatever room it has, so the
// same board reads from the back of a classroom on a projector: the name, then what the
// student is doing: 未开始; typing with speed, accuracy, keys and time left; or finished with
// the result and the grade, coloured by it.
#include <QWidget>

#include "core/exam/live_board.h"

class LiveBoardView : public QWidget {
    Q_OBJECT
public:
    explicit LiveBoardView(QWidget* parent = nullptr);

    void setStudents(const QVector<BoardStudent>& students);
    // One student's line changed: only their tile is drawn again (a class of sixty reports
    // up to 120 times a second). A student beyond the list lays the whole board out anew.
    void setStudent(qsizetype index, const BoardStudent& student);
    const QVector<BoardStudent>& students() const { return students_; }

    // What a tile says, line by line: the name, then one or two lines of its state.
    static QStringList TileLines(const BoardStudent& student);
    // Where tile i is drawn.
    QRectF tileRect(int i) const;

    QSize sizeHint() const override { return {900, 560}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();
    // The columns that give the largest tiles in the widget's room.
    int columns() const;

    QVector<BoardStudent> students_;
};

// "2:05": the time left of an exam, minutes and two-digit seconds, rounded up.
QString TimeLeftText(double seconds);
