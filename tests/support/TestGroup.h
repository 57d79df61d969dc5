#pragma once
// A folder's test classes built as one program (tavaro_add_test_group in tests/CMakeLists.txt): the
// build forces this header into each of its sources, so that a file's usual QTEST_MAIN(...) line
// registers its class instead of defining main(). The group's main (TestGroupMain.cpp) makes the one
// application and runs every class in turn, as the separate programs did; one unit and one link
// instead of one per class is what the cold build saves.
#include <QTest>

namespace testgroup {

struct Entry
{
    const char* name;
    void (*initMain)();
    int (*run)(int argc, char** argv);
};

// keeps the class for the group's main; the value only gives the registration a variable to initialise
bool add(const Entry& entry);

}  // namespace testgroup

#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN

#define TAVARO_TEST_GROUP_ENTRY(TestObject)                                                          \
    namespace {                                                                                      \
    [[maybe_unused]] const bool tavaroTestGroup_##TestObject = ::testgroup::add(                     \
        {#TestObject, &QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain) < TestObject >,           \
         [](int argc, char** argv) {                                                                 \
             TestObject tc;                                                                          \
             QTEST_SET_MAIN_SOURCE_PATH                                                              \
             return QTest::qExec(&tc, argc, argv);                                                   \
         }});                                                                                        \
    }

#define QTEST_MAIN(TestObject) TAVARO_TEST_GROUP_ENTRY(TestObject)
#define QTEST_GUILESS_MAIN(TestObject) TAVARO_TEST_GROUP_ENTRY(TestObject)
#define QTEST_APPLESS_MAIN(TestObject) TAVARO_TEST_GROUP_ENTRY(TestObject)
