#include "ui/frame/session_music.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include "core/app_context.h"
#include "core/random.h"
#include "core/session_state.h"
#include "core/sound.h"

SessionMusic::SessionMusic(AppContext& ctx, Options options) : ctx_(ctx), options_(std::move(options)) {}

void SessionMusic::addRow(QGridLayout* grid, int& row, const QString& label)
{
    QWidget* panel = grid->parentWidget();
    grid->addWidget(new QLabel(label, panel), row, 0);
    list_ = new QComboBox(panel);
    list_->setObjectName(QStringLiteral("ComYy"));
    grid->addWidget(list_, row, 1);
    box_ = new QCheckBox(options_.boxCaption, panel);
    box_->setObjectName(QStringLiteral("ChkPlayYY"));
    grid->addWidget(box_, row++, 2);
}

void SessionMusic::load()
{
    box_->setChecked(ctx_.state.gMusicOn == 1);
    QObject::connect(box_, &QCheckBox::toggled, box_, [this](bool on) { boxClicked(on); });

    list_->clear();
    if (options_.listStartsEmpty)
        list_->addItem(QString());
    for (int k = 1; k <= 18; ++k) {
        const QString name = QStringLiteral("sound%1.mid").arg(k);
        if (QFileInfo::exists(ctx_.path(QStringLiteral("sound\\") + name)))
            list_->addItem(name);
    }
}

void SessionMusic::playAtRandom()
{
    // A list may start with an empty entry; without any file there is nothing to play.
    const int n = list_->count();
    if (n - (options_.listStartsEmpty ? 1 : 0) <= 0)
        return;
    // Never the first entry when there is a choice; the only one when there is not.
    const int pick = n == 1 ? 0 : RandomBelow(ctx_.random, n - 1) + 1;
    list_->setCurrentIndex(pick);
    PlayMidi(ctx_.state, ctx_.sound, ctx_.dialogs, QStringLiteral("sound\\") + list_->currentText());
}

void SessionMusic::playChosen()
{
    if (list_->currentIndex() >= 0 && !list_->currentText().isEmpty()) {
        const QString file = QStringLiteral("sound\\") + list_->currentText();
        if (file != ctx_.state.gMidiFile)
            PlayMidi(ctx_.state, ctx_.sound, ctx_.dialogs, file);
    }
}

void SessionMusic::stop() { StopMidi(ctx_.state, ctx_.sound, ctx_.dialogs); }

void SessionMusic::boxClicked(bool on)
{
    SessionState& s = ctx_.state;
    s.gMusicOn = on ? 1 : 0;
    if (!options_.boxSwitchesList) {
        if (!on)
            StopMidi(s, ctx_.sound, ctx_.dialogs);
        return;
    }
    if (s.gMidiFile.isEmpty() || on) {
        // A piece is chosen for the next OK; nothing starts here. Without music files there
        // is only the empty entry and nothing to choose.
        list_->setEnabled(true);
        if (list_->currentIndex() <= 0 && list_->count() > 1)
            list_->setCurrentIndex(RandomBelow(ctx_.random, list_->count() - 1) + 1);
    } else {
        StopMidi(s, ctx_.sound, ctx_.dialogs);
        list_->setCurrentIndex(0);
        list_->setEnabled(false);
    }
}
