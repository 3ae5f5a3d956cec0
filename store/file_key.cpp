/*
 * Derives the practice file's raw key without the encrypting library's own derivation. RawFileKey
 * reads the salt from the file's start, runs Pbkdf2HmacSha1 with the fixed rounds and length, and
 * writes the result as a hex literal. The two padded HMAC key states are hashed once and then
 * copied for every round, so each round costs two hash updates and finals on copied states instead
 * of a fresh HMAC set-up.
 */
#include "store/file_key.h"

#include <QFile>
#include <QString>

// The one-block hash calls take a copied state; the EVP interface would copy through a
// provider context again, which is the very cost this avoids.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace {
// How the encrypting library (SQLCipher 3) derives a file's key from its password.
constexpr int kFileKeyRounds = 64000;
constexpr int kFileKeyBytes = 32;
constexpr int kSaltBytes = 16;   // the first bytes of the file
}   // namespace

QByteArray Pbkdf2HmacSha1(const QByteArray& password, const QByteArray& salt, int rounds, int length)
{
    // Following HMAC, a password longer than one SHA-1 block is replaced by its digest, and a
    // shorter one is zero-padded to the block because `key` starts zeroed.
    unsigned char key[SHA_CBLOCK] = {};
    if (password.size() > SHA_CBLOCK)
        SHA1(reinterpret_cast<const unsigned char*>(password.constData()), size_t(password.size()), key);
    else
        std::copy(password.begin(), password.end(), key);
    unsigned char pad[SHA_CBLOCK];
    SHA_CTX inner, outer;
    // The inner and outer states each take one block of the key XOR the HMAC pads; copying them
    // later (c = inner, c = outer) stands in for keying HMAC again.
    for (int i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x36;
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad, sizeof pad);
    for (int i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x5c;
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad, sizeof pad);

    QByteArray out;
    out.reserve(length);
    unsigned char u[SHA_DIGEST_LENGTH], t[SHA_DIGEST_LENGTH];
    SHA_CTX c;
    // Each block gives 20 bytes: for 32 bytes, block 1 gives 20 and block 2 gives 12, cut by the
    // qMin below. The block number is hashed big-endian after the salt.
    for (quint32 block = 1; out.size() < length; ++block) {
        const unsigned char index[4] = {uchar(block >> 24), uchar(block >> 16), uchar(block >> 8), uchar(block)};
        c = inner;
        SHA1_Update(&c, salt.constData(), size_t(salt.size()));
        SHA1_Update(&c, index, sizeof index);
        SHA1_Final(u, &c);
        c = outer;
        SHA1_Update(&c, u, sizeof u);
        SHA1_Final(u, &c);
        std::copy(u, u + sizeof u, t);
        // The first round, over salt and block number, is done above; each further round hashes
        // the previous U and XORs it into T.
        for (int r = 1; r < rounds; ++r) {
            c = inner;
            SHA1_Update(&c, u, sizeof u);
            SHA1_Final(u, &c);
            c = outer;
            SHA1_Update(&c, u, sizeof u);
            SHA1_Final(u, &c);
            for (int j = 0; j < SHA_DIGEST_LENGTH; ++j)
                t[j] ^= u[j];
        }
        out.append(reinterpret_cast<const char*>(t), qMin<qsizetype>(sizeof t, length - out.size()));
    }
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&c, sizeof c);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    return out;
}

std::optional<QByteArray> RawFileKey(const QString& path, const QByteArray& password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray salt = file.read(kSaltBytes);
    // An empty or short file has no full salt, so no key is made.
    if (salt.size() != kSaltBytes)
        return std::nullopt;
    QByteArray key = Pbkdf2HmacSha1(password, salt, kFileKeyRounds, kFileKeyBytes);
    QByteArray hex = key.toHex().toUpper();
    QByteArray raw = "x'" + hex + "'";
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    OPENSSL_cleanse(hex.data(), size_t(hex.size()));
    return raw;
}
