#pragma once
// The version part of the window captions: " 版本序號：" + the program's version + " 更新時間:" +
// the date and time of the program file. Every screen that shows its version uses this one text.

#include <QString>

QString VersionCaption();
