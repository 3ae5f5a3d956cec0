/*
 * Imports blocks of figures into the practice database's block table, from a text file or from
 * another database file. ImportBlocks asks for a path, picks the kind by its ending and hands it
 * to ImportTextFile or ImportDatabaseFile. Both settle a taken title through PlaceForTitle before
 * writing with DataBlockStore::save, and tell each failure in a dialog. The text import checks
 * encoding, NUL characters, title and declared line. The database import opens the file in
 * ctx.store.gImportConn and copies its rows one at a time, stopping at the first database error.
 */
#include "ui/storage/data_block_import.h"
#include "ui/storage/block_title.h"
#include "store/store_links.h"

#include <QFile>
#include <QStringDecoder>
#include <cmath>

#include "core/app_context.h"
#include "store/data_block_store.h"
#include "store/database.h"
#include "core/dialogs.h"
#include "ui/storage/telling.h"
#include "store/practice_db.h"
#include "core/session_state.h"
#include "core/sound.h"
#include "core/import_text.h"
#include "core/text_format.h"
#include "ui/storage/practice_file.h"

namespace {

const QString kSuccessTitle = QStringLiteral("成功");
const QString kErrorTitle = QStringLiteral("错误");
const QString kLineBreak = QStringLiteral("\r\n");

// Played when an import runs to its end: after a stored text block, or after the last database row
// even when every row was refused.
void playDoneCue(AppContext& ctx) { PlayWave(ctx.sound, ctx.path(QStringLiteral("\\sound\\2.wav"))); }

void tellFailure(AppContext& ctx, const QString& text)
{
    ctx.dialogs.message(text, DataBlockText::Failed, MessageIcon::Error);
}

// A whole number is stored as one; a value such as 2.5 keeps its fraction.
QVariant numberValue(double v)
{
    // 3.0 is stored as the integer 3 and 2.5 as a double; NaN, infinities and values past the
    // bound stay doubles. The bound stays under 2^53 (about 9.007e15), below which every whole
    // double converts exactly to qlonglong.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15)
        return QVariant(static_cast<qlonglong>(v));
    return QVariant(v);
}

QString readFailure(const QString& path, const QString& why)
{
    return QStringLiteral("无法导入文本文件 ") + path + QStringLiteral("：") + why;
}

}   // namespace

const std::array<ImportFilter, 3>& ImportFileFilters()
{
    // Built on the first call only; the returned reference stays valid for the whole run.
    static const std::array<ImportFilter, 3> filters{{
        {QStringLiteral("所有文件*.vqd,*.txt)"), QStringLiteral("*.vqd;*.txt")},
        {QStringLiteral("数据库文件*.vqd)"), QStringLiteral("*.vqd")},
        {QStringLiteral("文本文件(*.txt)"), QStringLiteral("*.txt")},
    }};
    return filters;
}

