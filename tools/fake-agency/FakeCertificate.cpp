/*
 * Makes a self-signed EC certificate and an unencrypted key for the loopback address by running
 * the openssl command, writing cert.pem and key.pem into the folder.
 */
#include "tools/fake-agency/FakeCertificate.h"

#include <QDir>
#include <QProcess>

using namespace Qt::StringLiterals;

bool FakeCertificate::make(const QString& folder, FakeCertificate* out, QString* error)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    FakeCertificate made{dir.filePath(u"cert.pem"_s), dir.filePath(u"key.pem"_s)};
    QProcess openssl;
    // Merged channels put openssl's error output into readAll for the failure message.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // An EC key is made in a moment; the address is in subjectAltName, where TLS clients look.
    openssl.start(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                                 u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-days"_s, u"2"_s,
                                 u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s,
                                 u"subjectAltName=IP:127.0.0.1,DNS:localhost"_s, u"-keyout"_s,
                                 made.keyFile, u"-out"_s, made.certFile});
    // Waits up to 60 seconds; a timeout, crash or nonzero exit fails, and out is set only on
    // success.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        if (error)
            *error = u"openssl failed: "_s + openssl.errorString() + u"\n"_s + QString::fromLocal8Bit(openssl.readAll());
        return false;
    }
    if (out)
        *out = made;
    return true;
}
