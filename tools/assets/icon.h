#pragma once
// The program's icon for the desktop menu: a scalable SVG and PNGs of the sizes desktops
// ask for, drawn from one description so that they always look alike.
#include <QString>
#include <QStringList>

// Writes <programDir>/icons/hicolor/scalable/apps/keyvora.svg and
// <programDir>/icons/hicolor/NxN/apps/keyvora.png for N = 48, 64, 128. Returns the files
// written, relative to the program folder; throws std::runtime_error when one cannot be written.
QStringList DrawIcon(const QString& programDir);
