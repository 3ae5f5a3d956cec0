/*
 * Builds a new voucher block and stores it. The figures are made first, then the title is asked
 * for, then PlaceForTitle decides whether and how the block may be saved. Only a successful save
 * plays the sound cue and returns the title. A DatabaseError from opening the store, placing the
 * title or saving is reported through TellDatabaseFailure and gives nullopt.
 */
#include "drills/voucher/block_generation.h"
#include "store/store_links.h"

#include <QDate>
#include <QLocale>

#include "core/app_context.h"
#include "core/clock.h"
#include "store/data_block_store.h"
#include "ui/storage/block_title.h"
#include "ui/storage/telling.h"
#include "core/dialogs.h"
#include "core/session_state.h"
#include "core/sound.h"

namespace {

// The title the user gives the new block; empty when the user gives up asking.
QString askTitle(AppContext& ctx)
{
    // The proposed title is today's date in the locale's short format, offered as the input box's
    // default text.
    const QString proposed = QLocale().toString(ctx.clock.today(), QLocale::ShortFormat);
    for (;;) {
        // A cancelled box gives an empty name, as an emptied one does.
        const QString title = ctx.dialogs.input(QStringLiteral("请给数据块取个名字"), QStringLiteral("传票名"), proposed)
                                  .value_or(QString())
                                  .trimmed();
        if (!title.isEmpty())
            return title;
        // Yes loops back to ask again; No ends the loop with an empty title.
        if (!ctx.dialogs.ask(QStringLiteral("名字不规范，继续取名——是，放弃——否"), QStringLiteral("警告"),
                             MessageIcon::None))
            return {};
    }
}

}   // namespace

std::optional<QString> GenerateBlock(AppContext& ctx)
{
    DataBlock b;
    b.figures = MakeGeneratedFigures(ctx.random);
    b.title = askTitle(ctx);
    try {
        const DataBlockStore store(ctx.store.gConn);
        const TitlePlace place = PlaceForTitle(ctx, store, b.title, DataBlockText::OverwriteQuestion);
        if (!place.store) {
            if (!place.told)
                ctx.dialogs.message(DataBlockText::ImportFailed, DataBlockText::Failed, MessageIcon::Error);
            return std::nullopt;
        }
        b.createdAt = StoredTimeText(ctx.clock);
        store.save(b, place.overwrite);
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx.dialogs, DataBlockText::NotStored(b.title, {}), e);
        return std::nullopt;
    }
    PlayWave(ctx.sound, ctx.path(QStringLiteral("\\sound\\2.wav")));
    return b.title;
}
