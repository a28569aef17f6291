/*
 * Wraps OpenSSL's Ed25519 calls for update signing. Keys move in and out as PEM text through
 * memory BIOs, and every OpenSSL object is held by Owned so it is freed on each return path. Sign
 * and Verify accept only Ed25519 keys and 64-byte signatures. fail puts OpenSSL's earliest queued
 * error into the message and clears the queue, so a later call does not report a stale error.
 */
#include "admin/UpdateSignature.h"

#include "admin/UpdateKey.h"

#include <QFile>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// An Ed25519 signature is always 64 bytes long.
constexpr int kSignatureSize = 64;

// One deleter with an overload for each OpenSSL type, so Owned<T> calls the matching free
// function.
struct Free {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    void operator()(BIO* b) const { BIO_free(b); }
};
template <typename T> using Owned = std::unique_ptr<T, Free>;

bool fail(QString* error, const QString& what)
{
    if (error) {
        char text[256] = {};
        // Only the earliest queued error is named; ERR_clear_error below drops the rest.
        const unsigned long code = ERR_get_error();
        *error = code ? what + u"（"_s + QString::fromLatin1(ERR_error_string(code, text)) + u"）"_s : what;
    }
    ERR_clear_error();
    return false;
}

Owned<BIO> bioOf(const QByteArray& pem)
{
    // The BIO reads the QByteArray's bytes in place, so pem must outlive the BIO; the caller's
    // argument does here.
    return Owned<BIO>(BIO_new_mem_buf(pem.constData(), int(pem.size())));
}

Owned<EVP_PKEY> ed25519(EVP_PKEY* key)
{
    // Ownership is taken first, so a key of another type is freed by reset rather than leaked; a
    // null key stays null.
    Owned<EVP_PKEY> owned(key);
    if (owned && EVP_PKEY_get_id(owned.get()) != EVP_PKEY_ED25519)
        owned.reset();
    return owned;
}

QByteArray pemOf(EVP_PKEY* key, bool privateHalf)
{
    Owned<BIO> out(BIO_new(BIO_s_mem()));
    // No cipher or passphrase is given, so the private half is written unencrypted.
    const int ok = privateHalf ? PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                               : PEM_write_bio_PUBKEY(out.get(), key);
    if (!ok)
        return {};
    char* data = nullptr;
    // The data pointer belongs to the BIO; the QByteArray copies the bytes before out is freed.
    const long size = BIO_get_mem_data(out.get(), &data);
    return QByteArray(data, qsizetype(size));
}
} // namespace

QByteArray UpdateSignature::BuiltInKey()
{
    // Built from a C string, so it reads up to the first NUL.
    return QByteArray(kTolvinUpdatePublicKey);
}

bool UpdateSignature::MakeKeyPair(QByteArray* privatePem, QByteArray* publicPem, QString* error)
{
    Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 || EVP_PKEY_keygen(ctx.get(), &raw) <= 0)
        return fail(error, u"無法產生金鑰"_s);
    // keygen returns a new key in raw, and key takes it over at once.
    Owned<EVP_PKEY> key(raw);
    *privatePem = pemOf(key.get(), true);
    *publicPem = pemOf(key.get(), false);
    // An empty PEM means pemOf could not write that half.
    if (privatePem->isEmpty() || publicPem->isEmpty())
        return fail(error, u"無法寫出金鑰"_s);
    return true;
}

bool UpdateSignature::Sign(const QByteArray& privatePem, const QByteArray& data, QByteArray* signature, QString* error)
{
    Owned<BIO> in = bioOf(privatePem);
    // A PEM that does not parse and one holding a non-Ed25519 key both give null and the same
    // message.
    Owned<EVP_PKEY> key = ed25519(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
    if (!key)
        return fail(error, u"私密金鑰不是 Ed25519 的 PEM 金鑰"_s);
    Owned<EVP_MD_CTX> md(EVP_MD_CTX_new());
    // Ed25519 signs the whole message in one EVP_DigestSign call with no digest; size returns the
    // length written, which must be exactly 64.
    size_t size = kSignatureSize;
    signature->resize(kSignatureSize);
    if (!md || EVP_DigestSignInit(md.get(), nullptr, nullptr, nullptr, key.get()) <= 0 ||
        EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(signature->data()), &size,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) <= 0 ||
        size != kSignatureSize) {
        // Cleared on failure so no partial signature bytes remain.
        signature->clear();
        return fail(error, u"無法簽署"_s);
    }
    return true;
}

bool UpdateSignature::Verify(const QByteArray& publicPem, QByteArrayView data, const QByteArray& signature,
                             QString* error)
{
    Owned<BIO> in = bioOf(publicPem);
    Owned<EVP_PKEY> key = ed25519(PEM_read_bio_PUBKEY(in.get(), nullptr, nullptr, nullptr));
    if (!key)
        return fail(error, u"程式內建的公開金鑰無法讀取"_s);
    // A signature of the wrong length is refused before any verify call.
    if (signature.size() != kSignatureSize)
        return fail(error, u"簽章長度不對"_s);
    Owned<EVP_MD_CTX> md(EVP_MD_CTX_new());
    if (!md || EVP_DigestVerifyInit(md.get(), nullptr, nullptr, nullptr, key.get()) <= 0)
        return fail(error, u"無法檢查簽章"_s);
    // An empty view may have no data pointer; OpenSSL still wants one.
    static const unsigned char none = 0;
    const auto* bytes = data.isEmpty() ? &none : reinterpret_cast<const unsigned char*>(data.data());
    // Only a return of exactly 1 is a match; 0 and negative error codes both fail.
    if (EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.constData()), size_t(signature.size()),
                         bytes, size_t(data.size())) != 1)
        return fail(error, u"簽章不符"_s);
    // Clears anything left in the error queue, so a later fail does not report it.
    ERR_clear_error();
    return true;
}

bool UpdateSignature::VerifyFile(const QByteArray& publicPem, const QString& path, const QByteArray& signature,
                                 QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"無法讀取 "_s + path;
        return false;
    }
    // An empty file is verified as empty data, without mapping it.
    if (f.size() == 0)
        return Verify(publicPem, {}, signature, error);
    const uchar* mapped = f.map(0, f.size());
    if (!mapped) {
        if (error)
            *error = u"無法讀取 "_s + path;
        return false;
    }
    // The mapping stays valid until Verify returns, and is then released.
    const bool ok = Verify(publicPem, QByteArrayView(mapped, f.size()), signature, error);
    f.unmap(const_cast<uchar*>(mapped));
    return ok;
}

QByteArray UpdateSignature::SignatureFileText(const QByteArray& signature)
{
    // Base64 plus a newline: 64 bytes become 88 characters and '\n'.
    return signature.toBase64() + '\n';
}

QByteArray UpdateSignature::SignatureFromFileText(const QByteArray& text)
{
    // Surrounding whitespace, such as that newline, is trimmed; invalid Base64 gives an empty
    // array, which Verify then refuses on its length.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}
