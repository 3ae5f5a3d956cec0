#pragma once
// Number and text helpers shared by every window.
#include <QString>
#include <cstdint>

// The numeric value of a text: blanks anywhere are ignored, the leading number is taken
// ("12abc" is 12, "1,5" is 1), and a text with no leading number is 0.
double NumericValue(const QString& text);

// Whole-number rounding with halves to the even number (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
int64_t RoundHalfEven(double value);

// A text turned into a 16-bit whole number: its numeric value rounded halves to even,
// clamped to the 16-bit range.
int16_t WholeNumber16(const QString& text);

// The shortest decimal form of a number, without a leading blank: "5", "12.5", "-3", "0.1".
// A float keeps at most 7 significant digits, a double 15 (10/3f is "3.333333").
QString ShortestDecimal(double value);
QString ShortestDecimal(float value);
QString ShortestDecimal(int value);

// A long text as the windows lay it out: pieces of `pieceLength` characters (the last one
// shorter), (length \ pieceLength) + 1 of them, each followed by an empty line (CR LF CR LF).
QString TextInPieces(const QString& text, int pieceLength);

// Minutes ":" seconds without leading zeros: 125 -> "2:5".
QString DurationText(int64_t wholeSeconds);
