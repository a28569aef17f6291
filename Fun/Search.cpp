/*
 * Turns what the operator types into search fields into SQL fragments with bound arguments.
 * BuildCondition reads one value as IS NULL, an IN list, a leading comparison operator or a LIKE
 * prefix, binding numbers as doubles for numeric columns. BuildColumnCondition applies that to
 * each alternative of an OR. BuildFormFilter walks the inputs, takes type and column from each
 * hint, joins conditions with where and and, and sends arrow columns into a subquery attached
 * last.
 */
#include "Fun/Search.h"

#include "Fun/TextSplit.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Longest operators first, so that ">=" wins over ">" and "<=" / "<>" over "<".
const QStringList kOperators = {u">="_s, u"<="_s, u"<>"_s, u"="_s, u">"_s, u"<"_s};

QVariant numberOrText(const QString& text)
{
    // Text that does not parse stays as trimmed text: "12a" is bound as the string "12a", while "
    // 12 " binds 12.0.
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant(text.trimmed());
}

// A value typed as an SQL literal ('x' or "x") stands for x.
QString unquoted(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() >= 2) {
        const QChar q = t.front();
        // Doubled quotes inside become single: 'O''Brien' gives O'Brien.
        if ((q == u'\'' || q == u'"') && t.back() == q)
            return t.mid(1, t.size() - 2).replace(QString(2, q), QString(q));
    }
    return t;
}

enum class Type { String, Numeric, Date, Boolean };

Type typeOf(const QString& name)
{
    if (name == u"Date")
        return Type::Date;
    // Both spellings occur: parseHint gives "numeric" for a lower-case hint and "Numeric" for a
    // prefixed one.
    if (name == u"numeric" || name == u"Numeric")
        return Type::Numeric;
    if (name == u"Boolean")
        return Type::Boolean;
    return Type::String;
}

QVariant boundValue(const QString& text, Type type)
{
    return type == Type::Numeric ? numberOrText(unquoted(text)) : QVariant(unquoted(text));
}

QString leadingOperator(const QString& value)
{
    for (const QString& candidate : kOperators)
        if (value.startsWith(candidate))
            return candidate;
    return {};
}

// "IN (a, 'b', ...)" → the items; empty when the value is not such a list.
QStringList inList(const QString& value)
{
    static const QRegularExpression in(u"^IN\\s*\\((.*)\\)$"_s,
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::DotMatchesEverythingOption);
    const auto m = in.match(value);
    if (!m.hasMatch())
        return {};
    QStringList items;
    for (const QString& item : m.captured(1).split(u','))
        if (!item.trimmed().isEmpty())
            items.append(item.trimmed());
    return items;
}

QString normalisedBlanks(const QString& value)
{
    return value.simplified().toUpper();
}

// Alternatives of a value joined by " OR " (any case).
QStringList alternatives(const QString& value)
{
    static const QRegularExpression orWord(u"\\s+OR\\s+"_s, QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& piece : value.split(orWord))
        out.append(piece.trimmed());
    return out;
}

// An alternative may name the searched column before its operator ("NAME = 'b'").
QString withoutColumnName(const QString& alternative, const QString& name)
{
    if (name.isEmpty() || !alternative.startsWith(name, Qt::CaseInsensitive))
        return alternative;
    const QString rest = alternative.mid(name.size()).trimmed();
    if (!leadingOperator(rest).isEmpty() || !inList(rest).isEmpty()
        || normalisedBlanks(rest).startsWith(u"IS "_s))
        return rest;
    return alternative;
}

bool isLowerCaseHint(const QString& hint)
{
    // A lower-case Latin hint marks a numeric column: "qty" does; "Qty", a hint starting with a
    // CJK character and one without letters such as "123" do not.
    if (hint.isEmpty() || hint.at(0).unicode() > 0xff)
        return false;
    return hint == hint.toLower() && hint != hint.toUpper();
}

struct ParsedHint {
    QString type;
    QString columnPart;
};

ParsedHint parseHint(const QString& hint)
{
    // The Date:, Numeric: and Stringc: prefixes name the type; Stringc becomes "string", which
    // typeOf treats as text.
    for (const QString& prefix : {u"Date"_s, u"Numeric"_s, u"Stringc"_s})
        if (hint.startsWith(prefix + u':'))
            return {prefix == u"Stringc" ? u"string"_s : prefix, TextAfterColon(hint)};
    return {isLowerCaseHint(hint) ? u"numeric"_s : u"string"_s, hint};
}

} // namespace

