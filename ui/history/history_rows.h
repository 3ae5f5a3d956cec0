#pragma once
// What the history viewer shows: its header texts and the cells of one recorded session.
// No widgets here.
#include <QString>
#include <QStringList>
#include <array>

#include "store/history_store.h"

inline constexpr int kHistoryColumnCount = 15;   // column 0 is the empty fixed column

// The grid's format: "|" separates the columns, a leading "^" centres one; the rest of a
// field, blanks included, is its header text and sets its first width.
inline const QString kHistoryGridFormat = QStringLiteral(
    "^|^序号^|^ 记录时间 |^  班级  |^  姓名  |^   形式  |^模块|^  范围  |^难度|^整数位数|^小数位数|^ 持续时间 "
    "|^ √ |^ ×  |^ 成绩   ");

// The 15 header texts of kHistoryGridFormat, blanks kept.
QStringList HistoryHeaderTexts();

// Cells of grid columns 2..14 from the values ReadHistoryRows hands (same order). NULL shows
// empty; 0 integer digits and 9 decimal digits show "随机"; numbers in shortest form, the
// score as the single-precision number it was recorded as.
std::array<QString, 13> FormatHistoryCells(const Row& values);

// A row whose 记录时间 is NULL or empty stays blank and takes no number.
bool IsBlankHistoryDate(const QVariant& recordedOn);
