// The runner main, compiled into every test executable: screen tests (TOLVIN_TEST_SCREENS)
// need a QApplication, logic tests a QGuiApplication only (images, fonts and PDFs, no widgets).
#include "tests/support/TestRegistry.h"

#include <QTest>
#ifdef TOLVIN_TEST_SCREENS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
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
