#include "ui/common/fonts.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutions()
{
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    for (const char* family : {"微软雅黑", "黑体", "幼圆"})
        QFont::insertSubstitution(QString::fromUtf8(family), sans);
    for (const char* family : {"宋体", "华文行楷"})
        QFont::insertSubstitution(QString::fromUtf8(family), serif);
}
