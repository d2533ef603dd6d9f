/*
 * Answers selection questions from the sets and row lists passed in, and keeps no state between
 * calls. The sets only say whether a path is selected; order comes from walking the rows, because
 * a QSet has no order to rely on. Changes are handed back as values for the caller to apply.
 */
#include "App/Browser/SelectionRules.h"

#include <algorithm>

namespace SelectionRules {

std::optional<QString> focusAfterSelection(const QSet<QString>& selection, const std::optional<QString>& focus,
                                           const ImageRows& displayed)
{
    if (selection.isEmpty())
        return std::nullopt;
    if (focus && selection.contains(*focus))
        return focus;
    for (const ImageRecord& r : displayed) {
        if (selection.contains(r.path))
            return r.path;
    }
    // The set is not empty here, so the smallest element exists.
    return *std::min_element(selection.cbegin(), selection.cend());
}

QSet<QString> merged(const QSet<QString>& selection, const QSet<QString>& folderSelection)
{
    return selection | folderSelection;
}

Split split(const QSet<QString>& ids, const QStringList& folders)
{
    Split out;
    for (const QString& f : folders) {
        if (ids.contains(f))
            out.folders.insert(f);
    }
    // Nothing is dropped: ids {a, b, x} with the one folder a give folders {a} and files {b, x}.
    out.files = ids - out.folders;
    return out;
}

DragCarry dragCarry(const QString& pressed, const QSet<QString>& selection, const QSet<QString>& folderSelection,
                    const QStringList& folders, const ImageRows& images)
{
    DragCarry out;
    // Both optional sets stay unset on this path, which leaves the selection as it is. Selected
    // paths without a row are not carried.
    if (selection.contains(pressed) || folderSelection.contains(pressed)) {
        for (const QString& f : folders) {
            if (folderSelection.contains(f))
                out.paths.append(f);
        }
        for (const ImageRecord& r : images) {
            if (selection.contains(r.path))
                out.paths.append(r.path);
        }
        return out;
    }
    if (folders.contains(pressed)) {
        out.paths = {pressed};
        // The other kind's set is written as empty, not left unset, since unset would keep its old
        // selection beside the pressed row.
        out.selection = QSet<QString>();
        out.folderSelection = QSet<QString>{pressed};
        return out;
    }
    const bool isFile = images.indexOfPath(pressed) >= 0;
    if (isFile) {
        out.paths = {pressed};
        out.selection = QSet<QString>{pressed};
        out.folderSelection = QSet<QString>();
    }
    // A pressed path that is no row carries nothing and leaves the selection alone.
    return out;
}

OpenTarget openTarget(const QSet<QString>& ids, const QStringList& folders, const ImageRows& images)
{
    if (ids.isEmpty())
        return {};
    for (const QString& f : folders) {
        if (ids.contains(f))
            return {f, std::nullopt};
    }
    for (const ImageRecord& r : images) {
        if (ids.contains(r.path))
            return {std::nullopt, r};
    }
    return {};
}

} // namespace SelectionRules
