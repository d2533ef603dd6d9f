#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

// What the viewer's toolbar shows that depends on the file.
namespace ViewerToolbarModel {

struct EditButton {
    bool enabled = false;
    // The edit, whatever the file: what a screen reader calls the button.
    QString name;
    // The edit, or why this file cannot take it; a reader's description.
    QString toolTip;
    bool operator==(const EditButton&) const = default;
};

struct EditButtons {
    EditButton crop;
    EditButton rotate;
    EditButton adjust;
    EditButton markup;
    bool operator==(const EditButtons&) const = default;
};

// The four edit buttons for the file at `path`: enabled when the edit modes
// exist, the file's type can be written back and it is loaded; the tooltip
// names the edit, or why the file cannot take it (whatever the loading): a
// video, RAW and GIF, or another type, each in its own sentence.
EditButtons editButtons(const QString& path, bool isLoading, bool loadFailed, bool editModesBuilt);

// The size, in decoded pixels, of the picture a thumbnail stands in for
// until the decode arrives: the stored pixel size turned like the thumbnail
// (the store keeps it before orientation), else the thumbnail itself when
// it is smaller than asked for (the whole picture), else a guess at the
// decode's size; capped like the decode at `decodeMax` on the longer side.
QSizeF placeholderSize(std::optional<int> storedWidth, std::optional<int> storedHeight, QSize thumbnail,
                       int requestedSide, int decodeMax);

} // namespace ViewerToolbarModel
