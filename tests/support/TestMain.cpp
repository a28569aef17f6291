#include "tests/support/TestRegistry.h"

#include <QApplication>
#include <QTest>

std::vector<TestRegistry::Entry>& TestRegistry::entries()
{
    static std::vector<Entry> list;
    return list;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    QString only;
    const int at = args.indexOf(QStringLiteral("-class"));
    if (at >= 0 && at + 1 < args.size()) {
        only = args.at(at + 1);
        args.remove(at, 2);
    }
    int failed = 0;
    for (const auto& e : TestRegistry::entries()) {
        if (!only.isEmpty() && only != QLatin1String(e.name))
            continue;
        auto obj = e.make();
        failed += QTest::qExec(obj.get(), args);
    }
    return failed == 0 ? 0 : 1;
}
