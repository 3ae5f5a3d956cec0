#include "ui/frame/drill_description.h"

DrillDescription DrillDescription::Game()
{
    DrillDescription d;
    d.chrome.answersAsImages = true;
    d.chrome.noticeOnFrame = true;
    d.chrome.menuCaptions = {QStringLiteral("参数设置"), QStringLiteral("开始"), QStringLiteral("暂停"),
                             QStringLiteral("停止"),     QStringLiteral("查看"), QStringLiteral("返回")};
    d.chrome.numLockBanner = false;   // the keypad's navigation keys are digits here too
    d.rules.backgroundEnabledAtOpen = false;
    d.rules.backgroundEnabledWhenEnded = true;
    d.rules.drillKeepsTime = true;
    d.rules.clockShownAtStop = false;   // the game's own beat keeps the clock texts
    d.settings.hasColourScheme = false;
    d.settings.timeRowName = QStringLiteral("FraMs");
    return d;
}
