#pragma once
// Beside the class overview's heat map: the class's weakest key pairs (pooled over its
// students' measures) and the teacher's own choice of up to three of them for the class, which
// the ledger and the comprehensive drill then offer its students as the range "教师指定".
// The pairs offered are the class's weakest; a pair chosen earlier stays offered.
#include <QWidget>
#include <vector>

#include "core/key_pairs.h"

class Dialogs;
class QLabel;
class QListWidget;
class QPushButton;
class TeacherData;

class ClassFocusPanel : public QWidget {
    Q_OBJECT
public:
    ClassFocusPanel(TeacherData& data, Dialogs& dialogs, QWidget* parent = nullptr);

    // The target speed the pairs are judged against (the teacher's setting).
    void setTargetKph(double kph) { targetKph_ = kph; }
    // Reads the class's measures and its current choice. Errors are shown in the panel.
    void showClass(const QString& userClass);

    // The pairs offered, in the list's order, and the ones ticked.
    std::vector<KeyPair> offered() const { return offered_; }
    std::vector<KeyPair> ticked() const;
    void setTicked(KeyPair pair, bool on);
    // "保存" and "取消指定".
    void save();
    void clear();
    QString weakestText() const;
    QString choiceText() const;

private:
    void store(const std::vector<KeyPair>& pairs);
    void showChoice(const std::vector<KeyPair>& pairs);
    void ticksChanged();

    TeacherData& data_;
    Dialogs& dialogs_;
    double targetKph_ = kDefaultTargetKph;
    QString userClass_;
    std::vector<KeyPair> offered_;
    QLabel* weakest_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* choice_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* clear_ = nullptr;
};
