#pragma once
// The eighteen background pieces, arranged here as Standard MIDI Files.
#include <string>
#include <vector>

struct MusicPiece {
    std::string fileName;   // "sound1.mid" ...
    std::string title;
    std::string bytes;      // the whole .mid file
};

std::vector<MusicPiece> ComposeMusic();
