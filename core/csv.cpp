/*
 * Builds CSV fields and records, writes them through CsvFileWriter into a QSaveFile, and parses
 * CSV text back into records with the line each starts on. The writer keeps its first error: from
 * then on writeRecord writes nothing and commit discards the temporary file, so calls run open,
 * then writeRecord, then commit.
 */
#include "core/csv.h"

QString CsvField(const QString& text)
{
    const bool needsQuotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                             text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!needsQuotes)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvRecord(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += CsvField(fields[i]);
    }
    line += QLatin1String("\r\n");
    return line;
}

QString SpreadsheetText(const QString& text)
{
    if (text.isEmpty())
        return text;
    switch (text.front().unicode()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r':
        return QLatin1Char('\'') + text;
    default:
        return text;
    }
}

CsvFileWriter::CsvFileWriter(const QString& path) : file_(path) {}

bool CsvFileWriter::open()
{
    if (!file_.open(QIODevice::WriteOnly)) {
        fail();
        return false;
    }
    // A short write of the three-byte byte-order mark leaves the file open but makes open return
    // false.
    static const char bom[] = "\xEF\xBB\xBF";
    if (file_.write(bom, 3) != 3)
        fail();
    return error_.isEmpty();
}

void CsvFileWriter::writeRecord(const QStringList& fields)
{
    if (!error_.isEmpty())
        return;
    const QByteArray bytes = CsvRecord(fields).toUtf8();
    if (file_.write(bytes) != bytes.size())
        fail();
}

bool CsvFileWriter::commit()
{
    if (!error_.isEmpty()) {
        file_.cancelWriting();   // the temporary file goes with the writer
        return false;
    }
    if (!file_.commit()) {
        fail();
        return false;
    }
    return true;
}

void CsvFileWriter::fail()
{
    // Later failures leave the first message in place; a fixed text stands in when QSaveFile gives
    // none.
    if (error_.isEmpty())
        error_ = file_.errorString().isEmpty() ? QStringLiteral("unknown error") : file_.errorString();
}

QVector<CsvInputRecord> ParseCsv(QStringView text, QChar separator)
{
    QVector<CsvInputRecord> records;
    CsvInputRecord record;
    QString field;
    int line = 1;
    bool quoted = false;      // inside a quoted field
    bool atFieldStart = true;
    bool recordOpen = false;  // something of the current record has been read
    const auto endField = [&] {
        record.fields << field;
        field.clear();
        atFieldStart = true;
    };
    const auto endRecord = [&] {
        endField();
        records << record;
        record = CsvInputRecord();
        recordOpen = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A record's line is the line of its first character, taken before any break inside it.
        if (!recordOpen) {
            record.line = line;
            recordOpen = true;
        }
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // In quotes, a doubled quote adds one quote; a lone one ends quoting, and later
                // characters join the same field.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
                continue;
            }
            // A break inside quotes stays in the field but advances the line; CR LF counts once,
            // at its LF.
            if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))))
                ++line;
            field += c;
            continue;
        }
        if (c == QLatin1Char('"') && atFieldStart) {
            quoted = true;
            atFieldStart = false;
        } else if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF is skipped as one break, so it ends one record, not two.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++line;
            endRecord();
        } else {
            field += c;
            atFieldStart = false;
        }
    }
    // Text not ending in a break still hands up its final record.
    if (recordOpen)
        endRecord();
    return records;
}
