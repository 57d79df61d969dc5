// The library's entry points for the component registration (ComponentRegistry.h): the factory
// gives a new fFrame as a QWidget*, without a parent.

#include "ComponentRegistry.h"
#include "fFrame.h"

namespace {
const char* const kFrameClass = "Panelyx.fFrame";
} // namespace

extern "C" __attribute__((visibility("default"))) void* tavaro_panelyx_create(const char* className)
{
    if (QString::fromUtf8(className).compare(QLatin1String(kFrameClass), Qt::CaseInsensitive) != 0)
        return nullptr;
    return static_cast<QWidget*>(new panelyx::fFrame);
}

extern "C" __attribute__((visibility("default"))) int tavaro_panelyx_register()
{
    const QString self = tav::components::libraryPathOf(reinterpret_cast<const void*>(&tavaro_panelyx_create));
    return tav::components::registerClass(QString::fromLatin1(kFrameClass), self,
                                          QStringLiteral("tavaro_panelyx_create"))
               ? 0
               : 1;
}

extern "C" __attribute__((visibility("default"))) int tavaro_panelyx_unregister()
{
    const QString self = tav::components::libraryPathOf(reinterpret_cast<const void*>(&tavaro_panelyx_create));
    return tav::components::unregisterLibrary(self) ? 0 : 1;
}