QString ImportFileDialogFilter()
{
    QStringList entries;
    for (const ImportFilter& f : ImportFileFilters()) {
        QString patterns = f.patterns;
        // Qt separates the patterns of one filter with spaces: "*.vqd;*.txt" becomes "(*.vqd
        // *.txt)", and {"文本文件(*.txt)", "*.txt"} becomes "文本文件(*.txt) (*.txt)".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << f.label + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

ImportKind ImportKindOf(const QString& path)
{
    // Only the last three characters count, with no dot checked: "Data.Txt" and "dataTXT" both
    // give TextFile, and "a.vqd2" gives Nothing.
    const QString ending = path.right(3).toUpper();
    if (ending == QLatin1String("TXT"))
        return ImportKind::TextFile;
    if (ending == QLatin1String("VQD"))
        return ImportKind::DatabaseFile;
    return ImportKind::Nothing;
}

ImportResult ImportBlocks(AppContext& ctx)
{
    const QString path = ctx.dialogs.openFileName(QStringLiteral("打开文件"), ImportFileDialogFilter());
    // An empty path is told as no file chosen and returns a default result of kind Nothing.
    if (path.isEmpty()) {
        ctx.dialogs.message(QStringLiteral("没有选择文件"), QStringLiteral("警告"), MessageIcon::Error);
        return {};
    }
    ImportResult result;
    result.kind = ImportKindOf(path);
    // A path with any other ending takes neither branch: no message, kind Nothing and stored
    // false.
    if (result.kind == ImportKind::TextFile)
        result.stored = ImportTextFile(ctx, path);
    else if (result.kind == ImportKind::DatabaseFile) {
        const DatabaseImportResult imported = ImportDatabaseFile(ctx, path);
        result.stored = imported.stored > 0;
        // Set whenever the file opened and had the table, even if every row was refused, so the
        // caller reloads.
        result.databaseRead = imported.fileRead;
    }
    return result;
}

bool ImportTextFile(AppContext& ctx, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tellFailure(ctx, readFailure(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const std::optional<QString> decoded = DecodeImportText(bytes);
    // A text file has no NUL character; a file with one is a picture, a program or some other
    // binary file, whether or not its bytes happen to decode, and its "figures" would only be
    // garbage. (In UTF-16 and UTF-32, marked as such, NUL bytes are parts of characters.)
    const bool wide =
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8) != QStringConverter::Utf8;
    // A decoded text is searched for U+0000; an undecoded one has its raw bytes searched, unless a
    // byte order mark names a wide encoding. So an undecodable binary file with NUL bytes gets
    // this message rather than the encoding one, while an undecodable UTF-16 file goes on to the
    // encoding message.
    if (decoded ? decoded->contains(QChar(0)) : !wide && bytes.contains('\0')) {
        tellFailure(ctx, readFailure(path, QStringLiteral("文件中有空字符（NUL），这不是文本文件")));
        return false;
    }
    if (!decoded) {
        tellFailure(ctx, readFailure(path, QStringLiteral("文字编码既不是 UTF-8 也不是 GB18030")));
        return false;
    }
    const QStringView text(*decoded);
    // NextImportLine moves pos past each line it returns, so the title, the declared line and the
    // figures are read in that order from one cursor.
    qsizetype pos = 0;

    const QStringView titleLine = NextImportLine(text, pos).value_or(QStringView());
    if (!IsImportTitle(titleLine)) {
        tellFailure(ctx, QStringLiteral("文本文件第一行标题不规范，导入失败"));
        return false;
    }
    const QString title = titleLine.toString();

    DataBlock b;
    b.title = title;
    try {
        // gConn may by now be the class server's connection, where PlaceForTitle refuses a taken
        // title and tells the user itself.
        const DataBlockStore store(ctx.store.gConn);
        const TitlePlace place = PlaceForTitle(ctx, store, title, DataBlockText::OverwriteQuestion);
        if (!place.store) {
            // When PlaceForTitle has already shown its own message, nothing more is told;
            // otherwise the general import failure is shown.
            if (!place.told)
                tellFailure(ctx, DataBlockText::ImportFailed);
            return false;
        }

        // A file with a title and nothing else has an empty line 2, which fails its check.
        const QString declaredLine = NextImportLine(text, pos).value_or(QStringView()).toString();
        const std::optional<DeclaredValues> declared = ReadDeclaredLine(declaredLine);
        if (!declared) {
            tellFailure(ctx, QStringLiteral("文本文件第2行参数设置不规范，导入失败"));
            return false;
        }

        // The clamp keeps the start inside the text when pos has run past its end; the figures are
        // then joined from an empty view.
        b.figures = JoinFigureLines(text.mid(std::min(pos, text.size())));
        b.password = QString(QLatin1String(""));
        b.createdAt = StoredTimeText(ctx.clock);
        b.decimals = numberValue(declared->decimals);
        b.integers = numberValue(declared->integers);
        b.count = numberValue(declared->count);
        // With no overwrite id a new row is stored; otherwise the row with that id is written
        // over.
        store.save(b, place.overwrite);
    } catch (const DatabaseError& e) {
        // Any database fault in the title lookup or in the save ends the import here, naming the
        // title.
        TellDatabaseFailure(ctx.dialogs, DataBlockText::NotStored(title, {}), e);
        return false;
    }
    ctx.dialogs.message(title + kLineBreak + QStringLiteral("导入成功"), kSuccessTitle, MessageIcon::Information);
    playDoneCue(ctx);
    return true;
}

DatabaseImportResult ImportDatabaseFile(AppContext& ctx, const QString& path)
{
    DatabaseImportResult result;
    Database& source = ctx.store.gImportConn;
    // The file is opened with the practice database's own password; OpenImportDatabase closes the
    // slot's previous connection first.
    if (!OpenImportDatabase(ctx, source, path)) {
        tellFailure(ctx, QStringLiteral("无法打开数据库文件 ") + path +
                             QStringLiteral("\r\n文件已损坏、不是练习数据库，或者它的数据库密码与练习数据库的不同。"
                                            "导入失败，练习数据库没有改动。"));
        return result;
    }
    const DataBlockStore from(source);
    if (!from.hasTable()) {
        // Closed so that the file is not held open; fileRead stays false, so the caller does not
        // reload.
        source.close();
        tellFailure(ctx, QStringLiteral("数据库文件 ") + path +
                             QStringLiteral(" 中没有数据表“数据块”。导入失败，练习数据库没有改动。"));
        return result;
    }
    // Set before the titles are read, so the caller reloads even when a later step fails.
    result.fileRead = true;
    const DataBlockStore into(ctx.store.gConn);

    std::vector<DataBlockTitle> rows;
    try {
        rows = from.titleRows();
    } catch (const DatabaseError& e) {
        tellFailure(ctx, QStringLiteral("读取数据库文件 ") + path + QStringLiteral(" 出错：") + FailureText(e) +
                             QStringLiteral("\r\n导入失败，练习数据库没有改动。"));
        return result;
    }
    // One source row at a time: its figures are read only when it is imported, so a file of
    // many large blocks is never held in memory at once.
    for (const DataBlockTitle& row : rows) {
        try {
            std::optional<DataBlock> b = from.block(row.id);
            if (!b)
                continue;   // gone since the titles were read
            const TitlePlace place =
                PlaceForTitle(ctx, into, b->title, b->title + kLineBreak + DataBlockText::OverwriteQuestion);
            if (!place.store) {
                if (!place.told)
                    tellFailure(ctx, b->title + QStringLiteral(" ") + DataBlockText::ImportFailed);
                // Counts the user keeping the old block and the class server refusing it alike.
                ++result.refused;
                continue;
            }
            into.save(*b, place.overwrite);
            ++result.stored;
            ctx.dialogs.message(b->title + kLineBreak + QStringLiteral("导入成功"), kSuccessTitle,
                                MessageIcon::Information);
        } catch (const DatabaseError& e) {
            // The blocks stored so far stay whole; the rest are not tried, as the same fault
            // would only repeat for each of them.
            ctx.dialogs.message(DatabaseFailureMessage(DataBlockText::NotStored(row.title, {}), e) +
                                    QStringLiteral("\r\n导入中断，已导入的数据块保留。"),
                                kErrorTitle, MessageIcon::Error);
            // The blocks already stored stay counted in result, and the done cue is not played.
            return result;
        }
    }
    playDoneCue(ctx);
    return result;
}
