/*
 * Runs a dbus-daemon of the test's own, configured by a file written to a temporary folder.
 * start() must return true before address is used.
 */
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private message bus that lives as long as the test.
class PrivateBus {
public:
    bool start()
    {
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("<busconfig><type>session</type><listen>unix:tmpdir=" + QFile::encodeName(m_dir.path())
            + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
              "<allow own=\"*\"/></policy></busconfig>");
        // Closing flushes the buffered text, so the daemon finds the whole configuration.
        file.close();
        // With --nofork the daemon stays this QProcess's own child, so the destructor's kill
        // reaches it; descriptor 1 brings the address to readLine() below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return false;
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !address.isEmpty();
    }

    ~PrivateBus()
    {
        // Stopped here, before m_dir's destructor removes the folder the bus listens in.
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }

    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};
