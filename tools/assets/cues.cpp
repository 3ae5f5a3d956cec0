#include "cues.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "wav_writer.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Renders `seconds` of sound from a function of time, with a 3 ms fade-in and a 10 ms
// fade-out so no cue starts or stops with a click of its own.
std::vector<float> Render(double seconds, const std::function<double(double)>& voice)
{
    const int count = static_cast<int>(seconds * kCueSampleRate);
    std::vector<float> out(count);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kCueSampleRate;
        const double fadeIn = std::min(1.0, t / 0.003);
        const double fadeOut = std::min(1.0, (seconds - t) / 0.010);
        out[i] = static_cast<float>(voice(t) * fadeIn * fadeOut);
    }
    return out;
}

// A soft menu click: a short, high sine tick with a quick decay and a hint of an octave.
std::vector<float> MenuClick()
{
    return Render(0.07, [](double t) {
        const double env = std::exp(-t * 70);
        return 0.55 * env * (std::sin(kTwoPi * 1320 * t) + 0.3 * std::sin(kTwoPi * 2640 * t));
    });
}

// A game command blip: a rounded square-ish tone gliding up a fifth.
std::vector<float> CommandBlip()
{
    return Render(0.12, [](double t) {
        const double f0 = 660, f1 = 990, len = 0.12;
        const double phase = kTwoPi * (f0 * t + (f1 - f0) * t * t / (2 * len));
        const double tone = std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5;
        return 0.38 * tone * std::exp(-t * 14);
    });
}

// A hit: C major chord, C5 E5 G5 C6, struck one after another like a little harp flourish.
std::vector<float> HitChord()
{
    return Render(0.6, [](double t) {
        const double freqs[] = {523.25, 659.25, 783.99, 1046.50};
        double sum = 0;
        for (int i = 0; i < 4; ++i) {
            const double start = i * 0.025;
            if (t < start)
                continue;
            const double u = t - start;
            const double env = std::exp(-u * 6) * std::min(1.0, u / 0.004);
            sum += env * (std::sin(kTwoPi * freqs[i] * u) + 0.25 * std::sin(kTwoPi * 2 * freqs[i] * u));
        }
        return 0.24 * sum;
    });
}

// A miss: a low, slightly detuned buzz made of a few odd harmonics, short and not harsh.
std::vector<float> MissBuzz()
{
    return Render(0.26, [](double t) {
        double sum = 0;
        for (double f : {110.0, 112.5}) {
            for (int h = 1; h <= 7; h += 2)
                sum += std::sin(kTwoPi * f * h * t) / h;
        }
        const double env = t < 0.2 ? 1.0 : std::exp(-(t - 0.2) * 40);
        return 0.3 * sum * env;
    });
}

// A mole appearing: a quick rising "bloop".
std::vector<float> SpawnPop()
{
    return Render(0.09, [](double t) {
        const double f0 = 320, f1 = 960, len = 0.09;
        const double phase = kTwoPi * (f0 * t + (f1 - f0) * t * t / (2 * len));
        return 0.6 * std::sin(phase) * std::exp(-t * 28);
    });
}

}  // namespace

std::vector<WaveCue> SynthesiseCues()
{
    return {
        {"0.wav", wav::EncodeWav(SpawnPop(), kCueSampleRate)},
        {"1.wav", wav::EncodeWav(MissBuzz(), kCueSampleRate)},
        {"2.wav", wav::EncodeWav(MenuClick(), kCueSampleRate)},
        {"3.wav", wav::EncodeWav(CommandBlip(), kCueSampleRate)},
        {"chord.wav", wav::EncodeWav(HitChord(), kCueSampleRate)},
    };
}
