#pragma once
// Small text helpers shared by the search boxes and the flag strings.

#include <QString>
#include <QStringList>

QString TextBeforeColon(const QString& text); // trimmed text before the first ":", or all of it
QString TextAfterColon(const QString& text);  // trimmed text after the first ":", or all of it
QString TextAfterArrow(const QString& text);  // trimmed, at most 30 characters after "->", or all of it
QString TextBeforeArrow(const QString& text); // trimmed text before "->", empty when there is none

// For each position of base, a character of overlay that is neither "0" nor blank replaces it.
QString OverlayNonZero(const QString& base, const QString& overlay);

// Pieces between one-character separators; every piece after the first separator comes from
// the trimmed remainder.
QStringList SplitText(const QString& text, QChar separator);

int CountChar(const QString& text, QChar c);
