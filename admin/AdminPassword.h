#pragma once
// The administrator password, kept in "system pass" as the standard Base64 of its UTF-8 bytes.
// An empty or missing key means no password is set. The comparison is on the encoded texts, so
// it is exact and case-sensitive.

#include <QString>

class Settings;

class AdminPassword final
{
public:
    enum class Result { Accepted, Refused, Cancelled };

    // Single line: the settings file holds one line per value, and a password of up to 57 bytes
    // (the length of one 76-character Base64 line) encodes the same either way.
    static QString encode(const QString& password);
    // The stored text decoded back to the password; line breaks and blanks in it are ignored.
    static QString decode(const QString& stored);

    // The stored text ("" when no password is set).
    static QString stored(const Settings& settings);
    static bool isSet(const Settings& settings);

    // Accepted when the typed text encodes to the stored text, else Refused.
    static Result check(const QString& typed, const QString& stored);
};
