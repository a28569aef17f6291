// What an operator types into a search box: whatever it is, it becomes placeholders and bound
// values, never SQL text. The first byte picks one of the program's search hints; the rest is the
// typed value.
#include "Fun/Search.h"
#include "tests/fuzz/FuzzInput.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input = Fuzz::bytes(data, size);
    const QString hint = Fuzz::pick(input, {u"NAME"_s, u"idno"_s, u"Date:DateStart"_s, u"Numeric:Hours"_s,
                                            u"Stringc:CourseId"_s, u"Booking->NAME"_s, u"NAME|IDNO|TEL"_s,
                                            u"IODATE"_s, u"Date:IODATE"_s});
    const QString value = QString::fromUtf8(input);
    const SqlCondition c =
        BuildFormFilter({{hint, value}}, SqlCondition{u"1=1"_s, {}}, u"select ID from Booking where 1=1"_s, u"ID"_s);
    if (c.sql.count(u'?') != c.args.size())
        Fuzz::broken("placeholders and bound values differ", c.sql);
    for (const QChar ch : {u'\'', u';', u'"'})
        if (c.sql.contains(ch))
            Fuzz::broken("typed text reached the SQL text", c.sql);
    if (c.sql.contains(u"--"_s) || c.sql.contains(u"/*"_s))
        Fuzz::broken("typed text reached the SQL text", c.sql);
    (void)BuildCondition(value, u"Stringc"_s);
    (void)BuildCondition(value, u"Numeric"_s);
    (void)BuildCondition(value, u"Date"_s);
    return 0;
}