SqlCondition BuildCondition(const QString& rawValue, const QString& typeName)
{
    const QString value = rawValue.trimmed();
    const Type type = typeOf(typeName);
    // Boolean values are bound as typed, with equality, before any other form is tried.
    if (type == Type::Boolean)
        return {u" = ?"_s, {value}};

    const QString upper = normalisedBlanks(value);
    // Blanks and case are normalised first, so "is  null" matches too.
    if (upper == u"IS NULL")
        return {u" IS NULL "_s, {}};
    if (upper == u"IS NOT NULL")
        return {u" IS NOT NULL "_s, {}};

    const QStringList items = inList(value);
    // Each item is unquoted and, on a numeric column, bound as a number: IN (1, 'b') gives " IN
    // (?, ?)" with two arguments.
    if (!items.isEmpty()) {
        SqlCondition out{u" IN ("_s, {}};
        for (qsizetype i = 0; i < items.size(); ++i) {
            out.sql += i == 0 ? u"?"_s : u", ?"_s;
            out.args.append(boundValue(items.at(i), type));
        }
        out.sql += u")"_s;
        return out;
    }

    const QString op = leadingOperator(value);
    if (!op.isEmpty()) {
        // For ">= 5" on a numeric column this gives " >= ? " with 5.0 bound; on a text column the
        // string "5" is bound.
        const QString rest = value.mid(op.size(), 99).trimmed();
        return {u' ' + op + (type == Type::Numeric ? u" ? "_s : u" ?"_s), {boundValue(rest, type)}};
    }
    if (type == Type::Numeric)
        return {u" = ? "_s, {numberOrText(value)}};
    // Plain text is a prefix search: "abc" binds "abc%".
    return {u" LIKE ?"_s, {QString(value + u'%')}};
}

SqlCondition BuildColumnCondition(const QString& column, const QString& name, const QString& value,
                                  const QString& typeName)
{
    const QStringList alts = alternatives(value.trimmed());
    // Fewer than two alternatives, or an empty one, leave the whole value to a single condition on
    // the column.
    if (alts.size() < 2 || alts.contains(QString()))
        return SqlCondition{column, {}} + BuildCondition(value, typeName);
    SqlCondition out{u" ( "_s, {}};
    for (qsizetype i = 0; i < alts.size(); ++i) {
        if (i > 0)
            out += u" OR "_s;
        // An alternative may repeat the column name: with name NAME on a text column, "NAME = 'b'
        // OR c" gives an equality bound to b and a LIKE bound to c%.
        out += SqlCondition{column, {}} + BuildCondition(withoutColumnName(alts.at(i), name), typeName);
    }
    out += u" ) "_s;
    return out;
}

SqlCondition BuildLikeAny(const QString& columnList, const QString& value)
{
    // Without a '|' there is no column list and the result is empty.
    if (!columnList.contains(u'|'))
        return {};
    SqlCondition out{u" ( "_s, {}};
    bool first = true;
    for (const QString& column : columnList.split(u'|', Qt::SkipEmptyParts)) {
        if (!first)
            out.sql += u" Or "_s;
        out.sql += column.trimmed() + u" Like ?"_s;
        // Every column gets the same prefix argument: "A|B" with x binds "x%" twice.
        out.args.append(QString(value.trimmed() + u'%'));
        first = false;
    }
    out.sql += u" ) "_s;
    return out;
}

QString SearchColumnOf(const QString& hint)
{
    const ParsedHint parsed = parseHint(hint);
    const QString column = TextAfterArrow(parsed.columnPart);
    if (parsed.type == u"numeric" || parsed.type == u"Numeric")
        return u"CAST("_s + column + u" AS REAL)"_s;
    return column;
}

SqlCondition BuildFormFilter(const QList<SearchInput>& inputs, const SqlCondition& base,
                             const QString& subQueryHead, const QString& inColumn)
{
    SqlCondition sql = base;
    SqlCondition sub{subQueryHead, {}};
    bool haveWhere = false, haveSubWhere = false;
    for (const SearchInput& in : inputs) {
        const QString value = in.value.trimmed();
        // An input without a value or a hint adds nothing.
        if (value.isEmpty() || in.hint.trimmed().isEmpty())
            continue;
        const ParsedHint parsed = parseHint(in.hint.trimmed());
        // A column part with "->" is matched in the subquery, always as a LIKE prefix whatever its
        // type.
        if (parsed.columnPart.contains(u"->"_s)) {
            sub += haveSubWhere ? u" and "_s : u" where "_s;
            haveSubWhere = true;
            sub += SqlCondition{TextAfterArrow(parsed.columnPart) + u" like ?"_s, {QString(value + u'%')}};
            continue;
        }
        // The first condition opens with where, so base must not already hold one; later ones join
        // with and.
        sql += haveWhere ? u" and "_s : u" where "_s;
        haveWhere = true;
        if (parsed.columnPart.contains(u'|'))
            sql += BuildLikeAny(parsed.columnPart, value);
        else
            sql += BuildColumnCondition(SearchColumnOf(in.hint.trimmed()), TextAfterArrow(parsed.columnPart), value,
                                        parsed.type);
    }
    if (haveSubWhere) {
        sql += haveWhere ? u" and "_s : u" where "_s;
        // The subquery conditions come last, as an in on inColumn, after the form's other
        // conditions.
        sql += SqlCondition{inColumn + u" in ( "_s, {}} + sub + SqlCondition{u") "_s, {}};
    }
    return sql;
}
