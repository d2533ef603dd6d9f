/*
 * Answers the application's desktop requests with Qt's dialogs and URL opener, and with a D-Bus
 * call to the file manager. Each method stands alone and shares only the window pointer, which
 * serves as the folder dialog's parent. Revealing files has two stages: the file manager is asked
 * to show the items, and an error reply leads to opening their folders instead.
 */
#include "Views/WidgetDesktopServices.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

WidgetDesktopServices::WidgetDesktopServices(QWidget* window)
    : m_window(window)
{
}

std::optional<QString> WidgetDesktopServices::chooseFolder(const QString& prompt)
{
    // The window is held weakly, so if it is gone the dialog simply opens without a parent.
    QFileDialog dialog(m_window);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    // Cancelling gives nullopt, so a caller can tell it from a chosen path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

bool WidgetDesktopServices::openInDefaultApplication(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void WidgetDesktopServices::revealInFileManager(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QStringList uris;
    for (const QString& p : paths)
        uris << QUrl::fromLocalFile(p).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << uris << QString();
    // The calling thread waits for the answer, for at most 3000 ms; a timeout comes back as an
    // error message and so takes the fallback below.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return;
    // No file manager service: open the folders that hold the items.
    QSet<QString> folders;
    // The set opens each folder once: /a/1.jpg and /a/2.jpg give a single /a.
    for (const QString& p : paths)
        folders.insert(QFileInfo(p).absolutePath());
    for (const QString& folder : folders)
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void WidgetDesktopServices::beep()
{
    QApplication::beep();
}
