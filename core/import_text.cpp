#include "core/import_text.h"

#include <QStringDecoder>

#include "core/text_format.h"

namespace {

// 1-based position of the first occurrence of `word`, 0 when it does not occur.
qsizetype positionOf(const QString& line, const QString& word) { return line.indexOf(word) + 1; }

// The text after the first "_", or the text itself when it has none.
QString afterUnderscore(const QString& text)
{
    const qsizetype i = text.indexOf(QLatin1Char('_'));
    return i < 0 ? text : text.mid(i + 1);
}


}   // namespace

std::optional<QStringView> NextImportLine(QStringView text, qsizetype& pos)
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
    while (const std::optional<QStringView> line = NextImportLine(linesText, pos)) {
        if (line->isEmpty())
            continue;
        if (!joined.isEmpty() && !joined.back().isSpace() && !line->front().isSpace())
            joined += QLatin1Char(' ');
        joined += *line;
    }
    return joined;
}

