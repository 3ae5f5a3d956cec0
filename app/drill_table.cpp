#include "app/drill_table.h"

#include "core/session_state.h"
#include "drills/comprehensive/comprehensive_window.h"
#include "drills/ledger/ledger_window.h"
#include "drills/mole/mole_window.h"
#include "drills/penguin/penguin_window.h"
#include "drills/voucher/voucher_window.h"

namespace {
template <typename Window>
DrillEntry::Factory opens()
{
    return [](AppContext& ctx, QWidget* mainWindow) -> QWidget* { return new Window(ctx, mainWindow); };
}
}   // namespace

DrillTable MakeDrillTable()
{
    return {{
        {DrillName::Mole, opens<MoleWindow>()},
        {DrillName::Penguin, opens<PenguinWindow>()},
        {DrillName::Ledger, opens<LedgerWindow>()},
        {DrillName::Comprehensive, opens<ComprehensiveWindow>()},
        {DrillName::Voucher, opens<VoucherWindow>()},
    }};
}
