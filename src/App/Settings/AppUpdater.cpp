/*
 * Decides once, at construction, whether there is an update controller, and afterwards only
 * forwards to it. A configuration that fails isConfigured(), an absent factory or a factory that
 * returns null all leave m_controller null, which the getters, setters and the check test before
 * each call. News travels the other way as well: the controller reports whether a check is
 * possible, and a queued call stores that and emits changed().
 */
#include "App/Settings/AppUpdater.h"

#include "App/Settings/BuildInfo.h"
#include "Utilities/Localization.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(lcUpdater, "com.corvan.lumvex.AppUpdater")

QString trimmedText(const QVariantMap& information, const QString& key)
{
    // A value of another type, such as a number, counts as missing instead of being converted to
    // text; an absent key ends the same way.
    const QVariant value = information.value(key);
    return value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
}

} // namespace

AppUpdater::AppUpdater(const QVariantMap& information, ControllerFactory makeController, QObject* parent)
    : QObject(parent)
{
    if (!isConfigured(information)) {
        qCInfo(lcUpdater).noquote() << kFeedKey + QStringLiteral(" / ") + kSigningKeyKey
                + QStringLiteral(" not configured: automatic updates stay off");
        return;
    }
    const QString feed = information.value(kFeedKey).toString();
    if (makeController)
        m_controller = makeController(feed);
    if (!m_controller) {
        qCInfo(lcUpdater).noquote() << QStringLiteral("This build has no update framework: automatic updates stay off, feed: ") + feed;
        return;
    }
    qCInfo(lcUpdater).noquote() << QStringLiteral("Automatic updates started, feed: ") + feed;
    // The framework reports from its own threads; the flag changes here.
    QPointer<AppUpdater> self(this);
    m_controller->observeCanCheck([self](bool canCheck) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, canCheck] {
                // Runs in the updater's own thread. A report that repeats the stored value emits
                // nothing: from the initial false, the reports false, true, true give one
                // changed().
                if (self && self->m_canCheck != canCheck) {
                    self->m_canCheck = canCheck;
                    Q_EMIT self->changed();
                }
            },
            Qt::QueuedConnection);
    });
}

AppUpdater::~AppUpdater() = default;

// Created on first use and not deleted here, so that the reference outlasts static destruction at
// exit. With no factory passed, m_controller stays null for this instance.
AppUpdater& AppUpdater::shared()
{
    // This build links no update framework: a configured one says so in the log.
    static AppUpdater* updater = new AppUpdater(BuildInfo::updateInformation());
    return *updater;
}

bool AppUpdater::isConfigured(const QVariantMap& information)
{
    const QString feed = trimmedText(information, kFeedKey);
    const QString key = trimmedText(information, kSigningKeyKey);
    const QUrl url(feed, QUrl::StrictMode);
    if (feed.isEmpty() || !url.isValid())
        return false;
    // Compared as written: the parsed scheme is lower-cased.
    const qsizetype colon = feed.indexOf(QLatin1Char(':'));
    // Case matters: a feed starting "https:" passes and one starting "HTTPS:" is refused. Without
    // a colon indexOf gives -1, which is refused as well.
    if (colon <= 0 || feed.left(colon) != QLatin1String("https"))
        return false;
    return !key.isEmpty();
}

bool AppUpdater::automaticallyChecksForUpdates() const
{
    return m_controller && m_controller->automaticallyChecksForUpdates();
}

bool AppUpdater::automaticallyDownloadsUpdates() const
{
    return m_controller && m_controller->automaticallyDownloadsUpdates();
}

void AppUpdater::setAutomaticallyChecksForUpdates(bool enabled)
{
    // Observers redraw first; without a controller they read false again.
    Q_EMIT changed();
    if (m_controller)
        m_controller->setAutomaticallyChecksForUpdates(enabled);
}

void AppUpdater::setAutomaticallyDownloadsUpdates(bool enabled)
{
    Q_EMIT changed();
    if (m_controller)
        m_controller->setAutomaticallyDownloadsUpdates(enabled);
}

void AppUpdater::checkForUpdates()
{
    if (m_controller)
        m_controller->checkForUpdates();
}

QString AppUpdater::updateNote()
{
    return Localization::text("Lumvex 不自己联网检查更新：软件包安装的随系统更新升级，源码构建的拉取新代码后重新构建。");
}
