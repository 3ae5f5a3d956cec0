// The notices the games share, word for word: the title, the four lines and the answers of
// each, with the figures a game hands in.
#include <QTest>

#include "core/game_notices.h"
#include "core/session_result.h"

// Declaring Notice as a metatype is what lets it be a QTest data column; without it the
// addColumn<Notice> and QFETCH(Notice, …) lines would not compile.
Q_DECLARE_METATYPE(Notice)

class TestGameNotices : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs one notice constructor with the title, the four lines and the answer tags
    // that eachNoticeReadsAsTheGamesShowIt expects from it.
    void eachNoticeReadsAsTheGamesShowIt_data()
    {
        QTest::addColumn<Notice>("notice");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("answers");   // the two answers' tags, "+"-joined
        QTest::newRow("a drill's pause")
            << PauseNotice() << "暂停公告" << QStringList{"现在暂停，您可以", "", "按回车继续，按ESC退出", "\""}
            << "继续玩+不玩了";
        // Given a key text, PauseNotice puts it on the second line, which the plain pause leaves
        // empty; every other line and both answers stay the same.
        QTest::newRow("消消看's pause names the keys")
            << PauseNotice(QStringLiteral("回车继续，ESC结束")) << "暂停公告"
            << QStringList{"现在暂停，您可以", "回车继续，ESC结束", "按回车继续，按ESC退出", "\""} << "继续玩+不玩了";
        // LevelTimeLine takes seconds and shows minutes and seconds: 75 s reads as 1分15, and 59 s
        // in the next row as 0分59.
        QTest::newRow("a level passed, score first")
            << LevelPassedNotice(QStringLiteral("第3关"), {LevelScoreLine(QStringLiteral("20")), LevelTimeLine(75)})
            << "过关通告" << QStringList{"恭喜您", "顺利通过了第3关", "本关得分：20", "本关用时：1分15"}
            << "下一关+不玩了";
        // The lines come out in the order they were handed in, so a time-first list gives a
        // time-first notice.
        QTest::newRow("a level passed, time first")
            << LevelPassedNotice(QStringLiteral("第10关"), {LevelTimeLine(59), LevelScoreLine(QStringLiteral("7"))})
            << "过关通告" << QStringList{"恭喜您", "顺利通过了第10关", "本关用时：0分59", "本关得分：7"}
            << "下一关+不玩了";
        QTest::newRow("a level failed")
            << LevelFailedNotice(QStringLiteral("第2关")) << "失败通告"
            << QStringList{"对不起，第2关挑战失败。", "1、不玩了：结束当前训练。", "2、重新来：继续挑战本关。", "＠＠＠＠"}
            << "重新来+不玩了";
        // The expected answers begin with the separator, so the first answer's tag is empty here;
        // GameOverNotice's row below has the same shape.
        QTest::newRow("every level passed")
            << AllLevelsPassedNotice() << "通关公告" << QStringList{"您太厉害了。", "居然全部通关了。", "", ""}
            << "+再见";
        QTest::newRow("game over")
            << GameOverNotice(QStringLiteral("第4关"), QStringLiteral("35.5"), QStringLiteral("√ 5× 2↓1"),
                              QStringLiteral("1:05 / 5"))
            << "游戏结束" << QStringList{" 难度：第4关", "得分： 35.5分。", "√ 5× 2↓1", "用时：1:05 / 5"} << "+再见";
    }
    // The SessionResult's range name, score and counts fill the lines: 42.5f shows as 42.5 and 17
    // right, 3 wrong as √ 17× 3. The time text passes through unchanged.
    void aDrillsOwnEndReadsTheSessionResult()
    {
        SessionResult r;
        r.rangeName = QStringLiteral("水平");
        r.score = 42.5f;
        r.rightCount = 17;
        r.wrongCount = 3;
        const Notice n = StandardEndNotice(r, QStringLiteral("5:00 / 5"));
        QCOMPARE(n.title, QStringLiteral("游戏结束"));
        // The lines are copied into a QStringList so that one QCOMPARE checks all four; the extra
        // parentheses keep the braces' commas from splitting the macro's arguments.
        QCOMPARE((QStringList{n.lines.begin(), n.lines.end()}),
                 (QStringList{" 范围：水平", "得分： 42.5分。", "√ 17× 3", "用时：5:00 / 5"}));
        QCOMPARE(n.answers[0], Answer::None);
        QCOMPARE(n.answers[1], Answer::Farewell);
    }

    void eachNoticeReadsAsTheGamesShowIt()
    {
        QFETCH(Notice, notice);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        QFETCH(QString, answers);
        QCOMPARE(notice.title, title);
        QCOMPARE((QStringList{notice.lines.begin(), notice.lines.end()}), lines);
        // Joining both tags with "+" checks both answers, and their order, against the single
        // answers column.
        QCOMPARE(AnswerTag(notice.answers[0]) + QLatin1Char('+') + AnswerTag(notice.answers[1]), answers);
    }
};

QTEST_MAIN(TestGameNotices)
#include "test_game_notices.moc"
