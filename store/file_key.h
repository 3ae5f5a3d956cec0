#pragma once
// The key of an encrypted practice file, derived here rather than by the encrypting library.
// The library derives it with OpenSSL's PBKDF2, which spends two thirds of its time setting
// up and freeing a hash context in each of its 128,000 rounds; this computes the same
// PBKDF2-HMAC-SHA1 (64,000 rounds over the file's own salt, 32 bytes) with the two padded
// key states made once, in a third of the time. The rounds and the result are the same, so
// the file opens with it exactly as with the password.
#include <QByteArray>
#include <optional>

// PBKDF2-HMAC-SHA1 of `password` over `salt`, `length` bytes.
QByteArray Pbkdf2HmacSha1(const QByteArray& password, const QByteArray& salt, int rounds, int length);

// The raw key for the file at `path` and this password, written as the encrypting library
// takes a raw key ("x'<64 hex digits>'"); none when the file has no salt to read.
std::optional<QByteArray> RawFileKey(const QString& path, const QByteArray& password);
