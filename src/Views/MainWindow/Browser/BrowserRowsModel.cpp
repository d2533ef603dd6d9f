/*
 * Serves the browser's folders and images to Qt's views as one flat run of rows: folders first,
 * then images, so an image's row is its position plus the folder count. New rows are compared with
 * the held ones, which ends in either a full reset or a change signal for the span of rows that
 * differ. Cell values are worked out on request from the held lists, with thumbnails and icons
 * fetched through callbacks. Formatted dates and the answer on unique ids are kept between calls.
 */
#include "Views/MainWindow/Browser/BrowserRowsModel.h"

#include "Utilities/DisplayName.h"

#include <QCoreApplication>

namespace {
// Equals the height BrowserRowDelegate::sizeHint returns for the plain list; change the two
// together.
constexpr int kPlainRowHeight = 40;
// A few screens of dates; dropped whole when full.
constexpr qsizetype kMaxDateTexts = 4096;
}

BrowserRowsModel::BrowserRowsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void BrowserRowsModel::setShowsDetails(bool details)
{
    // The column count depends on the flag, hence the reset below. It costs the views their
    // selection and current row, so an unchanged flag must not cause one.
    if (details == m_details)
        return;
    beginResetModel();
    m_details = details;
    endResetModel();
}

// Returns true when the model was reset, false when the ids and their order stayed. In the second
// case one signal spans the first to the last changed record: with 2 folders and images 1 and 3
// changed, rows 3 to 5 are reported, the unchanged row 4 included.
bool BrowserRowsModel::setRows(const QStringList& folders, const ImageRows& images)
{
    bool sameIds = folders == m_folders && images.size() == m_images.size();
    int first = -1;
    int last = -1;
    if (sameIds && !images.isSharedWith(m_images)) {
        const ImageRows::Reader incoming = images.reader();
        const ImageRows::Reader held = m_images.reader();
        for (qsizetype i = 0; i < images.size(); ++i) {
            const ImageRecord& a = incoming[i];
            const ImageRecord& b = held[i];
            // A different path at the same position means images were added, removed or reordered,
            // so views can't keep their rows; a span found so far no longer matters.
            if (a.path != b.path) {
                sameIds = false;
                break;
            }
            if (a != b) {
                const int row = int(m_folders.size() + i);
                if (first < 0)
                    first = row;
                last = row;
            }
        }
    }
    if (!sameIds) {
        beginResetModel();
        m_folders = folders;
        m_images = images;
        // Depends on the ids alone, so it survives an update that only changes the records' other
        // fields.
        m_rowsUnique.reset();
        endResetModel();
        return true;
    }
    // Stored before the signal, because views may read the new values while handling it.
    m_images = images;
    if (first >= 0)
        Q_EMIT dataChanged(index(first, 0), index(last, columnCount() - 1));
    return false;
}

void BrowserRowsModel::refreshRow(int row)
{
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void BrowserRowsModel::setFolderDates(const QHash<QString, double>& dates)
{
    // The plain list shows no dates and gets no signal. The one sent covers column 1 alone, which
    // relies on the date being second in DetailsRows::columns().
    m_folderDates = dates;
    if (m_details && !m_folders.isEmpty())
        Q_EMIT dataChanged(index(0, 1), index(int(m_folders.size()) - 1, 1));
}

int BrowserRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_folders.size() + m_images.size());
}

int BrowserRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : (m_details ? int(DetailsRows::columns().size()) : 1);
}

QString BrowserRowsModel::idAt(int row) const
{
    if (isFolderRow(row))
        return m_folders.at(row);
    const ImageRecord* record = recordAt(row);
    return record ? record->path : QString();
}

const ImageRecord* BrowserRowsModel::recordAt(int row) const
{
    // Negative for a folder row, which gives null: with 3 folders, row 2 yields -1 and row 4
    // yields image 1. The pointer leads into m_images, so don't hold it across setRows.
    const qsizetype i = row - m_folders.size();
    if (row < 0 || i < 0 || i >= m_images.size())
        return nullptr;
    return &m_images.at(i);
}

int BrowserRowsModel::rowOf(const QString& id) const
{
    const qsizetype folder = m_folders.indexOf(id);
    if (folder >= 0)
        return int(folder);
    const qsizetype i = m_images.indexOfPath(id);
    return i >= 0 ? int(m_folders.size() + i) : -1;
}

