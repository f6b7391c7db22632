#include "platform/chinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtDebug>

namespace chinese {

void install(QCoreApplication& app)
{
    // Widgets take the default locale when they are made: month and day names, number forms.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));

    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        QCoreApplication::installTranslator(translator);
        return;
    }
    // The program still works, with Qt's own buttons in English; say why for whoever installs it.
    qWarning("Qt's Chinese translations were not found in %s (package qt6-translations-l10n)", qPrintable(folder));
    delete translator;
}

} // namespace chinese
