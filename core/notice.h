#pragma once
// The texts of the notice panel that pauses, level notices and the end of a session show:
// a title, four lines and two answers. Drills' rules return one of these; the frame shows it.
#include <QString>
#include <array>

// The panel's answers. Each is shown as a caption (or an image named after its tag).
enum class Answer { None, Resume, Retry, NextLevel, Quit, Farewell };

// "继续玩", "重新来", "下一关", "不玩了", "再见"; "" for None.
inline QString AnswerTag(Answer a)
{
    switch (a) {
    case Answer::None: return {};
    case Answer::Resume: return QStringLiteral("继续玩");
    case Answer::Retry: return QStringLiteral("重新来");
    case Answer::NextLevel: return QStringLiteral("下一关");
    case Answer::Quit: return QStringLiteral("不玩了");
    case Answer::Farewell: return QStringLiteral("再见");
    }
    return {};
}

// The answer carrying this tag; None for "" and for any text that is no answer.
inline Answer AnswerFromTag(const QString& tag)
{
    for (Answer a : {Answer::Resume, Answer::Retry, Answer::NextLevel, Answer::Quit, Answer::Farewell})
        if (AnswerTag(a) == tag)
            return a;
    return Answer::None;
}

struct Notice {
    QString title;                    // LabGg(6)
    std::array<QString, 4> lines;     // LabGg(0..3)
    std::array<Answer, 2> answers{};  // ImgGg(0) / CmdGg(0), ImgGg(1) / CmdGg(1)
};
