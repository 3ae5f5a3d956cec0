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
    if (error_.isEmpty())
        error_ = file_.errorString().isEmpty() ? QStringLiteral("unknown error") : file_.errorString();
}
