#pragma once
// Draws every picture of the trainer into <programDir>/image.
#include <QString>
#include <QStringList>

// Returns the files written, relative to the program folder; throws std::runtime_error when
// a file cannot be written.
QStringList DrawPictures(const QString& programDir);
