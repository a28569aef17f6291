#pragma once
// A Windows profile file ("[section]" lines followed by "key=value" lines). A file in valid
// UTF-8 (with or without byte order mark) is read as UTF-8; any other file is in the ANSI code
// page of Traditional Chinese Windows (CP950 / Big5). A file is written back in the encoding it
// was read in; a new file is UTF-8.
//
// The file is read once and kept; it is read again only when it changed on disk (another object
// or process wrote it), so a value written anywhere is seen by the next read anywhere. A file
// changed less than two seconds before it was read is read again at every use, as the disk's
// clock may not tell two changes in the same moment apart.
//
// Reading: section and key names are compared without regard to letter case and without their
// surrounding blanks; the first matching section and the first matching key in it count.
// Values are returned without surrounding blanks. Lines starting with ";" or "#" are comments.
// A missing or unreadable file reads as empty.
//
// Writing changes only the keys given: every other line (unknown sections and keys, comments,
// blank lines, a byte order mark, the line-break style) stays as it was and in its place. A new
// key goes after the last key of its section, a new section at the end of the file. Keys that
// already hold the values given leave the file untouched (no write at all). Values are
// single-line: line breaks in a value are written as blanks. The file is replaced atomically
// (temporary file + rename), so a failed write leaves the previous file untouched.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class IniFile final
{
public:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };

    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // The value of the key; `found` tells whether the key is present at all (an empty value
    // counts as present).
    QString value(const QString& section, const QString& key, bool* found = nullptr) const;
    bool contains(const QString& section, const QString& key) const;

    // Section names and the key names of one section, in file order, as spelled in the file.
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Writes one key (creating the file, the section or the key as needed). On failure returns
    // false, fills `error` and leaves the file as it was.
    bool setValue(const QString& section, const QString& key, const QString& value,
                  QString* error = nullptr);

    // Writes several keys in one replacement of the file: either all of them land or none.
    bool setValues(const QList<Entry>& entries, QString* error = nullptr);

    // The value as it is stored: every line break (CR LF, CR or LF) becomes one blank.
    static QString singleLine(const QString& value);

    // What the file held when last read, shared by copies of this object.
    struct Kept;

private:
    QString m_path;
    std::shared_ptr<Kept> m_kept;
};
