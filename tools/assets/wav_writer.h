#pragma once
// A 16-bit mono PCM WAVE file from samples in [-1, 1]. Header-only so the tests can check
// the bytes without linking the asset maker.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace wav {

inline void PutLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Samples beyond full scale are clipped rather than wrapped: a wrapped sample is a loud crack.
inline int16_t ToPcm16(float sample)
{
    const float clipped = std::clamp(sample, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lround(clipped * 32767.0f));
}

inline std::string EncodeWav(const std::vector<float>& samples, int sampleRate)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    PutLE(out, 36 + dataBytes, 4);
    out += "WAVE";
    out += "fmt ";
    PutLE(out, 16, 4);                                   // size of the format chunk
    PutLE(out, 1, 2);                                    // PCM
    PutLE(out, 1, 2);                                    // mono
    PutLE(out, static_cast<uint32_t>(sampleRate), 4);
    PutLE(out, static_cast<uint32_t>(sampleRate) * 2, 4);  // bytes per second
    PutLE(out, 2, 2);                                    // bytes per frame
    PutLE(out, 16, 2);                                   // bits per sample
    out += "data";
    PutLE(out, dataBytes, 4);
    for (float s : samples)
        PutLE(out, static_cast<uint16_t>(ToPcm16(s)), 2);
    return out;
}

}  // namespace wav
