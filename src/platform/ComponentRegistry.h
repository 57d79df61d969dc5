#pragma once
// Creating the component libraries' classes by name (Pelvan.DbCore, Sheetport.ldExcel,
// Panelyx.fFrame) without linking them: a registration file maps each class name to its library
// and the library's factory, and a program loads the library with QLibrary when it first creates
// one of its classes. Class names compare without regard to letter case.
//
// A component library exports, with C linkage, a factory `void* <prefix>_create(const char* name)`
// (the new object, owned by the caller, or nullptr for a name it does not make) and the entries
// `int <prefix>_register()` / `int <prefix>_unregister()` that write and remove its own lines
// through registerClass()/unregisterLibrary() below (0 on success).
//
// The file lives in the user's configuration folder (Tavaro/components.conf); the environment
// variable TAVARO_COMPONENTS names another file (tests, side-by-side installs). One line a class:
// "<class name><TAB><library path><TAB><factory symbol>".

#include <QString>
#include <memory>

namespace tav::components {

QString registryPath();
bool registerClass(const QString& className, const QString& libraryPath, const QString& factorySymbol,
                   QString* error = nullptr);
// Removes every class of that library; true when the file holds none afterwards.
bool unregisterLibrary(const QString& libraryPath, QString* error = nullptr);
// Loads a library and runs its register (or unregister) entry, as an installer would.
bool runRegistrationEntry(const QString& libraryPath, const QString& entrySymbol, QString* error = nullptr);
// Path of the shared library that holds `address` (a library's own path, for its register entry).
QString libraryPathOf(const void* address);

// A new object of the class, from its registered library's factory; nullptr and the reason in
// `error` when the class is not registered or its library cannot be loaded.
void* createRaw(const QString& className, QString* error = nullptr);

template <class T> std::unique_ptr<T> create(const QString& className, QString* error = nullptr)
{
    return std::unique_ptr<T>(static_cast<T*>(createRaw(className, error)));
}

} // namespace tav::components
