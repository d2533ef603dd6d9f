#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

// One running Lumvex per user: the first process listens on a local socket,
// a later one hands its paths over and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket of this user: in the runtime folder (else the temporary
    // folder), named after the user id.
    static QString defaultServerName();

    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands `paths` to the process listening on `serverName`; true once it
    // has confirmed receipt, false when none listens or it did not answer.
    static bool sendToRunning(const QString& serverName, const QStringList& paths, int timeoutMilliseconds = 3000);

    // Starts listening (only this user may connect), taking over a socket
    // left behind by a process that ended without closing it. False when
    // another process listens already or the socket cannot be made.
    bool listen();
    bool isListening() const;
    const QString& serverName() const { return m_serverName; }

Q_SIGNALS:
    // A later process handed over its paths (possibly none).
    void pathsReceived(const QStringList& paths);

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QString m_serverName;
    std::unique_ptr<QLocalServer> m_server;
};
