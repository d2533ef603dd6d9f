#pragma once

#include "Models/ImageRecord.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// What an information panel shows: a placeholder, a count of selected files,
// or the details of the focused file. Values compare, so a panel rebuilds
// only what differs from what it shows.
namespace InfoPanelContent {

struct NoFile {
    bool operator==(const NoFile&) const = default;
};

struct Multiple {
    qsizetype count = 0;
    QString text() const; // "已选 N 项"
    bool operator==(const Multiple&) const = default;
};

struct Row {
    QString label; // localised
    QString value; // shown verbatim
    bool operator==(const Row&) const = default;
};

struct Details {
    QString title;    // the file name on one line
    QList<Row> rows;  // format, pixel size, size, modified, created
    bool showsLocation = false;
    QString path;     // the last row, after the location
    double modifiedAt = 0; // with the path, the key of the location lookup
    bool operator==(const Details&) const = default;
};

using Content = std::variant<NoFile, Multiple, Details>;

QString noFileText(); // "未选择文件"
QString pathLabel();  // "路径"

// `selectionCount` counts selected files, not folders; `focused` is the
// focused record of the full list, if any.
Content make(qsizetype selectionCount, const std::optional<ImageRecord>& focused);

} // namespace InfoPanelContent
