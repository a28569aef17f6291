#pragma once
// Rules for the identifiers that arrive from outside the program (the agency's lists, rosters and
// packages, typed numbers) and later become keys, LIKE prefixes or parts of file names. A value
// is checked against its rule before any use; a value that breaks it refuses the whole
// operation. Each check returns "" when the value is sound, else the message for the operator.

#include <QString>

// Workshop number ("講習編號"): 1 to `maxLength` ASCII letters and digits (the course number
// length setting, 11 by default).
QString WorkshopNumberProblem(const QString& number, int maxLength);
bool IsWorkshopNumber(const QString& number, int maxLength);

// Class-period key of an imported course ("index_key"): the workshop number it belongs to.
QString CoursePeriodKeyProblem(const QString& key, const QString& workshopNumber);

// Course sign key of a sign: the workshop number followed by letters, digits and ":" (the course
// code: subject code and "HH:MM"); no LIKE wildcard, separator or control character.
QString CourseSignKeyProblem(const QString& key, const QString& workshopNumber);

// Computer number ("ComputerNo", PSIO.DOOR): one or two ASCII letters or digits.
QString ComputerNumberProblem(const QString& number);

// A name of one level of a path (a file in a package, a photo name): not empty, no separator,
// no drive, not "." or "..", no control character, at most 200 characters.
QString FileNameProblem(const QString& name);
bool IsSafeFileName(const QString& name);
