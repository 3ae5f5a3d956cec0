// Background music for the drills: folk tunes and classical melodies in the public domain,
// plus a few tunes written here, each arranged with a bass line and an accompaniment.
#include "music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <stdexcept>

#include "midi_writer.h"

namespace {

// Every beat position goes through T at this resolution, so half a beat is 240 ticks and the
// 18-tick strum offset is under a tenth of a beat.
constexpr int kTicks = 480;  // ticks per quarter note

// Chooses how Accompany voices each chord on the pad channel; bass and drums are written the same
// way for every style.
enum class Accompaniment { Block, Arpeggio, Waltz, Strum };

// One piece before arranging. Melody and chords are text, parsed by ParseMelody and ParseChords.
// The program numbers pick the sounds for channel 0 (lead), channel 3 (second pass and canon),
// channel 1 (pad) and channel 2 (bass).
struct Tune {
    std::string title;
    int bpm;
    int beatsPerBar;
    std::string melody;   // notes "E5", "F#4:1.5", rests "R:2"; "|" is only a bar line for the eye
    std::string chords;   // "C", "Am:2", "G7", "R" for none; default length one bar
    int leadProgram;      // General MIDI program of the first pass
    int secondProgram;    // ...and of the second pass, for variety on repeats
    int padProgram;
    int bassProgram;
    Accompaniment style;
    // When set, Accompany adds hi-hat and kick notes on channel 9.
    bool drums;
    double canonDelayBeats = 0;   // a round: a second voice enters this many beats later
};

// A parsed melody event; beat and length are counted in beats from the start of one pass.
struct Note {
    double beat;
    double length;
    int key;   // -1 for a rest
};

// Reads the letter at pos and every sharp or flat after it, leaving pos just past them. The result
// is semitones above C and can fall outside 0..11: "Cb" gives -1 and "B#" gives 12. Callers either
// add the octave or wrap the result with modulo.
int PitchOf(const std::string& token, std::size_t& pos)
{
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = token[pos++];
    if (letter < 'A' || letter > 'G')
        throw std::runtime_error("bad note " + token);
    int semis = base[letter - 'A'];
    while (pos < token.size() && (token[pos] == '#' || token[pos] == 'b'))
        semis += token[pos++] == '#' ? 1 : -1;
    return semis;
}

// Bar lines are only for the eye: they read as blanks.
std::string WithoutBarLines(std::string text)
{
    std::replace(text.begin(), text.end(), '|', ' ');
    return text;
}

// Tokens are split on blanks, and each lasts 1 beat unless ":length" follows. The key is 12 ×
// (octave + 1) + semitones, so C4 is 60 and "E5" is 76. Rests get -1 but still advance the beat. A
// pitch with no octave digits makes std::stoi throw.
std::vector<Note> ParseMelody(const std::string& text)
{
    std::vector<Note> notes;
    std::istringstream in(WithoutBarLines(text));
    std::string token;
    double beat = 0;
    while (in >> token) {
        double length = 1;
        const auto colon = token.find(':');
        if (colon != std::string::npos) {
            length = std::stod(token.substr(colon + 1));
            token = token.substr(0, colon);
        }
        int key = -1;
        if (token != "R") {
            std::size_t pos = 0;
            const int semis = PitchOf(token, pos);
            const int octave = std::stoi(token.substr(pos));
            key = 12 * (octave + 1) + semis;
        }
        notes.push_back({beat, length, key});
        beat += length;
    }
    return notes;
}

struct Chord {
    double beat;
    double length;
    std::vector<int> tones;   // pitch classes, root first; empty for no chord
};

// Chord tokens default to one bar. A quality starting with "m" but not "maj" is minor, and "dim"
// gives a minor third and a flat fifth. Any '7' adds a seventh, a major one only when "maj"
// appears. For example "Am" gives {9, 0, 4} and "G7" gives {7, 11, 2, 5}. tones[2] is always the
// fifth, which Accompany relies on.
std::vector<Chord> ParseChords(const std::string& text, int beatsPerBar)
{
    std::vector<Chord> chords;
    std::istringstream in(WithoutBarLines(text));
    std::string token;
    double beat = 0;
    while (in >> token) {
        double length = beatsPerBar;
        const auto colon = token.find(':');
        if (colon != std::string::npos) {
            length = std::stod(token.substr(colon + 1));
            token = token.substr(0, colon);
        }
        Chord c{beat, length, {}};
        if (token != "R") {
            std::size_t pos = 0;
            // Adding 12 before the modulo keeps a flat below C, such as "Cb", in the range 0..11.
            const int root = (PitchOf(token, pos) + 12) % 12;
            const std::string quality = token.substr(pos);
            const bool minor = quality.rfind("m", 0) == 0 && quality.rfind("maj", 0) != 0;
            const bool dim = quality == "dim";
            c.tones = {root, (root + (minor || dim ? 3 : 4)) % 12, (root + (dim ? 6 : 7)) % 12};
            if (quality.find('7') != std::string::npos)
                c.tones.push_back((root + (quality.find("maj") != std::string::npos ? 11 : 10)) % 12);
        }
        chords.push_back(c);
        beat += length;
    }
    return chords;
}

// The lowest key of pitch class pc at or above `floor`.
int KeyAbove(int pc, int floor)
{
    int key = floor;
    while (key % 12 != pc)
        ++key;
    return key;
}

// Rounds to the nearest tick, so fractional beats such as 0.95 × 1.5 land on whole ticks.
uint32_t T(double beats) { return static_cast<uint32_t>(std::lround(beats * kTicks)); }

// Writes one chord's bass, pad and drum notes, starting at `at`, a beat of the whole piece. A rest
// chord writes nothing, drums included.
void Accompany(midi::Track& track, const Chord& c, double at, const Tune& tune)
{
    if (c.tones.empty())
        return;
    const int padChannel = 1, bassChannel = 2;
    // The bass root falls in keys 36..47 and each voicing tone in 55..66. Sorting puts the lowest
    // key first, and that is not always the root: F gives 57, 60, 65, with the root on top.
    const int bassRoot = KeyAbove(c.tones[0], 36);   // C2 and up
    std::vector<int> voicing;
    for (int pc : c.tones)
        voicing.push_back(KeyAbove(pc, 55));          // around G3..F#4
    std::sort(voicing.begin(), voicing.end());

    // Bass: root on the chord's first beat, the fifth halfway through a long chord.
    const double half = c.length >= 4 ? c.length / 2 : c.length;
    // A chord of 4 beats or more splits its bass in two. For 4 beats the root plays 1.9 beats from
    // `at`, then the fifth, from key 41 up, plays from `at` + 2. Shorter chords hold the root for
    // 95% of their length.
    track.note(T(at), T(half * 0.95), bassChannel, bassRoot, 92);
    if (c.length >= 4)
        track.note(T(at + half), T(half * 0.95), bassChannel, KeyAbove(c.tones[2], 36 + 5), 84);

    switch (tune.style) {
    case Accompaniment::Block:
        for (int k : voicing)
            track.note(T(at), T(c.length * 0.98), padChannel, k, 58);
        break;
    case Accompaniment::Arpeggio: {
        // Alberti-like eighths: root, fifth, third, fifth ...
        const int order[] = {0, 2, 1, 2};
        int i = 0;
        // order indexes the sorted voicing, so the keys run lowest, third, second, third. A 4-beat
        // chord gets eight eighths (b = 0 to 3.5), because the loop stops once less than a quarter
        // beat remains.
        for (double b = 0; b + 0.25 < c.length; b += 0.5, ++i)
            track.note(T(at + b), T(0.45), padChannel, voicing[order[i % 4] % voicing.size()], 62);
        break;
    }
    case Accompaniment::Waltz:
        // The waltz leaves the first beat to the bass and plays the chord on each later beat. A
        // chord shorter than 2 beats has no later beat, so it is struck once at its own start
        // instead.
        for (double b = 1; b < c.length; b += 1)
            for (int k : voicing)
                track.note(T(at + b), T(0.7), padChannel, k, 56);
        if (c.length < 2)
            for (int k : voicing)
                track.note(T(at), T(c.length * 0.9), padChannel, k, 52);
        break;
    case Accompaniment::Strum:
        // On each beat the tones enter 18 ticks apart, lowest first, and the chord's first beat is
        // louder. A 2-beat chord is strummed at beats 0 and 1.
        for (double b = 0; b + 0.1 < c.length; b += 1) {
            int n = 0;
            for (int k : voicing)
                track.note(T(at + b) + 18 * n++, T(0.8), padChannel, k, b == 0 ? 66 : 54);
        }
        break;
    }
    if (tune.drums) {
        // Hi-hats fall every half beat and are louder on whole beats. The kick test uses the
        // absolute beat at + b, so kicks follow the piece's bar lines across passes. The 0.01
        // tolerances absorb floating-point error in the half-beat sums.
        for (double b = 0; b + 0.1 < c.length; b += 0.5) {
            const bool onBeat = std::fmod(b, 1.0) < 0.01;
            track.note(T(at + b), T(0.2), 9, 42, onBeat ? 46 : 30);           // closed hi-hat
            if (std::fmod(at + b, tune.beatsPerBar) < 0.01)
                track.note(T(at + b), T(0.3), 9, 36, 70);                     // kick on the downbeat
        }
    }
}

// Ends where the last token ends, so a trailing rest counts; an empty melody has length 0.
double Length(const std::vector<Note>& notes)
{
    return notes.empty() ? 0 : notes.back().beat + notes.back().length;
}

// Parses the tune and repeats it for a number of passes. It then adds a held closing chord and
// encodes the single track, which EncodeMidiFile writes as format 0.
std::string Arrange(const Tune& tune)
{
    const std::vector<Note> melody = ParseMelody(tune.melody);
    const std::vector<Chord> chords = ParseChords(tune.chords, tune.beatsPerBar);
    const double passBeats = Length(melody);
    const double passSeconds = passBeats * 60.0 / tune.bpm;
    // Enough passes for about forty seconds, never past ninety.
    int passes = std::max(1, static_cast<int>(std::ceil(40.0 / passSeconds)));
    // Example: Ode to Joy has 64 beats at 112 bpm, 34.3 s a pass, so ceil(40 / 34.3) gives 2
    // passes. 2 × 64 + 4 beats lasts 70.7 s, within 88, so both passes stay. The extra 4 beats
    // allow for the closing chord, and at least one pass is always kept.
    while (passes > 1 && (passes * passBeats + tune.canonDelayBeats + 4) * 60.0 / tune.bpm > 88)
        --passes;

    midi::Track track;
    track.name(tune.title);
    // Tempo is given in microseconds per quarter note: 60,000,000 / 112 gives 535714 after integer
    // division.
    track.tempo(0, static_cast<uint32_t>(60'000'000 / tune.bpm));
    track.program(0, 0, tune.leadProgram);
    track.program(0, 1, tune.padProgram);
    track.program(0, 2, tune.bassProgram);
    track.program(0, 3, tune.secondProgram);
    // Controller 7 sets each channel's volume and controller 91 its reverb send. At tick 0,
    // Track::encode puts these after the name and tempo and keeps them in the order written, after
    // the program changes.
    const int volumes[] = {110, 72, 96, 100};
    for (int ch = 0; ch < 4; ++ch) {
        track.controller(0, ch, 7, volumes[ch]);
        track.controller(0, ch, 91, 50);   // a little reverb
    }
    track.controller(0, 9, 7, 70);
    // The pad sits slightly left, the second voice slightly right.
    track.controller(0, 1, 10, 44);
    // Controller 10 is pan, with 64 as the centre in General MIDI, so 44 and 84 sit 20 either side
    // of it.
    track.controller(0, 3, 10, 84);

    for (int pass = 0; pass < passes; ++pass) {
        const double offset = pass * passBeats;
        // Passes alternate the lead between channel 0 and channel 3, so even passes use
        // leadProgram and odd ones use secondProgram. Notes sound for 92% of their length, and
        // notes on a bar's first beat are accented.
        const int channel = pass % 2 == 0 ? 0 : 3;
        for (const Note& n : melody)
            if (n.key >= 0)
                track.note(T(offset + n.beat), T(n.length * 0.92), channel, n.key,
                           std::fmod(n.beat, tune.beatsPerBar) < 0.01 ? 100 : 88);
        // The canon replays the melody an octave lower on channel 3, delayed by canonDelayBeats.
        // It ends that many beats after the lead, which is why the closing chord is shifted by the
        // same amount.
        if (tune.canonDelayBeats > 0)
            for (const Note& n : melody)
                if (n.key >= 0)
                    track.note(T(offset + tune.canonDelayBeats + n.beat), T(n.length * 0.9), 3, n.key - 12, 78);
        // Chord beats are relative to the pass, so each pass restarts the chord list at its own
        // offset.
        for (const Chord& c : chords)
            Accompany(track, c, offset + c.beat, tune);
    }
    // A closing chord, held.
    const double end = passes * passBeats + tune.canonDelayBeats;
    // The closing chord takes the tones of the last chord token. The bass holds the root for 3
    // beats, the pad tones last 3.5, and the lead doubles the root from key 72 up. A final rest
    // chord means no closing chord.
    const Chord& home = chords.back();
    if (!home.tones.empty()) {
        track.note(T(end), T(3), 2, KeyAbove(home.tones[0], 36), 90);
        for (int pc : home.tones)
            track.note(T(end), T(3.5), 1, KeyAbove(pc, 55), 60);
        track.note(T(end), T(3.5), 0, KeyAbove(home.tones[0], 72), 80);
    }
    return midi::EncodeMidiFile({track}, kTicks);
}

// A tune of our own: a four-bar motif over a progression, shaped A A' B A'.
Tune OriginalTune(const std::string& title, uint32_t seed, int tonic, bool minorKey, int bpm,
                  const std::vector<std::string>& progression, int lead, int second, int pad, int bass,
                  Accompaniment style, bool drums)
{
    // A fixed seed makes the generator, and so every note of the tune, come out the same on each
    // build.
    std::mt19937 rng(seed);
    // pick(n) gives 0..n-1 by modulo.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    const int majorSteps[] = {0, 2, 4, 5, 7, 9, 11};
    const int minorSteps[] = {0, 2, 3, 5, 7, 8, 10};
    // Selects the major or the natural minor step pattern above the tonic.
    const int* steps = minorKey ? minorSteps : majorSteps;
    // Scale degrees as a line of keys from about G4 to C6.
    std::vector<int> scale;
    // Three octaves of the scale in ascending order, starting at key 48 + tonic (48 to 83 for
    // tonic 0). The lower_bound call in phrase needs this order, while inRange limits the chosen
    // notes to keys 64..86.
    for (int octave = 0; octave < 3; ++octave)
        for (int i = 0; i < 7; ++i)
            scale.push_back(60 + tonic + 12 * octave + steps[i] - 12);
    auto inRange = [](int key) { return key >= 64 && key <= 86; };

    // Each pattern adds up to 4 beats, one 4/4 bar.
    const char* rhythms[] = {"1 1 1 1", "1.5 0.5 1 1", "0.5 0.5 1 2", "1 0.5 0.5 2", "2 1 1",
                             "1 1 2", "0.5 0.5 0.5 0.5 1 1", "1.5 0.5 2"};
    // The progression is parsed at one bar per chord, only to find chord tones for the first note
    // of each melody bar.
    const std::vector<Chord> chords = ParseChords(
        [&] {
            std::string s;
            for (const auto& c : progression)
                s += c + " ";
            return s;
        }(),
        4);

    // Scans keys 62..88 for the in-range chord tone closest to `near`. On a tie the lower key
    // wins, because the scan ascends and needs a strictly smaller distance. With no match, `near`
    // itself is returned. The chord index wraps modulo the number of chords.
    auto chordToneNear = [&](int pc_list_index, int near) {
        const auto& tones = chords[pc_list_index % chords.size()].tones;
        int best = near, bestDistance = 99;
        for (int key = 62; key <= 88; ++key)
            for (int pc : tones)
                if (key % 12 == pc && std::abs(key - near) < bestDistance && inRange(key)) {
                    best = key;
                    bestDistance = std::abs(key - near);
                }
        return best;
    };
    // Writes keys back in ParseMelody's notation, sharps only: 72 gives "C5" and 61 gives "C#4".
    auto nameOf = [](int key) {
        static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        return std::string(names[key % 12]) + std::to_string(key / 12 - 1);
    };

    // Builds four bars of melody text, starting each call from key 72 + tonic. barOffset selects
    // which chords of the progression the bars lean on.
    auto phrase = [&](int barOffset, bool cadence) {
        std::string out;
        int current = 72 + tonic;
        for (int bar = 0; bar < 4; ++bar) {
            std::istringstream r(rhythms[pick(8)]);
            double len;
            bool first = true;
            std::vector<double> lens;
            while (r >> len)
                lens.push_back(len);
            // A cadence forces the last bar to 1, 1 and 2 beats, so the phrase ends on a half
            // note.
            if (cadence && bar == 3)
                lens = {1, 1, 2};
            for (std::size_t i = 0; i < lens.size(); ++i) {
                int key;
                if (first) {
                    // Each bar opens on a chord tone near a point two keys above or below the
                    // previous note.
                    key = chordToneNear(barOffset + bar, current + (pick(2) ? 2 : -2));
                } else {
                    // Step along the scale, now and then a leap of a third.
                    auto it = std::lower_bound(scale.begin(), scale.end(), current);
                    int idx = static_cast<int>(it - scale.begin());
                    // pick(5) - 2 gives -2..2, and zero becomes +1, so a single step up is twice
                    // as likely as any other move. An out-of-range result is replaced by the key
                    // the same distance in the other direction from the old position.
                    int move = pick(5) - 2;
                    if (move == 0)
                        move = 1;
                    idx = std::clamp(idx + move, 0, static_cast<int>(scale.size()) - 1);
                    key = scale[idx];
                    if (!inRange(key))
                        key = scale[std::clamp(idx - 2 * move, 0, static_cast<int>(scale.size()) - 1)];
                }
                // The final note becomes the tonic at or above key 67: a tonic of 0 gives 72, and
                // a tonic of 9 gives 69.
                if (cadence && bar == 3 && i == lens.size() - 1)
                    key = KeyAbove((tonic + 12) % 12, 67);
                // std::to_string gives six decimals, cut here to four characters: 1.5 becomes
                // "1.50" and 2 becomes "2.00", which ParseMelody reads back.
                out += nameOf(key) + ":" + std::to_string(lens[i]).substr(0, 4) + " ";
                current = key;
                first = false;
            }
            out += "| ";
        }
        return out;
    };
    // The three phrases draw from the generator in a fixed order, a, aEnd, b, so each depends only
    // on the seed.
    rng.seed(seed);
    const std::string a = phrase(0, false);
    const std::string aEnd = phrase(0, true);
    const std::string b = phrase(4, false);
    // The chord text follows the melody's A A' B A' form. Bars under the A phrases use
    // progression[0..3] and the B section uses progression[4..7], so the progression needs at
    // least eight chords.
    std::string progressionText;
    for (int rep = 0; rep < 4; ++rep)
        for (std::size_t i = 0; i < 4; ++i)
            progressionText += progression[(rep == 2 ? 4 : 0) + i] + " ";
    // Beats per bar are fixed at 4, and canonDelayBeats stays 0.
    return {title, bpm, 4, a + aEnd + b + aEnd, progressionText, lead, second, pad, bass, style, drums};
}

// Fields follow Tune's order. Each melody's bars must line up with its chord line, so a pickup in
// the melody is matched by a rest chord of the same length.
std::vector<Tune> Tunes()
{
    using A = Accompaniment;
    std::vector<Tune> t;
    t.push_back({"Ode to Joy", 112, 4,
                 "E5 E5 F5 G5 | G5 F5 E5 D5 | C5 C5 D5 E5 | E5:1.5 D5:0.5 D5:2 |"
                 "E5 E5 F5 G5 | G5 F5 E5 D5 | C5 C5 D5 E5 | D5:1.5 C5:0.5 C5:2 |"
                 "D5 D5 E5 C5 | D5 E5:0.5 F5:0.5 E5 C5 | D5 E5:0.5 F5:0.5 E5 D5 | C5 D5 G4:2 |"
                 "E5 E5 F5 G5 | G5 F5 E5 D5 | C5 C5 D5 E5 | D5:1.5 C5:0.5 C5:2",
                 "C G C G | C G C G:2 C:2 | G C G C:2 G:2 | C G C G:2 C:2",
                 0, 73, 48, 32, A::Arpeggio, false});
    t.push_back({"Twinkle, Twinkle", 100, 4,
                 "C5 C5 G5 G5 | A5 A5 G5:2 | F5 F5 E5 E5 | D5 D5 C5:2 |"
                 "G5 G5 F5 F5 | E5 E5 D5:2 | G5 G5 F5 F5 | E5 E5 D5:2 |"
                 "C5 C5 G5 G5 | A5 A5 G5:2 | F5 F5 E5 E5 | D5 D5 C5:2",
                 "C F:2 C:2 F:2 C:2 G:2 C:2 | C:2 F:2 C:2 G:2 C:2 F:2 C:2 G:2 | C F:2 C:2 F:2 C:2 G:2 C:2",
                 10, 8, 88, 32, A::Block, false});
    t.push_back({"Jasmine Flower", 84, 4,
                 "E5 E5:0.5 G5:0.5 A5:0.5 C6:0.5 C6:0.5 A5:0.5 | G5 G5:0.5 A5:0.5 G5:2 |"
                 "E5 E5:0.5 G5:0.5 A5:0.5 C6:0.5 C6:0.5 A5:0.5 | G5 G5:0.5 A5:0.5 G5:2 |"
                 "G5 G5 G5 E5:0.5 G5:0.5 | A5 A5 G5:2 | E5 D5:0.5 E5:0.5 G5 E5:0.5 D5:0.5 | C5 C5:0.5 D5:0.5 C5:2 |"
                 "E5:0.5 D5:0.5 C5:0.5 E5:0.5 D5:1.5 E5:0.5 | G5 A5:0.5 C6:0.5 G5:2 |"
                 "D5 E5:0.5 G5:0.5 D5:0.5 E5:0.5 C5:0.5 A4:0.5 | G4:2 R:2 |"
                 "A4:0.5 C5:0.5 D5:1.5 E5:0.5 C5:0.5 D5:0.5 | C5:0.5 A4:0.5 G4:3",
                 "C | C | Am | C | C | F:2 C:2 | Am | C | Am | C | G | C | F:2 G:2 | C",
                 73, 107, 89, 32, A::Block, false});
    t.push_back({"Minuet in G", 120, 3,
                 "D5 G4:0.5 A4:0.5 B4:0.5 C5:0.5 | D5 G4 G4 | E5 C5:0.5 D5:0.5 E5:0.5 F#5:0.5 | G5 G4 G4 |"
                 "C5 D5:0.5 C5:0.5 B4:0.5 A4:0.5 | B4 C5:0.5 B4:0.5 A4:0.5 G4:0.5 | F#4 G4:0.5 A4:0.5 B4:0.5 G4:0.5 | A4:3 |"
                 "D5 G4:0.5 A4:0.5 B4:0.5 C5:0.5 | D5 G4 G4 | E5 C5:0.5 D5:0.5 E5:0.5 F#5:0.5 | G5 G4 G4 |"
                 "C5 D5:0.5 C5:0.5 B4:0.5 A4:0.5 | B4 C5:0.5 B4:0.5 A4:0.5 G4:0.5 | A4 B4:0.5 A4:0.5 G4:0.5 F#4:0.5 | G4:3",
                 "G G C G C G D D | G G C G C G D G",
                 6, 0, 48, 32, A::Waltz, false});
    // canonDelayBeats 8 brings the second voice in two 4/4 bars after the first.
    t.push_back({"Frere Jacques, a round", 108, 4,
                 "C5 D5 E5 C5 | C5 D5 E5 C5 | E5 F5 G5:2 | E5 F5 G5:2 |"
                 "G5:0.5 A5:0.5 G5:0.5 F5:0.5 E5 C5 | G5:0.5 A5:0.5 G5:0.5 F5:0.5 E5 C5 | C5 G4 C5:2 | C5 G4 C5:2",
                 "C C C C C C C:2 G:2 C",
                 12, 11, 48, 32, A::Block, false, 8});
    t.push_back({"Mary Had a Little Lamb", 116, 4,
                 "E5 D5 C5 D5 | E5 E5 E5:2 | D5 D5 D5:2 | E5 G5 G5:2 |"
                 "E5 D5 C5 D5 | E5 E5 E5 E5 | D5 D5 E5 D5 | C5:4",
                 "C C G C C C G C",
                 13, 108, 4, 33, A::Strum, true});
    t.push_back({"London Bridge", 112, 4,
                 "G5:1.5 A5:0.5 G5 F5 | E5 F5 G5:2 | D5 E5 F5:2 | E5 F5 G5:2 |"
                 "G5:1.5 A5:0.5 G5 F5 | E5 F5 G5:2 | D5:2 G5:2 | E5 C5:3",
                 "C C G C C C G C",
                 72, 79, 24, 32, A::Strum, true});
    t.push_back({"Auld Lang Syne", 92, 4,
                 "R:3 G4 | C5:1.5 C5:0.5 C5 E5 | D5:1.5 C5:0.5 D5 E5:0.5 D5:0.5 | C5:1.5 C5:0.5 E5 G5 | A5:3 A5 |"
                 "G5:1.5 E5:0.5 E5 C5 | D5:1.5 C5:0.5 D5 E5:0.5 D5:0.5 | C5:1.5 A4:0.5 A4 G4 | C5:3 A5 |"
                 "G5:1.5 E5:0.5 E5 C5 | D5:1.5 C5:0.5 D5 A5 | G5:1.5 E5:0.5 E5 G5 | A5:3 C6 |"
                 "G5:1.5 E5:0.5 E5 C5 | D5:1.5 C5:0.5 D5 E5:0.5 D5:0.5 | C5:1.5 A4:0.5 A4 G4 | C5:4",
                 "R C G C F C G Am:2 F:2 C | C G C F C G F:2 G:2 C",
                 21, 110, 48, 32, A::Block, false});
    t.push_back({"Greensleeves", 132, 3,
                 "R:2 A4 | C5:2 D5 | E5:1.5 F5:0.5 E5 | D5:2 B4 | G4:1.5 A4:0.5 B4 | C5:2 A4 | A4:1.5 G#4:0.5 A4 |"
                 "B4:2 G#4 | E4:2 A4 | C5:2 D5 | E5:1.5 F5:0.5 E5 | D5:2 B4 | G4:1.5 A4:0.5 B4 |"
                 "C5:1.5 B4:0.5 A4 | G#4:1.5 F#4:0.5 G#4 | A4:3 | G5:3 | G5:1.5 F#5:0.5 E5 | D5:2 B4 |"
                 "G4:1.5 A4:0.5 B4 | C5:2 A4 | A4:1.5 G#4:0.5 A4 | B4:2 G#4 | E4:3 | G5:3 | G5:1.5 F#5:0.5 E5 |"
                 "D5:2 B4 | G4:1.5 A4:0.5 B4 | C5:1.5 B4:0.5 A4 | G#4:1.5 F#4:0.5 G#4 | A4:3",
                 "Am Am C G Em Am E E Am Am C G Em Am E Am C Em G Em Am E E E C Em G Em Am E Am",
                 24, 73, 48, 32, A::Waltz, false});
    t.push_back({"Amazing Grace", 88, 3,
                 "R:2 G4 | C5:2 E5:0.5 C5:0.5 | E5:2 D5 | C5:2 A4 | G4:2 G4 | C5:2 E5:0.5 C5:0.5 | E5:2 D5:0.5 E5:0.5 |"
                 "G5:3 | G5:2 E5 | G5:2 E5:0.5 C5:0.5 | E5:2 D5 | C5:2 A4 | G4:2 G4 | C5:2 E5:0.5 C5:0.5 | E5:2 D5 | C5:3",
                 "R C C F C C C G G C C F C C G C",
                 19, 52, 48, 32, A::Waltz, false});
    // The melody opens with a one-beat pickup, which "R:1" matches before the 3-beat chord bars
    // begin.
    t.push_back({"Fur Elise", 132, 3,
                 "E5:0.5 D#5:0.5 | E5:0.5 D#5:0.5 E5:0.5 B4:0.5 D5:0.5 C5:0.5 | A4 R:0.5 C4:0.5 E4:0.5 A4:0.5 |"
                 "B4 R:0.5 E4:0.5 G#4:0.5 B4:0.5 | C5 R:0.5 E4:0.5 E5:0.5 D#5:0.5 |"
                 "E5:0.5 D#5:0.5 E5:0.5 B4:0.5 D5:0.5 C5:0.5 | A4 R:0.5 C4:0.5 E4:0.5 A4:0.5 |"
                 "B4 R:0.5 E4:0.5 C5:0.5 B4:0.5 | A4:2 R:1",
                 "R:1 R:3 Am:3 E:3 Am:3 R:3 Am:3 E:3 Am:3",
                 0, 46, 48, 32, A::Block, false});
    t.push_back({"Oh! Susanna", 120, 4,
                 "R:3 C5:0.5 D5:0.5 | E5 G5 G5:1.5 A5:0.5 | G5 E5 C5:1.5 D5:0.5 | E5 E5 D5 C5 | D5:3 C5:0.5 D5:0.5 |"
                 "E5 G5 G5:1.5 A5:0.5 | G5 E5 C5:1.5 D5:0.5 | E5 E5 D5 D5 | C5:4 |"
                 "F5:2 A5:2 | A5 G5 G5 E5 | C5 D5 E5:2 | D5:3 C5:0.5 D5:0.5 |"
                 "E5 G5 G5:1.5 A5:0.5 | G5 E5 C5:1.5 D5:0.5 | E5 E5 D5 D5 | C5:4",
                 "R C C C G C C G C F C C G C C G C",
                 105, 22, 25, 33, A::Strum, true});
    t.push_back({"Jingle Bells", 126, 4,
                 "E5 E5 E5:2 | E5 E5 E5:2 | E5 G5 C5:1.5 D5:0.5 | E5:4 | F5 F5 F5:1.5 F5:0.5 | F5 E5 E5 E5:0.5 E5:0.5 |"
                 "E5 D5 D5 E5 | D5:2 G5:2 | E5 E5 E5:2 | E5 E5 E5:2 | E5 G5 C5:1.5 D5:0.5 | E5:4 |"
                 "F5 F5 F5 F5 | F5 E5 E5 E5:0.5 E5:0.5 | G5 G5 F5 D5 | C5:4",
                 "C C C C F C D7 G | C C C C F C G7 C",
                 11, 8, 0, 33, A::Arpeggio, true});
    t.push_back({"Yankee Doodle", 120, 4,
                 "C5 C5 D5 E5 | C5 E5 D5 G4 | C5 C5 D5 E5 | C5:2 B4:2 | C5 C5 D5 E5 | F5 E5 D5 C5 | B4 G4 A4 B4 | C5:2 C5:2",
                 "C C:2 G:2 C C:2 G:2 C F:2 C:2 G C",
                 72, 56, 24, 32, A::Strum, true});
    // Original tunes give the tonic in semitones above C (0, 5, 7 and 9 here) and pass eight
    // chords each.
    t.push_back(OriginalTune("Morning Keys", 0x4B1u, 0, false, 104,
                             {"C", "G", "Am", "F", "Dm", "G", "Em", "Am"}, 4, 11, 89, 33, A::Arpeggio, true));
    t.push_back(OriginalTune("Paper Boats", 0x9E37u, 5, false, 96,
                             {"F", "Dm", "Bb", "C", "Gm", "C", "F", "C"}, 75, 46, 88, 32, A::Block, false));
    t.push_back(OriginalTune("Ledger Walk", 0x2468u, 7, false, 116,
                             {"G", "Em", "C", "D", "Am", "D", "G", "D"}, 12, 13, 24, 33, A::Strum, true));
    t.push_back(OriginalTune("Evening Lanterns", 0x7171u, 9, true, 92,
                             {"Am", "F", "C", "G", "Dm", "Am", "E", "Am"}, 107, 73, 48, 32, A::Arpeggio, false));
    return t;
}

}  // namespace

std::vector<MusicPiece> ComposeMusic()
{
    std::vector<MusicPiece> pieces;
    int number = 1;
    for (const Tune& tune : Tunes())
        pieces.push_back({"sound" + std::to_string(number++) + ".mid", tune.title, Arrange(tune)});
    return pieces;
}
