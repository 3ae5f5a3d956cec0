#pragma once
// Everything the program asks or tells the user in a dialog goes through this seam, so
// that tests can answer from a script instead of blocking on a modal box.
#include <QString>
#include <QStringList>
#include <optional>

enum class MessageIcon { None, Information, Warning, Error, Question };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box with an OK button.
    virtual void message(const QString& text, const QString& title, MessageIcon icon) = 0;
    // Yes/No question; true for Yes.
    virtual bool ask(const QString& text, const QString& title, MessageIcon icon) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& defaultText) = 0;
    // File dialogs; an empty string when cancelled. The save dialog starts with the proposed
    // file name filled in.
    virtual QString openFileName(const QString& title, const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& filter, const QString& proposedName) = 0;
    // A choice of one of `items` (their place in the list); nullopt when cancelled. Without a
    // way to choose, nothing is chosen.
    virtual std::optional<int> choose(const QString& prompt, const QString& title, const QStringList& items)
    {
        (void)prompt, (void)title, (void)items;
        return std::nullopt;
    }
    // An input box that hides what is typed; nullopt when cancelled.
    virtual std::optional<QString> password(const QString& prompt, const QString& title)
    {
        return input(prompt, title, QString());
    }
};

// The application's title, used as the caption of messages that name none.
inline QString AppTitle() { return QStringLiteral("Keyvora"); }
