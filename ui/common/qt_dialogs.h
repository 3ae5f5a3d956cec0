/*
 * Declares the Dialogs implementation built on Qt's standard dialogs. It holds no state of its
 * own; the definitions pick each dialog's parent, the active window, at the time of the call.
 */
#pragma once
#include "core/dialogs.h"

// The real dialogs: QMessageBox, QInputDialog, QFileDialog.
class QtDialogs final : public Dialogs {
public:
    void message(const QString& text, const QString& title, MessageIcon icon) override;
    bool ask(const QString& text, const QString& title, MessageIcon icon) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& proposedName) override;
    std::optional<QString> password(const QString& prompt, const QString& title) override;
    std::optional<int> choose(const QString& prompt, const QString& title, const QStringList& items) override;
};
