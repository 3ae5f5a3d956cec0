// Grades at the edges of their bands, the checks of bands and exams a teacher edited.
#include <QTest>

#include "core/exam/exam.h"
#include "core/exam/grade_bands.h"
#include "core/session_state.h"
#include "support/drill_names.h"

// These declarations let Grade, GradeBands and Exam be QTest data columns.
Q_DECLARE_METATYPE(Grade)
Q_DECLARE_METATYPE(GradeBands)
Q_DECLARE_METATYPE(Exam)

namespace {
// The name, class and block title set here are ones that examDescriptionsAreChecked hands to
// ExamProblems as known, so every drill's row built from ValidExam expects no problems.
Exam ValidExam(const QString& drill)
{
    Exam e;
    e.name = QStringLiteral("期中考试");
    e.userClass = QStringLiteral("会计一班");
    e.drillName = drill;
    e.settings.dataBlockTitle = QStringLiteral("传票一");
    return e;
}
}   // namespace

class TestGradeBands : public QObject {
    Q_OBJECT
private slots:
    // The trade's defaults, at and around every edge; figures graded as shown (whole KPH,
    // accuracy to one decimal, halves to even).
    void defaultBandsGradeAtTheirEdges_data()
    {
        QTest::addColumn<double>("kph");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<Grade>("grade");
        QTest::newRow("优秀 exactly") << 10000.0 << 98.0 << Grade::Excellent;
        // Speed is rounded to whole KPH before it is graded: 9999.5 rounds up to 10000 and reaches
        // 优秀, while 9999.49 rounds to 9999 and falls to 良好 even at full accuracy.
        QTest::newRow("shown as 10000") << 9999.5 << 98.0 << Grade::Excellent;
        QTest::newRow("shown as 9999") << 9999.49 << 100.0 << Grade::Good;
        // Accuracy is rounded to one decimal: 97.96 shows as 98.0 and meets the 98 required, while
        // 97.94 shows as 97.9 and fails even at 20000 KPH.
        QTest::newRow("accuracy shown as 98.0") << 12000.0 << 97.96 << Grade::Excellent;
        QTest::newRow("accuracy shown as 97.9 fails every band") << 20000.0 << 97.94 << Grade::Fail;
        QTest::newRow("良好 exactly") << 8000.0 << 98.0 << Grade::Good;
        // At 7999 KPH the 良好 speed of 8000 is missed, but 及格's 6000 is met.
        QTest::newRow("just under 良好") << 7999.0 << 99.0 << Grade::Pass;
        QTest::newRow("及格 exactly") << 6000.0 << 98.0 << Grade::Pass;
        // 5999.4 rounds to 5999, one under 及格's 6000.
        QTest::newRow("just under 及格") << 5999.4 << 100.0 << Grade::Fail;
        QTest::newRow("slow and wrong") << 0.0 << 0.0 << Grade::Fail;
    }
    void defaultBandsGradeAtTheirEdges()
    {
        QFETCH(double, kph);
        QFETCH(double, accuracy);
        QFETCH(Grade, grade);
        QCOMPARE(GradeName(GradeOf(GradeBands{}, kph, accuracy)), GradeName(grade));
    }

    void aResultWithoutFiguresFails()
    {
        // A missing figure fails on its own, even when the other one would reach 优秀.
        QCOMPARE(GradeOf(GradeBands{}, std::nullopt, 100.0), Grade::Fail);
        QCOMPARE(GradeOf(GradeBands{}, 12000.0, std::nullopt), Grade::Fail);
    }

    // Edited bands: a teacher's own norms grade the same way.
    void editedBandsGrade()
    {
        GradeBands b;
        // 优秀 and 良好 share a speed of 9000, so accuracy alone separates them: 99.5 is 优秀 and 99.4
        // is 良好. Equal speeds alone are not a problem.
        b.band(Grade::Excellent) = {9000, 99.5};
        b.band(Grade::Good) = {9000, 97};
        b.band(Grade::Pass) = {3000, 90};
        QVERIFY(GradeBandProblems(b).isEmpty());
        QCOMPARE(GradeOf(b, 9000, 99.5), Grade::Excellent);
        QCOMPARE(GradeOf(b, 9000, 99.4), Grade::Good);
        // 96.9 misses 良好's 97 but meets 及格's 90; at 2999 KPH even 100 accuracy fails, one under
        // 3000.
        QCOMPARE(GradeOf(b, 3000, 96.9), Grade::Pass);
        QCOMPARE(GradeOf(b, 2999, 100), Grade::Fail);
    }

