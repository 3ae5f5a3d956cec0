/*
 * Decides where a titled block is stored: a new row for a free title, over the first id
 * idsWithTitle returns if the store rewrites blocks and the user agrees.
 */
#include "ui/storage/block_title.h"

#include "core/app_context.h"
#include "core/dialogs.h"
#include "store/data_block_store.h"

TitlePlace PlaceForTitle(AppContext& ctx, const DataBlockStore& store, const QString& title, const QString& question)
{
    const std::vector<qint64> existing = store.idsWithTitle(title);
    if (existing.empty())
        return {true, std::nullopt, false};
    if (!store.rewritesBlocks()) {
        ctx.dialogs.message(DataBlockText::KeptOnServer(title.trimmed()), DataBlockText::Failed, MessageIcon::Warning);
        return {false, std::nullopt, true};
    }
    // A refusal returns the default place: not stored, and not told.
    if (!ctx.dialogs.ask(question, AppTitle(), MessageIcon::Error))
        return {};
    return {true, existing.front(), false};
}
