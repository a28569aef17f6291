#pragma once
// Tells an atomic replacement of a file from a write into the file itself, for any user (root
// included): a second name of the file (a hard link) is made before the write. A new file renamed
// over the old name leaves the link with the old content; a write into the old file shows
// through the link.
//
//     OldContentWitness old(path);
//     QVERIFY2(old.isValid(), qPrintable(old.error()));
//     ... write path ...
//     QCOMPARE(old.linkedContent(), old.contentBefore());

#include <QByteArray>
#include <QString>

class OldContentWitness final
{
public:
    // Links `file` (which must exist) as "<file>.witness" beside it.
    explicit OldContentWitness(const QString& file);
    ~OldContentWitness();
    OldContentWitness(const OldContentWitness&) = delete;
    OldContentWitness& operator=(const OldContentWitness&) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QByteArray contentBefore() const { return m_before; }
    // What the link holds now.
    QByteArray linkedContent() const;

private:
    QString m_link;
    QByteArray m_before;
    QString m_error;
};
