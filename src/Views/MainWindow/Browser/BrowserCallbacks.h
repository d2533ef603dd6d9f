#pragma once

#include "App/Sidebar/AlbumMenus.h"
#include "App/State/AppState.h"
#include "App/Browser/BrowserKeyCommands.h"
#include "App/SettingsManager.h"
#include "App/Shell/MenuCommands.h"
#include "Models/ImageRecord.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

// What the browser shows, as plain values. The browser view hands a fresh
// copy to the grid or the list after each coalesced refresh; the
// presentations compare it with what they show and never read the state
// object themselves. Folders are paths, files are record ids (paths).
struct BrowserInputs {
    QStringList folders;                      // subfolders, in listing order
    ImageRows images;                         // displayedImages (shared, not copied)
    QSet<QString> selection;
    bool allImagesSelected = false;           // selection is every one of images (select all)
    QSet<QString> folderSelection;
    std::optional<QString> focusedID;         // grid only
    double itemWidth = 120;                   // grid only: thumbnailItemWidth
    bool showsDetails = false;                // list only: viewMode is Details
    AppState::SortKey sortKey = AppState::SortKey::Filename;
    bool sortAscending = true;
    std::optional<QString> currentFolder;     // absent while an album is shown
    QString placeName;                        // the folder's or album's name, for a reader
    quint64 placeSerial = 0;                  // a new one: the folder or album is shown anew
    bool listing = false;                     // its list is still being read
    qreal bottomInset = 0;                    // room kept free under the last row
    bool ctrlActsAsCommand = false;           // Meta acts as Ctrl for the key maps
    SettingsManager::FolderColorStyle folderStyle = SettingsManager::FolderColorStyle::windowsYellow;
    // The panes and windows that exist: opening an image, the context menus'
    // entries, double-click, Return and Space act only when theirs does.
    MenuCommands::Features features;
};

// What the grid and the list may ask of the browser. Every entry is one
// call of a state operation or a short rule; the presentations hold no
// reference to the state object. An entry left empty is absent (the list's
// background drop while an album is shown).
struct BrowserCallbacks {
    // Two-way bindings: called only on a user action that changed the value.
    // Writing the selection also moves the focus to the first selected file
    // in display order when the focus is no longer selected.
    std::function<void(const QSet<QString>& ids)> setSelection;
    // setSelection with every one of images: the state selects all it
    // displays, without a set of every name made for it.
    std::function<void()> setAllImagesSelected;
    // The ids of `images` as the state keeps them while it displays that
    // very list; nothing for any other list.
    std::function<std::optional<QSet<QString>>(const ImageRows& images)> displayedIds;
    std::function<void(const QSet<QString>& folders)> setFolderSelection;
    std::function<void(const std::optional<QString>& id)> setFocusedID;
    std::function<void(AppState::SortKey key)> setSortKey;
    std::function<void(bool ascending)> setSortAscending;

    std::function<void(const QString& folder)> onNavigateToFolder;
    std::function<void(const ImageRecord& record)> onActivate;
    std::function<void()> onSelectAll;
    std::function<void(const QSet<QString>& ids)> onTrash;
    std::function<void(const QSet<QString>& ids, const QSet<QString>& folders)> onReveal;
    std::function<void(const QSet<QString>& ids, const QSet<QString>& folders)> onCopy;
    std::function<void(const QSet<QString>& ids, const QSet<QString>& folders)> onCut;
    std::function<void()> onPaste;
    std::function<void()> onNewFolder;
    std::function<void(const QString& id)> onRename;

    // The grid's batch entries act on the state's targets; the list's on ids.
    std::function<void()> onBatch;
    std::function<void()> onBatchWatermark;
    std::function<void(const QSet<QString>& ids)> onBatchIds;
    std::function<void(const QSet<QString>& ids)> onBatchWatermarkIds;
    std::function<void()> onCompressVideo;
    std::function<void(const QSet<QString>& ids)> onCompare;
    std::function<void(const ImageRecord& record)> onMarkup;
    std::function<void(const ImageRecord& record)> onWatermark;

    // Drops: into a given folder (a folder tile or row, or the grid's shown
    // folder), and the list's background drop into the folder shown when the
    // callbacks were made (empty while an album is shown).
    std::function<void(const QList<QUrl>& urls, const QString& folder, bool copy)> onDropFiles;
    std::function<void(const QList<QUrl>& urls, bool copy)> onDropFilesHere;

    // The browser-level key commands (refresh, back, forward, up, properties,
    // undo, redo); the others each presentation performs itself.
    std::function<void(const BrowserKeyCommand& command)> onKeyCommand;
    // The folder chosen when the match is a folder; the list ignores it.
    std::function<std::optional<QString>(const QString& text)> onTypeSelect;

    std::function<bool(const QString& folder)> isFolderPinned;
    std::function<void(const QString& folder)> onTogglePin;
    // False while the viewer or the comparison lies over the browser.
    std::function<bool()> isGridActive;

    // Album actions for the context menus, parented to `parent`.
    std::function<AlbumMenus::Entries(const QSet<QString>& ids, QObject* parent)> albumMenuItems; // grid
    std::function<AlbumMenus::Entries(const QSet<QString>& ids, QObject* parent)> albumMenu;      // list
};
