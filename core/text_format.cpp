#include "core/text_format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

double NumericValue(const QString& text)
{
    // Collect the characters that can form a leading number, skipping blanks.
    std::string s;
    s.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
    }
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::string number;
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        number.push_back(s[i++]);
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        number.push_back(s[i++]);
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            number.push_back(s[i++]);
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    // An exponent counts only when digits follow it.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent.push_back(s[j++]);
        size_t firstDigit = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            exponent.push_back(s[j++]);
        if (j > firstDigit)
            number += exponent;
    }
    if (number.front() == '.')
        number.insert(number.begin(), '0');
    double value = 0.0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    if (std::isinf(value))
        value = std::numeric_limits<double>::max();
    return negative ? -value : value;
}

int64_t RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double limit = 9.0e18;
    if (value > limit)
        return static_cast<int64_t>(limit);
    if (value < -limit)
        return static_cast<int64_t>(-limit);
    return static_cast<int64_t>(std::nearbyint(value));   // default rounding mode: ties to even
}

int16_t WholeNumber16(const QString& text)
{
    int64_t v = RoundHalfEven(NumericValue(text));
    if (v > std::numeric_limits<int16_t>::max())
        v = std::numeric_limits<int16_t>::max();
    if (v < std::numeric_limits<int16_t>::min())
        v = std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(v);
}

template <typename T>
static QString shortest(T value)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

QString ShortestDecimal(double value) { return shortest(value); }
QString ShortestDecimal(float value) { return shortest(value); }
QString ShortestDecimal(int value) { return QString::number(value); }

QString DurationText(int64_t wholeSeconds)
{
    const int64_t m = wholeSeconds / 60;
    const int64_t s = wholeSeconds % 60;
    return QString::number(m) + QLatin1Char(':') + QString::number(s);
}
