/*
 * Reads every entry of a zip with libzip into a map from entry name to bytes; the in-memory
 * variant writes the bytes to a temporary file and reads that. An archive that cannot be opened
 * gives an empty map.
 */
#include "tests/webservice/ZipContents.h"

#include <QFile>
#include <QTemporaryFile>

#include <zip.h>

QMap<QString, QByteArray> ReadZip(const QString& path)
{
    QMap<QString, QByteArray> out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // The buffer is sized from the entry's stat; an entry that cannot be opened keeps its name
        // with that many zero bytes.
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (f) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        out.insert(QString::fromUtf8(st.name), data);
    }
    // zip_discard closes the archive without writing anything back.
    zip_discard(z);
    return out;
}

QMap<QString, QByteArray> ReadZipData(const QByteArray& zip)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    file.write(zip);
    file.close();
    // The temporary file stays on disk after close until this function returns, so ReadZip can
    // open it by name.
    return ReadZip(file.fileName());
}
