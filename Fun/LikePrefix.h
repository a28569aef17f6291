#pragma once
// The one builder of "begins with" patterns for LIKE. A key that holds "%" or "_" (a workshop
// number from outside, say) must match itself only, not every row: both and the escape
// character are escaped, and the statement says which escape character it uses:
//
//     "... where INDEX_KEY LIKE ? ESCAPE '\' ..." bound with LikePrefix(key)
//
// SQLite has no default escape character, so the clause is always written; PostgreSQL's default
// is the same backslash. An empty key would match everything; it gives a null value instead,
// which matches nothing.

#include <QString>
#include <QVariant>

// `prefix` with "\", "%" and "_" escaped, followed by "%". A null QVariant for an empty prefix.
QVariant LikePrefix(const QString& prefix);

// `text` with "\", "%" and "_" escaped (for patterns that are not plain prefixes).
QString LikeEscaped(const QString& text);
