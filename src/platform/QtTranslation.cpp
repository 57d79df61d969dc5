#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tav {

bool installQtTranslations()
{
    static bool installed = false;
    static bool baseFound = false;
    if (installed || !QCoreApplication::instance())
        return baseFound;
    installed = true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qtbase carries the widgets' and the print support's texts; the serial port has its own
    for (const char* module : {"qtbase", "qtserialport"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QLatin1String(module) + QLatin1String("_zh_CN"), folder)) {
            QCoreApplication::installTranslator(translator);
            if (qstrcmp(module, "qtbase") == 0)
                baseFound = true;
        } else {
            delete translator;
        }
    }
    return baseFound;
}

} // namespace tav
