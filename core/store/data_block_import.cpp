#include "core/store/data_block_import.h"

#include <QFile>
#include <QStringDecoder>
#include <cmath>

#include "core/app_context.h"
#include "core/store/data_block_store.h"
#include "core/store/database.h"
#include "core/dialogs.h"
#include "core/store/database_failure.h"
#include "core/store/practice_db.h"
#include "core/session_state.h"
#include "core/sound.h"
#include "core/text_format.h"

namespace {

const QString kSuccessTitle = QStringLiteral("成功");
const QString kErrorTitle = QStringLiteral("错误");
const QString kLineBreak = QStringLiteral("\r\n");

void playDoneCue(AppContext& ctx) { PlayWave(ctx.sound, ctx.path(QStringLiteral("\\sound\\2.wav"))); }

void tellFailure(AppContext& ctx, const QString& text)
{
    ctx.dialogs.message(text, DataBlockText::Failed, MessageIcon::Error);
}

// The next line of `text` from `pos` (CR LF, CR or LF ends it); nullopt past the end.
std::optional<QStringView> nextLine(QStringView text, qsizetype& pos)
{
    if (pos >= text.size())
        return std::nullopt;
    qsizetype end = pos;
    while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
        ++end;
    const QStringView line = text.mid(pos, end - pos);
    if (end < text.size() && text[end] == QLatin1Char('\r') && end + 1 < text.size() &&
        text[end + 1] == QLatin1Char('\n'))
        ++end;
    pos = end + 1;
    return line;
}

// 1-based position of the first occurrence of `word`, 0 when it does not occur.
qsizetype positionOf(const QString& line, const QString& word) { return line.indexOf(word) + 1; }

// The text after the first "_", or the text itself when it has none.
QString afterUnderscore(const QString& text)
{
    const qsizetype i = text.indexOf(QLatin1Char('_'));
    return i < 0 ? text : text.mid(i + 1);
}

// A whole number is stored as one; a value such as 2.5 keeps its fraction.
QVariant numberValue(double v)
{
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
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << f.label + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

ImportKind ImportKindOf(const QString& path)
{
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
    if (path.isEmpty()) {
        ctx.dialogs.message(QStringLiteral("没有选择文件"), QStringLiteral("警告"), MessageIcon::Error);
        return {};
    }
    ImportResult result;
    result.kind = ImportKindOf(path);
    if (result.kind == ImportKind::TextFile)
        result.stored = ImportTextFile(ctx, path);
    else if (result.kind == ImportKind::DatabaseFile) {
        const DatabaseImportResult imported = ImportDatabaseFile(ctx, path);
        result.stored = imported.stored > 0;
        result.databaseRead = imported.fileRead;
    }
    return result;
}

std::optional<QString> DecodeImportText(const QByteArray& bytes)
{
    // Every decoder is stateless: a character cut off at the end of what it is given is then
    // an error, where a stateful one would quietly keep its bytes for a next call that never
    // comes, and a broken file would pass as sound with those bytes dropped.
    constexpr auto kWhole = QStringConverter::Flag::Stateless;
    // A byte-order mark names its encoding (Notepad's "Unicode" is UTF-16 with one).
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    if (marked && *marked != QStringConverter::Utf8) {
        // A character of UTF-16 is 2 bytes, of UTF-32 4: a file of another length is cut short.
        const bool utf32 = *marked == QStringConverter::Utf32LE || *marked == QStringConverter::Utf32BE;
        QStringDecoder decoder(*marked, kWhole);
        const QString text = decoder.decode(bytes);
        // The UTF-16 decoder lets a surrogate without its partner through; the database would
        // store it as U+FFFD, another text than the one read.
        if (!decoder.hasError() && bytes.size() % (utf32 ? 4 : 2) == 0 && QStringView(text).isValidUtf16())
            return text;
    }
    // The figures are plain ASCII, which reads the same in UTF-8 and GB18030; usually only the
    // title and the declared line are not. So only the lines up to the last one with a
    // non-ASCII byte are decoded by the encoding found, and the rest is taken as it stands:
    // a GB18030 file of a million figures then reads as fast as a UTF-8 one. A line end is
    // a safe place to cut, as neither encoding uses CR or LF inside a character.
    qsizetype lastWide = bytes.size() - 1;
    while (lastWide >= 0 && static_cast<unsigned char>(bytes[lastWide]) < 0x80)
        --lastWide;
    qsizetype cut = lastWide + 1;
    while (cut < bytes.size() && bytes[cut] != '\n' && bytes[cut] != '\r')
        ++cut;
    const QByteArray head = bytes.left(cut);
    const QString tail = QString::fromLatin1(bytes.constData() + cut, bytes.size() - cut);

    QStringDecoder utf8(QStringConverter::Utf8, kWhole);   // skips a leading BOM
    const QString text = utf8.decode(head);
    if (!utf8.hasError())
        return text + tail;
    QStringDecoder gb18030("GB18030", kWhole);
    if (gb18030.isValid()) {
        const QString decoded = gb18030.decode(head);
        if (!gb18030.hasError())
            return decoded + tail;
    }
    return std::nullopt;
}

bool IsImportTitle(QStringView line)
{
    // Characters, not UTF-16 units: one outside the BMP (an emoji) counts once. Counting
    // stops past the limit, so a file of one endless line is refused without copying it.
    constexpr qsizetype kMost = 50;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < line.size() && characters <= kMost; ++i)
        if (!(line[i].isLowSurrogate() && i > 0 && line[i - 1].isHighSurrogate()))
            ++characters;
    return characters >= 1 && characters <= kMost;
}

std::optional<DeclaredValues> ReadDeclaredLine(const QString& line)
{
    if (positionOf(line, QStringLiteral("小数")) < 2 || positionOf(line, QStringLiteral("整数")) < 7 ||
        positionOf(line, QStringLiteral("数据个数")) < 11)
        return std::nullopt;
    DeclaredValues v;
    v.decimals = NumericValue(line);
    const QString afterFirst = afterUnderscore(line);
    v.integers = NumericValue(afterFirst);
    v.count = NumericValue(afterUnderscore(afterFirst));
    return v;
}

QString JoinFigureLines(QStringView linesText)
{
    QString joined;
    joined.reserve(linesText.size() + 16);
    qsizetype pos = 0;
    while (const std::optional<QStringView> line = nextLine(linesText, pos)) {
        if (line->isEmpty())
            continue;
        if (!joined.isEmpty() && !joined.back().isSpace() && !line->front().isSpace())
            joined += QLatin1Char(' ');
        joined += *line;
    }
    return joined;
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
    if (decoded ? decoded->contains(QChar(0)) : !wide && bytes.contains('\0')) {
        tellFailure(ctx, readFailure(path, QStringLiteral("文件中有空字符（NUL），这不是文本文件")));
        return false;
    }
    if (!decoded) {
        tellFailure(ctx, readFailure(path, QStringLiteral("文字编码既不是 UTF-8 也不是 GB18030")));
        return false;
    }
    const QStringView text(*decoded);
    qsizetype pos = 0;

    const QStringView titleLine = nextLine(text, pos).value_or(QStringView());
    if (!IsImportTitle(titleLine)) {
        tellFailure(ctx, QStringLiteral("文本文件第一行标题不规范，导入失败"));
        return false;
    }
    const QString title = titleLine.toString();

    DataBlock b;
    b.title = title;
    try {
        const DataBlockStore store(ctx.state.gConn);
        std::optional<qint64> overwrite;
        const std::vector<qint64> existing = store.idsWithTitle(title);
        if (!existing.empty()) {
            if (!ctx.dialogs.ask(DataBlockText::OverwriteQuestion, AppTitle(), MessageIcon::Error)) {
                tellFailure(ctx, DataBlockText::ImportFailed);
                return false;
            }
            overwrite = existing.front();
        }

        // A file with a title and nothing else has an empty line 2, which fails its check.
        const QString declaredLine = nextLine(text, pos).value_or(QStringView()).toString();
        const std::optional<DeclaredValues> declared = ReadDeclaredLine(declaredLine);
        if (!declared) {
            tellFailure(ctx, QStringLiteral("文本文件第2行参数设置不规范，导入失败"));
            return false;
        }

        b.figures = JoinFigureLines(text.mid(std::min(pos, text.size())));
        b.password = QString(QLatin1String(""));
        b.createdAt = StoredTimeText(ctx.clock);
        b.decimals = numberValue(declared->decimals);
        b.integers = numberValue(declared->integers);
        b.count = numberValue(declared->count);
        store.save(b, overwrite);
    } catch (const DatabaseError& e) {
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
    Database& source = ctx.state.gImportConn;
    if (!OpenImportDatabase(ctx, source, path)) {
        tellFailure(ctx, QStringLiteral("无法打开数据库文件 ") + path +
                             QStringLiteral("\r\n文件已损坏、不是练习数据库，或者它的数据库密码与练习数据库的不同。"
                                            "导入失败，练习数据库没有改动。"));
        return result;
    }
    const DataBlockStore from(source);
    if (!from.hasTable()) {
        source.close();
        tellFailure(ctx, QStringLiteral("数据库文件 ") + path +
                             QStringLiteral(" 中没有数据表“数据块”。导入失败，练习数据库没有改动。"));
        return result;
    }
    result.fileRead = true;
    const DataBlockStore into(ctx.state.gConn);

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
            std::optional<qint64> overwrite;
            const std::vector<qint64> existing = into.idsWithTitle(b->title);
            if (!existing.empty()) {
                if (!ctx.dialogs.ask(b->title + kLineBreak + DataBlockText::OverwriteQuestion, AppTitle(),
                                     MessageIcon::Error)) {
                    tellFailure(ctx, b->title + QStringLiteral(" ") + DataBlockText::ImportFailed);
                    ++result.refused;
                    continue;
                }
                overwrite = existing.front();
            }
            into.save(*b, overwrite);
            ++result.stored;
            ctx.dialogs.message(b->title + kLineBreak + QStringLiteral("导入成功"), kSuccessTitle,
                                MessageIcon::Information);
        } catch (const DatabaseError& e) {
            // The blocks stored so far stay whole; the rest are not tried, as the same fault
            // would only repeat for each of them.
            ctx.dialogs.message(DatabaseFailureMessage(DataBlockText::NotStored(row.title, {}), e) +
                                    QStringLiteral("\r\n导入中断，已导入的数据块保留。"),
                                kErrorTitle, MessageIcon::Error);
            return result;
        }
    }
    playDoneCue(ctx);
    return result;
}
