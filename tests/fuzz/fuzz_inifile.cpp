// The settings file as it arrives from a Windows PC (UTF-8 or Big5): every section and key is
// read, and writing one key must leave every other value as it was.
#include "Fun/IniFile.h"
#include "tests/fuzz/FuzzInput.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// Names are matched without letter case and without surrounding blanks and tabs (only those: a
// stray CR is part of the name).
QString nameKey(const QString& name)
{
    qsizetype from = 0;
    qsizetype to = name.size();
    while (from < to && (name.at(from) == u' ' || name.at(from) == u'\t'))
        ++from;
    while (to > from && (name.at(to - 1) == u' ' || name.at(to - 1) == u'\t'))
        --to;
    return name.mid(from, to - from).toLower();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    const QString path = root.filePath(u"Tolvin.ini"_s);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    IniFile ini(path);
    struct Seen {
        QString section;
        QString key;
        QString value;
    };
    QList<Seen> before;
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section))
            before.append({section, key, ini.value(section, key)});
    const QString written = u"C:\\TolvinDAP 資料"_s;
    QString error;
    if (!ini.setValue(u"Base"_s, u"DataBaseLocationPath"_s, written, &error))
        return 0;
    if (ini.value(u"Base"_s, u"DataBaseLocationPath"_s) != written)
        Fuzz::broken("the written value does not read back", ini.value(u"Base"_s, u"DataBaseLocationPath"_s));
    for (const Seen& s : before) {
        if (nameKey(s.section) == u"base"_s && nameKey(s.key) == u"databaselocationpath"_s)
            continue;
        const QString now = ini.value(s.section, s.key);
        if (now != s.value)
            Fuzz::broken("writing one key changed another",
                         s.section + u"/"_s + s.key + u": "_s + s.value + u" -> "_s + now);
    }
    return 0;
}
