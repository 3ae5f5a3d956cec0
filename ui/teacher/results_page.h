#pragma once
// "成绩": the ranked results of an exam that has been opened (rank, student, speed,
// accuracy, score, grade, start and end time), the number of each grade, and the exports:
// a CSV table and a printable PDF report.
#include <QWidget>

#include "core/exam/exam.h"
#include "core/exam/exam_results.h"

class Clock;
class Dialogs;
class QComboBox;
class QLabel;
class QTableWidget;
class TeacherData;
struct ProgressReport;

class ResultsPage : public QWidget {
    Q_OBJECT
public:
    ResultsPage(TeacherData& data, Dialogs& dialogs, Clock& clock, QWidget* parent = nullptr);

    // Reads the exams again, keeping the one shown.
    void reload();
    void showExam(qint64 examId);
    qint64 shownExamId() const;
    const QVector<RankedResult>& results() const { return results_; }

    // "导出CSV" and "导出PDF": ask for the file through the Dialogs seam and write it.
    void exportCsv();
    void exportPdf();
    // "允许重考": one more attempt for the student of the chosen line, after a question.
    void allowRetake();
    // "作废中断": the chosen line's interrupted attempt no longer counts, after a question.
    void voidAttempt();
    // Chooses the table's line of the results' `index` (tests; the teacher clicks).
    void chooseResult(qsizetype index);

private:
    void buildControls();
    void load();
    void reportArrived(const ProgressReport& report);
    const Exam* shownExam() const;
    // The result of the chosen line, if one is chosen.
    const RankedResult* chosenResult() const;
    // The path chosen for an export with `suffix`, or empty when the teacher gave none.
    QString chooseFile(const QString& title, const QString& suffix);

    TeacherData& data_;
    Dialogs& dialogs_;
    Clock& clock_;
    QVector<Exam> exams_;   // the exams that have been opened
    QVector<RankedResult> results_;

    QComboBox* examList_ = nullptr;
    QLabel* info_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* acts_ = nullptr;   // what the teacher did about attempts
};
