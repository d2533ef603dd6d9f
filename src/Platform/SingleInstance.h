#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

// One running Lumvex per user and display: the first process listens on a
// local socket, a later one on the same display hands its paths over and
// exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket of this user on this display (WAYLAND_DISPLAY, else
    // DISPLAY), in the runtime folder; where there is none, in a folder of
    // the user's own (0700) in the temporary folder. Empty when no private
    // folder can be had: then every launch runs on its own.
    static QString defaultServerName();
    // The display as the socket's name shows it: "wayland:<name>" or
    // "x11:<host>:<number>", so ":0", ":0.0" and "unix:0" are one display
    // and "localhost:10.0" (a forwarded one) another; empty without either.
    // A relative Wayland name and one given by its path in `runtimeFolder`
    // are the same.
    static QString displayKey(const QString& waylandDisplay, const QString& x11Display,
                              const QString& runtimeFolder);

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
