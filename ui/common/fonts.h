#pragma once
// The windows name the classic Chinese fonts (微软雅黑, 宋体, 幼圆, 黑体, 华文行楷); on this
// platform they are drawn with Noto Sans/Serif CJK SC. Call once before any window is made.
void InstallFontSubstitutions();
