#pragma once
// Recognising an old Access (Jet) file where the working database should be: the start-up
// refuses it with advice, and the legacy import (admin) reads it.

#include <QString>

// Whether the file starts like a Jet database (header "Standard Jet DB").
bool IsJetFile(const QString& path);
// What the operator is told when the working database itself is an old Access file.
QString JetWorkingDatabaseAdvice(const QString& workingPath);
