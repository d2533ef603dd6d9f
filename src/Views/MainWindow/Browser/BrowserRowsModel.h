#pragma once

#include "App/Browser/DetailsRows.h"
#include "Models/ImageRecord.h"
#include "Models/ImageRows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

// The rows of the plain list and the details table: folders first, then the
// state's displayed files. It keeps the state's record list (shared, never
// copied row by row) and derives every cell in data(), so a republish of the
// same ids in the same order is one dataChanged over the changed span.
class BrowserRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        IsFolderRole,
        DetailLineRole,   // the plain list's second line
        ThumbnailRole,    // a file's thumbnail (QPixmap) once it has arrived
    };

    explicit BrowserRowsModel(QObject* parent = nullptr);

    // One column and the plain list's two-line rows, or the four details
    // columns. A change resets the model.
    void setShowsDetails(bool details);
    bool showsDetails() const { return m_details; }

    // Returns true when the rows were reset (ids or their order changed),
    // false when at most one dataChanged went out.
    bool setRows(const QStringList& folders, const ImageRows& images);

    // The small icons of the rows, by the row's record (none for a folder row,
    // so that a first paint never builds the index of 100,000 ids); empty for
    // none. Asked while painting.
    using IconSource = std::function<QIcon(const ImageRecord* record)>;
    void setIconSource(IconSource source) { m_icons = std::move(source); }
    using ThumbnailSource = std::function<std::optional<QPixmap>(const ImageRecord& record)>;
    void setThumbnailSource(ThumbnailSource source) { m_thumbnails = std::move(source); }
    // Repaints a row whose icon changed.
    void refreshRow(int row);

    // Folder dates (seconds since 1970) for the date column.
    void setFolderDates(const QHash<QString, double>& dates);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int folderCount() const { return int(m_folders.size()); }
    const QStringList& folders() const { return m_folders; }
    const ImageRows& images() const { return m_images; }
    QString idAt(int row) const;
    bool isFolderRow(int row) const { return row >= 0 && row < m_folders.size(); }
    const ImageRecord* recordAt(int row) const;
    // -1 when no row has it. A pass over the rows: an index of 100,000 ids
    // would cost the first paint after every reset, and the views look up
    // one id at a time or use rowsOf().
    int rowOf(const QString& id) const;
    // The rows of `ids`, ascending, in one pass.
    QList<int> rowsOf(const QSet<QString>& ids) const;
    QStringList rowIds() const;
    // No two rows share an id. Kept until the rows change: asking costs a
    // pass over every row, unless `imageIds` is given, the set of exactly
    // the images' ids, which leaves only the folders to look up.
    bool rowsUnique(const QSet<QString>* imageIds = nullptr) const;

private:
    QString dateText(double seconds) const;

    bool m_details = false;
    QStringList m_folders;
    ImageRows m_images;
    QHash<QString, double> m_folderDates;
    IconSource m_icons;
    ThumbnailSource m_thumbnails;
    // Formatted dates by time: a date costs the formatter more than the rest
    // of its cell, and the same rows paint again after every scroll and
    // theme switch.
    mutable QHash<double, QString> m_dateTexts;
    mutable std::optional<bool> m_rowsUnique;
};
