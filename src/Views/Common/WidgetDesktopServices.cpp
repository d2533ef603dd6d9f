#include "Views/Common/WidgetDesktopServices.h"

#include "Utilities/DetachedCall.h"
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

#include <QUrl>

#include <atomic>
#include <memory>

#include <gio/gio.h>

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

// On the pool: opens each of `addresses` in turn, then tells when none took
// it. GIO reads the file (its type) and may never return from a share that
// stopped answering: each launch runs on a thread of its own, and the pool
// waits for it while its thread works (a first lookup reading every desktop
// file on a slow disk) and gives it up after `budget` without work, so later
// opens and reveals go on. A launch given up on tells its own failure, once,
// if it ever returns; one not even started (its share already holds one) is
// told at once.
void launch(const WidgetDesktopServices::Opener& opener, const QList<QUrl>& addresses,
            std::chrono::milliseconds budget, const std::function<void()>& whenNothingOpened,
            const QPointer<QObject>& replies)
{
    bool opened = false;
    bool pending = false;
    for (const QUrl& address : addresses) {
        // 0 running, 1 given up, 2 returned; `took` is written before 2.
        struct Launch {
            std::atomic_bool started = false;
            std::atomic_int state = 0;
            std::atomic_bool took = false;
        };
        auto shared = std::make_shared<Launch>();
        const std::optional<bool> took = DetachedCall::run<bool>(
            [opener, address, shared, whenNothingOpened, replies] {
                shared->started.store(true);
                const bool ok = opener(address);
                shared->took.store(ok);
                if (shared->state.exchange(2) == 1 && !ok && whenNothingOpened)
                    tellNothingOpened(whenNothingOpened, replies);
                return ok;
            },
            budget, CancellationToken::never(), QFileInfo(address.toLocalFile()).absolutePath(),
            DetachedCall::Pulse::ofWork());
        if (took) {
            opened = *took || opened;
        } else if (shared->started.load()) {
            int running = 0;
            if (shared->state.compare_exchange_strong(running, 1))
                pending = true; // it answers for itself when it returns
            else
                opened = shared->took.load() || opened;
        }
    }
    if (opened || pending || !whenNothingOpened)
        return;
    tellNothingOpened(whenNothingOpened, replies);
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

WidgetDesktopServices::WidgetDesktopServices(QWidget* window, const QDBusConnection& bus, Opener opener,
                                             std::chrono::milliseconds launchBudget)
    : m_window(window)
    , m_bus(bus)
    , m_open(std::move(opener))
    , m_launchBudget(launchBudget)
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
    launchPool().start([opener = m_open, url = QUrl::fromLocalFile(path), budget = m_launchBudget, whenNothingOpened,
                        replies] { launch(opener, {url}, budget, whenNothingOpened, replies); });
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
    auto openFolders = [opener = m_open, paths, budget = m_launchBudget, whenNothingOpened, replies] {
        QList<QUrl> folders;
        for (const QString& p : paths) {
            const QUrl folder = QUrl::fromLocalFile(QFileInfo(p).absolutePath());
            if (!folders.contains(folder))
                folders << folder;
        }
        launchPool().start([opener, folders, budget, whenNothingOpened, replies] {
            launch(opener, folders, budget, whenNothingOpened, replies);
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
