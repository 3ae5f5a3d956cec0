/*
 * Builds each shared notice as a title, four text lines and two answers. The end notices put
 * Answer::None in the first answer slot. Games pass in their own figures and captions, and these
 * functions only place them among the fixed texts.
 */
#include "core/game_notices.h"

#include "core/session_result.h"
#include "core/text_format.h"

Notice PauseNotice(const QString& keysLine)
{
    // keysLine defaults to an empty text, so the second line stays blank unless a game passes its
    // key list.
    return {QStringLiteral("暂停公告"),
            {QStringLiteral("现在暂停，您可以"), keysLine, QStringLiteral("按回车继续，按ESC退出"), QStringLiteral("\"")},
            {Answer::Resume, Answer::Quit}};
}

Notice StandardEndNotice(const SessionResult& r, const QString& clockText)
{
    return {QStringLiteral("游戏结束"),
            {QStringLiteral(" 范围：") + r.rangeName,
             QStringLiteral("得分： ") + ShortestDecimal(r.score) + QStringLiteral("分。"),
             QStringLiteral("√ ") + ShortestDecimal(r.rightCount) + QStringLiteral("× ") +
                 ShortestDecimal(r.wrongCount),
             QStringLiteral("用时：") + clockText},
            {Answer::None, Answer::Farewell}};
}

QString LevelScoreLine(const QString& score) { return QStringLiteral("本关得分：") + score; }

// Splits the seconds into whole minutes and the remainder: 125 gives "本关用时：2分5".
QString LevelTimeLine(int64_t seconds)
{
    return QStringLiteral("本关用时：") + QString::number(seconds / 60) + QStringLiteral("分") +
           QString::number(seconds % 60);
}

Notice LevelPassedNotice(const QString& levelCaption, const std::array<QString, 2>& figureLines)
{
    // figureLines fill the last two lines in the order the game gives them, so each game chooses
    // whether score or time comes first.
    return {QStringLiteral("过关通告"),
            {QStringLiteral("恭喜您"), QStringLiteral("顺利通过了") + levelCaption, figureLines[0], figureLines[1]},
            {Answer::NextLevel, Answer::Quit}};
}

Notice LevelFailedNotice(const QString& levelCaption)
{
    return {QStringLiteral("失败通告"),
            {QStringLiteral("对不起，") + levelCaption + QStringLiteral("挑战失败。"),
             QStringLiteral("1、不玩了：结束当前训练。"), QStringLiteral("2、重新来：继续挑战本关。"),
             QStringLiteral("＠＠＠＠")},
            {Answer::Retry, Answer::Quit}};
}

Notice AllLevelsPassedNotice()
{
    // The two empty texts keep the notice at four lines like the others.
    return {QStringLiteral("通关公告"),
            {QStringLiteral("您太厉害了。"), QStringLiteral("居然全部通关了。"), QString(), QString()},
            {Answer::None, Answer::Farewell}};
}

Notice GameOverNotice(const QString& levelCaption, const QString& score, const QString& countsLine,
                      const QString& clockText)
{
    return {QStringLiteral("游戏结束"),
            {QStringLiteral(" 难度：") + levelCaption, QStringLiteral("得分： ") + score + QStringLiteral("分。"),
             countsLine, QStringLiteral("用时：") + clockText},
            {Answer::None, Answer::Farewell}};
}
