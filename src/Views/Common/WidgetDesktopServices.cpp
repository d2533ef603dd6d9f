#include "Views/Common/WidgetDesktopServices.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kRevealTimeoutMs = 3000;

// The open panel's date column in the interface's locale: Qt's file model
// writes it in the system's (English month names under C). Only Qt's own
// panel uses it; a desktop's native one speaks the desktop's language.
class PanelDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == 3) {
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

WidgetDesktopServices::WidgetDesktopServices(QWidget* window)
    : WidgetDesktopServices(window, QDBusConnection::sessionBus(),
                            [](const QUrl& folder) { QDesktopServices::openUrl(folder); })
{
}

WidgetDesktopServices::WidgetDesktopServices(QWidget* window, const QDBusConnection& bus, FolderOpener opener)
    : m_window(window)
    , m_bus(bus)
    , m_openFolder(std::move(opener))
{
}

std::optional<QString> WidgetDesktopServices::chooseFolder(const QString& prompt, const QString& startFolder)
{
    QFileDialog dialog(m_window);
    dialog.setProxyModel(new PanelDates(&dialog));
    dialog.setDirectory(startFolder.isEmpty() ? QDir::homePath() : startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, prompt);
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
    // No file manager service: open the folders that hold the items.
    auto openFolders = [opener = m_openFolder, paths] {
        QStringList folders;
        for (const QString& p : paths) {
            const QString folder = QFileInfo(p).absolutePath();
            if (!folders.contains(folder))
                folders << folder;
        }
        for (const QString& folder : std::as_const(folders))
            opener(QUrl::fromLocalFile(folder));
    };
    if (!m_bus.isConnected()) {
        QTimer::singleShot(0, &m_replies, openFolders);
        return;
    }
    // A file manager that hangs must not hang the window: the answer comes
    // back through the event loop.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kRevealTimeoutMs), &m_replies);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_replies,
                     [openFolders](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         if (finished->isError())
                             openFolders();
                     });
}

void WidgetDesktopServices::beep()
{
    QApplication::beep();
}
