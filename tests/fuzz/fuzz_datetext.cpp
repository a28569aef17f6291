// Date and time texts as they come from files and the service, read in each named format.
#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "tests/fuzz/FuzzInput.h"

using namespace Qt::StringLiterals;

namespace {
// A clock fixed at one morning, so ParseDateTextOrToday has the same "today" on every run and a
// failing input reproduces from its bytes alone.
class FixedClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 1), QTime(9, 30)); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input = Fuzz::bytes(data, size);
    // The first input byte picks one of the 22 formats and the rest is decoded as UTF-8 text. For
    // example, a first byte of 23 gives 23 % 22 = 1, which is "YYYMMDD", and an empty input gives
    // the empty format.
    const QString format =
        Fuzz::pick(input, {u""_s, u"YYYMMDD"_s, u"YYYY/MM/DD"_s, u"YYYY-MM-DD"_s, u"YYYY.MM.DD"_s, u"YYYYMMDD"_s,
                           u"YY-MM-DD"_s, u"YY.MM.DD"_s, u"YY/MM/DD"_s, u"YYY-MM-DD"_s, u"YYY/MM/DD"_s, u"EYYMMDD"_s,
                           u"MM/DD/YYYY"_s, u"YYMMDD"_s, u"YYYYMMDDHHMMSS"_s, u"YYYYMMDDHHMM"_s, u"年月日"_s,
                           u"民國年月日"_s, u"HH:MM"_s, u"HHMM"_s, u"HHMMSS"_s, u"2西元年月日"_s});
    const QString text = QString::fromUtf8(input);
    const FixedClock clock;
    // Only a date the parser accepted is formatted back, so FormatDateText sees only dates that
    // ParseDateText produced.
    const QDate d = ParseDateText(text, format);
    if (d.isValid())
        (void)FormatDateText(format, d);
    // The one property checked: with a clock supplied, any text in any format must still yield a
    // valid date.
    if (!ParseDateTextOrToday(text, format, &clock).isValid())
        Fuzz::broken("no date came back", text);
    (void)NormalizeTimeText(text, format);
    bool ok = false;
    (void)TimeTextToMinutes(text, &ok);
    (void)HHMMSSToSeconds(text, &ok);
    (void)TimeTextToHHColonMM(text);
    (void)ColonTimeToHHMM(text);
    // The text is split at its middle to give two time texts for the two-operand functions; for
    // example, "09:3010:45" gives "09:30" and "10:45".
    const int half = text.size() / 2;
    (void)MinutesBetween(text.left(half), text.mid(half), &ok);
    for (const QString& op : {u"+"_s, u"-"_s})
        (void)TimeArithmetic(text.left(half), op, text.mid(half));
    return 0;
}
