#pragma once
// The history rows with their speed and accuracy as a CSV file for a teacher's spreadsheet:
// one student's rows or a whole class's, the cells as the history viewer shows them, then
// the keystrokes, seconds of work, KPH and accuracy. No widgets here.
#include <QString>
#include <QStringList>

#include "store/session_stats_store.h"

// The header record: 记录时间, 班级, 姓名, 形式, 模块, 范围, 难度, 整数位数, 小数位数, 持续时间,
// 对, 错, 成绩, 击键数, 练习秒数, 每小时击键, 正确率(%).
QStringList HistoryCsvHeader();

// The record of one row ReadExportRows hands. Texts a person typed are kept from being taken
// for formulas (SpreadsheetText); a session without figures leaves their four cells empty.
QStringList HistoryCsvRecord(const Row& values);

struct ExportOutcome {
    bool ok = false;
    int rows = 0;       // history rows written
    QString problem;    // why nothing was written, in the user's words
};

// Why an export file was not written, with the system's own words in brackets.
QString FileNotWrittenText(const QString& systemError);

// A text made fit for a file name: the characters no file name may hold here or on a Windows
// share the file may be copied to (a slash among them, and control characters) become "_".
QString SafeFileName(const QString& name);

// The file name the save dialog proposes: "练习记录_班级_姓名.csv", or "练习记录_班级.csv" for a
// whole class, with the characters no file name may hold (a slash among them) made "_".
QString ExportFileName(const ExportScope& scope);

// Writes the rows of `scope` to `path` (UTF-8 with a byte-order mark, RFC 4180), through a
// temporary file renamed into place: on failure an earlier file of that name is untouched.
ExportOutcome ExportHistoryCsv(const Database& db, const ExportScope& scope, const QString& path);
