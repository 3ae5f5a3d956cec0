#pragma once
// An exam's ranked results as files for the teacher: a CSV table for a spreadsheet (the
// same rules as the statistics export: UTF-8 with a byte-order mark, RFC 4180, typed texts
// kept from being taken for formulas, figures rounded as shown), and a printable PDF report,
// one page per class: the class, the exam and its settings, the ranked table and the number
// of each grade, in Chinese with its font embedded. No widgets here.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include "core/exam/exam.h"
#include "core/exam/exam_results.h"
#include "ui/stats/statistics_export.h"

// 考试, 班级, 名次, 学号, 姓名, 每小时击键, 正确率(%), 成绩, 等级, 考试次数, 开始时间, 结束时间.
QStringList ExamResultsCsvHeader();
QStringList ExamResultsCsvRecord(const Exam& exam, const RankedResult& result);

// The cells of one result as the results table and the report show them: 名次 ("" when
// unranked), 姓名, 每小时击键, 正确率, 成绩, 等级 (with 迟交, or UnrankedText), 开始时间, 结束时间.
QStringList ResultCells(const RankedResult& result, bool examOver);
// Whether an exam's results are final: it has been closed.
inline bool ExamOver(const Exam& exam) { return exam.state == ExamState::Closed; }
// A server time as the tables show it: "2026-03-20 09:05:12", empty for none.
QString ExamTimeText(const QDateTime& time);

// "考试成绩_期中考试_会计一班.csv" (or .pdf), fit for a file name.
QString ExamResultsFileName(const Exam& exam, const QString& suffix);

// Both write through a temporary file renamed into place: on failure an earlier file of that
// name is untouched and `problem` says why. `rows` counts the results written.
ExportOutcome ExportExamResultsCsv(const Exam& exam, const QVector<RankedResult>& results, const QString& path);
// `drills` tell which settings the exam's drill takes, for the report's line of settings.
ExportOutcome ExportExamResultsPdf(const Exam& exam, const QVector<RankedResult>& results, const QString& path,
                                   const QDateTime& printedAt, const DrillList& drills);
