#pragma once
class QApplication;

// The trainer speaks Chinese whatever the system's language: dates and numbers in the
// Chinese forms, and the toolkit's own words (the buttons of message boxes and file
// dialogs, the edit menus) in Chinese where the system has Qt's translations.
void InstallChineseLocale(QApplication& app);
