#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// The desktop's own file chooser through the freedesktop FileChooser portal:
// it speaks the desktop's language and shows the user's places. One question
// at a time; the answer comes as an event on the thread the object lives
// on, never while the caller waits.
class FileChooserPortal : public QObject {
    Q_OBJECT
public:
    enum class Kind { openFolder, openFile, saveFile };

    struct Question {
        Kind kind = Kind::openFolder;
        QString parentWindow; // "x11:<xid>", or empty
        QString title;
        QString acceptLabel;
        QString folder;      // shown first; empty: the portal's choice
        QString currentName; // a file name to save under (saveFile)
        QList<QPair<QString, QStringList>> filters; // a name and its glob patterns
    };

    enum class Outcome {
        chosen,
        // The portal took the question and its chooser closed without a
        // choice, however it was closed.
        cancelled,
        // No portal answered the call, or it refused the question: ask
        // another way.
        unavailable,
    };

    struct Answer {
        Outcome outcome = Outcome::unavailable;
        QString path; // a local path (chosen)
    };

    explicit FileChooserPortal(const QDBusConnection& bus, QObject* parent = nullptr);
    ~FileChooserPortal() override;

    // Asks the portal; `done` runs once, on this object's thread.
    void ask(const Question& question, std::function<void(const Answer&)> done);
    // Withdraws the open question (its window closes); `done` is not called.
    void withdraw();

private Q_SLOTS:
    void onResponse(const QDBusMessage& message);

private:
    void listen(const QString& path);
    void stopListening();
    void finish(const Answer& answer);

    QDBusConnection m_bus;
    QString m_requestPath;
    std::function<void(const Answer&)> m_done;
    quint64 m_serial = 0;
};
