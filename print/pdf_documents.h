#pragma once
// Printable documents the teacher hands out or files: the slips with the students' first
// passwords and reports such as an exam's results. The callers describe what goes on the
// pages in plain data; a PDF module beside the program (cairo and Pango, with the text
// maps that let a search or a copy read every character back) draws it. The module and
// its libraries are loaded on the first document, so the program's start does not pay for
// them. No widgets here.
#include <QString>
#include <QStringList>
#include <QVector>

// One student's slip, to be cut out and handed over.
struct AccountSlip {
    QString className;  // 班级
    QString name;       // 姓名
    QString number;     // 学号
    QString password;   // 初始密码
};

struct PdfOutcome {
    bool ok = false;
    QString problem;  // in Chinese, naming the file, when !ok
    int pages = 0;
};

// Many slips to an A4 page, each with 班级, 姓名, 学号 and 初始密码, under `heading`. Written
// through a temporary file renamed into place: on failure an earlier file of that name stays.
PdfOutcome WriteAccountSlipsPdf(const QVector<AccountSlip>& slips, const QString& heading, const QString& path);

// ---- reports: titled sections with a table ----

enum class CellAlign { Left, Centre, Right };

struct PrintTable {
    QStringList header;          // repeated at the top of every page the table runs over
    QVector<CellAlign> align;    // per column; missing ones are centred
    QVector<QStringList> rows;   // a cell too wide for its column wraps within it
};

// A section starts on a page of its own.
struct PrintSection {
    QString title;         // large and centred, on the section's first page
    QStringList lines;     // under the title, on the first page
    QString continued;     // at the top of each further page of the section
    PrintTable table;
    QStringList closing;   // under the table, once it has ended
};

struct PrintReport {
    QString documentTitle;   // the title a PDF viewer shows
    QVector<PrintSection> sections;
    QString footer;          // bottom left of every page
    // Bottom right of every page: %1 the page, %2 the pages of the whole document.
    QString pageNumbers = QStringLiteral("第 %1 页，共 %2 页");
};

// A4 portrait. Written through a temporary file renamed into place, as the slips are.
PdfOutcome WriteReportPdf(const PrintReport& report, const QString& path);

// The PDF module to load on the first document. The program sets its own; when nothing
// has, it is looked for where the running program's files are (see ProgramPaths).
void UsePdfModule(const QString& modulePath);
