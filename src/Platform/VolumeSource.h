#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One mount as the desktop's volume monitor reports it, before the sidebar's
// rules pick the ones it lists.
struct VolumeMount {
    QString name;
    std::optional<QString> path; // absent: no local path (a pure network location)
    bool shadowed = false;       // hidden behind another mount of the same volume
    bool canEject = false;
    bool removableDrive = false;

    bool operator==(const VolumeMount&) const = default;
};

// Where the sidebar learns about mounted volumes. Main thread only; the
// desktop's monitor and the tests' fake implement it.
class VolumeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<VolumeMount> mounts() const = 0;

Q_SIGNALS:
    // A volume was mounted or unmounted; a burst may emit several times.
    void mountsChanged();
};
