// The leading-number reader (the time box, the entry box, the declared line of an import):
// on any text it gives a finite number, the same one a plain reading of the rule gives.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>

#include "drills/voucher/voucher_rules.h"
#include "fuzz/fuzz_support.h"

namespace {

// The rule read plainly: blanks, tabs and line ends are ignored anywhere; the longest
// beginning that reads as a decimal number (sign, digits with at most one point, an
// exponent written with e or d) is taken; no number at all is 0; too large stays finite.
double PlainLeadingNumber(const QString& text)
{
    std::string s;
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
    }
    static const std::regex number(R"(^[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?)");
    std::smatch m;
    if (!std::regex_search(s, m, number))
        return 0.0;
    std::string found = m.str();
    for (char& c : found)
        if (c == 'd' || c == 'D')
            c = 'e';
    double value = std::strtod(found.c_str(), nullptr);
    if (std::isinf(value))
        value = std::copysign(DBL_MAX, value);
    return value;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The regular expression walks the text recursively: keep texts to what a box holds.
    if (size > 512)
        return 0;
    const QString text = TextOf(data, size);
    const double value = LeadingNumber(text);
    FUZZ_CHECK(std::isfinite(value));
    const double plain = PlainLeadingNumber(text);
    // Below the smallest normal number the two may round differently; both are as good as 0.
    FUZZ_CHECK(value == plain || (std::fabs(value) < DBL_MIN && std::fabs(plain) < DBL_MIN));
    // What follows the number does not change it.
    FUZZ_CHECK(LeadingNumber(text + QStringLiteral("x")) == value);
    return 0;
}
