/*
 * Implements the Dialogs interface with Qt's standard dialogs, each parented to the application's
 * active window so it opens over the window that asked. Cancelling an input, password or choice
 * gives nullopt. The file dialogs return Qt's own result, an empty string on cancel.
 */
#include "ui/common/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
// MessageIcon::None breaks out to the NoIcon return, as does any value outside the listed ones.
QMessageBox::Icon toIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}
// This is null when no window of the program is active, and the dialogs then open without a
// parent.
QWidget* parentWindow() { return QApplication::activeWindow(); }
}   // namespace

void QtDialogs::message(const QString& text, const QString& title, MessageIcon icon)
{
    QMessageBox box(toIcon(icon), title, text, QMessageBox::Ok, parentWindow());
    box.exec();
}

bool QtDialogs::ask(const QString& text, const QString& title, MessageIcon icon)
{
    QMessageBox box(toIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, parentWindow());
    // A question that clears, overwrites or imports is answered Yes on purpose, never by a
    // stray Enter.
    box.setDefaultButton(QMessageBox::No);
    // Any other way of closing the box counts as not Yes.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::input(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parentWindow(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<int> QtDialogs::choose(const QString& prompt, const QString& title, const QStringList& items)
{
    bool ok = false;
    // The list starts on the first item and cannot be edited. The contains check still turns any
    // text not among the items into nullopt, and with duplicate texts indexOf gives the first.
    const QString chosen = QInputDialog::getItem(parentWindow(), title, prompt, items, 0, false, &ok);
    if (!ok || !items.contains(chosen))
        return std::nullopt;
    return int(items.indexOf(chosen));
}

QString QtDialogs::openFileName(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(parentWindow(), title, QString(), filter);
}

QString QtDialogs::saveFileName(const QString& title, const QString& filter, const QString& proposedName)
{
    // In the user's home folder: the program's own folder is no place for a user's files.
    return QFileDialog::getSaveFileName(parentWindow(), title, QDir::home().filePath(proposedName), filter);
}

std::optional<QString> QtDialogs::password(const QString& prompt, const QString& title)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parentWindow(), title, prompt, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}
