/*
 * Writes the teacher's PDFs by handing plain page data to a drawing module loaded at run time,
 * then saving the bytes it returns. One shared PdfModule holds the module's state. Write locks its
 * mutex, loads the module through LoadedDrawing on first use and draws, still under the lock.
 * After the lock is released, it saves the bytes through QSaveFile. UsePdfModule points at a new
 * path and clears that state, so the next document loads it afresh.
 */
#include "print/pdf_documents.h"

#include <QDir>
#include <QLibrary>
#include <QMutex>
#include <QSaveFile>
#include <memory>

#include "core/program_paths.h"
#include "print/pdf_module.h"

namespace {

// The module, loaded once. A library once loaded stays (Pango and fontconfig keep threads
// and caches that do not survive being unloaded); a module path set later is loaded beside it.
struct PdfModule {
    QMutex mutex;   // one document at a time: fontconfig and Pango's font map are shared
    QString path;
    bool tried = false;
    QString error;
    std::unique_ptr<QLibrary> library;
    PdfDrawing* drawing = nullptr;
};

PdfModule& Module()
{
    static PdfModule module;
    return module;
}

// Called with the mutex held.
PdfDrawing* LoadedDrawing(PdfModule& m)
{
    // Once tried, a failed load is not retried: each later document gets a null drawing and the
    // stored error, until UsePdfModule clears tried.
    if (m.tried)
        return m.drawing;
    m.tried = true;
    if (m.path.isEmpty())
        m.path = LocateProgramPaths(ExecutableFolder()).pdfModule;
    m.library = std::make_unique<QLibrary>(m.path);
    // resolve loads the library if it is not loaded yet; a null result leaves errorString for the
    // message below.
    const auto make = reinterpret_cast<PdfDrawingFunction>(m.library->resolve(kPdfDrawingSymbol));
    if (!make) {
        m.error = m.library->errorString();
        return nullptr;
    }
    m.drawing = make();
    return m.drawing;
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

template <class Draw>
PdfOutcome Write(const QString& path, Draw draw)
{
    PdfOutcome outcome;
    DrawnPdf drawn;
    {
        PdfModule& m = Module();
        QMutexLocker lock(&m.mutex);
        PdfDrawing* drawing = LoadedDrawing(m);
        if (!drawing) {
            outcome.problem = QStringLiteral("不能生成 PDF 文件 %1：程序的 PDF 模块 %2 无法加载，请重新安装本程序。（%3）")
                                  .arg(Native(path), Native(m.path), m.error);
            return outcome;
        }
        // The lock covers only the drawing; the file is written after this block without it, so a
        // slow disk does not hold back other documents.
        drawn = draw(*drawing);
    }
    if (!drawn.problem.isEmpty()) {
        outcome.problem = QStringLiteral("不能生成 PDF 文件 %1。（%2）").arg(Native(path), drawn.problem);
        return outcome;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it only on commit, so a short write or a
    // failed commit leaves any earlier file of that name untouched.
    if (file.open(QIODevice::WriteOnly) && file.write(drawn.bytes) == drawn.bytes.size() && file.commit()) {
        outcome.ok = true;
        outcome.pages = drawn.pages;
        return outcome;
    }
    outcome.problem = QStringLiteral("文件 %1 不能写入：请检查文件夹是否存在、能否写入，磁盘是否已满。（%2）")
                          .arg(Native(path), file.errorString());
    return outcome;
}

}   // namespace

void UsePdfModule(const QString& modulePath)
{
    PdfModule& m = Module();
    QMutexLocker lock(&m.mutex);
    if (m.path == modulePath)
        return;
    m.path = modulePath;
    m.tried = false;
    m.error.clear();
    m.drawing = nullptr;
    m.library.reset();   // the library stays loaded, see PdfModule
}

PdfOutcome WriteReportPdf(const PrintReport& report, const QString& path)
{
    return Write(path, [&](PdfDrawing& drawing) { return drawing.report(report); });
}

PdfOutcome WriteAccountSlipsPdf(const QVector<AccountSlip>& slips, const QString& heading, const QString& path)
{
    PrintCardSheet sheet;
    sheet.documentTitle = heading;
    sheet.heading = heading;
    sheet.note = QStringLiteral("第一次登录时须改为自己的新密码（至少 6 位）。请勿给别人看。");
    sheet.pageNumbers = QStringLiteral("第 %1 页，共 %2 页");
    for (const AccountSlip& s : slips) {
        PrintCard card;
        card.fields = {{QStringLiteral("班级："), s.className},
                       {QStringLiteral("姓名："), s.name},
                       {QStringLiteral("学号："), s.number},
                       {QStringLiteral("初始密码："), s.password}};
        // Index into fields, counted from 0: the password line, which the module sets bold in its
        // monospaced family at 15 points.
        card.emphasised = 3;
        sheet.cards << card;
    }
    return Write(path, [&](PdfDrawing& drawing) { return drawing.cards(sheet); });
}
