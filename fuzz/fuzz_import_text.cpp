// The pieces of a text-file import, on any bytes at all: the file's decoding, the title
// check, the declared line and the joining of the figure lines, and how the joined text
// splits into the block's items.
#include <QStringDecoder>
#include <cmath>

#include "ui/storage/data_block_import.h"
#include "drills/voucher/voucher_rules.h"
#include "fuzz/fuzz_support.h"

namespace {

bool IsLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// The text up to the first line end, and the position after that line end (CR LF, CR or LF).
QStringView FirstLine(QStringView text, qsizetype& rest)
{
    qsizetype end = 0;
    while (end < text.size() && !IsLineEnd(text[end]))
        ++end;
    rest = end;
    if (rest < text.size())
        rest += text[rest] == QLatin1Char('\r') && rest + 1 < text.size() && text[rest + 1] == QLatin1Char('\n') ? 2 : 1;
    return text.left(end);
}

void CheckDecoding(const QByteArray& bytes, const QString& text)
{
    // Whatever the encoding, the decoded text is the whole file decoded at once: reading the
    // plain-ASCII tail apart from the rest must never change a character.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    if (marked && *marked != QStringConverter::Utf8)
        return;   // a byte-order mark other than UTF-8's: decoded whole already
    // Decoded whole and stateless: a character cut off at the end is an error, not dropped.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString whole = utf8.decode(bytes);
    if (!utf8.hasError()) {
        FUZZ_CHECK(text == whole);
        return;
    }
    QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
    const QString wholeGb = gb18030.decode(bytes);
    FUZZ_CHECK(!gb18030.hasError());   // neither encoding fits: the file had to be refused
    FUZZ_CHECK(text == wholeGb);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = BytesOf(data, size);
    const std::optional<QString> decoded = DecodeImportText(bytes);
    if (!decoded)
        return 0;
    CheckDecoding(bytes, *decoded);

    const QStringView text(*decoded);
    qsizetype afterTitle = 0;
    const QString title = FirstLine(text, afterTitle).toString();
    const qsizetype characters = title.toUcs4().size();
    FUZZ_CHECK(IsImportTitle(title) == (characters >= 1 && characters <= 50));

    qsizetype afterDeclared = 0;
    const QStringView rest = text.mid(afterTitle);
    const QString declaredLine = FirstLine(rest, afterDeclared).toString();
    if (const std::optional<DeclaredValues> declared = ReadDeclaredLine(declaredLine)) {
        FUZZ_CHECK(std::isfinite(declared->decimals) && std::isfinite(declared->integers) &&
                   std::isfinite(declared->count));
        FUZZ_CHECK(declaredLine.indexOf(QStringLiteral("小数")) >= 1);
        FUZZ_CHECK(declaredLine.indexOf(QStringLiteral("整数")) >= 6);
        FUZZ_CHECK(declaredLine.indexOf(QStringLiteral("数据个数")) >= 10);
    }

    const QStringView figureLines = rest.mid(afterDeclared);
    const QString joined = JoinFigureLines(figureLines);
    FUZZ_CHECK(!joined.contains(QLatin1Char('\r')) && !joined.contains(QLatin1Char('\n')));
    // A line end separates two figures as a blank does: joining the lines neither runs two
    // figures together nor splits one, so the block holds the same items as the lines.
    const QStringList items = BlockItems(joined);
    FUZZ_CHECK(items == BlockItems(figureLines));
    for (const QString& item : items)
        FUZZ_CHECK(!item.isEmpty());
    return 0;
}
