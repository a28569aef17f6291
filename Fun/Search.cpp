#include "Fun/Search.h"

#include "Fun/TextSplit.h"

using namespace Qt::StringLiterals;

namespace {

// Longest operators last, so that ">=" wins over ">" and "<=" / "<>" over "<".
const QStringList kOperators = {u"="_s, u">"_s, u">="_s, u"<"_s, u"<="_s, u"<>"_s};

QVariant numberOrText(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant(text.trimmed());
}

bool isConditionOfItsOwn(const QString& value)
{
    const QString up = value.toUpper();
    if (up.contains(u" OR "_s))
        return true;
    return up.contains(u"IN"_s) && up.contains(u'(') && up.contains(u')');
}

enum class Type { String, Numeric, Date, Boolean };

Type typeOf(const QString& name)
{
    if (name == u"Date")
        return Type::Date;
    if (name == u"numeric" || name == u"Numeric")
        return Type::Numeric;
    if (name == u"Boolean")
        return Type::Boolean;
    return Type::String;
}

bool isLowerCaseHint(const QString& hint)
{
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
    SqlCondition result{u" LIKE ?"_s, {QString(value + u'%')}};

    QString op;
    for (const QString& candidate : kOperators)
        if (value.startsWith(candidate))
            op = candidate;
    const QString rest = op.isEmpty() ? QString() : value.mid(op.size(), 99).trimmed();
    if (!op.isEmpty())
        result = {u' ' + op + u" ?"_s, {rest}};
    if (value.startsWith(u"IS"_s, Qt::CaseInsensitive))
        result = {u" IS NULL "_s, {}};
    if (type == Type::Numeric) {
        result = {u" = ? "_s, {numberOrText(value)}};
        if (!op.isEmpty())
            result = {u' ' + op + u" ? "_s, {numberOrText(rest)}};
    }
    if (type == Type::Boolean)
        result = {u" = ?"_s, {value}};
    if (isConditionOfItsOwn(value))
        result = {u' ' + value, {}};
    return result;
}

SqlCondition BuildLikeAny(const QString& columnList, const QString& value)
{
    if (!columnList.contains(u'|'))
        return {};
    SqlCondition out{u" ( "_s, {}};
    bool first = true;
    for (const QString& column : columnList.split(u'|', Qt::SkipEmptyParts)) {
        if (!first)
            out.sql += u" Or "_s;
        out.sql += column.trimmed() + u" Like ?"_s;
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
        if (value.isEmpty() || in.hint.trimmed().isEmpty())
            continue;
        const ParsedHint parsed = parseHint(in.hint.trimmed());
        if (parsed.columnPart.contains(u"->"_s)) {
            sub += haveSubWhere ? u" and "_s : u" where "_s;
            haveSubWhere = true;
            sub += SqlCondition{TextAfterArrow(parsed.columnPart) + u" like ?"_s, {QString(value + u'%')}};
            continue;
        }
        sql += haveWhere ? u" and "_s : u" where "_s;
        haveWhere = true;
        if (parsed.columnPart.contains(u'|'))
            sql += BuildLikeAny(parsed.columnPart, value);
        else
            sql += SqlCondition{SearchColumnOf(in.hint.trimmed()), {}} + BuildCondition(value, parsed.type);
    }
    if (haveSubWhere) {
        sql += haveWhere ? u" and "_s : u" where "_s;
        sql += SqlCondition{inColumn + u" in ( "_s, {}} + sub + SqlCondition{u") "_s, {}};
    }
    return sql;
}
