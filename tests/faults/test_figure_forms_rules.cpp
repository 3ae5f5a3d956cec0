// Figures written for the student stay true on input no drill makes itself, as the fuzz
// targets feed it: whole numbers beyond 9e18 are written as they are, and digits of other
// scripts never reach a caption.
#include <QTest>

#include "drills/ledger/ledger_rules.h"
#include "drills/voucher/voucher_rules.h"

class TestFigureFormsRules : public QObject {
    Q_OBJECT

private slots:
    void hugeWholeNumbersAreWrittenAsTheyAre_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("1e20") << 1e20 << QStringLiteral("100,000,000,000,000,000,000");
        QTest::newRow("-1e20") << -1e20 << QStringLiteral("-100,000,000,000,000,000,000");
        QTest::newRow("just past 9e18") << 9.5e18 << QStringLiteral("9,500,000,000,000,000,000");
        QTest::newRow("2^53 + 2") << 9007199254740994.0 << QStringLiteral("9,007,199,254,740,990");
        QTest::newRow("below the limit, rounded half to even") << 123456789012345.5
                                                               << QStringLiteral("123,456,789,012,346");
    }

    void hugeWholeNumbersAreWrittenAsTheyAre()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(SheetForm(value), text);
    }

    void hugeTypedEntryIsWrittenAsItsValue()
    {
        // Twenty nines are 1e20 as a number: the entry shows that, not a value cut at 9e18.
        QCOMPARE(EntrySheetForm(QStringLiteral("99999999999999999999")), QStringLiteral("100,000,000,000,000,000,000"));
        QCOMPARE(EntrySheetForm(QStringLiteral("100000000000000000000.")), QStringLiteral("100,000,000,000,000,000,000."));
    }

    void captionTakesOnlyTheDigitsZeroToNine_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٣٤.٥") << QStringLiteral(".");
        QTest::newRow("full-width digits") << QStringLiteral("１２３４") << QString();
        QTest::newRow("mixed with plain digits") << QStringLiteral("1２3.4٥6") << QStringLiteral("13.46");
        QTest::newRow("a nine of another script does not carry") << QStringLiteral("0.999٩") << QStringLiteral(".999");
    }

    void captionTakesOnlyTheDigitsZeroToNine()
    {
        QFETCH(QString, figure);
        QFETCH(QString, caption);
        QCOMPARE(FormatFigure(figure), caption);
    }
};

QTEST_GUILESS_MAIN(TestFigureFormsRules)
#include "test_figure_forms_rules.moc"
