#include "Views/Common/WidgetDesktopServices.h"

#include "Utilities/Localization.h"
#include "Views/Common/FileChooser.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <gio/gio.h>
#include <QUrl>

namespace {

constexpr int kRevealTimeoutMs = 3000;

// One thread: default-application lookups and launches, in order.
QThreadPool& launchPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

// From the pool: `whenNothingOpened` runs on the main thread, where the
// services live, and only while they do.
void tellNothingOpened(const std::function<void()>& whenNothingOpened, const QPointer<QObject>& replies)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [whenNothingOpened, replies] {
            if (replies)
                whenNothingOpened();
        },
        Qt::QueuedConnection);
}

} // namespace

WidgetDesktopServices::WidgetDesktopServices(QWidget* window)
    : WidgetDesktopServices(window, QDBusConnection::sessionBus(), [](const QUrl& address) {
          // GIO says whether any application took the address; xdg-open
          // would only print its failure.
          GError* error = nullptr;
          const bool ok = g_app_info_launch_default_for_uri(address.toString(QUrl::FullyEncoded).toUtf8().constData(),
                                                            nullptr, &error);
          if (error)
              g_error_free(error);
          return ok;
      })
{
}

WidgetDesktopServices::WidgetDesktopServices(QWidget* window, const QDBusConnection& bus, Opener opener)
    : m_window(window)
    , m_bus(bus)
    , m_open(std::move(opener))
{
}

std::optional<QString> WidgetDesktopServices::chooseFolder(const QString& prompt, const QString& startFolder)
{
    return FileChooser(m_window, m_bus).chooseFolder(Localization::text("打开文件夹"), prompt, startFolder);
}

void WidgetDesktopServices::openInDefaultApplication(const QString& path, const std::function<void()>& whenNothingOpened)
{
    // Asked off the main thread: the first lookup reads every desktop file.
    QPointer<QObject> replies(&m_replies);
    launchPool().start([opener = m_open, url = QUrl::fromLocalFile(path), whenNothingOpened, replies] {
        if (opener(url) || !whenNothingOpened)
            return;
        tellNothingOpened(whenNothingOpened, replies);
    });
}

bool WidgetDesktopServices::isIdle() const
{
    return m_replies.findChildren<QDBusPendingCallWatcher*>().isEmpty() && launchPool().activeThreadCount() == 0;
}

void WidgetDesktopServices::revealInFileManager(const QStringList& paths)
{
    revealInFileManager(paths, {});
}

void WidgetDesktopServices::revealInFileManager(const QStringList& paths, const std::function<void()>& whenNothingOpened)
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
    QPointer<QObject> replies(&m_replies);
    auto openFolders = [opener = m_open, paths, whenNothingOpened, replies] {
        QStringList folders;
        for (const QString& p : paths) {
            const QString folder = QFileInfo(p).absolutePath();
            if (!folders.contains(folder))
                folders << folder;
        }
        launchPool().start([opener, folders, whenNothingOpened, replies] {
            bool opened = false;
            for (const QString& folder : std::as_const(folders))
                opened = opener(QUrl::fromLocalFile(folder)) || opened;
            if (opened || !whenNothingOpened)
                return;
            tellNothingOpened(whenNothingOpened, replies);
        });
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
