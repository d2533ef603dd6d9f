#pragma once

#include "Models/Album.h"
#include "Models/AlbumItem.h"
#include "Models/ImageRecord.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class AppPrompts;
class DatabaseManager;
class DesktopServices;
class Pasteboard;
class QSettings;
class SettingsManager;
class SlideshowLauncher;

// The plain types AppState takes and gives, each known there by its own name
// (AppState::Dependencies, AppState::BrowseSource, …).
namespace AppStateTypes {

struct ComparePair {
    ImageRecord left;
    ImageRecord right;
    bool operator==(const ComparePair&) const = default;
};

struct ReplacedFile {
    QString original;
    QString output;
    QString trashedOriginal;
};

// What a background result belongs to.
struct BrowseSource {
    enum class Kind { Folder, Album } kind = Kind::Folder;
    QString folder;
    qint64 albumID = 0;
    bool operator==(const BrowseSource& o) const
    {
        return kind == o.kind && (kind == Kind::Folder ? folder == o.folder : albumID == o.albumID);
    }
};

using PixelSizeReader = std::function<std::optional<QSize>(const QString& path)>;
using ImageRowWriter = std::function<void(const QList<ImageRecord>& records)>;

struct Dependencies {
    QSettings* settings = nullptr;          // the user defaults; required
    SettingsManager* settingsManager = nullptr; // the settings store; required
    DatabaseManager* database = nullptr;    // the library database; required
    DesktopServices* desktop = nullptr;     // required
    AppPrompts* prompts = nullptr;          // required
    PixelSizeReader pixelSizeReader;        // header reads; runs on worker threads
    ImageRowWriter imageRowWriter;          // default: the database's upsert
    std::optional<QString> picturesFolder;  // default: the XDG Pictures folder
    bool restoreLastFolder = true;
    Pasteboard* pasteboard = nullptr;       // the clipboard of copy, cut and paste; none: they do nothing
    // Albums, viewer and sheets: the full-screen slideshow (none: slideshows
    // do not start) and the desktop picture (empty: the desktop's own).
    SlideshowLauncher* slideshowLauncher = nullptr;
    // It answers later: absent on success, else why not.
    using WallpaperAnswer = std::function<void(const std::optional<QString>& failure)>;
    std::function<void(const QString& imagePath, WallpaperAnswer answer)> wallpaperSetter;
    // The print dialog for one image: an error text, absent once shown.
    // None: printing is not offered.
    std::function<std::optional<QString>(const QString& imagePath)> imagePrinter;
};

// The viewer's page among the viewer items and their number; the index is
// absent while the viewer is closed or its file is not a page.
struct ViewerPosition {
    std::optional<qsizetype> index;
    qsizetype total = 0;
    bool operator==(const ViewerPosition&) const = default;
};

// What a typed address did: opened, or the message to show at the field
// (empty for a blank entry, which just stays editing).
struct TypedPathResult {
    bool opened = false;
    QString error;
    explicit operator bool() const { return opened; }
};

// Of AppState's own work: a file an edit-save undo or a batch undo swaps.
struct FileSwap {
    QString remove;
    QString restoreTo;
    QString restoreFrom;
};

// Of AppState's own work: what an album change committed.
struct AlbumChange {
    std::optional<QString> error;       // nothing was committed
    std::optional<QList<Album>> albums; // the list read back after the commit
    Album created;
    QList<AlbumItem> rows;
};

} // namespace AppStateTypes
