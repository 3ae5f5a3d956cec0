#include "print/pdf_documents.h"

#include <QDir>

PdfOutcome WriteAccountSlipsPdf(const QVector<AccountSlip>& slips, const QString& heading, const QString& path)
{
    Q_UNUSED(slips);
    Q_UNUSED(heading);
    PdfOutcome out;
    out.problem = QStringLiteral("无法写出 %1：这一版程序还不能生成 PDF").arg(QDir::toNativeSeparators(path));
    return out;
}
