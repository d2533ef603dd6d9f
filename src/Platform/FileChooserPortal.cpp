/*
 * Puts one question at a time to the desktop's file chooser over D-Bus and hands the outcome to a
 * callback. ask() drops the question before it, subscribes to the request path it expects, then
 * sends the call without blocking. The reply to that call only reports a failure or corrects the
 * path; the user's choice comes later as a Response signal in onResponse(). Both end in finish(),
 * which clears the state before it runs the callback. m_serial ties a late reply to its question,
 * and m_requestPath names the one subscription in force.
 */
#include "Platform/FileChooserPortal.h"

#include "Platform/DesktopSession.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
// The method call itself answers at once; only the user's choice takes long.
constexpr int kCallTimeoutMs = 10000;

// A filter as the portal takes it: (name, [(0 = glob, pattern)…]).
struct Pattern {
    uint kind = 0;
    QString glob;
};

struct Filter {
    QString name;
    QList<Pattern> patterns;
};

// The order and types of the fields set the D-Bus signature, here (us), so the reading operator
// below must take them in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const Pattern& pattern)
{
    argument.beginStructure();
    argument << pattern.kind << pattern.glob;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Pattern& pattern)
{
    argument.beginStructure();
    argument >> pattern.kind >> pattern.glob;
    argument.endStructure();
    return argument;
}

// Goes out as (sa(us)), the inner list using the Pattern operator: a filter "Images" with "*.png"
// becomes ("Images", [(0, "*.png")]).
QDBusArgument& operator<<(QDBusArgument& argument, const Filter& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Filter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

// The path the portal gives a request made with `token` by `sender`
// (":1.42" → "1_42").
QString requestPath(const QString& sender, const QString& token)
{
    QString name = sender.mid(sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(name, token);
}

// The portal takes folders and files as NUL-terminated bytes.
QByteArray pathBytes(const QString& path)
{
    // The appended NUL counts towards the array's size and so is sent as well: "/tmp" goes out as
    // five bytes.
    return QFile::encodeName(path) + '\0';
}

} // namespace

Q_DECLARE_METATYPE(Pattern)
Q_DECLARE_METATYPE(Filter)

FileChooserPortal::FileChooserPortal(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
    // QtDBus can marshal the filters that ask() wraps in a QVariant only once these types are
    // registered, the lists as well as their elements.
    qDBusRegisterMetaType<Pattern>();
    qDBusRegisterMetaType<QList<Pattern>>();
    qDBusRegisterMetaType<Filter>();
    qDBusRegisterMetaType<QList<Filter>>();
}

FileChooserPortal::~FileChooserPortal()
{
    withdraw();
}

void FileChooserPortal::ask(const Question& question, std::function<void(const Answer&)> done)
{
    // A question still open is closed here, and its callback is dropped without being called.
    withdraw();
    m_done = std::move(done);
    const quint64 serial = ++m_serial;
    if (!m_bus.isConnected()) {
        finish({});
        return;
    }
    // Id128 gives hex digits without dashes or braces, so the token can stand as one element of an
    // object path.
    const QString token = QStringLiteral("lumvex_")
        + QUuid::createUuid().toString(QUuid::Id128).left(16);
    // Listening before asking: a quick answer cannot pass unheard.
    listen(requestPath(m_bus.baseService(), token));

    QVariantMap options;
    // Must be the token used for the path above, since the portal builds the request's path from
    // it.
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("modal"), true);
    if (!question.acceptLabel.isEmpty())
        options.insert(QStringLiteral("accept_label"), question.acceptLabel);
    if (!question.folder.isEmpty())
        options.insert(QStringLiteral("current_folder"), pathBytes(question.folder));
    if (question.kind == Kind::openFolder)
        options.insert(QStringLiteral("directory"), true);
    if (question.kind == Kind::saveFile && !question.currentName.isEmpty())
        options.insert(QStringLiteral("current_name"), question.currentName);
    if (!question.filters.isEmpty()) {
        QList<Filter> filters;
        for (const auto& f : question.filters) {
            Filter filter{f.first, {}};
            for (const QString& glob : f.second)
                filter.patterns << Pattern{0, glob};
            filters << filter;
        }
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        // Preselects the first filter; the check for an empty list above is what allows first()
        // here.
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.first()));
    }
    // Files and folders to open share one method; only the "directory" option tells them apart.
    QDBusMessage call = QDBusMessage::createMethodCall(
        DesktopSession::portalService, DesktopSession::portalPath, kInterface,
        question.kind == Kind::saveFile ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
    call << question.parentWindow << question.title << options;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, serial](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (serial != m_serial || !m_done)
            return;
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            // A default Answer means unavailable, so an error reply, a timeout or a reply without
            // a request path sends the caller to another way of asking.
            finish({});
            return;
        }
        // An old portal may name the request otherwise.
        const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
        if (!path.isEmpty() && path != m_requestPath)
            listen(path);
    });
}

void FileChooserPortal::withdraw()
{
    // Close has to be sent before stopListening() clears the path it goes to. Its reply is not
    // waited for.
    if (!m_requestPath.isEmpty() && m_done) {
        m_bus.asyncCall(QDBusMessage::createMethodCall(DesktopSession::portalService, m_requestPath, kRequest,
                                                       QStringLiteral("Close")));
    }
    stopListening();
    m_done = nullptr;
    ++m_serial;
}

// Replaces the subscription rather than adding one, and keeps the path because stopListening()
// must disconnect with the same arguments.
void FileChooserPortal::listen(const QString& path)
{
    stopListening();
    m_requestPath = path;
    m_bus.connect(DesktopSession::portalService, path, kRequest, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));
}

void FileChooserPortal::stopListening()
{
    if (m_requestPath.isEmpty())
        return;
    m_bus.disconnect(DesktopSession::portalService, m_requestPath, kRequest, QStringLiteral("Response"), this,
                     SLOT(onResponse(QDBusMessage)));
    m_requestPath.clear();
}

void FileChooserPortal::onResponse(const QDBusMessage& message)
{
    // Once finish() has emptied m_done, a second Response is ignored, as is one from a path given
    // up for another.
    if (!m_done || message.path() != m_requestPath || message.arguments().size() < 2)
        return;
    const uint response = message.arguments().at(0).toUInt();
    // The nested map arrives as a QDBusArgument, which qdbus_cast unpacks.
    const QVariantMap results = qdbus_cast<QVariantMap>(message.arguments().at(1));
    // 0: chosen; 1: cancelled; 2: "ended another way", which is what the
    // desktop's chooser answers when its window is closed or Escape is
    // pressed. The chooser was there and the person left it: asking again
    // another way would open a second chooser.
    Answer answer;
    // Stays cancelled also when the response is 0 but the first URI is missing or not a local
    // file; value(0) of an empty list gives an empty string, which is no local URL.
    answer.outcome = Outcome::cancelled;
    if (response == 0) {
        const QStringList uris = qdbus_cast<QStringList>(results.value(QStringLiteral("uris")));
        const QUrl url(uris.value(0));
        if (url.isLocalFile()) {
            answer.outcome = Outcome::chosen;
            answer.path = url.toLocalFile();
        }
    }
    finish(answer);
}

void FileChooserPortal::finish(const Answer& answer)
{
    stopListening();
    // The callback is moved out and the state reset before it runs, so it may call ask() again at
    // once. Resetting afterwards would wipe out the new question. The explicit nullptr is needed
    // because a moved-from std::function need not be empty.
    auto done = std::move(m_done);
    m_done = nullptr;
    ++m_serial;
    if (done)
        done(answer);
}
