#pragma once

#include "Models/ImageRecord.h"
#include "Models/ImageRows.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// How the list's one selection maps onto the state's files and folders, and
// which items a drag or an open acts on. Folders are identified by path, as
// in AppState::subfolders and selectedFolders.
namespace SelectionRules {

// The focus after the file selection became `selection`: kept while it stays
// selected, else the first selected file in display order, absent when
// nothing is selected. Ids that match no shown file count only when nothing
// else is selected (then the smallest, so the choice never depends on a hash
// order).
std::optional<QString> focusAfterSelection(const QSet<QString>& selection, const std::optional<QString>& focus,
                                           const ImageRows& displayed);

// The list's selection: the selected files and the selected folders' paths.
QSet<QString> merged(const QSet<QString>& selection, const QSet<QString>& folderSelection);

// A selection written by the list, split into the folders among `folders`
// and the rest (ids that match no row stay with the files).
struct Split {
    QSet<QString> folders;
    QSet<QString> files;
    bool operator==(const Split&) const = default;
};
Split split(const QSet<QString>& ids, const QStringList& folders);

// What a drag that starts on row `pressed` carries. A selected row carries
// the whole selection, folders first, each kind in list order; an unselected
// row first becomes the only selection and is carried alone.
struct DragCarry {
    QStringList paths;
    std::optional<QSet<QString>> selection;       // set when the drag replaces it
    std::optional<QSet<QString>> folderSelection; // likewise
    bool operator==(const DragCarry&) const = default;
};
DragCarry dragCarry(const QString& pressed, const QSet<QString>& selection, const QSet<QString>& folderSelection,
                    const QStringList& folders, const ImageRows& images);

// What a double-click or Return on the ids opens: the first of them in row
// order (`folders` as shown, then `images`); a folder is navigated into, a
// file activated. Nothing for ids that match no row.
struct OpenTarget {
    std::optional<QString> folder;
    std::optional<ImageRecord> record;
};
OpenTarget openTarget(const QSet<QString>& ids, const QStringList& folders, const ImageRows& images);

} // namespace SelectionRules
