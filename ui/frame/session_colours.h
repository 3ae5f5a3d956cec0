#pragma once
// The colour schemes of the settings panel's list ComBackColor, and the list itself as the
// frame holds it: a scheme chosen there is handed to the drill (DrillSettings::applyColours).
#include <QColor>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;

struct SchemeColours {
    QColor background;
    QColor text;
};

// 白色, 黑色, 深蓝色, 浅蓝色: the list's entries, in order.
const QStringList& ColourSchemeNames();
// The colours of a scheme by its entry; none outside the list. 深蓝色 is the system's colour
// of an active title bar.
std::optional<SchemeColours> ColoursOfScheme(int scheme);

class SessionColours {
public:
    using Apply = std::function<void(const QColor& background, const QColor& text)>;
    // The list, on `initial`: that scheme is applied now, and every one chosen later.
    void attach(QComboBox* list, int initial, Apply apply);
    // The chosen entry (0..3); 0 without the list.
    int scheme() const;

private:
    void choose(int scheme) const;

    QComboBox* list_ = nullptr;
    Apply apply_;
};
