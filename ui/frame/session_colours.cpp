/*
 * Maps the four entries of the colour list to a background and a text colour, and passes the
 * chosen pair to a callback each time the list's entry changes.
 */
#include "ui/frame/session_colours.h"

#include <QApplication>
#include <QComboBox>
#include <QPalette>
#include <algorithm>

const QStringList& ColourSchemeNames()
{
    static const QStringList names{QStringLiteral("白色"), QStringLiteral("黑色"), QStringLiteral("深蓝色"),
                                   QStringLiteral("浅蓝色")};
    return names;
}

std::optional<SchemeColours> ColoursOfScheme(int scheme)
{
    static const QColor backgrounds[4] = {QColor(255, 255, 255), QColor(0, 0, 0), QColor(), QColor(128, 187, 248)};
    static const QColor texts[4] = {Qt::black, Qt::white, Qt::white, Qt::black};
    if (scheme < 0 || scheme > 3)
        return std::nullopt;
    QColor background = backgrounds[scheme];
    // The fixed colour at index 2 is never used: the active Highlight colour is read from the
    // application palette each time.
    if (scheme == 2)   // the system's colour of an active title bar
        background = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    return SchemeColours{background, texts[scheme]};
}

void SessionColours::attach(QComboBox* list, int initial, Apply apply)
{
    list_ = list;
    apply_ = std::move(apply);
    QObject::connect(list_, &QComboBox::currentIndexChanged, list_, [this](int scheme) { choose(scheme); });
    list_->setCurrentIndex(initial);
    // Called directly too, since setCurrentIndex emits no change when the list already shows that
    // entry.
    choose(initial);
}

int SessionColours::scheme() const { return list_ ? std::clamp(list_->currentIndex(), 0, 3) : 0; }

void SessionColours::choose(int scheme) const
{
    // An index outside 0..3, such as -1 from an emptied list, applies nothing.
    if (const std::optional<SchemeColours> colours = ColoursOfScheme(scheme))
        apply_(colours->background, colours->text);
}
