// The library's entry points: the factory and the register/unregister entries of the component
// registration (ComponentRegistry.h).

#include "ComponentRegistry.h"
#include "DbCoreObject.h"

namespace {
const char* const kDbCoreClass = "Pelvan.DbCore";
const char* const kFactory = "tavaro_pelvan_create";
} // namespace

extern "C" __attribute__((visibility("default"))) void* tavaro_pelvan_create(const char* className)
{
    // The name is matched without regard to case, and a name other than the one registered below
    // yields null.
    if (QString::fromUtf8(className).compare(QLatin1String(kDbCoreClass), Qt::CaseInsensitive) != 0)
        return nullptr;
    // The pointer passes through the interface type before it becomes void*, so a caller has to
    // cast it back to pelvan::DbCore; the object is on the heap and the caller's to delete.
    return static_cast<pelvan::DbCore*>(new pelvan::DbCoreObject);
}

extern "C" __attribute__((visibility("default"))) int tavaro_pelvan_register()
{
    const QString self = tav::components::libraryPathOf(reinterpret_cast<const void*>(&tavaro_pelvan_create));
    // True from the registry turns into 0, the usual success code of a C entry.
    return tav::components::registerClass(QString::fromLatin1(kDbCoreClass), self, QString::fromLatin1(kFactory)) ? 0 : 1;
}

extern "C" __attribute__((visibility("default"))) int tavaro_pelvan_unregister()
{
    const QString self = tav::components::libraryPathOf(reinterpret_cast<const void*>(&tavaro_pelvan_create));
    return tav::components::unregisterLibrary(self) ? 0 : 1;
}
