#include "core/focus_figures.h"

#include <cmath>

#include "core/random.h"

int BenfordDigit(float r)
{
    double below = 0;
    for (int d = 1; d <= 8; ++d) {
        below += std::log10(1.0 + 1.0 / d);
        if (r < below)
            return d;
    }
    return 9;
}

namespace {

// A slot of the figure: a digit to draw (its lowest allowed value: 1 at either end, else 0)
// or a fixed key (the point, Enter).
struct Slot {
    int fixedKey = -1;
    int lowest = 0;
};

bool IsFocus(const std::vector<KeyPair>& focus, int from, int to)
{
    for (const KeyPair& p : focus)
        if (p.from == from && p.to == to)
            return true;
    return false;
}

class FigureDraw {
public:
    FigureDraw(int integerDigits, int decimalDigits, const std::vector<KeyPair>& focus, Random& random)
        : focus_(focus), random_(random)
    {
        const int n = integerDigits + decimalDigits;
        for (int i = 1; i <= n; ++i) {
            slots_.push_back({-1, i == 1 || i == n ? 1 : 0});
            if (decimalDigits > 0 && i == integerDigits)
                slots_.push_back({kPointKey, 0});
        }
        slots_.push_back({kEnterKey, 0});
        keys_.reserve(slots_.size());
    }

    QString figure()
    {
        int focusMade = 0;
        for (size_t k = 0; k < slots_.size(); ++k) {
            const Slot& slot = slots_[k];
            int key = slot.fixedKey;
            if (key < 0 && k == 0)
                key = BenfordDigit(random_.next());   // no pair leads into the first digit
            else if (key < 0)
                key = drawDigit(k, 3 * focusMade < int(k), 3 * focusMade < int(k) + 1);
            if (k > 0 && IsFocus(focus_, keys_.back(), key))
                ++focusMade;
            keys_.push_back(key);
        }
        QString text;
        text.reserve(int(keys_.size()));
        for (size_t k = 0; k + 1 < keys_.size(); ++k)
            text.append(keys_[k] == kPointKey ? QChar(u'.') : QChar(u'0' + keys_[k]));
        return text;
    }

private:
    // How many keys at the end of those drawn so far are `d`.
    int runOf(int d) const
    {
        int run = 0;
        for (auto it = keys_.rbegin(); it != keys_.rend() && *it == d; ++it)
            ++run;
        return run;
    }
    // Whether digit `d` may stand in slot k (the next to draw): within the slot's range and
    // not one more of a run already kLongestDigitRun long.
    bool allowed(size_t k, int d) const { return d >= slots_[k].lowest && runOf(d) < kLongestDigitRun; }
    // Whether `key` can follow in slot k + 1 once slot k holds `here`.
    bool canFollow(size_t k, int here, int key) const
    {
        if (k + 1 >= slots_.size())
            return false;
        const Slot& next = slots_[k + 1];
        if (next.fixedKey >= 0)
            return next.fixedKey == key;
        return key <= 9 && key >= next.lowest && (key != here || runOf(here) + 2 <= kLongestDigitRun);
    }

    int drawDigit(size_t k, bool wantPairHere, bool wantPairNext)
    {
        std::vector<int> choices;
        if (wantPairHere) {
            // A focus pair from the key before.
            for (const KeyPair& p : focus_)
                if (p.from == keys_.back() && p.to <= 9 && allowed(k, p.to))
                    choices.push_back(p.to);
        }
        if (choices.empty() && wantPairNext) {
            // None from here: this digit starts one the next slot can complete.
            for (const KeyPair& p : focus_)
                if (p.from <= 9 && allowed(k, p.from) && canFollow(k, p.from, p.to))
                    choices.push_back(p.from);
        }
        if (choices.empty())
            for (int d = slots_[k].lowest; d <= 9; ++d)
                if (allowed(k, d))
                    choices.push_back(d);
        return choices[size_t(RandomBelow(random_, int(choices.size())))];
    }

    const std::vector<KeyPair>& focus_;
    Random& random_;
    std::vector<Slot> slots_;
    std::vector<int> keys_;
};

}   // namespace

QString MakeFocusFigure(int integerDigits, int decimalDigits, const std::vector<KeyPair>& focus, Random& random)
{
    if (integerDigits <= 0)
        return QString();
    return FigureDraw(integerDigits, decimalDigits, focus, random).figure();
}
