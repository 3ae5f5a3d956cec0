/*
 * Registers the program's interface font faces, then maps the classic Chinese font names the
 * windows ask for onto Noto CJK families, with the interface family tried first for the sans
 * names.
 */
#include "ui/common/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace {
// Both faces or neither: with the regular face alone, bold captions would be thickened by hand.
bool RegisterInterfaceFont(const QString& folder)
{
    const int regular = QFontDatabase::addApplicationFont(folder + QStringLiteral("/KeyvoraUI-Regular.otf"));
    const int bold = QFontDatabase::addApplicationFont(folder + QStringLiteral("/KeyvoraUI-Bold.otf"));
    if (regular >= 0 && bold >= 0)
        return true;
    // When only one face registered, it is removed again, so the family is either complete or
    // absent.
    for (const int id : {regular, bold})
        if (id >= 0)
            QFontDatabase::removeApplicationFont(id);
    return false;
}
}   // namespace

void InstallFontSubstitutions(const QString& interfaceFontFolder)
{
    QStringList sans{QStringLiteral("Noto Sans CJK SC")};
    // An empty folder or a failed registration leaves Noto Sans CJK SC as the only sans
    // substitute.
    if (!interfaceFontFolder.isEmpty() && RegisterInterfaceFont(interfaceFontFolder))
        sans.prepend(QString::fromLatin1(kInterfaceFontFamily));
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    for (const char* family : {"微软雅黑", "黑体", "幼圆"})
        QFont::insertSubstitutions(QString::fromUtf8(family), sans);
    for (const char* family : {"宋体", "华文行楷"})
        QFont::insertSubstitution(QString::fromUtf8(family), serif);
}
