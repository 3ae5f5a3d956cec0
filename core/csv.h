#pragma once
// Comma-separated text as spreadsheets read it (RFC 4180), written to a file that appears
// whole or not at all, and read back. No widgets here.
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QVector>

// One field: as it is, or in double quotes (a quote inside doubled) when it holds a comma,
// a quote, a carriage return or a line feed. 王"小"明 → "王""小""明"; a,b → "a,b".
QString CsvField(const QString& text);

// A record: the fields joined by commas, ended by CR LF.
QString CsvRecord(const QStringList& fields);

// A text a person typed (a name, a class), kept from being taken for a formula by a
// spreadsheet: one that starts with = + - @ or a tab or carriage return gets a leading
// apostrophe, which the spreadsheet shows as text. Anything else stays as it is.
QString SpreadsheetText(const QString& text);

// Writes a CSV file in UTF-8 with a byte-order mark (so that a spreadsheet reads the
// Chinese text as such) into a temporary file in the target folder, renamed into place by
// commit(): a failed or abandoned export leaves any earlier file of that name untouched.
class CsvFileWriter {
public:
    explicit CsvFileWriter(const QString& path);
    // Opens the temporary file and writes the byte-order mark; false on failure.
    bool open();
    void writeRecord(const QStringList& fields);
    // Renames the finished file into place; false on any failure so far.
    bool commit();
    // What went wrong first, in the system's words.
    QString errorString() const { return error_; }

private:
    void fail();
    QSaveFile file_;
    QString error_;
};

// One record read from a CSV text, with the line of the text it starts on (counted from 1),
// so that a message can point the user at it.
struct CsvInputRecord {
    int line = 0;
    QStringList fields;
};

// The records of a CSV text as spreadsheets write it: fields split at `separator`, a field
// in double quotes may hold separators, line breaks and doubled quotes; records end at CR LF,
// LF or CR. A quote inside an unquoted field is kept as it is, and a quoted field left open
// runs to the end of the text. An empty line is a record with one empty field; the line
// break after the last record makes no record of its own.
QVector<CsvInputRecord> ParseCsv(QStringView text, QChar separator = QLatin1Char(','));
