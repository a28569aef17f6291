#pragma once
// Each folder's test executable is made of several tst_*.cpp files; every file registers its
// test classes here with TOLVIN_TEST and the shared main runs them all.
//
// Usage, at the end of a test file:
//     TOLVIN_TEST(TestSomething)
//     #include "tst_something.moc"
//
// Arguments: `-class Name` runs only that class; other arguments go to QTest as usual.

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace TestRegistry {
struct Entry {
    const char* name;
    std::function<std::unique_ptr<QObject>()> make;
};
std::vector<Entry>& entries();
inline bool add(const char* name, std::function<std::unique_ptr<QObject>()> make)
{
    entries().push_back({name, std::move(make)});
    return true;
}
} // namespace TestRegistry

#define TOLVIN_TEST(Class)                                                                              \
    static const bool tolvin_registered_##Class =                                                        \
        TestRegistry::add(#Class, [] { return std::unique_ptr<QObject>(new Class); });
