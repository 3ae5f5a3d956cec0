#pragma once
// A drill window's background music: the settings row with the list of pieces ComYy and the
// box ChkPlayYY, the pieces found beside the program, a piece picked at random when the
// window is first activated, the chosen piece played at OK, and the music stopped when the
// window is left by Return. The frame holds one and calls it at those moments; the music
// itself goes through the sound seam (PlayMidi, StopMidi).
#include <QString>

struct AppContext;
class QCheckBox;
class QComboBox;
class QGridLayout;

class SessionMusic {
public:
    struct Options {
        QString boxCaption = QStringLiteral("播放");
        // The box also switches the list: off empties and disables it (stopping the music),
        // on enables it and picks a piece for the next OK.
        bool boxSwitchesList = false;
        bool listStartsEmpty = false;   // the list's first entry is an empty one
    };

    SessionMusic(AppContext& ctx, Options options);

    // The row "背景音乐" (or the drill's label) of the settings panel.
    void addRow(QGridLayout* grid, int& row, const QString& label);
    bool hasRow() const { return list_ != nullptr; }

    // At load: the box follows what the user chose last, without acting on it now, and the
    // list holds the music files found beside the program, in order.
    void load();
    // The window's first activation: a piece at random plays.
    void playAtRandom();
    // The settings were accepted: the chosen piece plays, unless it already does.
    void playChosen();
    // The window is left by Return.
    void stop();

private:
    void boxClicked(bool on);

    AppContext& ctx_;
    const Options options_;
    QComboBox* list_ = nullptr;   // ComYy
    QCheckBox* box_ = nullptr;    // ChkPlayYY
};
