#include "app/drill_table.h"

#include "drills/comprehensive/comprehensive_window.h"
#include "drills/ledger/ledger_window.h"
#include "drills/mole/mole_window.h"
#include "drills/penguin/penguin_window.h"
#include "drills/voucher/voucher_window.h"

namespace {
template <typename Window>
DrillEntry::Factory opens()
{
    return [](AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam) -> QWidget* {
        return new Window(ctx, mainWindow, std::move(exam));
    };
}

enum : bool { NoLevels = false, Levels = true };

// What an exam set in each drill fixes: the settings its panel offers.
constexpr DrillSettingsUse kFiguresExam{.range = true, .digits = true};
constexpr DrillSettingsUse kMoleExam{.range = true, .game = true};
constexpr DrillSettingsUse kPenguinExam{.range = true, .digits = true, .game = true};
constexpr DrillSettingsUse kBlockExam{.dataBlock = true};
}   // namespace

DrillTable MakeDrillTable()
{
    // recorded name, menu caption, menu picture, levels, window, exam settings, longest exam
    // (the ledger trains at most 30 minutes, the others 60)
    return {
        {QStringLiteral("打地鼠"), QStringLiteral("打地鼠 (1)"), QStringLiteral("菜单0.png"), Levels, opens<MoleWindow>(),
         kMoleExam, 60},
        {QStringLiteral("消消看"), QStringLiteral("消消看 (2)"), QStringLiteral("菜单1.png"), Levels,
         opens<PenguinWindow>(), kPenguinExam, 60},
        {QStringLiteral("台帐录入"), QStringLiteral("台帐录入(3)"), QStringLiteral("菜单2.png"), NoLevels,
         opens<LedgerWindow>(), kFiguresExam, 30},
        {QStringLiteral("综合练习"), QStringLiteral("综合测试(4)"), QStringLiteral("菜单3.png"), NoLevels,
         opens<ComprehensiveWindow>(), kFiguresExam, 60},
        {QStringLiteral("传票录入"), QStringLiteral("传票录入(5)"), QStringLiteral("菜单4.png"), NoLevels,
         opens<VoucherWindow>(), kBlockExam, 60},
    };
}
