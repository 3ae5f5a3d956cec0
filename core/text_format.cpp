#include "core/text_format.h"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {
// The power of ten of a decimal numeral's first significant digit ("120" 2, "0.05" -2,
// "3e7" 7), saturated far beyond any double's range; 0 for a numeral of zeros.
int64_t DecimalMagnitude(const std::string& numeral)
{
    constexpr int64_t kFar = int64_t(1) << 40;
    const size_t e = numeral.find('e');
    const std::string mantissa = numeral.substr(0, e);
    int64_t exponent = 0;
    if (e != std::string::npos) {
        size_t j = e + 1;
        const bool negative = j < numeral.size() && numeral[j] == '-';
        if (j < numeral.size() && (numeral[j] == '-' || numeral[j] == '+'))
            ++j;
        for (; j < numeral.size() && exponent < kFar; ++j)
            exponent = exponent * 10 + (numeral[j] - '0');
        exponent = std::min(exponent, kFar);
        if (negative)
            exponent = -exponent;
    }
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string::npos)
        return 0;
    const int64_t place = first < point ? int64_t(point - first - 1) : -int64_t(first - point);
    return place + exponent;
}
}   // namespace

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
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range)
        // Too large ("1e999", or 400 digits and "e-3") saturates; too small ("1e-999") is 0.
        // Either way it is a number.
        value = DecimalMagnitude(number) > 0 ? std::numeric_limits<double>::max() : 0.0;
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

// A single shows 7 significant digits and a double 15, as the figures were always shown:
// 10/3 as a single is "3.333333", and 0.1 + 0.2 is "0.3", not "0.30000000000000004".
// The number is first rounded to that many digits, then written in its shortest form.
template <typename T>
static QString shortest(T value, int significantDigits)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significantDigits - 1);
    T rounded = value;
    std::from_chars(buf, r.ptr, rounded);
    r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

QString ShortestDecimal(double value) { return shortest(value, 15); }
QString ShortestDecimal(float value) { return shortest(value, 7); }
QString ShortestDecimal(int value) { return QString::number(value); }

QString TextInPieces(const QString& text, int pieceLength)
{
    QString laidOut;
    const qsizetype pieces = text.size() / pieceLength + 1;
    for (qsizetype i = 0; i < pieces; ++i)
        laidOut += text.mid(i * pieceLength, pieceLength) + QStringLiteral("\r\n\r\n");
    return laidOut;
}

QString DurationText(int64_t wholeSeconds)
{
    if (wholeSeconds < 0)   // a clock set back: never show "-0:-5"
        wholeSeconds = 0;
    const int64_t m = wholeSeconds / 60;
    const int64_t s = wholeSeconds % 60;
    return QString::number(m) + QLatin1Char(':') + QString::number(s);
}
