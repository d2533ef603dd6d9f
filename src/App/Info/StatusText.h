#pragma once

#include <QString>

#include <optional>

class AppState;

// What the status line reads from the state object.
struct StatusInputs {
    std::optional<QString> viewerFilename; // set while the viewer is open
    std::optional<qsizetype> viewerIndex;  // its page, when it is among the pages
    qsizetype viewerTotal = 0;
    bool hasFolder = false;
    bool hasAlbum = false;
    bool isScanning = false; // said as under way (ScanNotice)
    bool listingIsLong = false; // and long enough to tell a reader
    bool isFiltering = false;
    qsizetype displayedCount = 0;
    qsizetype imageCount = 0;
    qsizetype selectionCount = 0; // files only
    qsizetype albumMissingCount = 0;
    qsizetype albumOfflineCount = 0;
    QString listingFailure; // why the shown folder could not be listed; empty when it was

    static StatusInputs from(AppState& state);
    bool operator==(const StatusInputs&) const = default;
};

namespace StatusText {

// The left text of the status line: the viewer's page, else the folder's
// state and counts joined by " · ", or why the folder could not be listed.
QString make(const StatusInputs& inputs);

} // namespace StatusText
