#include "tests/support/TestRegistry.h"

// A function-local static is constructed on first call, so TOLVIN_TEST registrations running in
// other files' static initializers work in any initialization order.
std::vector<TestRegistry::Entry>& TestRegistry::entries()
{
    static std::vector<Entry> list;
    return list;
}
