#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Messages the user must see once: a stored file that was set aside, settings
// that cannot be saved. Files are read before any window exists, so notices
// are kept here process-wide (any thread) and each is also logged at once.
class StartupNotices : public QObject {
    Q_OBJECT
public:
    static StartupNotices& shared();

    QStringList notices() const;

    // Adds what `say` says in the interface's language, and logs it in
    // English. A keyed notice stands for an ongoing condition: while one
    // with that key is listed, posting it again adds nothing.
    void post(const std::function<QString()>& say, const QString& key = {});
    // Takes the keyed notice back (its condition ended); false when none stood.
    bool withdraw(const QString& key);
    void clear();

Q_SIGNALS:
    // Emitted on the thread that changed the list.
    void changed();

private:
    StartupNotices() = default;

    struct Notice {
        QString text;
        QString key;
    };
    mutable QMutex m_mutex;
    QList<Notice> m_notices;
};
