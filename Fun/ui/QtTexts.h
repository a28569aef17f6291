#pragma once
// Qt's own button texts, through Qt's translations like those of its standard dialogs, so the
// program's own dialogs read the same ("確定", "取消" with the Chinese translations loaded).

#include <QString>

QString QtOkText();
QString QtCancelText();
