#pragma once
// "练习统计": one student's speed (keystrokes per hour) and accuracy per session over time,
// the best and the latest figures, and a keypad coloured by each key's error rate, for one
// drill or all of them; and the CSV export of a student's or a whole class's history with
// those figures. Opened from the history viewer (its "统计" image or F2); Esc closes it.
// Everything is read when the window is made, nothing before.
#include <QDialog>

#include "core/key_pairs.h"
#include "ui/stats/student_statistics.h"

class KeyPairChart;
class KeypadHeatMap;
class QComboBox;
class QLabel;
class QPushButton;
class TrendChart;
struct AppContext;

class StatisticsWindow : public QDialog {
    Q_OBJECT
public:
    StatisticsWindow(AppContext& ctx, QWidget* parent);
    ~StatisticsWindow() override;

    // The drills the drill list offers after "全部练习", in the main menu's order.
    QStringList drillNames() const;

    // Shows a student (selects them in the list) and a drill (empty: all drills).
    void showStudent(const Student& student);
    void showDrill(const QString& drillName);
    const Student& shownStudent() const { return statistics_.student(); }
    QString shownDrill() const;
    const DrillSummary& shownSummary() const { return summary_; }

    // "导出CSV": asks for the file through the Dialogs seam and writes the shown student's
    // rows, or their whole class's when the export list says so.
    void exportCsv();

private:
    void buildControls();
    void loadStudents();
    // Reads the shown student's sessions of the shown drill and shows them.
    void load();
    void refresh();
    QString figureText(const std::optional<double>& value, const QString& unit, const QString& date) const;

    AppContext& ctx_;
    QVector<Student> students_;
    StudentStatistics statistics_;
    DrillSummary summary_;
    bool readFailed_ = false;

    QComboBox* studentList_ = nullptr;   // ComXs
    QComboBox* drillList_ = nullptr;     // ComLx
    QLabel* sessions_ = nullptr;
    QLabel* bestKph_ = nullptr;
    QLabel* latestKph_ = nullptr;
    QLabel* bestAccuracy_ = nullptr;
    QLabel* latestAccuracy_ = nullptr;
    TrendChart* kphChart_ = nullptr;
    TrendChart* accuracyChart_ = nullptr;
    KeypadHeatMap* heatMap_ = nullptr;
    StudentMeasures measures_;           // the shown student's, across drills
    KeyPairChart* pairChart_ = nullptr;
    QComboBox* exportScope_ = nullptr;     // ComDc
    QPushButton* export_ = nullptr;        // CmdDc
};
