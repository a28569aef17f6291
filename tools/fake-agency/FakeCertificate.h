#pragma once
// A throw-away server certificate for 127.0.0.1, made with the `openssl` command when it is
// needed (never kept in the source tree). Programs trust it by naming `certFile` as the extra
// CA file.

#include <QString>

struct FakeCertificate {
    QString certFile; // PEM certificate, also the CA file to trust
    QString keyFile;  // PEM private key

    // Writes "<folder>/cert.pem" and "<folder>/key.pem" (subject and address 127.0.0.1).
    static bool make(const QString& folder, FakeCertificate* out, QString* error = nullptr);
};
