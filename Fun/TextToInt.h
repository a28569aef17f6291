#pragma once

#include <QString>

class Prompter;

// The trimmed text as an integer; empty gives 0. A text that is not a number gives 0 and,
// when a prompter is given, shows "編號：:<kind>\n<error>" to the operator.
int TextToInt(const QString& text, Prompter* prompter = nullptr);
