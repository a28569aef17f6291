#pragma once
// Operator messages for failed file and database work: what failed and what to do, in Chinese,
// with the engine's own text after it for support. The engine's text never stands alone.

#include <QString>

// "<what>：<cause and remedy>" followed by a line feed and the engine's text (when there is one).
// A text of our own (Chinese) is shown as the cause. The cause is read from the engine's text: read-only file or database, not a database, disk
// full, a folder that cannot be created; anything else says that the database refused the work.
QString ErrorText(const QString& what, const QString& engineText);

// The cause and remedy alone, for an engine text (empty engine text: "").
QString ErrorCause(const QString& engineText);
