#pragma once
// Ed25519 signatures of update packages. The program trusts one public key, fixed when it is
// built; a package is unpacked only when its signature was made with the matching private key,
// which stays with whoever publishes updates (tools/signUpdate).

#include <QByteArray>
#include <QString>

class UpdateSignature final
{
public:
    // The public key (PEM) built into this program.
    static QByteArray BuiltInKey();

    // A new key pair, both halves in PEM.
    static bool MakeKeyPair(QByteArray* privatePem, QByteArray* publicPem, QString* error);

    // The 64-byte signature of `data`.
    static bool Sign(const QByteArray& privatePem, const QByteArray& data, QByteArray* signature, QString* error);

    // Whether `signature` was made over `data` with the private half of `publicPem`.
    static bool Verify(const QByteArray& publicPem, QByteArrayView data, const QByteArray& signature,
                       QString* error);
    // The same over a file's bytes (mapped, not read into memory).
    static bool VerifyFile(const QByteArray& publicPem, const QString& path, const QByteArray& signature,
                           QString* error);

    // The signature file beside a package: the signature in Base64 on one line.
    static QByteArray SignatureFileText(const QByteArray& signature);
    static QByteArray SignatureFromFileText(const QByteArray& text);
};
