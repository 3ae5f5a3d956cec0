/*
 * Fills the figure generator's tables in the shared session record: keypad key groups 1..7 and
 * range names 1..6. KeyGroups 0 and 8 and RangeNames 0 are not written here.
 */
#include "core/session_state.h"

void FillKeyGroups(SessionState& s)
{
    s.KeyGroups[1] = QStringLiteral("0147.");
    s.KeyGroups[2] = QStringLiteral("0258/");
    s.KeyGroups[3] = QStringLiteral("0369.*");
    s.KeyGroups[4] = QStringLiteral("0123 ");
    s.KeyGroups[5] = QStringLiteral("0456+");
    s.KeyGroups[6] = QStringLiteral("0789-");
    s.KeyGroups[7] = QStringLiteral("+-*/ ");
}

void FillRangeNames(SessionState& s)
{
    s.RangeNames[1] = QStringLiteral("随机");
    s.RangeNames[2] = QStringLiteral("垂直单指");
    s.RangeNames[3] = QStringLiteral("0+垂直单指");
    s.RangeNames[4] = QStringLiteral("水平");
    s.RangeNames[5] = QStringLiteral("0+水平");
    s.RangeNames[6] = QStringLiteral("教师指定");
}
