/*
 * Builds the class-focus panel and keeps its list in step with the store. showClass reads the
 * class's weakest pairs and current choice, fills offered_ and the check list in the same order,
 * and decides which controls work. ticksChanged caps the ticks as the user clicks. save and clear
 * write through TeacherData and then call showClass again, so the panel shows what was stored. Row
 * i of the list stands for offered_[i].
 */
#include "ui/teacher/class_focus_panel.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "core/dialogs.h"
#include "ui/teacher/teacher_controls.h"
#include "ui/teacher/teacher_data.h"

namespace {
// Title of the message boxes this panel shows.
const QString kTitle = QStringLiteral("教师指定");
// How many of the class's weakest pairs are offered to choose from.
constexpr int kPairsOffered = 8;

// Labels joined by two spaces, for the one-line "已指定：" text.
QString PairsText(const std::vector<KeyPair>& pairs)
{
    QStringList labels;
    for (const KeyPair& p : pairs)
        labels << PairLabel(p);
    return labels.join(QStringLiteral("  "));
}
}   // namespace

ClassFocusPanel::ClassFocusPanel(TeacherData& data, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), data_(data), dialogs_(dialogs)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // "班级最弱的键对：…" names the weakest in words; the list below offers more of them.
    weakest_ = new QLabel(this);
    weakest_->setObjectName(QStringLiteral("classWeakestPairs"));
    weakest_->setWordWrap(true);
    layout->addWidget(weakest_);

    auto* pick = new QLabel(QStringLiteral("教师指定（最多选 %1 个键对）：").arg(kFocusPairCount), this);
    layout->addWidget(pick);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("classFocusPairs"));
    list_->setAccessibleName(QStringLiteral("教师指定的键对"));
    list_->setMaximumHeight(120);
    pick->setBuddy(list_);
    layout->addWidget(list_);
    choice_ = new QLabel(this);
    choice_->setObjectName(QStringLiteral("classFocusChoice"));
    choice_->setWordWrap(true);
    layout->addWidget(choice_);
    auto* buttons = new QHBoxLayout;
    save_ = CommandButton(QStringLiteral("保存指定"), QStringLiteral("saveClassFocus"), this);
    clear_ = CommandButton(QStringLiteral("取消指定"), QStringLiteral("clearClassFocus"), this);
    buttons->addWidget(save_);
    buttons->addWidget(clear_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(list_, &QListWidget::itemChanged, this, &ClassFocusPanel::ticksChanged);
    connect(save_, &QPushButton::clicked, this, &ClassFocusPanel::save);
    connect(clear_, &QPushButton::clicked, this, &ClassFocusPanel::clear);
}

void ClassFocusPanel::showClass(const QString& userClass)
{
    userClass_ = userClass;
    offered_.clear();
    std::vector<KeyPair> chosen;
    std::vector<ClassPair> weakest;
    QString problem;
    if (!userClass.isEmpty()) {
        try {
            // Up to kPairsOffered of the weakest pairs, judged against targetKph_, so a new target
            // changes what is offered.
            weakest = ClassWeakestPairs(data_.classPairMeasures(userClass), targetKph_, kPairsOffered);
            chosen = data_.classFocus(userClass);
        } catch (const TeacherDataError& e) {
            problem = QStringLiteral("读取班级“%1”的键对失败：").arg(userClass) + e.message();
        }
    }
    // The label names only the first kFocusPairCount of the weakest, while the list below offers
    // all of them. On a read failure the label shows the problem instead, and with no class it is
    // empty.
    weakest_->setText(!problem.isEmpty() ? problem
                      : userClass.isEmpty() ? QString()
                                            : ClassWeakestPairsText(std::vector<ClassPair>(weakest.begin(),
                                                                          weakest.begin() + std::min<size_t>(weakest.size(), kFocusPairCount)),
                                                                    targetKph_));
    for (const ClassPair& p : weakest)
        offered_.push_back(p.pair);
    // A pair chosen earlier but no longer among the weakest is added after them, so its tick can
    // still be seen and taken off.
    for (const KeyPair& p : chosen)
        if (std::find(offered_.begin(), offered_.end(), p) == offered_.end())
            offered_.push_back(p);
    {
        // Blocked so that filling and checking the items does not run ticksChanged once per item.
        const QSignalBlocker block(list_);
        list_->clear();
        for (const KeyPair& p : offered_) {
            auto* item = new QListWidgetItem(PairLabel(p), list_);
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            const bool on = std::find(chosen.begin(), chosen.end(), p) != chosen.end();
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
    showChoice(chosen);
    const bool usable = !userClass.isEmpty() && problem.isEmpty();
    list_->setEnabled(usable);
    save_->setEnabled(usable);
    clear_->setEnabled(usable && !chosen.empty());
}

std::vector<KeyPair> ClassFocusPanel::ticked() const
{
    std::vector<KeyPair> pairs;
    // Reads the list in row order and maps each checked row back through offered_, so the result
    // follows the offered order, not the order in which the ticks were made.
    for (int i = 0; i < list_->count() && i < int(offered_.size()); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            pairs.push_back(offered_[size_t(i)]);
    return pairs;
}

void ClassFocusPanel::setTicked(KeyPair pair, bool on)
{
    const auto at = std::find(offered_.begin(), offered_.end(), pair);
    // A pair not on offer is ignored. The change is not blocked, so ticksChanged still enforces
    // the limit.
    if (at != offered_.end())
        list_->item(int(at - offered_.begin()))->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// A fourth tick is taken back at once: a focus holds three pairs.
void ClassFocusPanel::ticksChanged()
{
    // Blocked because unticking here would emit itemChanged and run this again.
    const QSignalBlocker block(list_);
    int ticks = 0;
    // Counts in row order, so the later row loses its tick, which is not always the one just
    // clicked. With a limit of three and rows 0, 1 and 3 ticked, ticking row 2 unchecks row 3.
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked && ++ticks > kFocusPairCount)
            list_->item(i)->setCheckState(Qt::Unchecked);
}

void ClassFocusPanel::save()
{
    const std::vector<KeyPair> pairs = ticked();
    if (pairs.empty()) {
        dialogs_.message(QStringLiteral("请先勾选要指定给班级“%1”的键对。").arg(userClass_), kTitle, MessageIcon::Information);
        return;
    }
    store(pairs);
}

void ClassFocusPanel::clear() { store({}); }

void ClassFocusPanel::store(const std::vector<KeyPair>& pairs)
{
    if (userClass_.isEmpty())
        return;
    try {
        data_.setClassFocus(userClass_, pairs);
    } catch (const TeacherDataError& e) {
        dialogs_.message(QStringLiteral("保存班级“%1”的教师指定失败：").arg(userClass_) + e.message(), kTitle,
                         MessageIcon::Error);
        return;
    }
    // Reading back from the store, rather than keeping the ticks, shows what was actually saved
    // and refreshes the buttons.
    showClass(userClass_);
}

void ClassFocusPanel::showChoice(const std::vector<KeyPair>& pairs)
{
    choice_->setText(pairs.empty() ? QStringLiteral("本班尚未指定键对")
                                   : QStringLiteral("已指定：") + PairsText(pairs));
}

QString ClassFocusPanel::weakestText() const { return weakest_->text(); }
QString ClassFocusPanel::choiceText() const { return choice_->text(); }
