// The sign file of a downloaded sign package, line by line; and every line read is written back
// field by field and must read the same.
#include "tests/fuzz/FuzzInput.h"
#include "webservice/SignFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QStringList> lines = SignFile::Read(Fuzz::bytes(data, size));
    for (const QStringList& fields : lines) {
        QStringList written;
        for (const QString& f : fields)
            written.append(SignFile::FieldText(f, false));
        QStringList expected;
        for (const QString& f : fields)
            expected.append(f.trimmed());
        const QStringList back = SignFile::SplitLine(written.join(u','));
        if (back != expected)
            Fuzz::broken("a line written and read again changed", written.join(u','));
    }
    return 0;
}