QList<int> BrowserRowsModel::rowsOf(const QSet<QString>& ids) const
{
    QList<int> rows;
    if (ids.isEmpty())
        return rows;
    for (qsizetype i = 0; i < m_folders.size(); ++i) {
        if (ids.contains(m_folders.at(i)))
            rows.append(int(i));
    }
    const ImageRows::Reader images = m_images.reader();
    // Ends as soon as there is a row for each id, counting on ids being unique; an id not among
    // the rows makes it run through all images. Rows come out ascending.
    for (qsizetype i = 0; i < m_images.size() && rows.size() < ids.size(); ++i) {
        if (ids.contains(images[i].path))
            rows.append(int(m_folders.size() + i));
    }
    return rows;
}

QStringList BrowserRowsModel::rowIds() const
{
    QStringList ids = m_folders;
    ids.reserve(m_folders.size() + m_images.size());
    for (const ImageRecord& r : m_images)
        ids.append(r.path);
    return ids;
}

// A given imageIds must hold the paths of the current images: 3 images but 2 paths in the set
// means one repeats. The answer is cached until setRows resets, and until then the argument is
// ignored.
bool BrowserRowsModel::rowsUnique(const QSet<QString>* imageIds) const
{
    if (m_rowsUnique)
        return *m_rowsUnique;
    const QSet<QString> folders(m_folders.cbegin(), m_folders.cend());
    bool unique = folders.size() == m_folders.size();
    if (unique && imageIds) {
        unique = imageIds->size() == m_images.size();
        for (qsizetype i = 0; unique && i < m_folders.size(); ++i)
            unique = !imageIds->contains(m_folders.at(i));
    } else if (unique) {
        QSet<QString> seen = folders;
        seen.reserve(m_folders.size() + m_images.size());
        for (const ImageRecord& r : m_images)
            seen.insert(r.path);
        unique = seen.size() == m_folders.size() + m_images.size();
    }
    m_rowsUnique = unique;
    return unique;
}

QVariant BrowserRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const bool folder = isFolderRow(row);
    const ImageRecord* record = folder ? nullptr : recordAt(row);
    if (!folder && !record)
        return {};
    const QString id = folder ? m_folders.at(row) : record->path;
    const auto column = m_details ? DetailsRows::columns().at(index.column()).column : DetailsRows::Column::Name;

    switch (role) {
    case IdRole:
        return id;
    case IsFolderRole:
        return folder;
    case DetailLineRole:
        return folder ? DetailsRows::folderTypeText() : DetailsRows::detailLine(*record);
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (column) {
        case DetailsRows::Column::Name:
            return folder ? DisplayName::of(id) : DisplayName::oneLine(record->filename);
        case DetailsRows::Column::ModifiedAt:
            return dateText(folder ? m_folderDates.value(id, 0) : record->modifiedAt);
        case DetailsRows::Column::Type:
            return folder ? DetailsRows::folderTypeText() : DetailsRows::typeText(record->format);
        case DetailsRows::Column::Size:
            return folder ? QString() : DetailsRows::sizeText(record->fileSize);
        }
        return {};
    case ThumbnailRole:
        if (!folder && m_thumbnails) {
            if (std::optional<QPixmap> p = m_thumbnails(*record))
                return *p;
        }
        return {};
    case Qt::DecorationRole:
        // Only the name column carries an icon. A missing thumbnail falls back to the icon
        // callback, which receives null for a folder.
        if (column != DetailsRows::Column::Name)
            return {};
        if (!folder && m_thumbnails) {
            if (std::optional<QPixmap> p = m_thumbnails(*record))
                return QIcon(*p);
        }
        return m_icons ? m_icons(record) : QIcon();
    case Qt::TextAlignmentRole:
        if (column == DetailsRows::Column::Size)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::SizeHintRole:
        if (!m_details)
            return QSize(-1, kPlainRowHeight);
        return {};
    default:
        return {};
    }
}

QString BrowserRowsModel::dateText(double seconds) const
{
    if (const auto it = m_dateTexts.constFind(seconds); it != m_dateTexts.constEnd())
        return *it;
    if (m_dateTexts.size() >= kMaxDateTexts)
        m_dateTexts.clear();
    const QString text = DetailsRows::dateText(seconds);
    // NaN never equals itself: not kept.
    if (seconds == seconds)
        m_dateTexts.insert(seconds, text);
    return text;
}

QVariant BrowserRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !m_details || section < 0
        || section >= int(DetailsRows::columns().size()))
        return {};
    return DetailsRows::title(DetailsRows::columns().at(section).column);
}

Qt::ItemFlags BrowserRowsModel::flags(const QModelIndex& index) const
{
    // An invalid index stands for the space outside the rows, where drops are accepted. Among the
    // rows only folders take them.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (isFolderRow(index.row()))
        f |= Qt::ItemIsDropEnabled;
    return f;
}
