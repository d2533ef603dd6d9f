#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class AppState;

// Whether the views say a listing is under way ("正在扫描…") instead of the
// counts. A folder or album shown anew, or listed again on request, says
// so until its list arrives. The folder watch's listing of the place whose
// list is already shown (after a write) keeps the counts and words, which
// still hold; it says so only when it runs long enough that they may be out
// of date. A reader
// is told of a listing only once it runs that long: a quick one is heard as
// its counts. Kept on the state, one for every view.
class ScanNotice : public QObject {
    Q_OBJECT
public:
    // A listing of the shown place says so, and any listing is told to a
    // reader, once it has run this long.
    static constexpr int refreshSaysSoMilliseconds = 1000;

    static ScanNotice& of(AppState& state);

    bool shows() const;
    // The listing under way has run refreshSaysSoMilliseconds.
    bool isLong() const;

Q_SIGNALS:
    // shows() may read differently.
    void changed();

private:
    // A folder or album as shown: the state numbers each showing anew.
    struct Place {
        quint64 serial = 0;
        std::optional<QString> folder;
        std::optional<qint64> album;
        bool operator==(const Place&) const = default;
    };

    explicit ScanNotice(AppState& state);
    Place placeNow() const;
    void scanningChanged();

    AppState& m_state;
    // The place whose list arrived last.
    std::optional<Place> m_listedPlace;
    QTimer m_long;
    bool m_isLong = false;
};
