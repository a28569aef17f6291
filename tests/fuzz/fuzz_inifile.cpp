// The settings file as it arrives from a Windows PC (UTF-8 or Big5): every section and key is
// read, and writing one key must leave every other value as it was.
#include "Fun/IniFile.h"
#include "tests/fuzz/FuzzInput.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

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
    QMap<QPair<QString, QString>, QString> before;
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section))
            before.insert({section.trimmed().toLower(), key.trimmed().toLower()},
                          ini.value(section, key));
    const QString written = u"C:\\TolvinDAP 資料"_s;
    QString error;
    if (!ini.setValue(u"Base"_s, u"DataBaseLocationPath"_s, written, &error))
        return 0;
    if (ini.value(u"Base"_s, u"DataBaseLocationPath"_s) != written)
        Fuzz::broken("the written value does not read back", ini.value(u"Base"_s, u"DataBaseLocationPath"_s));
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() == qMakePair(u"base"_s, u"databaselocationpath"_s))
            continue;
        const QString now = ini.value(it.key().first, it.key().second);
        if (now != it.value())
            Fuzz::broken("writing one key changed another",
                         it.key().first + u"/"_s + it.key().second + u": "_s + it.value() + u" -> "_s + now);
    }
    return 0;
}
