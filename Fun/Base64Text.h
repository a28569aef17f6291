#pragma once
// Base64 with the program's own padding rule: every character is one byte (Latin-1), the text is
// padded with NULs to a multiple of three (at least three), and as many final characters as NULs
// were added become "=". (The administrator password uses standard Base64 of UTF-8 instead; the
// two agree for ASCII texts.)

#include <QString>

QString Base64EncodeText(const QString& text);

// Returns false with the error "Base64ToStr: illegal input length!" for a text shorter than 4
// characters or whose length is not a multiple of 4.
bool Base64DecodeText(const QString& text, QString* out, QString* error = nullptr);
