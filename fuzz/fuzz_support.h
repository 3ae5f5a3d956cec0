#pragma once
// What every fuzz target shares: a check that keeps the input when a promise of the code
// under test is broken, and the ways the fuzzer's bytes become text.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken promise is a finding like a crash: abort, so that libFuzzer saves the input.
#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

inline QByteArray BytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Text as a user could type or paste it. Bytes starting with 0xFE are taken as raw UTF-16
// (so that broken surrogate pairs reach the code too); all others as UTF-8, where a broken
// sequence becomes U+FFFD as it would on a real keyboard or clipboard.
inline QString TextOf(const uint8_t* data, size_t size)
{
    if (size > 0 && data[0] == 0xFE) {
        const size_t units = (size - 1) / 2;
        QString text(static_cast<qsizetype>(units), Qt::Uninitialized);
        for (size_t i = 0; i < units; ++i)
            text[static_cast<qsizetype>(i)] = QChar(static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8)));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}
