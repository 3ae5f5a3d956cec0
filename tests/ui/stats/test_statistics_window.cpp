// The statistics window: the student and drill it opens on, the best and latest figures,
// the charts' points, the keypad heat map, and the CSV export read back as a spreadsheet
// would read it.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/kph.h"
#include "store/practice_db.h"
#include "support/fakes.h"
#include "ui/common/fonts.h"
#include "ui/stats/keypad_heat_map.h"
#include "ui/stats/statistics_export.h"
#include "ui/stats/statistics_window.h"
#include "ui/stats/trend_chart.h"
#include "support/session_recording.h"
#include "ui/storage/recording.h"

namespace {

// A session of `keystrokes` keys in `seconds` of work, `wrong` of them wrong on key 8, the
// rest right on key 7.
SessionStatistics figures(int keystrokes, int wrong, double seconds)
{
    // Right presses on Seven come first, then the wrong presses on Eight. For example,
    // figures(600, 30, 300) gives 570 right and 30 wrong in 300 s, which is 600 / 300 × 3600 =
    // 7200 keys an hour at 95 %.
    KeystrokeTally tally;
    for (int i = 0; i < keystrokes - wrong; ++i)
        tally.count(PadKey::Seven, true);
    for (int i = 0; i < wrong; ++i)
        tally.count(PadKey::Eight, false);
    return StatisticsOf(tally, seconds);
}

// Opens a practice database and logs in one student, so every window built by open() starts on
// that student unless a test changes the login.
struct Fixture {
    Fixture()
    {
        t.openPracticeDatabase();
        t.state.gUserClass = QStringLiteral("会计一班");
        t.state.gUserName = QStringLiteral("王小明");
    }
    // Records one session as the given student and drill, then restores the login, so sessions of
    // other students do not move the window's starting student.
    void record(const QString& userClass, const QString& name, const QString& drill, const SessionStatistics& s,
                const QDate& on = QDate(2026, 3, 7))
    {
        // The login is saved first because the recording reads the student from the shared state,
        // which is overwritten just below.
        const QString loggedInClass = t.state.gUserClass, loggedIn = t.state.gUserName;
        t.state.gUserClass = userClass;
        t.state.gUserName = name;
        t.state.gModuleName = drill;
        t.state.gRangeName = QStringLiteral("随机");
        t.state.gIntDigits = 0;   // random
        t.state.gDecDigits = 2;
        // The counts are narrowed to int16_t, so right and wrong counts must stay under 32768.
        // They are kept in `counts` so that a test can later record a session with no figures
        // using the same counts.
        counts = {.right = int16_t(s.keystrokes - s.wrongKeystrokes),
                  .wrong = int16_t(s.wrongKeystrokes),
                  .score = 12.5f,
                  .duration = QStringLiteral("5:0")};
        // The fake clock dates the session, and every later recording keeps this date until record
        // changes it again.
        t.clock.date = on;
        QVERIFY(RecordTestSession(t.ctx, counts, s));
        t.state.gUserClass = loggedInClass;
        t.state.gUserName = loggedIn;
    }
    // Each call replaces the window, and child, label and values all read the current one, so open
    // must be called before any of them.
    StatisticsWindow& open()
    {
        window = std::make_unique<StatisticsWindow>(t.ctx, nullptr);
        return *window;
    }
    template <typename T>
    T* child(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
    QString label(const QString& name) const { return child<QLabel>(name)->text(); }
    // The values come out in the chart's own point order, so comparisons check the order too.
    QVector<double> values(const QString& chart) const
    {
        QVector<double> v;
        for (const ChartPoint& p : child<TrendChart>(chart)->points())
            v << p.value;
        return v;
    }

    TestContext t;
    SessionCounts counts;   // the last session's, as its drill counted them
    std::unique_ptr<StatisticsWindow> window;
};

// Reads CSV text as RFC 4180 describes it: fields separated by commas, records by CR LF,
// a quoted field may hold commas, line breaks and doubled quotes.
QList<QStringList> parseCsv(const QString& text)
{
    // Works as a small state machine on `quoted`: outside quotes a comma ends a field and CR LF
    // ends a record, while a bare LF is kept as text. Records are emitted only at CR LF, so the
    // last one counts only if the text ends with it.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote, so "a""b" reads as a"b, and the
            // second quote is skipped by ++i.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return records;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unopenable file gives empty bytes, so later comparisons fail rather than crash.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}   // namespace

class TestStatisticsWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void opensOnTheLoggedInStudentAndTheirLatestDrill()
    {
        Fixture f;
        // The last session recorded is this student's Comprehensive one, so the window must open
        // on that drill. Li Hong's session in between must not change the choice.
        f.record(QStringLiteral("会计一班"), QStringLiteral("王小明"), DrillName::Ledger, figures(600, 30, 300));
        f.record(QStringLiteral("会计一班"), QStringLiteral("李红"), DrillName::Comprehensive, figures(100, 0, 60));
        f.record(QStringLiteral("会计一班"), QStringLiteral("王小明"), DrillName::Comprehensive, figures(900, 9, 360));
        StatisticsWindow& w = f.open();
        QCOMPARE(w.shownStudent(), (Student{QStringLiteral("会计一班"), QStringLiteral("王小明")}));
        QCOMPARE(w.shownDrill(), DrillName::Comprehensive);
        // Two distinct students have sessions, so the student list holds exactly two entries.
        QCOMPARE(f.child<QComboBox>(QStringLiteral("ComXs"))->count(), 2);
        QCOMPARE(f.child<QComboBox>(QStringLiteral("ComXs"))->currentText(), QStringLiteral("王小明（会计一班）"));
        // Only this student's Comprehensive session is charted: 900 keys in 360 s is 9000 keys an
        // hour.
        QCOMPARE(f.values(QStringLiteral("kphChart")), QVector<double>{9000});
    }

    void bestAndLatestFiguresOfADrill()
    {
        Fixture f;
        f.record(QStringLiteral("会计一班"), QStringLiteral("王小明"), DrillName::Ledger, figures(600, 30, 300),
                 QDate(2026, 3, 5));   // 7200 KPH, 95 %
        f.record(QStringLiteral("会计一班"), QStringLiteral("王小明"), DrillName::Ledger, figures(1000, 10, 400),
                 QDate(2026, 3, 6));   // 9000 KPH, 99 %
        f.record(QStringLiteral("会计一班"), QStringLiteral("王小明"), DrillName::Ledger, figures(800, 40, 360),
                 QDate(2026, 3, 7));   // 8000 KPH, 95 %
        StatisticsWindow& w = f.open();
        QCOMPARE(w.shownDrill(), DrillName::Ledger);
        // The sessions are charted in the order they were recorded, each point holding its own
        // speed and accuracy.
        QCOMPARE(f.values(QStringLiteral("kphChart")), (QVector<double>{7200, 9000, 8000}));
        QCOMPARE(f.values(QStringLiteral("accuracyChart")), (QVector<double>{95, 99, 95}));
        // Percentages from the tens below the lowest to 100, so that 95 and 99 look apart.
        QCOMPARE(f.child<TrendChart>(QStringLiteral("accuracyChart"))->axisTop(), 100.0);
        // The lowest accuracy, 95, gives an axis bottom of 90. The speed axis runs from 0 up to
        // 10000 above the best of 9000.
        QCOMPARE(f.child<TrendChart>(QStringLiteral("accuracyChart"))->axisBottom(), 90.0);
        QCOMPARE(f.child<TrendChart>(QStringLiteral("kphChart"))->axisBottom(), 0.0);
        QCOMPARE(f.child<TrendChart>(QStringLiteral("kphChart"))->axisTop(), 10000.0);
        QCOMPARE(f.label(QStringLiteral("LbCs")), QStringLiteral("练习次数：3"));
        // The best figures carry the date of their session, 6 March, while the latest figures come
        // from 7 March and carry no date.
        QCOMPARE(f.label(QStringLiteral("LbZgSd")), QStringLiteral("最高速度：9000 击/小时（03月06日）"));
        QCOMPARE(f.label(QStringLiteral("LbZjSd")), QStringLiteral("最近速度：8000 击/小时"));
        QCOMPARE(f.label(QStringLiteral("LbZgZql")), QStringLiteral("最高正确率：99%（03月06日）"));
        QCOMPARE(f.label(QStringLiteral("LbZjZql")), QStringLiteral("最近正确率：95%"));

        w.showDrill(DrillName::Mole);   // never played
        QCOMPARE(f.label(QStringLiteral("LbCs")), QStringLiteral("练习次数：0"));
        // With no sessions, the best speed shows a dash rather than 0.
        QCOMPARE(f.label(QStringLiteral("LbZgSd")), QStringLiteral("最高速度：—"));
        QVERIFY(f.values(QStringLiteral("kphChart")).isEmpty());
    }

    void sessionsRecordedBeforeTheFiguresAreCountedButNotCharted()
    {
        Fixture f;
        // record() is bypassed here, so the drill is set by hand. The session goes to the
        // fixture's logged-in student.
        f.t.state.gModuleName = DrillName::Ledger;
        f.counts.duration = QStringLiteral("5:0");
        QVERIFY(RecordTestSession(f.t.ctx, f.counts));   // no figures, as an older trainer recorded it
        f.record(QStringLiteral("会计一班"), QStringLiteral("王小明"), DrillName::Ledger, figures(600, 0, 300));
        f.open();
        // The second line appears only because one of the two sessions lacks keystroke figures.
        // Only the session with figures is charted: 600 keys in 300 s is 7200.
        QCOMPARE(f.label(QStringLiteral("LbCs")), QStringLiteral("练习次数：2\n其中有击键统计的：1"));
        QCOMPARE(f.values(QStringLiteral("kphChart")), QVector<double>{7200});
    }

    void theLoggedInStudentIsListedBeforeTheirFirstSession()
    {
        Fixture f;
        f.record(QStringLiteral("会计二班"), QStringLiteral("李红"), DrillName::Ledger, figures(60, 0, 60));
        StatisticsWindow& w = f.open();
        // The logged-in student has no sessions but is still shown, with a count of 0, instead of
        // the only student who has them.
        QCOMPARE(w.shownStudent(), (Student{QStringLiteral("会计一班"), QStringLiteral("王小明")}));
        QCOMPARE(f.label(QStringLiteral("LbCs")), QStringLiteral("练习次数：0"));
        w.showStudent({QStringLiteral("会计二班"), QStringLiteral("李红")});
        // Switching to Li Hong charts her single session: 60 keys in 60 s is 3600.
        QCOMPARE(f.values(QStringLiteral("kphChart")), QVector<double>{3600});
    }

    void heatMapColoursEachKeyByItsErrorRate()
    {
        Fixture f;
        KeystrokeTally tally;
        for (int i = 0; i < 10; ++i)
            tally.count(PadKey::Seven, true);                  // 0 %
        for (int i = 0; i < 10; ++i)
            tally.count(PadKey::Enter, i % 2 == 0);            // 50 %
        for (int i = 0; i < 4; ++i)
            tally.count(PadKey::Zero, false);                  // 100 %
        f.record(QStringLiteral("会计一班"), QStringLiteral("王小明"), DrillName::Ledger, StatisticsOf(tally, 60));
        f.open();
        const auto* map = f.child<KeypadHeatMap>(QStringLiteral("keypadHeatMap"));
        const auto colour = [](const HeatColour& c) { return QColor(c.red, c.green, c.blue); };
        QCOMPARE(map->keyColour(PadKey::Seven), colour(kNoErrorsColour));
        QCOMPARE(map->keyColour(PadKey::Enter), colour(kHalfErrorsColour));
        QCOMPARE(map->keyColour(PadKey::Zero), colour(kAllErrorsColour));
        // Five is never pressed, so it gets the unused colour rather than the no-error colour, and
        // its tooltip says it was never pressed.
        QCOMPARE(map->keyColour(PadKey::Five), colour(kUnusedKeyColour));
        QCOMPARE(map->keyToolTip(PadKey::Enter), QStringLiteral("Enter 键：按了 10 次，错 5 次，错误率 50%"));
        QCOMPARE(map->keyToolTip(PadKey::Five), QStringLiteral("5 键：没有按过"));
    }

    void heatMapLaysTheKeysOutAsOnTheKeyboard()
    {
        KeypadHeatMap map;
        map.resize(320, 420);
        // At this size, the centre of each key's rectangle must map back to that same key through
        // keyAt.
        for (int k = 0; k < kPadKeyCount; ++k)
            QCOMPARE(map.keyAt(map.keyRect(PadKey(k)).center()), PadKey(k));
        const QRectF seven = map.keyRect(PadKey::Seven), nine = map.keyRect(PadKey::Nine);
        const QRectF plus = map.keyRect(PadKey::Add), enter = map.keyRect(PadKey::Enter);
        const QRectF zero = map.keyRect(PadKey::Zero), point = map.keyRect(PadKey::Point);
        QCOMPARE(plus.top(), nine.top());
        QVERIFY(plus.height() > 1.9 * nine.height());                       // + two rows tall
        QCOMPARE(enter.top(), map.keyRect(PadKey::Three).top());
        QVERIFY(enter.height() > 1.9 * nine.height());                      // Enter two rows tall
        QVERIFY(zero.width() > 1.9 * seven.width());                        // 0 two keys wide
        QCOMPARE(zero.left(), map.keyRect(PadKey::One).left());
        QCOMPARE(point.left(), map.keyRect(PadKey::Three).left());
        QCOMPARE(map.keyRect(PadKey::NumLock).left(), seven.left());        // Num Lock above 7
        QCOMPARE(map.keyRect(PadKey::Subtract).left(), plus.left());        // - above +
        // A point outside every key gives PadKey::Count as "no key".
        QCOMPARE(map.keyAt(QPointF(-5, -5)), PadKey::Count);
    }

    void csvOfAClassReadsBackExactly()
    {
        Fixture f;
        const QString awkward = QStringLiteral("王\"小\"明, 二号\n续行");
        // The login itself is changed to the awkward student, so record restores it to this
        // student, and the session without figures at the later RecordTestSession also goes to the
        // awkward student.
        f.t.state.gUserClass = QStringLiteral("会计,一班");
        f.t.state.gUserName = awkward;
        f.record(QStringLiteral("会计,一班"), awkward, DrillName::Ledger, figures(600, 30, 300), QDate(2026, 3, 5));
        // A session of zero keystrokes in zero seconds, which the export must write as 0 counts
        // with empty speed and accuracy.
        f.record(QStringLiteral("会计,一班"), QStringLiteral("李红"), DrillName::Comprehensive, figures(0, 0, 0));
        f.record(QStringLiteral("会计二班"), QStringLiteral("张三"), DrillName::Ledger, figures(60, 0, 60));
        f.t.state.gModuleName = DrillName::Ledger;
        // f.counts still holds the counts of the last record call, for Zhang San, and is recorded
        // here without statistics.
        QVERIFY(RecordTestSession(f.t.ctx, f.counts));   // a session without figures
        StatisticsWindow& w = f.open();
        QCOMPARE(w.shownStudent().userName, awkward);

        const QString path = f.t.dir.filePath(QStringLiteral("全班.csv"));
        // The fake dialog answers the save question with this path.
        f.t.dialogs.fileAnswers.push_back(path);
        f.child<QComboBox>(QStringLiteral("ComDc"))->setCurrentIndex(1);   // the whole class
        QTest::mouseClick(f.child<QPushButton>(QStringLiteral("CmdDc")), Qt::LeftButton);

        // The proposed name keeps the class's comma, since a comma is allowed in a file name.
        QCOMPARE(f.t.dialogs.proposedNames, QStringList{QStringLiteral("练习记录_会计,一班.csv")});
        QCOMPARE(f.t.dialogs.messages.size(), 1);
        // Zhang San is in another class, so the class export holds the three sessions of 会计,一班.
        QCOMPARE(f.t.dialogs.messages[0].text, QStringLiteral("已把 3 条练习记录导出到文件 ") + path);
        const QByteArray bytes = readFile(path);
        // The file starts with the UTF-8 byte order mark, which is stripped with mid(3) before
        // parsing.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes.mid(3)));
        QCOMPARE(records.size(), 4);
        QCOMPARE(records[0], HistoryCsvHeader());
        QCOMPARE(records[1], (QStringList{"03月07日", "会计,一班", "李红", "综合练习", "练习", "随机", "第1关", "随机",
                                          "2", "5:0", "0", "0", "12.5", "0", "0", "", ""}));
        // 570 right and 30 wrong in 300 s give 7200 and 95. The quote, comma and line break in the
        // name survive the round trip intact.
        QCOMPARE(records[2], (QStringList{"03月05日", "会计,一班", awkward, "台帐录入", "练习", "随机", "第1关", "随机",
                                          "2", "5:0", "570", "30", "12.5", "600", "300", "7200", "95"}));
        QCOMPARE(records[3].mid(1, 2), (QStringList{"会计,一班", awkward}));
        // Columns 13 to 16 hold keystrokes, seconds, speed and accuracy, and they stay empty when
        // a session has no figures.
        QCOMPARE(records[3].mid(13), (QStringList{"", "", "", ""}));   // no figures: empty, not 0
    }

    void csvOfOneStudentHoldsOnlyTheirRows()
    {
        Fixture f;
        f.record(QStringLiteral("会计一班"), QStringLiteral("王小明"), DrillName::Ledger, figures(600, 30, 300));
        f.record(QStringLiteral("会计一班"), QStringLiteral("李红"), DrillName::Ledger, figures(60, 0, 60));
        f.open();
        // A name typed without an ending gets ".csv".
        f.t.dialogs.fileAnswers.push_back(f.t.dir.filePath(QStringLiteral("王小明")));
        // exportCsv is called directly, and with the scope box untouched only the shown student's
        // rows are written.
        f.window->exportCsv();
        const QList<QStringList> records =
            parseCsv(QString::fromUtf8(readFile(f.t.dir.filePath(QStringLiteral("王小明.csv"))).mid(3)));
        // One header line and one row: Li Hong's session is left out.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[1][2], QStringLiteral("王小明"));
        QCOMPARE(f.t.dialogs.proposedNames, QStringList{QStringLiteral("练习记录_会计一班_王小明.csv")});
    }

    // The proposed name never leads out of the folder the dialog shows, nor holds what a
    // file name cannot.
    void proposedFileNameIsOneSafeName()
    {
        const ExportScope student{QStringLiteral(" 会计/一班 "), QStringLiteral("..\\王\"小\"明?\n")};
        // Spaces at the ends are trimmed, and each slash, backslash, quote, question mark and line
        // break becomes an underscore. The dots that remain can no longer form a path step because
        // no separator is left.
        QCOMPARE(ExportFileName(student), QStringLiteral("练习记录_会计_一班_.._王_小_明_.csv"));
        // With no student only the class part is used, and its trailing ".." runs straight into
        // ".csv".
        QCOMPARE(ExportFileName(ExportScope{QStringLiteral("../.."), std::nullopt}), QStringLiteral("练习记录_.._...csv"));
    }

    void aFailedExportNamesTheFileAndWritesNothing()
    {
        Fixture f;
        f.record(QStringLiteral("会计一班"), QStringLiteral("王小明"), DrillName::Ledger, figures(600, 30, 300));
        f.open();
        const QString path = f.t.dir.filePath(QStringLiteral("没有这个文件夹/成绩.csv"));
        f.t.dialogs.fileAnswers.push_back(path);
        f.window->exportCsv();
        QCOMPARE(f.t.dialogs.messages.size(), 1);
        QCOMPARE(f.t.dialogs.messages[0].icon, MessageIcon::Error);
        QVERIFY2(f.t.dialogs.messages[0].text.startsWith(QStringLiteral("没有导出到文件 ") + path),
                 qPrintable(f.t.dialogs.messages[0].text));
        // The error message begins with the path, and no file is created under the missing folder.
        QVERIFY(!QFile::exists(path));
    }

    void replacingAFileTheDialogDidNotAskAboutIsAsked()
    {
        Fixture f;
        f.record(QStringLiteral("会计一班"), QStringLiteral("王小明"), DrillName::Ledger, figures(600, 30, 300));
        f.open();
        const QString existing = f.t.dir.filePath(QStringLiteral("成绩.csv"));
        QFile old(existing);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("keep me");
        old.close();
        // The answered name has no ending, so the export adds ".csv", lands on the existing file
        // and must ask before replacing it.
        f.t.dialogs.fileAnswers.push_back(f.t.dir.filePath(QStringLiteral("成绩")));
        f.t.dialogs.askAnswers.push_back(false);
        f.window->exportCsv();
        QCOMPARE(f.t.dialogs.prompts.last(), QStringLiteral("文件 %1 已经存在，要替换它吗？").arg(existing));
        QCOMPARE(readFile(existing), QByteArray("keep me"));
        // Declining leaves the old bytes in place, and no message is shown.
        QVERIFY(f.t.dialogs.messages.isEmpty());
    }

    void chartAxesEndOnRoundNumbers_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");
        QTest::newRow("speeds up to 8700") << QList<double>{5200, 8700} << false << 0.0 << 10000.0;
        // The speed rows show the top rising to the next round number above the highest value.
        // With no sessions the axis falls back to 0 to 1.
        QTest::newRow("speeds up to 12400") << QList<double>{12400} << false << 0.0 << 20000.0;
        QTest::newRow("speeds up to 41737") << QList<double>{41737, 34004} << false << 0.0 << 50000.0;
        QTest::newRow("no sessions") << QList<double>{} << false << 0.0 << 1.0;
        QTest::newRow("accuracy 73.8 to 83.6") << QList<double>{73.8, 83.6} << true << 70.0 << 100.0;
        // The bottom is the ten below the lowest value even when that value is itself a multiple
        // of ten, so 100 gives 90. A value of 4 gives 0.
        QTest::newRow("accuracy all 100") << QList<double>{100, 100} << true << 90.0 << 100.0;
        QTest::newRow("accuracy down to 4") << QList<double>{4, 60} << true << 0.0 << 100.0;
    }
    void chartAxesEndOnRoundNumbers()
    {
        QFETCH(QList<double>, values);
        QFETCH(bool, percent);
        QFETCH(double, bottom);
        QFETCH(double, top);
        TrendChart chart(QStringLiteral("图"), QStringLiteral("单位"));
        QVector<ChartPoint> points;
        for (double v : values)
            points.push_back({QStringLiteral("第%1次").arg(points.size() + 1), v});
        chart.setPoints(points, percent ? TrendChart::Scale::Percent : TrendChart::Scale::FromZero);
        QCOMPARE(chart.axisBottom(), bottom);
        QCOMPARE(chart.axisTop(), top);
    }

