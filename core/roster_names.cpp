#include "core/roster_names.h"

namespace {

bool IsBlank(char32_t c) { return QChar::category(c) == QChar::Separator_Space; }

// Characters a name never needs and that make a list entry lie about its text: control
// characters (tab, line breaks), the line and paragraph separators, and the invisible format
// characters (direction marks and overrides, zero-width spaces and joiners, the BOM).
bool IsUnsafe(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

// The text as code points; a surrogate without its partner stays a surrogate (unsafe).
std::u32string CodePoints(const QString& text)
{
    std::u32string points;
    points.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            points.push_back(c.unicode());
        }
    }
    return points;
}

bool IsAcceptableText(const QString& text)
{
    const std::u32string points = CodePoints(text);
    if (points.size() > static_cast<size_t>(kMaxRosterTextLength))
        return false;
    for (char32_t c : points)
        if (IsUnsafe(c))
            return false;
    return true;
}

}   // namespace

QString RosterEntryText(const RosterEntry& entry)
{
    return entry.userClass + QStringLiteral(" _ ") + entry.userName;
}

QString TrimmedRosterText(const QString& text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    // Every blank character lies in the Basic Multilingual Plane, so single units will do.
    while (first < end && IsBlank(text.at(first).unicode()))
        ++first;
    while (end > first && IsBlank(text.at(end - 1).unicode()))
        --end;
    return text.mid(first, end - first);
}

bool IsAcceptableNewUser(const NewUser& user)
{
    if (CodePoints(user.userName).size() < static_cast<size_t>(kMinUserNameLength))
        return false;
    return IsAcceptableText(user.userName) && IsAcceptableText(user.userClass) &&
           IsAcceptableText(user.studentNumber);
}
