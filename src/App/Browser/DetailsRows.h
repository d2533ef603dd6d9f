#pragma once

#include "App/State/AppState.h"
#include "Models/ImageRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The rows of the plain list and the details table: folders first, then the
// displayed files in the state's order, and the texts of their cells. The
// table model keeps the state's record list and asks these for each cell.
namespace DetailsRows {

enum class Column { Name, ModifiedAt, Type, Size };

struct ColumnInfo {
    Column column;
    const char* title;
    int minimumWidth;
    int idealWidth;
};
// The details table's columns, in order.
const std::array<ColumnInfo, 4>& columns();
QString title(Column column);

// The subfolders in row order. Under the date key they sort by their dates
// (`folderDates`, seconds since 1970; a folder without one counts as 0),
// equal dates keeping their listing order; under the name and date keys a
// descending sort reverses them; under the other keys they keep their
// listing order.
QStringList orderedFolders(const QStringList& folders, const QHash<QString, double>& folderDates,
                           AppState::SortKey key, bool ascending);

// The column that shows the sort, absent for a key without a column
// (creation date).
std::optional<Column> sortColumn(AppState::SortKey key);

struct Sort {
    AppState::SortKey key;
    bool ascending;
    bool operator==(const Sort&) const = default;
};
// A click on a column header: the column's key, ascending when it is a new
// key, the direction flipped when it is the current one.
Sort headerClicked(Column column, const Sort& current);

// Cell texts. Dates and sizes follow the user's locale.
QString dateText(double modifiedAt); // empty for 0, negative or no number
QString sizeText(qint64 bytes);
// The type of a file by its extension, in either letter case, looked up once
// per extension: the MIME type's description, else "EXT 文件", "文件"
// without an extension. Thread-safe.
QString typeText(const QString& format);
QString folderTypeText();
// The texts among which a column's widest value is, in the current locale:
// a size of every unit with the most digits it shows, a date of every
// month late in it at a two-digit hour, morning and evening. The view
// measures them with its font so the column holds every value whole.
QStringList widestSizeTexts();
QStringList widestDateTexts();
// The plain list's second line: "W × H · size · FORMAT", the parts that apply.
QString detailLine(const ImageRecord& record);

} // namespace DetailsRows
