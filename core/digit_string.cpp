#include "core/digit_string.h"

#include "core/focus_figures.h"
#include "core/random.h"
#include "core/session_state.h"

FigureLength DrawFigureLength(const SessionState& s, Random& rnd)
{
    // 1. integer digits
    const int a = s.gIntDigits != 0 ? s.gIntDigits : RandomBelow(rnd, 5) + 3;
    // 2. decimal digits: 0, 1 or 2 with chances 1/9, 3/9, 5/9 when random
    int d = s.gDecDigits;
    if (s.gDecDigits == 9) {
        const int x = RandomBelow(rnd, 9);
        d = x == 0 ? 0 : (x <= 3 ? 1 : 2);
    }
    return {a, d};
}

QString MakeDigitString(const SessionState& s, Random& rnd)
{
    const auto [a, d] = DrawFigureLength(s, rnd);
    // 3. total length
    const int n = a + d;

    // 4. the key group (drawn once per figure) and how positions are drawn in it
    int group = 0;
    int positions = 0;   // positions 2..4 (without 0) or 1..4 (with 0)
    const QString& range = s.gRangeName;
    if (IsFocusRange(range) && !s.gFocusPairs.empty()) {
        return MakeFocusFigure(a, d, s.gFocusPairs, rnd);
    } else if (range == QStringLiteral("随机") || IsFocusRange(range)) {
        group = 0;
    } else if (range == QStringLiteral("垂直单指")) {
        group = RandomBelow(rnd, 3) + 1;
        positions = 3;
    } else if (range == QStringLiteral("0+垂直单指")) {
        group = RandomBelow(rnd, 3) + 1;
        positions = 4;
    } else if (range == QStringLiteral("水平")) {
        group = RandomBelow(rnd, 3) + 4;
        positions = 3;
    } else if (range == QStringLiteral("0+水平")) {
        group = RandomBelow(rnd, 3) + 4;
        positions = 4;
    } else {
        return QString();
    }

    // The tables are filled at start-up; a record without them yields no figure, not a crash.
    if (group != 0 && s.KeyGroups[group].size() < 4)
        return QString();

    QString figure;
    figure.reserve(n + 1);
    for (int i = 1; i <= n; ++i) {
        if (group == 0) {
            const int digit = (i == 1 || i == n) ? RandomBelow(rnd, 9) + 1 : RandomBelow(rnd, 10);
            figure.append(QChar(u'0' + digit));
        } else {
            const int p = positions == 3 ? RandomBelow(rnd, 3) + 2 : RandomBelow(rnd, 4) + 1;
            figure.append(s.KeyGroups[group].at(p - 1));
        }
        if (d > 0 && i == a)
            figure.append(QLatin1Char('.'));
    }
    return figure;
}