    void chartPointsTellTheirSessionOnHover()
    {
        TrendChart chart(QStringLiteral("速度"), QStringLiteral("击/小时"));
        chart.resize(500, 200);
        chart.setPoints({{QStringLiteral("第1次 03月05日"), 7200}, {QStringLiteral("第2次 03月06日"), 9000.4}});
        // The point is found by horizontal distance alone: 40 px below it still counts as near.
        QCOMPARE(chart.pointNear(chart.pointPosition(1) + QPointF(3, 40)), 1);   // across counts, not height
        // The tooltip rounds 9000.4 to a whole number and adds the unit.
        QCOMPARE(chart.pointToolTip(1), QStringLiteral("第2次 03月06日：9000 击/小时"));
        // Halfway between the two points is near neither of them, which gives -1.
        QCOMPARE(chart.pointNear(QPointF(chart.width() / 2.0, 100)), -1);   // between the two: none
        // Screen y grows downward, so the higher speed has the smaller y.
        QVERIFY(chart.pointPosition(0).y() > chart.pointPosition(1).y());   // the faster one higher
    }

    void escapeCloses()
    {
        Fixture f;
        StatisticsWindow& w = f.open();
        w.show();
        // The window must be active before the key clicks, or the events would not reach it.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // An unhandled key such as F1 must leave the window open, while Escape hides it.
        QTest::keyClick(w.windowHandle(), Qt::Key_F1);   // nothing
        QVERIFY(w.isVisible());
        QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }
};

// QTEST_MAIN supplies main(), which runs initTestCase first and then each private slot in order.
QTEST_MAIN(TestStatisticsWindow)
#include "test_statistics_window.moc"
