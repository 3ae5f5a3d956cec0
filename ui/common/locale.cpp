/*
 * Sets Chinese (China) as the default locale and installs Qt's own Chinese translations when they
 * can be found.
 */
#include "ui/common/locale.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallChineseLocale(QApplication& app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(&app);
    // Looks in Qt's translations folder for a qtbase file named for the locale joined by an
    // underscore, such as qtbase_zh_CN.
    if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;   // without the translations the toolkit's words stay English
}
