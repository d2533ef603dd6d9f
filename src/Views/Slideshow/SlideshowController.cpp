#include "Views/Slideshow/SlideshowController.h"

#include "App/Slideshow/SlideshowKeyMap.h"
#include "Services/FolderScanner.h"
#include "Services/ViewerImageLoader.h"
#include "Utilities/Async.h"
#include "App/Viewer/ViewerTexts.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"
#include "Views/Common/FocusLanding.h"
#include "Views/Slideshow/SlideshowWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr int kHintMilliseconds = 2500;

} // namespace

SlideshowController::SlideshowController(std::function<QWidget*()> hostWindow, QObject* parent)
    : QObject(parent)
    , m_hostWindow(std::move(hostWindow))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_schedule)
            apply(m_schedule->timerFired());
    });
    m_hintTimer.setSingleShot(true);
    m_hintTimer.setInterval(kHintMilliseconds);
    connect(&m_hintTimer, &QTimer::timeout, this, [this] {
        if (m_window)
            m_window->hideHint();
    });
    m_clock.start();
    setFileChecks({});
}

void SlideshowController::setFileChecks(FileChecks checks)
{
    if (!checks.recordFor)
        checks.recordFor = [](const QString& path) { return FolderScanner::recordFor(path); };
    if (!checks.exists)
        checks.exists = [](const QString& path) { return QFileInfo::exists(path); };
    m_checks = std::move(checks);
}

SlideshowController::~SlideshowController()
{
    stop();
    delete m_window;
}

int SlideshowController::maxPixelSizeFor(const QScreen* screen)
{
    const QSize size = screen->geometry().size();
    return std::max(1, int(std::lround(std::max(size.width(), size.height()) * screen->devicePixelRatio())));
}

int SlideshowController::decodesStarted() const
{
    return m_loader ? m_loader->decodesStarted() : 0;
}

bool SlideshowController::isRunning() const
{
    return m_schedule && m_schedule->phase() != SlideshowSchedule::Phase::finished;
}

