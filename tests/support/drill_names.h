#pragma once
// The program's drills as the tests expect them: the names sessions are recorded under and
// whether the history counts their levels. The program itself takes these from its table.
#include <QString>

#include "core/drill_facts.h"

namespace DrillName {
inline const QString Mole = QStringLiteral("打地鼠");
inline const QString Penguin = QStringLiteral("消消看");
inline const QString Ledger = QStringLiteral("台帐录入");
inline const QString Comprehensive = QStringLiteral("综合练习");
inline const QString Voucher = QStringLiteral("传票录入");
}

// The five drills in menu order, as the main window hands them to every window.
inline DrillList ProgramDrills()
{
    return {{DrillName::Mole, true, {.range = true, .game = true}, 60},
            {DrillName::Penguin, true, {.range = true, .digits = true, .game = true}, 60},
            {DrillName::Ledger, false, {.range = true, .digits = true}, 30},
            {DrillName::Comprehensive, false, {.range = true, .digits = true}, 60},
            {DrillName::Voucher, false, {.dataBlock = true}, 60}};
}
