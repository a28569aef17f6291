#include "Fun/ui/QtTexts.h"

#include <QCoreApplication>

// The context and texts under which Qt's standard buttons are translated.
QString QtOkText()
{
    return QCoreApplication::translate("QPlatformTheme", "OK");
}

QString QtCancelText()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}
