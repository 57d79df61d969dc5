#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tav {
namespace {
namespace qt_translation {

// Qt reads the operating system's time format once, when the application object is made; a
// translator or a default locale set later does not reach it. So the choice is made as the program
// is loaded, before its main function runs.
// The time format writes the dates, the messages' language the units of sizes ("字节", not "bytes").
const bool chineseTimeFormat = [] {
    if (!qEnvironmentVariableIsEmpty("LC_ALL"))
        return false;
    for (const char* category : {"LC_TIME", "LC_MESSAGES"})
        if (!qgetenv(category).startsWith("zh"))
            qputenv(category, "zh_CN.UTF-8");
    return true;
}();

// The texts of Qt's file icon provider (the kind column of the file dialog), which qtbase's
// catalogue does not carry.
class FileKindTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0)
            return {};
        static const struct
        {
            const char* source;
            const char* chinese;
        } words[] = {{"Folder", "文件夹"},     {"File Folder", "文件夹"}, {"File", "文件"},
                     {"%1 File", "%1 文件"},   {"Drive", "驱动器"},       {"Alias", "替身"},
                     {"Shortcut", "快捷方式"}, {"Computer", "计算机"}};
        for (const auto& w : words)
            if (qstrcmp(sourceText, w.source) == 0)
                return QString::fromUtf8(w.chinese);
        return {};
    }
};

} // namespace qt_translation
} // namespace

bool installQtTranslations()
{
    static bool installed = false;
    static bool baseFound = false;
    if (installed || !QCoreApplication::instance())
        return baseFound;
    installed = true;
    Q_UNUSED(qt_translation::chineseTimeFormat)
    // the kinds of files the file dialog lists are the MIME database's names in the default locale
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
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
    QCoreApplication::installTranslator(new qt_translation::FileKindTranslator(QCoreApplication::instance()));
    return baseFound;
}

} // namespace tav
