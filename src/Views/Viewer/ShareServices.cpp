/*
 * Finds out what the desktop can do for sharing, then forwards requests to the portal or the mail
 * tool. The constructor starts two independent lookups; each stores its result and calls
 * answered(), which emits ready() once isReady() holds.
 */
#include "Views/Viewer/ShareServices.h"

#include "Platform/DesktopSession.h"
#include "Platform/MailComposer.h"
#include "Platform/OpenUriPortal.h"
#include "Utilities/Async.h"

#include <QPointer>

DesktopShareServices::DesktopShareServices(QObject* parent)
    : DesktopShareServices(DesktopSession::sessionBus(), qEnvironmentVariable("PATH"), parent)
{
}

DesktopShareServices::DesktopShareServices(const QDBusConnection& bus, const QString& searchPath, QObject* parent)
    : ShareServices(parent)
    , m_bus(bus)
{
    // Either answer may come after this object is gone.
    QPointer<DesktopShareServices> self(this);
    OpenUriPortal::queryVersion(m_bus, this, [self](std::optional<uint> version) {
        if (!self)
            return;
        // No version is stored as 0, which keeps "answered without a portal" apart from the unset
        // "not answered yet".
        self->m_portalVersion = version.value_or(0);
        self->answered();
    });
    Async::run(
        this, [searchPath] { return MailComposer::findTool(searchPath); },
        [self](const QString& tool) {
            if (!self)
                return;
            self->m_mailTool = tool;
            self->answered();
        });
}

void DesktopShareServices::answered()
{
    if (isReady())
        Q_EMIT ready();
}

std::optional<uint> DesktopShareServices::portalVersion() const
{
    return m_portalVersion;
}

bool DesktopShareServices::canOpenWith() const
{
    return m_portalVersion.value_or(0) >= OpenUriPortal::minimumVersion;
}

void DesktopShareServices::openWith(const QString& path, const QString& parentWindow, Done done)
{
    if (!canOpenWith()) {
        done(false);
        return;
    }
    OpenUriPortal::openFile(m_bus, path, parentWindow, this, std::move(done));
}

bool DesktopShareServices::canMail() const
{
    // Unset means the search is still running, empty that it found no tool; neither can mail.
    return m_mailTool && !m_mailTool->isEmpty();
}

void DesktopShareServices::mail(const QString& path, Done done)
{
    MailComposer::compose(m_mailTool.value_or(QString()), path, this, std::move(done));
}
