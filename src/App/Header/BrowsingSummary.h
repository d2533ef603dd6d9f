#pragma once

#include "Models/ImageRows.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class AppState;
struct ImageRecord;

// The title and the statistics line of the browsing headers. The kinds and
// the total size of the records are counted once per change of the record
// list (each extension classified once), not on every redraw: a keystroke
// in the search field of a 100,000-file folder costs no pass over it. The
// counts belong to the state, so the header of a new shell (a theme
// switch) reads them without counting again.
class BrowsingSummary : public QObject {
    Q_OBJECT
public:
    struct Counts {
        qsizetype photos = 0;
        qsizetype videos = 0;
        qsizetype others = 0; // an empty extension included
        qint64 totalBytes = 0;
        bool operator==(const Counts&) const = default;
    };

    // What the statistics line reads.
    struct Inputs {
        bool isScanning = false;
        bool isFiltering = false;
        qsizetype displayedCount = 0;
        qsizetype imageCount = 0;
        qsizetype subfolderCount = 0;
        Counts counts;
        bool inAlbum = false;
        qsizetype albumMissingCount = 0;
        qsizetype albumOfflineCount = 0;
    };

    enum class Kind { photo, video, other };

    explicit BrowsingSummary(AppState& state, QObject* parent = nullptr);

    // The album's name, "Lumvex" with nothing open, else the folder's name;
    // on one line.
    QString title() const;
    QString statsText() const;
    // The counts of the state's records now (counted again only after the
    // records changed).
    const Counts& counts() const;
    // Passes over the state's records so far, by every summary (tests).
    int countPasses() const;

    static QString title(const AppState& state);
    // The viewer bars' back key: the album's or folder's name, else "返回".
    static QString backTitle(const AppState& state);
    static QString statsText(const Inputs& inputs);
    // Video by the video list, else photo when the extension is an image
    // type, else other; each distinct extension is looked up once in `cache`.
    static Counts count(const ImageRows& records, QHash<QString, Kind>& cache);

Q_SIGNALS:
    // The records changed, or a listing under way came to be said: the
    // line may read differently.
    void countsChanged();

private:
    struct Store;

    AppState& m_state;
    Store& m_store;
};
