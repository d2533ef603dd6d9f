#include "Platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A message is a 32-bit big-endian length followed by a JSON array of paths;
// the answer is one byte.
constexpr char kAck = '1';
constexpr quint32 kMaxMessage = 16u * 1024 * 1024;

QByteArray encode(const QStringList& paths)
{
    const QByteArray body = QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact);
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream << quint32(body.size());
    out.append(body);
    return out;
}

// "<host>:<number>" of an X display name "[protocol/]host:number[.screen]"
// (DECnet's "host::number" too); the whole name when it reads otherwise.
QString x11Key(const QString& display)
{
    QString name = display.trimmed();
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return name;
    QString host = name.left(colon);
    if (host.endsWith(QLatin1Char(':')))
        host.chop(1);
    const QString rest = name.mid(colon + 1);
    const QString number = rest.section(QLatin1Char('.'), 0, 0);
    bool numeric = false;
    const uint value = number.toUInt(&numeric);
    if (!numeric || number.startsWith(QLatin1Char('+')))
        return name;
    host = host.toLower();
    // The local transports name the same server as no host at all.
    if (host.startsWith(QLatin1String("unix/")) || host == QLatin1String("unix"))
        host.clear();
    else if (host.startsWith(QLatin1String("tcp/")) || host.startsWith(QLatin1String("inet/")))
        host = host.section(QLatin1Char('/'), 1);
    return host + QLatin1Char(':') + QString::number(value);
}

// The folder the socket lies in when the runtime folder cannot be had: the
// user's own in the temporary folder, made 0700 and taken only while it is
// a folder of this user's that no one else may enter.
QString privateTemporaryFolder()
{
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("lumvex-%1").arg(::geteuid()));
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
                      && ((st.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return ours ? folder : QString();
}

} // namespace

QString SingleInstance::displayKey(const QString& waylandDisplay, const QString& x11Display,
                                   const QString& runtimeFolder)
{
    if (!waylandDisplay.isEmpty()) {
        QString name = QDir::cleanPath(waylandDisplay);
        const QString inRuntime = QDir::cleanPath(runtimeFolder) + QLatin1Char('/');
        if (!runtimeFolder.isEmpty() && name.startsWith(inRuntime))
            name = name.mid(inRuntime.size());
        return QStringLiteral("wayland:") + name;
    }
    if (!x11Display.trimmed().isEmpty())
        return QStringLiteral("x11:") + x11Key(x11Display);
    return {};
}

QString SingleInstance::defaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = runtime.isEmpty() ? privateTemporaryFolder() : runtime;
    if (folder.isEmpty())
        return {};
    const QString key = displayKey(qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"),
                                   QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")));
    if (key.isEmpty())
        return QDir(folder).filePath(QStringLiteral("lumvex-%1.socket").arg(::geteuid()));
    // A file name, short enough for a socket's address: a long or odd
    // display name goes in as its digest.
    QString part = QString::fromLatin1(QUrl::toPercentEncoding(key, ":"));
    if (part.size() > 40)
        part = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    return QDir(folder).filePath(QStringLiteral("lumvex-%1-%2.socket").arg(::geteuid()).arg(part));
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::sendToRunning(const QString& serverName, const QStringList& paths, int timeoutMilliseconds)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMilliseconds))
        return false;
    socket.write(encode(paths));
    if (!socket.waitForBytesWritten(timeoutMilliseconds))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMilliseconds))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kAck;
}

bool SingleInstance::listen()
{
    if (m_server && m_server->isListening())
        return true;
    // Someone answers: that is the running instance. Listening would take its
    // name over, since the server sets the socket up aside and moves it into place.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(500))
        return false;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (m_server->listen(m_serverName))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // Nobody answered: a socket left behind by a process that ended.
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (socket->property("lumvexDone").toBool())
        return;
    if (socket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    QDataStream header(socket->peek(sizeof(quint32)));
    quint32 length = 0;
    header >> length;
    if (length > kMaxMessage) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(quint32)) + length)
        return;
    socket->read(sizeof(quint32));
    const QJsonDocument document = QJsonDocument::fromJson(socket->read(length));
    socket->setProperty("lumvexDone", true);
    if (!document.isArray()) {
        socket->abort();
        return;
    }
    QStringList paths;
    for (const QJsonValue& value : document.array()) {
        if (value.isString())
            paths.append(value.toString());
    }
    socket->putChar(kAck);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT pathsReceived(paths);
}
