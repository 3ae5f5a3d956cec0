#pragma once
// Between the printing library and the PDF module it loads (libkeyvora-pdf.so): the module
// draws plain descriptions into the bytes of a PDF and knows nothing of files or of the
// program; the library writes the bytes and words the problems. Both sides are built from
// the same tree with the same compiler and Qt, so Qt types cross freely.
#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

#include "print/pdf_documents.h"

// Cards cut out of A4 sheets, many to a page, with dashed lines to cut along.
struct PrintCard {
    // Label and value, one line each ("班级：" "会计一班").
    QVector<QPair<QString, QString>> fields;
    // The value of this field is printed large in a font that tells 0 from O and 1 from l.
    int emphasised = -1;
};

struct PrintCardSheet {
    QString documentTitle;
    QString heading;      // at the top of every card
    QString note;         // small, at the foot of every card
    QVector<PrintCard> cards;
    QString pageNumbers;  // as PrintReport's
};

struct DrawnPdf {
    QByteArray bytes;
    int pages = 0;
    QString problem;   // the drawing library's own words, when it failed
};

class PdfDrawing {
public:
    virtual ~PdfDrawing() = default;
    virtual DrawnPdf report(const PrintReport& report) = 0;
    virtual DrawnPdf cards(const PrintCardSheet& sheet) = 0;
};

// The one function the module exports: its drawing, which lives as long as the process.
extern "C" using PdfDrawingFunction = PdfDrawing* (*)();
inline constexpr const char* kPdfDrawingSymbol = "keyvora_pdf_drawing";
inline constexpr const char* kPdfModuleFileName = "libkeyvora-pdf.so";
