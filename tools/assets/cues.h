#pragma once
// The short wave cues, synthesised: a soft click, a blip, a bright chord, a low buzz, a pop.
#include <string>
#include <vector>

struct WaveCue {
    std::string fileName;   // "2.wav" ...
    std::string bytes;      // the whole .wav file
};

constexpr int kCueSampleRate = 22050;

std::vector<WaveCue> SynthesiseCues();
