// How figures are written for the student: the ledger's captions (FormatFigure) and the
// voucher sheet's forms of a number (SheetForm) and of a typed entry (EntrySheetForm). On
// any input they write only digits, commas, a point and a sign, grouped in threes, and
// they write the number they were given, rounded to three decimals.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "drills/ledger/ledger_rules.h"
#include "drills/voucher/voucher_rules.h"
#include "fuzz/fuzz_support.h"

namespace {

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Digits grouped in threes from the right with ",", no leading zero; then an optional
// point with at most three decimals and no trailing zero.
void CheckLayout(const QString& shown)
{
    QString s = shown;
    if (s.startsWith(QLatin1Char('-')))
        s.remove(0, 1);
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? s : s.left(point);
    const QString decimals = point < 0 ? QString() : s.mid(point + 1);
    FUZZ_CHECK(decimals.size() <= 3);
    for (QChar c : decimals)
        FUZZ_CHECK(IsAsciiDigit(c));
    FUZZ_CHECK(!decimals.endsWith(QLatin1Char('0')));
    FUZZ_CHECK(!whole.startsWith(QLatin1Char('0')));
    const QStringList groups = whole.split(QLatin1Char(','));
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (whole.isEmpty())
            break;
        FUZZ_CHECK(g == 0 ? groups[g].size() >= 1 && groups[g].size() <= 3 : groups[g].size() == 3);
        for (QChar c : groups[g])
            FUZZ_CHECK(IsAsciiDigit(c));
    }
}

// The number a shown form stands for ("" and "." stand for 0).
double ValueShown(const QString& shown)
{
    QString s = shown;
    s.remove(QLatin1Char(','));
    const QByteArray latin = s.toLatin1();
    return std::strtod(latin.constData(), nullptr);
}

// Within half a thousandth (the three decimals shown) and the fifteen digits a figure keeps.
bool CloseTo(double shown, double value)
{
    return std::fabs(shown - value) <= 0.0005 + std::fabs(value) * 1e-14;
}

void CheckSheetForm(double value)
{
    const QString shown = SheetForm(value);
    if (!std::isfinite(value)) {
        FUZZ_CHECK(shown.isEmpty());
        return;
    }
    CheckLayout(shown);
    FUZZ_CHECK(CloseTo(ValueShown(shown), value));
    FUZZ_CHECK(!shown.startsWith(QLatin1Char('-')) || value < 0);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = TextOf(data, size);

    const QString caption = FormatFigure(text);
    CheckLayout(caption);
    FUZZ_CHECK(caption.contains(QLatin1Char('.')) == text.contains(QLatin1Char('.')));
    // A figure as the generator writes it (digits, at most one point) is shown as its value.
    bool plainFigure = !text.isEmpty() && text.count(QLatin1Char('.')) <= 1 && text.size() <= 15;
    for (QChar c : text)
        plainFigure = plainFigure && (IsAsciiDigit(c) || c == QLatin1Char('.'));
    if (plainFigure && text != QLatin1String("."))
        FUZZ_CHECK(CloseTo(ValueShown(caption), text.toDouble()));

    const QString entry = EntrySheetForm(text);
    CheckLayout(entry);
    FUZZ_CHECK(entry.contains(QLatin1Char('.')) == text.contains(QLatin1Char('.')));
    // Without a point the entry is shown as a whole number (halves to even).
    const double typed = LeadingNumber(text);
    FUZZ_CHECK(CloseTo(ValueShown(entry), text.contains(QLatin1Char('.')) ? typed : std::nearbyint(typed)));

    CheckSheetForm(LeadingNumber(text));
    if (size >= sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        CheckSheetForm(raw);
    }
    return 0;
}