bool SlideshowController::start(Request request)
{
    if (isRunning() || request.paths.isEmpty())
        return false;
    QWidget* host = m_hostWindow ? m_hostWindow() : nullptr;
    QScreen* screen = host && host->screen() ? host->screen() : QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    if (!screen)
        return false;

    m_request = std::move(request);
    // Where the keys come back when the show ends.
    m_keysFrom = host ? host->focusWidget() : nullptr;
    ++m_showSerial;
    m_shownPath.clear();
    m_finishing = false;
    m_fitSize = m_sizeOverride.value_or(
        (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize().expandedTo(QSize(1, 1)));
    m_maxPixelSize = std::max(m_fitSize.width(), m_fitSize.height());
    // Room for the picture on screen and the two ahead (a square one at
    // the bound with its mip levels, 4/3 of its pixels); older ones go.
    ViewerImageLoader::Options options;
    options.maxPixelSize = m_maxPixelSize;
    options.cacheBytes = 3 * qint64(m_maxPixelSize) * m_maxPixelSize * 4 * 4 / 3;
    if (m_beforeDecode)
        options.beforeDecode = [hook = m_beforeDecode](const ViewerImageKey& key, ViewerImageLoader::Stage) {
            hook(key);
        };
    m_loader = std::make_unique<ViewerImageLoader>(options);
    m_schedule = std::make_unique<SlideshowSchedule>([this] { return m_clock.elapsed(); });

    if (!m_window) {
        m_window = new SlideshowWindow;
        m_window->onKey = [this](QKeyEvent* event) { return handleKey(event); };
        m_window->onClick = [this] { finish(); };
        m_window->onMouseMove = [this] { restoreCursor(); };
    }
    m_window->setPicture(nullptr);
    m_window->hideHint();
    // Named for its first slide before it takes the keys, as each slide
    // names it: a reader keeps the name it hears with the focus.
    const int first = std::clamp(m_request.startIndex, 0, int(m_request.paths.size()) - 1);
    m_window->setPlace(Localization::format("%@，%@",
                                            DisplayName::oneLine(QFileInfo(m_request.paths[first]).fileName()),
                                            ViewerTexts::positionText(first, m_request.paths.size())));
    m_window->setScreen(screen);
    m_window->setGeometry(screen->geometry());
    m_window->showFullScreen();
    m_window->raise();
    m_window->activateWindow();
    m_window->setFocus();
    if (!m_cursorHidden) {
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        m_cursorHidden = true;
    }
    apply(m_schedule->start(m_request.paths, m_request.startIndex, qint64(std::lround(m_request.interval * 1000))));
    return true;
}

void SlideshowController::stop()
{
    if (isRunning())
        finish();
}

void SlideshowController::withKeys(const QList<int>& indices, quint64& latest,
                                   std::function<void(const QList<ViewerImageKey>& keys)> then)
{
    const QStringList& paths = m_schedule->paths();
    QStringList wanted;
    for (int index : indices) {
        if (index >= 0 && index < paths.size())
            wanted.append(paths[index]);
    }
    if (wanted.isEmpty() || !m_loader)
        return;
    const quint64 show = m_showSerial;
    const quint64 lookup = ++latest;
    Async::run(
        this,
        [recordFor = m_checks.recordFor, wanted] {
            // The version the decoder keeps its picture under; a file that
            // cannot be read still gets a key, and its decode reports it.
            QList<ViewerImageKey> keys;
            for (const QString& path : wanted) {
                if (const std::optional<ImageRecord> record = recordFor(path))
                    keys.append(ViewerImageKey::of(*record));
                else
                    keys.append(ViewerImageKey{path, 0, 0});
            }
            return keys;
        },
        [this, show, lookup, &latest, then = std::move(then)](const QList<ViewerImageKey>& keys) {
            if (show == m_showSerial && lookup == latest && isRunning() && m_loader)
                then(keys);
        });
}

void SlideshowController::apply(const SlideshowSchedule::Actions& actions)
{
    using Kind = SlideshowSchedule::Action::Kind;
    for (const SlideshowSchedule::Action& action : actions) {
        switch (action.kind) {
        case Kind::decode: {
            const quint64 generation = action.generation;
            // Fitted to the screen: the slideshow never zooms, so the
            // reduced picture is the one it shows.
            withKeys({action.index}, m_decodeLookups, [this, generation](const QList<ViewerImageKey>& keys) {
                const ViewerImageKey& key = keys.first();
                m_loader->show(key, this, [this, generation, path = key.path](const ViewerImageLoader::Image& image) {
                    if (!m_schedule)
                        return;
                    if (image) {
                        // Shown by the schedule's answer at once, or not at all.
                        m_pending = image;
                        apply(m_schedule->imageReady(generation, true));
                        m_pending.reset();
                        return;
                    }
                    // Gone, or there but unreadable: asked off the main thread too.
                    const quint64 show = m_showSerial;
                    Async::run(
                        this, [exists = m_checks.exists, path] { return exists(path); },
                        [this, show, generation](bool exists) {
                            if (show != m_showSerial || !m_schedule)
                                return;
                            m_pending.reset();
                            apply(exists ? m_schedule->imageReady(generation, false)
                                         : m_schedule->fileMissing(generation));
                        });
                }, m_fitSize);
            });
            break;
        }
        case Kind::prefetch: {
            // Two ahead, so one slow decode still has a whole interval left.
            QList<int> ahead;
            const int count = int(m_schedule->paths().size());
            for (int step = 0; step < 2 && step < count - 1; ++step)
                ahead.append((action.index + step) % count);
            withKeys(ahead, m_prefetchLookups,
                     [this](const QList<ViewerImageKey>& keys) { m_loader->prefetch(keys, m_fitSize); });
            break;
        }
        case Kind::show:
            m_shownPath = m_schedule->paths().value(action.index);
            if (m_window) {
                m_window->setPicture(action.ok ? m_pending : nullptr);
                // A reader names the slide from the window, which holds the focus.
                m_window->setPlace(Localization::format(
                    "%@，%@", DisplayName::oneLine(QFileInfo(m_shownPath).fileName()),
                    ViewerTexts::positionText(action.index, m_schedule->paths().size())));
            }
            m_pending.reset();
            if (onShown)
                onShown(action.index, m_shownPath);
            break;
        case Kind::armTimer:
            m_timer.start(int(std::min<qint64>(action.milliseconds, std::numeric_limits<int>::max())));
            break;
        case Kind::stopTimer:
            m_timer.stop();
            break;
        case Kind::hint:
            showHint(action.hint, action.autoHide);
            break;
        case Kind::finish:
            finish();
            break;
        }
    }
}

void SlideshowController::showHint(SlideshowSchedule::Hint hint, bool autoHide)
{
    if (!m_window)
        return;
    QString text;
    switch (hint) {
    case SlideshowSchedule::Hint::start:
        text = m_request.hint;
        break;
    case SlideshowSchedule::Hint::paused:
        text = Localization::text("已暂停　空格继续　Esc 退出");
        break;
    case SlideshowSchedule::Hint::resumed:
        text = Localization::text("继续播放");
        break;
    }
    m_hintTimer.stop();
    if (text.isEmpty()) {
        m_window->hideHint();
        return;
    }
    m_window->setHint(text);
    if (autoHide)
        m_hintTimer.start();
}

bool SlideshowController::handleKey(QKeyEvent* event)
{
    if (!isRunning())
        return false;
    switch (SlideshowKeyMap::command(event->key(), event->modifiers())) {
    case SlideshowKeyMap::Command::notHandled:
        return false;
    case SlideshowKeyMap::Command::swallow:
        return true;
    case SlideshowKeyMap::Command::finish:
        finish();
        return true;
    case SlideshowKeyMap::Command::togglePause:
        apply(m_schedule->togglePause());
        return true;
    case SlideshowKeyMap::Command::previous:
        apply(m_schedule->step(-1));
        return true;
    case SlideshowKeyMap::Command::next:
        apply(m_schedule->step(1));
        return true;
    }
    return true;
}

void SlideshowController::restoreCursor()
{
    if (!m_cursorHidden)
        return;
    m_cursorHidden = false;
    QGuiApplication::restoreOverrideCursor();
}

void SlideshowController::finish()
{
    if (m_finishing || !m_schedule)
        return;
    m_finishing = true;
    // The schedule's own finish answers once; its actions lead back here.
    const QString current = m_schedule->currentPath();
    m_schedule->finish();
    const QString last = m_shownPath.isEmpty() ? current : m_shownPath;
    m_timer.stop();
    m_hintTimer.stop();
    if (m_window) {
        m_window->hide();
        m_window->setPicture(nullptr);
        m_window->hideHint();
    }
    restoreCursor();
    m_pending.reset();
    // Stops what still decodes and keeps nothing. Not destroyed here: this
    // may run inside one of its answers.
    if (m_loader)
        m_loader->shutdown();
    if (QWidget* host = m_hostWindow ? m_hostWindow() : nullptr) {
        host->raise();
        host->activateWindow();
    }
    auto onFinish = std::move(m_request.onFinish);
    m_request.onFinish = nullptr;
    if (onFinish)
        onFinish(last);
    // Once the window shows the file shown last: the control the show was
    // started from, or the part now showing that file where the control
    // went with the file it stood for (a clip's area gives way to the
    // viewer's picture). Left to the window, the keys would fall on its
    // first button when the control they had is hidden.
    if (const QPointer<QWidget> from = std::exchange(m_keysFrom, nullptr))
        FocusLanding::land(from);
}
