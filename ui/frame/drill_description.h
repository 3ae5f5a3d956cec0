#pragma once
// What a drill window tells the frame of itself besides its parts (ui/frame/drill_parts.h): its
// chrome (name, size, picture, menus, status bar), its session rules (the commands each phase
// allows, the cue, who keeps the time) and its settings panel's layout. A drill starts from
// one of two presets, the typing drills' or the games', and sets what is its own.
#include <QString>
#include <array>
#include <qnamespace.h>
#include <vector>

#include "core/session_machine.h"

// One place of the status bar FraZt, from left to right: the level, the clock and the
// progress bar are slots like a drill's own counts.
struct StatusSlot {
    enum class Kind { Text, Level, Clock, Progress };
    Kind kind = Kind::Text;
    QString name;                 // objectName: "LbFs"
    QString text;                 // shown at load
    int widthTw = 1500;
    int gapTw = 0;                // room before it
    Qt::Alignment alignment = Qt::AlignCenter;

    static StatusSlot Level() { return {Kind::Level, QStringLiteral("LbGuan"), QStringLiteral("第1关"), 1500, 60}; }
    static StatusSlot Clock(int widthTw = 1500, int gapTw = 0)
    {
        return {Kind::Clock, QStringLiteral("LbTim"), QString(), widthTw, gapTw};
    }
    static StatusSlot Progress(int widthTw = 4845, int gapTw = 60, const QString& name = QStringLiteral("LbJdk"))
    {
        return {Kind::Progress, name, QString(), widthTw, gapTw};
    }
};

// How the window looks: its name, size, picture and border, the notice panel's answers, the
// menus and their labels, the Num Lock banner and the status bar.
struct DrillChrome {
    enum class Border { None, FixedNoTitle, FixedDialog };

    QString formName;            // objectName of the window, e.g. "frmTz"
    QString title;               // window title text
    int widthTw = 15360;
    int heightTw = 10890;
    QString background;          // under image\\背景, named after the drill
    Border border = Border::None;

    // The panel's answers: ImgGg(0..1) pictures by tag, or CmdGg(0..1) buttons by caption.
    bool answersAsImages = false;
    // The decorative frame ImgKJ shows behind the notice panel too.
    bool noticeOnFrame = false;

    // Menus and their labels.
    std::array<QString, 6> menuCaptions{
        QStringLiteral("参数设置(&A)"), QStringLiteral("开始练习(&B)"), QStringLiteral("暂停练习(&C)"),
        QStringLiteral("停止(&D)"),     QStringLiteral("查看(&E)"),     QStringLiteral("返回(&F)")};
    QString operationsCaption = QStringLiteral("操作(&C)");   // the label that pops the menu up
    QString operationsLabelName = QStringLiteral("LabCz");
    QString operationsMenuName = QStringLiteral("caozuo");
    // Return lives in a second menu "文件(&W)" as wj(2), beside the drill's own wj(0), wj(1)
    // (fileCommand); the menu pops up from the label fileLabelName.
    bool returnInFileMenu = false;
    std::array<QString, 3> fileMenuCaptions{QStringLiteral("产生"), QStringLiteral("导入"),
                                            QStringLiteral("返回")};
    QString fileLabelName = QStringLiteral("Label10");

    // A banner tells the student when Num Lock is off: in a drill where the keypad's
    // navigation keys then type no figures. The games take those keys as digits.
    bool numLockBanner = true;

    // The status bar: its place on the background (twips; no width reaches to the window's
    // control labels) and its slots, which the drill's steps fill by their index.
    int statusLeftTw = 3000;
    int statusWidthTw = 0;
    std::vector<StatusSlot> statusSlots{StatusSlot::Level(), StatusSlot::Clock(), StatusSlot::Progress()};
};

// How a session goes: what each phase allows, the images and cue of the commands, where the
// working area can be reached, and who keeps the time.
struct SessionRules {
    bool backgroundEnabledAtOpen = true;   // PicBj usable before the settings panel closes
    // PicBj stays usable under the end panel (the games).
    bool backgroundEnabledWhenEnded = false;

    // The commands each phase allows (the menu items cz(0..5) and their keys).
    CommandTable commands = StandardCommands();
    QString runningPauseTag = QStringLiteral("F3暂停");
    // The cue every command but Stop plays; none when empty.
    QString cue = QStringLiteral("\\sound\\2.wav");
    // Esc cancels the panel and then goes on as if the panel had not been shown.
    bool escapeGoesOnAfterCancel = false;

    // The clock beats at this interval unless the drill's start sets another.
    int clockIntervalMs = 1000;
    // The drill keeps its own time (DrillSession::beat and showTime): a game, or a drill with
    // its own clock texts. Otherwise the frame keeps the training time.
    bool drillKeepsTime = false;
    // Stop shows the session's time on the clock as it ends (games keep their last tick).
    bool clockShownAtStop = true;
};

// The settings panel: where it sits and the frame's own rows (time, music, colours).
struct SettingsPanelLayout {
    // Where it sits inside the decorative frame ImgKJ (which is centred), in twips; the notice
    // panel sits there too when it shows on the frame, else it is centred.
    int leftInFrameTw = 480;
    int topInFrameTw = 180;
    QString timeBoxName = QStringLiteral("TxtSj");
    QString timeSpinName = QStringLiteral("VSSj");
    bool timeSpinWritesBox = true;     // moving the spin bar writes the minutes into the box
    QString timeRowName;               // the minutes row's own name, for a drill that hides it
    QString musicBoxCaption = QStringLiteral("播放");
    // The music box also switches the list: off empties and disables it (stopping the
    // music), on enables it and picks a piece for the next OK.
    bool musicBoxSwitchesList = false;
    bool hasColourScheme = true;       // the ComBackColor row
    int initialColour = 0;             // the scheme the window opens on
    bool musicListStartsEmpty = false; // ComYy's first entry is an empty one
    // The lists at load are what a cancel puts back, as if the panel had been opened then.
    bool defaultsRememberedAtLoad = false;
};

// All the frame is told of a drill window besides its parts.
struct DrillDescription {
    using Border = DrillChrome::Border;

    DrillChrome chrome;
    SessionRules rules;
    SettingsPanelLayout settings;

    // A typing drill's: the frame's defaults (a plain session the frame times, the answers
    // as buttons, a colour scheme, the Num Lock banner).
    static DrillDescription Typing() { return {}; }
    // A game's: the answers as pictures on the frame, the short menu captions, the background
    // out of reach under the first panel and usable under the end panel, the game keeping
    // its own time and clock texts, a minutes row FraMs it hides, no colour scheme, and the
    // keypad's navigation keys taken as digits.
    static DrillDescription Game();
};
