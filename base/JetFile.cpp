#include "base/JetFile.h"

#include "Fun/Database.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

bool IsJetFile(const QString& path)
{
    static constexpr char kJetMagic[] = "Standard Jet DB";
    static constexpr int kMagicAt = 4;
    // A file our SQLite connections hold is no Jet file, and reading it here would drop their locks.
    if (SqliteHasFileOpen(path))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(kMagicAt + int(sizeof kJetMagic)).mid(kMagicAt) == QByteArray(kJetMagic, sizeof kJetMagic);
}

QString JetWorkingDatabaseAdvice(const QString& workingPath)
{
    return u"資料庫 "_s + QDir::toNativeSeparators(workingPath) +
           u" 是舊版簽到系統的 Access 資料庫，本系統無法直接使用。\n請在「資料庫備份轉換」畫面按「匯入舊版 Access 資料庫」選擇此檔案，"
           "或執行 Tolvin --import-legacy <檔案> 匯入；匯入前會先備份原檔。"_s;
}
