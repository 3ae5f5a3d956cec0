#pragma once
// Printable documents the teacher hands out or files: the slips with the students' first
// passwords and an exam's results. They are drawn by a PDF library that is loaded on first
// use, so the program's start does not pay for it. No widgets here.
#include <QString>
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
