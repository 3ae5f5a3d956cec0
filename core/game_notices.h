#pragma once
// The notices the drills share, in one place: the pause, the end of a drill with no end notice
// of its own, and what the two games (打地鼠 and 消消看) show between levels and at their end;
// the titles, the fixed lines and the answers. Each game hands in its own figures, and the
// lines the two games word differently (the order of a passed level's figures, the marks of
// the counts).
#include <QString>
#include <array>
#include <cstdint>

#include "core/notice.h"

struct SessionResult;

// "暂停公告", the pause of any drill; 消消看 names the keys on its second line.
Notice PauseNotice(const QString& keysLine = QString());

// "游戏结束" of a drill with none of its own: the range, score and counts of the session's
// result, and the clock's last text.
Notice StandardEndNotice(const SessionResult& result, const QString& clockText);

// "本关得分：…" and "本关用时：m分s", the figures of a passed level.
QString LevelScoreLine(const QString& score);
QString LevelTimeLine(int64_t seconds);

// "过关通告": 恭喜您, the level passed ("第3关"), then its two figure lines as the game orders them.
Notice LevelPassedNotice(const QString& levelCaption, const std::array<QString, 2>& figureLines);
// "失败通告": the level failed, with the two answers spelt out.
Notice LevelFailedNotice(const QString& levelCaption);
// "通关公告": every level passed.
Notice AllLevelsPassedNotice();
// "游戏结束": the level reached, the score, the game's counts line and the clock's last text.
Notice GameOverNotice(const QString& levelCaption, const QString& score, const QString& countsLine,
                      const QString& clockText);
