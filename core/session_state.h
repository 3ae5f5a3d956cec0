#pragma once
// The one process-wide record every window reads and writes.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "core/key_pairs.h"

struct SessionState {
    // Practice database
    QString gDbPath;       // program folder + /db/StCkDb.vqd
    QString gDbPassword;   // from the password setting; never logged or shown

    // Logged-in user and the drill in use
    QString gUserClass;
    QString gUserName;
    QString gModuleName;

    // Figure settings
    QString gRangeName;
    int16_t gIntDigits = 0;       // 0 = random
    int16_t gDecDigits = 0;       // 9 = random
    int16_t gIntDigitsIndex = 0;
    int16_t gDecDigitsIndex = 0;
    float gTrainMinutes = 0;
    // The student's focus pairs while the range is 针对练习; none: too few samples, the
    // figures are the random range's.
    std::vector<KeyPair> gFocusPairs;
    // The speed the teacher sets as the target of every key pair (keystrokes per hour).
    double gTargetKph = kDefaultTargetKph;

    // The two games (read by the ledger's clock interval too)
    int16_t gLevel = 0;
    int16_t gItemCount = 0;
    int16_t gGameMode = 0;

    int16_t gPenalty = 0;

    // Music
    int16_t gMusicOn = 0;
    QString gMidiFile;

    int16_t gMenuIndex = 0;
    int16_t gUserCount = 0;

    // Keypad key groups (1..7 used; 0 and 8 stay empty) and range names (0..6).
    std::array<QString, 9> KeyGroups;
    std::array<QString, 7> RangeNames;
};

// Fills the generator's tables: KeyGroups 1..7 and RangeNames 1..6.
void FillKeyGroups(SessionState& s);
void FillRangeNames(SessionState& s);

