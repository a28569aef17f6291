#include "webservice/RosterDocument.h"

#include "Fun/LegacyText.h"

using namespace Qt::StringLiterals;

namespace {

QString trimmedRight(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1).isSpace())
        --end;
    return s.left(end);
}

} // namespace

bool RosterDocument::Read(const QByteArray& document, QList<RosterTrainee>* trainees, QString* error)
{
    trainees->clear();
    // A roster saved by a Windows program may be Big5: read as the settings file is, never with
    // replacement characters in place of the names.
    QByteArray data = document;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QString raw = DecodeUtf8OrLegacy(data);
    QStringList lines = raw.split(u'\n');
    // The last trainee has no line feed after it; its "null" values become "" (empty once the
    // quotes are gone).
    if (lines.size() > 1)
        lines.last().replace(u"null"_s, u"\"\""_s);
    for (QString& line : lines)
        line.remove(u'"');

    const QStringList header = lines.value(0).split(u',');
    auto column = [&header](const QString& name) {
        for (qsizetype i = 0; i < header.size(); ++i)
            if (header.at(i).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    const int sno = column(u"sno"_s);
    if (sno < 0) {
        if (error)
            *error = u"學員名冊沒有 sno 欄位"_s;
        return false;
    }
    const int name = column(u"name"_s), tnsadr = column(u"tnsadr"_s), mobile = column(u"mobile"_s),
              tel = column(u"tel"_s), email = column(u"email"_s);

    for (qsizetype l = 1; l < lines.size(); ++l) {
        if (lines.at(l).trimmed().isEmpty())
            continue;
        const QStringList fields = lines.at(l).split(u',');
        auto field = [&fields](int i) {
            if (i < 0 || i >= fields.size())
                return QString();
            return i == 0 ? trimmedRight(fields.at(i)) : fields.at(i).trimmed();
        };
        trainees->append({field(sno), field(name), field(tnsadr), field(mobile), field(tel), field(email)});
    }
    return true;
}