    void editedBandsAreChecked_data()
    {
        QTest::addColumn<GradeBands>("bands");
        QTest::addColumn<QStringList>("problems");
        GradeBands b;
        QTest::newRow("defaults") << b << QStringList{};
        // Resetting to the defaults before each row leaves one edit per row, so each row expects
        // only that edit's message.
        b = {};
        b.band(Grade::Good).minKph = 11000;
        QTest::newRow("良好 faster than 优秀")
            << b << QStringList{QStringLiteral("优秀的速度要求（10000 击/小时）不能低于良好的（11000 击/小时）。")};
        b = {};
        b.band(Grade::Pass).minAccuracy = 99;
        QTest::newRow("及格 more accurate than 良好")
            << b << QStringList{QStringLiteral("良好的正确率要求（98%）不能低于及格的（99%）。")};
        b = {};
        // When two bands are identical, the lower one can never be awarded, and the message asks
        // for the higher band to be raised.
        b.band(Grade::Good) = b.band(Grade::Pass);
        QTest::newRow("two equal bands") << b
                                         << QStringList{QStringLiteral(
                                                "良好和及格的要求完全相同，及格就永远评不上了：请把良好的要求提高一些。")};
        b = {};
        // Two range errors in one set of bands give two messages, in the order listed here.
        b.band(Grade::Excellent).minKph = 100000;
        b.band(Grade::Pass).minAccuracy = 100.5;
        QTest::newRow("out of range")
            << b
            << QStringList{QStringLiteral("优秀的速度要求必须在 0 到 99999 击/小时之间。"),
                           QStringLiteral("及格的正确率要求必须在 0 到 100%之间。")};
    }
    void editedBandsAreChecked()
    {
        QFETCH(GradeBands, bands);
        QFETCH(QStringList, problems);
        QCOMPARE(GradeBandProblems(bands), problems);
    }

    // Each drill is checked for the settings it uses, and only those.
    void examDescriptionsAreChecked_data()
    {
        QTest::addColumn<Exam>("exam");
        QTest::addColumn<QStringList>("problems");
        // Every drill in ProgramDrills gets a row that expects no problems, so a drill added later
        // is checked as well.
        for (const QString& drill : DrillNames(ProgramDrills()))
            QTest::addRow("%s valid", qPrintable(drill)) << ValidExam(drill) << QStringList{};

        Exam e = ValidExam(DrillName::Ledger);
        // A full-width space with an ASCII space counts as a blank name.
        e.name = QStringLiteral("　 ");
        e.userClass = QStringLiteral("外班");
        e.settings.minutes = 31;
        // The four problems are expected in this order: name, class, time, attempts.
        e.attempts = 0;
        QTest::newRow("ledger: blank name, unknown class, too long, no attempt")
            << e
            << QStringList{QStringLiteral("请填写考试名称。"), QStringLiteral("名单中没有班级“外班”。"),
                           QStringLiteral("台帐录入的考试时间应在 1 到 30 分钟之间。"),
                           QStringLiteral("可考次数应在 1 到 10 次之间。")};
        e = ValidExam(DrillName::Voucher);
        e.settings.dataBlockTitle = QStringLiteral("没有的块");
        // The voucher does not use a range, so the unknown range draws no message; only the block
        // title does.
        e.settings.rangeName = QStringLiteral("不用的范围");   // not the voucher's setting
        QTest::newRow("voucher: unknown block") << e << QStringList{QStringLiteral("没有标题为“没有的块”的数据块。")};
        e = ValidExam(DrillName::Mole);
        e.settings.level = 11;
        e.settings.intDigits = 8;   // the mole has no digits
        // Neither the eight digits nor 60 minutes draw a message here; only the level 11 does.
        e.settings.minutes = 60;
        QTest::newRow("mole: level 11") << e << QStringList{QStringLiteral("起始关应在第 1 关到第 10 关之间。")};
        e = ValidExam(DrillName::Penguin);
        e.settings.decDigits = 3;
        // A line break in the name draws the name message, and it is listed before the digits
        // message.
        e.name = QStringLiteral("期中\n考试");
        QTest::newRow("penguin: 3 decimals, a line break")
            << e
            << QStringList{QStringLiteral("考试名称最多 50 个字，且不能含有换行、制表符等看不见的字符。"),
                           QStringLiteral("整数位数应为 1 到 7 或随机，小数位数应为 0 到 2 或随机。")};
        e = ValidExam(DrillName::Comprehensive);
        // Band problems come after the exam's own; 5000 KPH for 优秀 is under 良好's default 8000.
        e.bands.band(Grade::Excellent).minKph = 5000;
        QTest::newRow("bands come last")
            << e << QStringList{QStringLiteral("优秀的速度要求（5000 击/小时）不能低于良好的（8000 击/小时）。")};
    }
    void examDescriptionsAreChecked()
    {
        QFETCH(Exam, exam);
        QFETCH(QStringList, problems);
        // Only 会计一班 and 传票一 are known, so any other class or block title is reported.
        QCOMPARE(ExamProblems(exam, ProgramDrills(), {QStringLiteral("会计一班")}, {QStringLiteral("传票一")}), problems);
    }

