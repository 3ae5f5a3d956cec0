#pragma once
#include <QString>

// The windows name the classic Chinese fonts (微软雅黑, 宋体, 幼圆, 黑体, 华文行楷); on this
// platform they are drawn with Noto Sans/Serif CJK SC. Given the folder that holds the
// program's own interface font (Noto Sans CJK SC cut down to the characters of the program's
// texts), the sans names are drawn with that first: the first window then never loads the
// full CJK font, and a character it lacks, as in a name a user typed, still comes from Noto
// Sans CJK SC. Call once before any window is made.
void InstallFontSubstitutions(const QString& interfaceFontFolder = QString());

// The family name of the interface font.
inline constexpr char kInterfaceFontFamily[] = "Keyvora UI";
