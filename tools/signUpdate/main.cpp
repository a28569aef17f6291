// signUpdate: makes what a site puts on its update server.
//
//   signUpdate --make-key <private.pem> <public.pem>
//       A new Ed25519 key pair. The public half is built into the program
//       (cmake -DTOLVIN_UPDATE_PUBLIC_KEY=<public.pem>); the private half signs the updates and
//       stays off the update server.
//   signUpdate --key <private.pem> --version <version> --from <folder> --out <folder> <file>...
//       "TolvinUpdate.zip" holding the files (names relative to --from, the way they lie in the
//       program folder) and their list, "TolvinUpdate.zip.sig" and "TolvinVer.txt", written to
//       --out. The updater "runUpdate" must be among the files. Names that an update may not
//       touch ("Tolvin.ini", anything outside the program folder) are refused.

#include "Fun/Files.h"
#include "admin/ProgramUpdate.h"
#include "admin/UpdatePackage.h"
#include "admin/UpdateSignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
int usage()
{
    std::fprintf(stderr, "usage: signUpdate --make-key <private.pem> <public.pem>\n"
                         "       signUpdate --key <private.pem> --version <version> --from <folder> --out <folder> "
                         "<file>...\n");
    return 2;
}

int failed(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

bool readFile(const QString& path, QByteArray* data)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *data = f.readAll();
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString error;
    if (args.size() == 3 && args.first() == u"--make-key"_s) {
        QByteArray privatePem;
        QByteArray publicPem;
        if (QFile::exists(args.at(1)))
            return failed(args.at(1) + u" 已存在，不覆寫"_s);
        if (!UpdateSignature::MakeKeyPair(&privatePem, &publicPem, &error) ||
            !WriteFileAtomically(args.at(1), privatePem, &error) || !WriteFileAtomically(args.at(2), publicPem, &error))
            return failed(error);
        QFile::setPermissions(args.at(1), QFile::ReadOwner | QFile::WriteOwner);
        return 0;
    }

    QString key, version, from, out;
    while (args.size() >= 2 && args.first().startsWith(u"--"_s)) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == u"--key"_s)
            key = value;
        else if (option == u"--version"_s)
            version = value;
        else if (option == u"--from"_s)
            from = value;
        else if (option == u"--out"_s)
            out = value;
        else
            return usage();
    }
    if (key.isEmpty() || version.isEmpty() || from.isEmpty() || out.isEmpty() || args.isEmpty())
        return usage();
    QByteArray privatePem;
    if (!readFile(key, &privatePem))
        return failed(u"無法讀取私密金鑰 "_s + key);
    if (!args.contains(ProgramUpdate::UpdaterName()))
        return failed(u"更新檔必須帶有更新程式 "_s + ProgramUpdate::UpdaterName());
    QList<QPair<QString, QByteArray>> files;
    for (const QString& name : args) {
        QByteArray content;
        if (!readFile(QDir(from).filePath(name), &content))
            return failed(u"無法讀取 "_s + QDir(from).filePath(name));
        files.append({name, content});
    }
    if (!WriteSignedUpdate(out, privatePem, version, files, &error))
        return failed(error);
    std::printf("%s\n", qPrintable(QDir(out).filePath(UpdatePackageName()) + u", "_s + UpdateSignatureName() + u", "_s +
                                   UpdateVersionName()));
    return 0;
}
