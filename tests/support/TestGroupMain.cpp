// The main of a test group (TestGroup.h): every registered class runs, in the order of registration, in
// one application made as QTEST_MAIN makes it; the program fails when any class failed.
// TAVARO_TEST_CLASS names one class to run alone.
#include "TestGroup.h"

#include "EntryBehaviour.h"

#include <QApplication>

#include <vector>

namespace testgroup {

namespace {
std::vector<Entry>& entries()
{
    static std::vector<Entry> list;  // filled while the sources' registrations initialise
    return list;
}
}  // namespace

bool add(const Entry& entry)
{
    entries().push_back(entry);
    return true;
}

}  // namespace testgroup

int main(int argc, char* argv[])
{
    for (const auto& e : testgroup::entries())
        e.initMain();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // the program's own start-up feel, so windows are tested as the user meets them
    tav::prepareApplication();
    int failed = 0;
    // TAVARO_TEST_CLASS=<class> runs that class of the group alone (its functions named as usual)
    const QByteArray only = qgetenv("TAVARO_TEST_CLASS");
    for (const auto& e : testgroup::entries()) {
        if (!only.isEmpty() && only != e.name)
            continue;
        if (testgroup::entries().size() > 1)
            qInfo("=== %s", e.name);
        if (e.run(argc, argv) != 0)
            failed = 1;
    }
    return failed;
}
