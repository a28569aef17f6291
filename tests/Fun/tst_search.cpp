/*
 * Exercises the helpers that turn text typed into a search box into SQL fragments with bound
 * arguments, plus a few small text helpers tested alongside them. Data-driven slots pair each
 * input with the exact SQL text and argument list expected from BuildCondition,
 * BuildColumnCondition, BuildLikeAny and BuildFormFilter. Two slots run built queries against an
 * in-memory SQLite table to show that typed operators and quotes only ever match as data. Each
 * database slot opens and then removes its own named connection.
 */
#include "Fun/Search.h"
#include "Fun/TextSplit.h"
#include "tests/support/TestRegistry.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSearch : public QObject
{
    Q_OBJECT
private slots:
    // Rows pin the operator parsing: a longer operator wins over its prefix (">=" over ">", "<>"
    // over "<"), a plain value becomes a begins-with LIKE with a trailing %, numeric types bind
    // doubles, and null tests bind nothing.
    void buildCondition_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("begins with") << u"abc"_s << u"string"_s << u" LIKE ?"_s << QVariantList{u"abc%"_s};
        QTest::newRow(">= wins over >") << u">=2024"_s << u"string"_s << u" >= ?"_s << QVariantList{u"2024"_s};
        QTest::newRow("<> wins over <") << u"<>A"_s << u"string"_s << u" <> ?"_s << QVariantList{u"A"_s};
        QTest::newRow("equals") << u"=王"_s << u"string"_s << u" = ?"_s << QVariantList{u"王"_s};
        // The type name matches regardless of case: "Numeric" here and "numeric" below both bind
        // doubles, and numeric SQL ends with an extra blank.
        QTest::newRow("numeric") << u"5"_s << u"Numeric"_s << u" = ? "_s << QVariantList{5.0};
        QTest::newRow("numeric op") << u"<=12"_s << u"numeric"_s << u" <= ? "_s << QVariantList{12.0};
        QTest::newRow("date op") << u">2024/01/01"_s << u"Date"_s << u" > ?"_s << QVariantList{u"2024/01/01"_s};
        // A date without an operator is still a prefix match, so "2024/01" matches every day of
        // that month as text.
        QTest::newRow("date plain") << u"2024/01"_s << u"Date"_s << u" LIKE ?"_s << QVariantList{u"2024/01%"_s};
        QTest::newRow("is null") << u"is null"_s << u"string"_s << u" IS NULL "_s << QVariantList{};
        // Runs of blanks and any letter case are accepted in IS NOT NULL, and the resulting SQL
        // ends with a blank.
        QTest::newRow("is not null") << u"IS  NOT null"_s << u"string"_s << u" IS NOT NULL "_s << QVariantList{};
        // Only the whole words IS NULL are special; a word that merely starts with "is" falls back
        // to the begins-with match.
        QTest::newRow("word beginning with is") << u"Isabel"_s << u"string"_s << u" LIKE ?"_s
                                                << QVariantList{u"Isabel%"_s};
        // IN lists accept single quotes, double quotes or none around each item; each item gets
        // its own placeholder and loses its quotes.
        QTest::newRow("in list") << u"IN ('1', \"2\",3)"_s << u"string"_s << u" IN (?, ?, ?)"_s
                                 << QVariantList{u"1"_s, u"2"_s, u"3"_s};
        QTest::newRow("in list numeric") << u"in (4, 5)"_s << u"numeric"_s << u" IN (?, ?)"_s
                                         << QVariantList{4.0, 5.0};
        // Everything between the opening parenthesis and the final closing one is one item, so the
        // semicolon and comment marker end up inside a single bound string.
        QTest::newRow("in list statement is data") << u"IN (1); delete from Booking; --)"_s << u"string"_s
                                                   << u" IN (?)"_s
                                                   << QVariantList{u"1); delete from Booking; --"_s};
        // After an operator a quoted value is unquoted and a doubled quote becomes one, as in SQL
        // literals.
        QTest::newRow("quoted after operator") << u"= 'it''s'"_s << u"string"_s << u" = ?"_s
                                               << QVariantList{u"it's"_s};
        // Letters IN inside a word, followed later by parentheses, do not start an IN list; the
        // whole text stays a prefix match.
        QTest::newRow("name with IN and parentheses") << u"LINUX (1)"_s << u"string"_s << u" LIKE ?"_s
                                                      << QVariantList{u"LINUX (1)%"_s};
        // An unpaired quote without an operator is kept as typed in the bound value.
        QTest::newRow("quote is data") << u"O'Brien"_s << u"string"_s << u" LIKE ?"_s << QVariantList{u"O'Brien%"_s};
        // Blanks around the value are trimmed before the % is appended.
        QTest::newRow("trimmed") << u"  abc "_s << u"string"_s << u" LIKE ?"_s << QVariantList{u"abc%"_s};
    }
    void buildCondition()
    {
        QFETCH(QString, value);
        QFETCH(QString, type);
        QFETCH(QString, sql);
        QFETCH(QVariantList, args);
        // Placeholders are positional, so the argument list must follow the order of the ? marks
        // in the SQL.
        const SqlCondition c = BuildCondition(value, type);
        QCOMPARE(c.sql, sql);
        QCOMPARE(c.args, args);
    }

    // Alternatives joined by OR all compare the searched column; nothing typed becomes SQL.
    void columnCondition_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("args");
        // A single alternative yields the column followed by its condition, with no parentheses or
        // padding.
        QTest::newRow("one value") << u"王"_s << u"NAME LIKE ?"_s << QVariantList{u"王%"_s};
        // The column may be repeated after OR in another case ("name"); it is dropped, the
        // searched column is used, and the group is wrapped in blank-padded parentheses.
        QTest::newRow("or with column repeated")
            << u"= 'a' OR name = 'b'"_s << u" ( NAME = ? OR NAME = ? ) "_s << QVariantList{u"a"_s, u"b"_s};
        // Lower-case "or" separates alternatives too; each plain alternative is its own prefix
        // match.
        QTest::newRow("or of plain values") << u"王 or 陳"_s << u" ( NAME LIKE ? OR NAME LIKE ? ) "_s
                                            << QVariantList{u"王%"_s, u"陳%"_s};
        // An alternative that is not an operator expression, like 1=1, becomes a prefix-match
        // string, so the OR cannot widen the result to every row.
        QTest::newRow("always true stays data")
            << u"= 'x' OR 1=1 OR 1=1"_s << u" ( NAME = ? OR NAME LIKE ? OR NAME LIKE ? ) "_s
            << QVariantList{u"x"_s, u"1=1%"_s, u"1=1%"_s};
        // Each alternative keeps its own SQL tail, which is why IS NULL leaves two blanks before
        // the closing parenthesis.
        QTest::newRow("or with in and is null") << u"IN (a,b) OR IS NULL"_s
                                                << u" ( NAME IN (?, ?) OR NAME IS NULL  ) "_s
                                                << QVariantList{u"a"_s, u"b"_s};
        // A different column named after OR is not honoured: the whole remainder is matched as
        // text in the searched column.
        QTest::newRow("or with another column stays data")
            << u"='a' OR ID = 'b'"_s << u" ( NAME = ? OR NAME LIKE ? ) "_s
            << QVariantList{u"a"_s, u"ID = 'b'%"_s};
    }
    void columnCondition()
    {
        QFETCH(QString, value);
        QFETCH(QString, sql);
        QFETCH(QVariantList, args);
        // The column is passed twice as NAME; the rows above expect the upper-case form in the SQL
        // even where the typed text used lower case.
        const SqlCondition c = BuildColumnCondition(u"NAME"_s, u"NAME"_s, value, u"string"_s);
        QCOMPARE(c.sql, sql);
        QCOMPARE(c.args, args);
    }

    // Run on a table: a condition typed into a search box finds only what it names.
    void typedConditionsRunBound_data()
    {
        // Expected counts refer to the four rows inserted below: 'x', 'LINUX (1)', 'other' and a
        // NULL name.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("found");
        // Only 'x' matches; each 1=1 is a prefix match on NAME that no row satisfies.
        QTest::newRow("always true") << u"= 'x' OR 1=1 OR 1=1"_s << 1;
        QTest::newRow("alternatives") << u"= 'x' OR NAME = 'other'"_s << 2;
        QTest::newRow("in list") << u"IN ('x', 'LINUX (1)')"_s << 2;
        QTest::newRow("parentheses in a name") << u"LINUX (1)"_s << 1;
        QTest::newRow("is null") << u"is null"_s << 1;
        // A value built to close a quote and add an always-true test is matched as one text; no
        // name starts with it, so nothing is found.
        QTest::newRow("closing quote") << u"x' OR '1'='1"_s << 0;
    }
    void typedConditionsRunBound()
    {
        QFETCH(QString, value);
        QFETCH(int, found);
        // A named connection keeps this in-memory database apart from the default connection and
        // from the other database slot.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"typed"_s);
        db.setDatabaseName(u":memory:"_s);
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(u"create table Booking (NAME text collate nocase, INDEX_KEY text)"_s));
            QVERIFY(q.exec(u"insert into Booking values ('x', 'K1'), ('LINUX (1)', 'K1'), ('other', 'K1'), "
                           "(NULL, 'K1')"_s));
            // BuildFormFilter appends a where clause to the base count query; with empty third and
            // fourth arguments the condition applies to Booking directly.
            const SqlCondition c = BuildFormFilter({{u"NAME"_s, value}}, {u"select count(*) from Booking"_s, {}}, {}, {});
            QSqlQuery s(db);
            QVERIFY(s.prepare(c.sql));
            // Values are bound in list order to match the positional placeholders.
            for (const auto& a : c.args)
                s.addBindValue(a);
            // The SQL is printed on failure to show which condition did not run.
            QVERIFY2(s.exec() && s.next(), qPrintable(c.sql));
            QCOMPARE(s.value(0).toInt(), found);
        }
        // The connection is closed and the handle released before removeDatabase, otherwise Qt
        // warns that the connection is still in use.
        db.close();
        db = {};
        QSqlDatabase::removeDatabase(u"typed"_s);
    }

    // BuildLikeAny only acts on a | separated column list; a single column gives an empty
    // condition, while each listed column gets its own Like with the same trimmed prefix argument.
    void likeAny()
    {
        QVERIFY(BuildLikeAny(u"NAME"_s, u"x"_s).isEmpty());
        const SqlCondition c = BuildLikeAny(u"NAME|ID|IDNO"_s, u" 王 "_s);
        QCOMPARE(c.sql, u" ( NAME Like ? Or ID Like ? Or IDNO Like ? ) "_s);
        QCOMPARE(c.args, (QVariantList{u"王%"_s, u"王%"_s, u"王%"_s}));
    }

    // The sign browser's name search goes through a roster sub-query.
    void formFilterSubQuery()
    {
        // A Table->COLUMN field is searched inside the sub-query given as third argument, and the
        // fourth argument names the outer column matched with IN; the empty IODATE value adds no
        // condition.
        const SqlCondition c = BuildFormFilter({{u"Booking->NAME"_s, u"陳"_s}, {u"IODATE"_s, u""_s}},
                                               {u"select * from PSIO"_s, {}},
                                               u"select idno from Booking"_s, u"IDNO"_s);
        QCOMPARE(c.sql, u"select * from PSIO where IDNO in ( select idno from Booking where NAME like ?) "_s);
        QCOMPARE(c.args, QVariantList{u"陳%"_s});
    }

    void formFilterMixed()
    {
        // Fields are joined with "and" in the order given: a Type:Column name picks the type (Date
        // here), hours comes out compared through CAST to REAL with 3.0 bound, and a | list
        // becomes the Like-any group.
        const SqlCondition c = BuildFormFilter(
            {{u"CourseId"_s, u"113"_s}, {u"Date:DateStart"_s, u">=2024/05/01"_s}, {u"hours"_s, u"3"_s},
             {u"NAME|ID"_s, u"A12"_s}},
            {u"select * from Courses"_s, {}}, QString(), QString());
        // The doubled blank before the group comes from the joiner plus the group's own leading
        // blank.
        QCOMPARE(c.sql, u"select * from Courses where CourseId LIKE ? and DateStart >= ? and CAST(hours AS REAL) = ? "
                        " and  ( NAME Like ? Or ID Like ? ) "_s);
        QCOMPARE(c.args, (QVariantList{u"113%"_s, u"2024/05/01"_s, 3.0, u"A12%"_s, u"A12%"_s}));
    }

    // Values with quotes reach the database as data and are found.
    void quotedValueRunsBound()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"search"_s);
        db.setDatabaseName(u":memory:"_s);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"create table Booking (NAME text collate nocase)"_s));
        // Doubled quotes in the insert store names that contain one quote each.
        QVERIFY(q.exec(u"insert into Booking values ('O''Brien'), ('法規''一'), ('other')"_s));
        // The searched values differ in case from the stored ones, so the NOCASE column and LIKE
        // are what let each count come out as exactly one.
        for (const QString& v : {u"o'brien"_s, u"法規'一"_s}) {
            const SqlCondition c = BuildFormFilter({{u"NAME"_s, v}}, {u"select count(*) from Booking"_s, {}}, {}, {});
            QSqlQuery s(db);
            QVERIFY(s.prepare(c.sql));
            for (const auto& a : c.args)
                s.addBindValue(a);
            QVERIFY(s.exec() && s.next());
            QCOMPARE(s.value(0).toInt(), 1);
        }
        db.close();
        db = {};
        QSqlDatabase::removeDatabase(u"search"_s);
    }

    // fn selects the helper: bc before colon, ac after colon, aa after arrow, ba before arrow.
    // Results are trimmed; without a colon the before-colon helper returns the whole trimmed text,
    // while without an arrow the before-arrow helper returns a null string.
    void splitters_data()
    {
        QTest::addColumn<QString>("fn");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("before colon") << u"bc"_s << u" A001 : 法規"_s << u"A001"_s;
        QTest::newRow("before colon none") << u"bc"_s << u" abc "_s << u"abc"_s;
        QTest::newRow("after colon") << u"ac"_s << u"A001: 法規 "_s << u"法規"_s;
        QTest::newRow("after arrow") << u"aa"_s << u"Booking-> NAME"_s << u"NAME"_s;
        // The text after an arrow is cut to 30 characters, so 40 x's come back as 30.
        QTest::newRow("after arrow cap 30") << u"aa"_s << (u"T->"_s + QString(40, u'x')) << QString(30, u'x');
        QTest::newRow("before arrow") << u"ba"_s << u" Booking ->NAME"_s << u"Booking"_s;
        QTest::newRow("before arrow none") << u"ba"_s << u"NAME"_s << QString();
    }
    void splitters()
    {
        QFETCH(QString, fn);
        QFETCH(QString, in);
        QFETCH(QString, out);
        // Any fn other than the three codes falls through to TextBeforeArrow.
        const QString got = fn == u"bc" ? TextBeforeColon(in)
                            : fn == u"ac" ? TextAfterColon(in)
                            : fn == u"aa" ? TextAfterArrow(in)
                                          : TextBeforeArrow(in);
        QCOMPARE(got, out);
    }

    void flagsAndPieces()
    {
        // OverlayNonZero keeps the first string's character wherever the second has '0' or a blank
        // and takes the second's elsewhere; "110000" over "0 1001" gives 1,1,1,0,0,1, and
        // positions past the second's end keep the first.
        QCOMPARE(OverlayNonZero(u"110000"_s, u"0 1001"_s), u"111001"_s);
        QCOMPARE(OverlayNonZero(u"1100"_s, u"00"_s), u"1100"_s);
        // SplitText drops a blank at the start of a piece but keeps one at its end, so " b " comes
        // back as "b ".
        QCOMPARE(SplitText(u"a, b ,c"_s, u','), (QStringList{u"a"_s, u"b "_s, u"c"_s}));
        QCOMPARE(SplitText(u"abc"_s, u','), QStringList{u"abc"_s});
        QCOMPARE(CountChar(u"1010111"_s, u'1'), 5);
    }
};

// The registration macro hands the class to the shared test runner; the moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
TOLVIN_TEST(TestSearch)
#include "tst_search.moc"
