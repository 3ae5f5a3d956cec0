/*
 * Builds the block text by drawing kGeneratedFigureCount figures, each with 4 to 7 integer digits
 * and two decimals, a point after the integer part, and a blank after the figure.
 */
#include "core/generated_figures.h"

#include "core/random.h"

QString MakeGeneratedFigures(Random& random)
{
    QString text;
    text.reserve(kGeneratedFigureCount * 11);
    for (int k = 0; k < kGeneratedFigureCount; ++k) {
        const int n = RandomBelow(random, 4) + 4;   // integer digits
        for (int d = 1; d <= n + 2; ++d) {
            const bool firstOrLast = d == 1 || d == n + 2;
            // Only the first and last digits are drawn from 1 to 9.
            const int digit = firstOrLast ? RandomBelow(random, 9) + 1 : RandomBelow(random, 10);
            text += QLatin1Char(static_cast<char>('0' + digit));
            if (d == n)
                text += QLatin1Char('.');
        }
        text += QLatin1Char(' ');
    }
    return text;
}
