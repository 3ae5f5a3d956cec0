#include "app/drill_table.h"

#include "core/session_state.h"
#include "drills/ledger/ledger_window.h"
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
        {DrillName::Mole, {}},
        {DrillName::Penguin, {}},
        {DrillName::Ledger, opens<LedgerWindow>()},
        {DrillName::Comprehensive, {}},
        {DrillName::Voucher, opens<VoucherWindow>()},
    }};
}
