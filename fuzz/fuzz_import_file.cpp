// A whole text-file import into a practice database, on any file at all: either the block
// is stored exactly as the file gives it and the user is told so, or the user is told why
// not and the practice database keeps every table as it was.
#include <QFile>
#include <QTemporaryDir>

#include "ui/storage/data_block_import.h"
#include "store/store_links.h"
#include "store/data_block_store.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/fakes.h"

namespace {

struct Fixture {
    QTemporaryDir dir;
    SessionState state;
    StoreLinks store;
    FakeClock clock;
    ScriptedRandom random;
    RecordingDialogs dialogs;
    RecordingSound sound;
    AppContext ctx{state, store, clock, random, dialogs, sound, dir.path(), [] {}};
    QString file = dir.path() + QStringLiteral("/import.txt");

    Fixture()
    {
        state.gDbPassword = QStringLiteral("fuzz-password");
        state.gDbPath = dir.path() + QStringLiteral("/StCkDb.vqd");
        CreatePracticeDatabase(state.gDbPath, state.gDbPassword);
        store.gConn.open(state.gDbPath, state.gDbPassword);
        // Each input commits; waiting for the disk would only slow the search down.
        store.gConn.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        // One block that stays, so that "unchanged" is about something.
        DataBlock b;
        b.title = QStringLiteral("已有");
        b.figures = QStringLiteral("1.5 2.5 ");
        DataBlockStore(store.gConn).save(b);
    }

    QString dump() const
    {
        QString text;
        for (const QString& table : {QStringLiteral("用户"), QStringLiteral("历史记录"), QStringLiteral("数据块")})
            for (const Row& row : store.gConn.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid")).rows)
                for (const QVariant& v : row)
                    text += QString::number(v.typeId()) + QLatin1Char(':') + v.toString() + QLatin1Char('|');
        return text;
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

bool IsLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

QStringView NextLine(QStringView text, qsizetype& pos)
{
    const qsizetype start = pos;
    while (pos < text.size() && !IsLineEnd(text[pos]))
        ++pos;
    const QStringView line = text.mid(start, pos - start);
    if (pos < text.size())
        pos += text[pos] == QLatin1Char('\r') && pos + 1 < text.size() && text[pos + 1] == QLatin1Char('\n') ? 2 : 1;
    return line;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& f = Shared();
    {
        QFile out(f.file);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size));
    }
    f.dialogs.messages.clear();
    const QString before = f.dump();
    const bool stored = ImportTextFile(f.ctx, f.file);

    FUZZ_CHECK(f.dialogs.messages.size() == 1);   // told once, whatever happened
    const RecordedMessage& told = f.dialogs.messages.front();
    FUZZ_CHECK(!told.text.trimmed().isEmpty());
    if (!stored) {
        FUZZ_CHECK(told.icon == MessageIcon::Error);
        FUZZ_CHECK(f.dump() == before);
        return 0;
    }

    // Stored: exactly the block the file gives, under exactly its first line.
    const std::optional<QString> text = DecodeImportText(BytesOf(data, size));
    FUZZ_CHECK(text.has_value());
    qsizetype pos = 0;
    const QString title = NextLine(*text, pos).toString();
    NextLine(*text, pos);
    const QString figures = JoinFigureLines(QStringView(*text).mid(pos));
    FUZZ_CHECK(told.icon == MessageIcon::Information);
    FUZZ_CHECK(told.text == title + QStringLiteral("\r\n导入成功"));
    const DataBlockStore store(f.store.gConn);
    const std::vector<qint64> ids = store.idsWithTitle(title);
    FUZZ_CHECK(ids.size() == 1);   // an existing title is overwritten only when the user agrees
    const std::optional<DataBlock> block = store.block(ids.front());
    FUZZ_CHECK(block && block->title == title && block->figures == figures);
    FUZZ_CHECK(block->password.toString().isEmpty());
    // Nothing else changed: without the new row, every table is as it was.
    f.store.gConn.execute(QStringLiteral("DELETE FROM 数据块 WHERE 序号 = ?"), {ids.front()});
    FUZZ_CHECK(f.dump() == before);
    return 0;
}
