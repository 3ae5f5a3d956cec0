#pragma once
// Reading the text of an imported file: its encoding, its lines, and the title and declared
// line of a block of figures. Plain rules, for the import of blocks and of a roster alike.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// The next line of `text` from `pos` (CR LF, CR or LF ends it); nullopt past the end.
std::optional<QStringView> NextImportLine(QStringView text, qsizetype& pos);

// The file's text: UTF-8 (with or without BOM), UTF-16 with a BOM, or else GB18030, the
// encoding of text files saved on Chinese Windows. nullopt when it is none of these.
std::optional<QString> DecodeImportText(const QByteArray& bytes);

// Line 1 is a usable title: 1 to 50 characters.
bool IsImportTitle(QStringView line);

// The three values declared by line 2; nullopt when "小数", "整数" and "数据个数" do not
// first occur at character positions 2, 7 and 11 or later.
struct DeclaredValues {
    double decimals = 0, integers = 0, count = 0;
};
std::optional<DeclaredValues> ReadDeclaredLine(const QString& line);

// The figure lines (the text after line 2) joined into one block text. A line end separates
// two figures as a blank does: a blank is put between two lines unless one is there already,
// so a file whose lines end with a blank gives exactly the text it always gave.
QString JoinFigureLines(QStringView linesText);