    // A copy for next week: a draft with everything but the name, times and state kept; a name
    // at the limit is shortened so that the copy can be stored as it stands.
    void anExamIsCopiedAsADraft()
    {
        Exam closed = ValidExam(DrillName::Voucher);
        closed.id = 7;
        closed.name = QStringLiteral("第三周测验");
        closed.attempts = 3;
        closed.bands.band(Grade::Pass).minKph = 4321;
        closed.state = ExamState::Closed;
        closed.openedAt = QDateTime(QDate(2026, 3, 20), QTime(9, 0));
        closed.closedAt = closed.openedAt.addSecs(3600);
        // The expected copy starts as the closed exam, so attempts, bands and settings must carry
        // over; only the id, name, state and times are changed.
        Exam expected = closed;
        expected.id = 0;
        expected.name = QStringLiteral("第三周测验（副本）");
        expected.state = ExamState::Draft;
        expected.openedAt = expected.closedAt = {};
        QCOMPARE(CopyOfExam(closed), expected);

        // With the suffix, the copy's name is cut to 46 characters so that it stays at the
        // 50-character limit. The final character outside the Basic Multilingual Plane is dropped
        // whole rather than split, so the copy passes ExamProblems.
        closed.name = QString(49, QChar(u'周')) + QString::fromUcs4(U"\U0001F600");
        const Exam copy = CopyOfExam(closed);
        QCOMPARE(copy.name, QString(46, QChar(u'周')) + QStringLiteral("（副本）"));
        QCOMPARE(ExamProblems(copy, ProgramDrills(), {QStringLiteral("会计一班")}, {QStringLiteral("传票一")}),
                 QStringList{});
    }

    void settingsTextNamesWhatTheDrillUses()
    {
        // The penguin's settings text shows mode, level, range, digits and time. Integer digits
        // left unset read as 随机, while the voucher shows only its block and time.
        Exam e = ValidExam(DrillName::Penguin);
        e.settings.rangeName = QStringLiteral("水平");
        e.settings.decDigits = 2;
        QCOMPARE(ExamSettingsText(e, ProgramDrills()),
                 QStringLiteral("模式：限时模式　起始关：第1关　范围：水平　整数位数：随机　小数位数：2　时间：5 分钟"));
        e = ValidExam(DrillName::Voucher);
        e.settings.minutes = 10;
        QCOMPARE(ExamSettingsText(e, ProgramDrills()), QStringLiteral("数据块：传票一　时间：10 分钟"));
    }
};

// QTEST_APPLESS_MAIN runs these tests without creating any application object.
QTEST_APPLESS_MAIN(TestGradeBands)
#include "test_grade_bands.moc"
