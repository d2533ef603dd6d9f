#include "Views/MainWindow/Browser/ImageListView.h"

#include "App/Browser/DetailsColumnWidths.h"
#include "App/Browser/DetailsRows.h"
#include "App/Theme/ClayPalette.h"
#include "App/Theme/LumvexTheme.h"
#include "Services/FolderScanner.h"
#include "Utilities/FolderIcon.h"
#include "Views/MainWindow/Browser/BrowserRowDelegate.h"
#include "Views/MainWindow/Browser/BrowserRowsModel.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/FolderDateCache.h"
#include "Views/MainWindow/Browser/RowThumbnails.h"
#include "Services/ThumbnailCache.h"
#include "Views/Common/Symbols.h"
#include "Utilities/JsonSettingsFormat.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kListPlainRowHeight = 40;
constexpr int kDetailsRowHeight = 24;
constexpr int kPlainThumbnail = 80;
constexpr int kDetailsThumbnail = 32;
} // namespace

ImageListView::ImageListView(QSettings& userDefaults, BrowserCallbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_defaults(userDefaults)
    , m_rows(new BrowserRowsModel(this))
    , m_table(new BrowserTableView(m_rows, this))
    , m_plainDelegate(new BrowserRowDelegate(this))
    , m_folderDates(new FolderDateCache(this))
    , m_thumbnails(new RowThumbnails(ThumbnailCache::shared(), this))
    , m_thumbnailRequest(this, [this] { requestThumbnails(); })
    , m_widthSave(this, [this] { saveWidths(); })
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_table);
    m_table->setItemDelegate(m_plainDelegate);
    m_table->setCallbacks(std::move(callbacks));
    m_rows->setIconSource([this](const ImageRecord* record) -> QIcon {
        if (!record)
            return FolderIcon::image(m_rows->showsDetails() ? 16 : 36, m_inputs.folderStyle);
        return fileIcon(*record);
    });
    m_rows->setThumbnailSource([this](const ImageRecord& record) {
        return m_thumbnails->pixmap(record, m_rows->showsDetails() ? kDetailsThumbnail : kPlainThumbnail);
    });
    connect(m_thumbnails, &RowThumbnails::arrived, this, [this](const QString& path) {
        // Only a row on screen paints again; the others ask when they show.
        const auto [first, last] = visibleRows();
        for (int row = first; row <= last; ++row) {
            if (m_rows->idAt(row) == path) {
                m_rows->refreshRow(row);
                break;
            }
        }
    });
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_thumbnailRequest.schedule(); });
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] { m_thumbnailRequest.schedule(); });
    QHeaderView* header = m_table->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &ImageListView::sectionResized);
    connect(header, &QHeaderView::sectionClicked, this, &ImageListView::headerClicked);
    connect(m_folderDates, &FolderDateCache::datesChanged, this, [this] {
        m_rows->setFolderDates(m_folderDates->dates());
        if (m_inputs.sortKey == AppState::SortKey::ModifiedAt)
            applyRows();
    });
    configureColumns();
    updateBackground();
}

ImageListView::~ImageListView() = default;

QIcon ImageListView::fileIcon(const ImageRecord& record)
{
    static const QIcon photo = Symbols::icon(Symbols::exists(QStringLiteral("photo")) ? QStringLiteral("photo")
                                                                                      : QStringLiteral("photo.on.rectangle"),
                                             LumvexTheme::Token::textSecondary);
    static const QIcon doc = Symbols::icon(QStringLiteral("doc"), LumvexTheme::Token::textSecondary);
    return FolderScanner::isImageExtension(record.format) ? photo : doc;
}

void ImageListView::setCallbacks(BrowserCallbacks callbacks)
{
    m_table->setCallbacks(std::move(callbacks));
}

void ImageListView::setInputs(const BrowserInputs& inputs)
{
    const bool detailsChanged = !m_hasInputs || inputs.showsDetails != m_inputs.showsDetails;
    m_inputs = inputs;
    m_hasInputs = true;
    m_table->setInputs(inputs);
    if (detailsChanged) {
        m_rows->setShowsDetails(inputs.showsDetails);
        configureColumns();
    }
    m_layout->setContentsMargins(0, 0, 0, int(std::max<qreal>(0, inputs.bottomInset)));
    m_folderDates->request(inputs.folders);
    applyRows();
    m_thumbnailRequest.schedule();
    if (inputs.showsDetails) {
        const std::optional<DetailsRows::Column> column = DetailsRows::sortColumn(inputs.sortKey);
        QHeaderView* header = m_table->horizontalHeader();
        header->setSortIndicatorShown(bool(column));
        if (column)
            header->setSortIndicator(int(*column), inputs.sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

void ImageListView::applyRows()
{
    const QStringList folders =
        DetailsRows::orderedFolders(m_inputs.folders, m_folderDates->dates(), m_inputs.sortKey, m_inputs.sortAscending);
    // The first visible row stays on top across a reset.
    const int topRow = m_table->rowAt(0);
    const QString topId = topRow >= 0 ? m_rows->idAt(topRow) : QString();
    const bool reset = m_rows->setRows(folders, m_inputs.images);
    const bool fromTop = m_placeScroll.startsAtTop(m_inputs.placeSerial, m_inputs.listing, reset);
    const int keptTop = reset && !fromTop && !topId.isEmpty() ? m_rows->rowOf(topId) : -1;
    if (keptTop >= 0)
        m_table->scrollTo(m_rows->index(keptTop, 0), QAbstractItemView::PositionAtTop);
    if (fromTop)
        m_table->scrollToTop();
    m_table->applySelection();
    // The item the state marks in the new place (a file opened from
    // outside, one put back) shows; the selection put the keys on it.
    if (fromTop && (!m_inputs.selection.isEmpty() || !m_inputs.folderSelection.isEmpty())
        && m_table->currentIndex().isValid())
        m_table->scrollTo(m_table->currentIndex());
    // Other rows (another folder): the keys start at the first row, which
    // the focus frame marks and Return opens, as when the table first
    // takes the focus.
    if (reset && keptTop < 0 && !m_table->currentIndex().isValid() && m_rows->rowCount() > 0)
        m_table->selectionModel()->setCurrentIndex(m_rows->index(0, 0), QItemSelectionModel::NoUpdate);
}

void ImageListView::configureColumns()
{
    QHeaderView* header = m_table->horizontalHeader();
    QHeaderView* rowsHeader = m_table->verticalHeader();
    if (!m_rows->showsDetails()) {
        header->hide();
        header->setStretchLastSection(true);
        rowsHeader->setDefaultSectionSize(kListPlainRowHeight);
        m_plainDelegate->setDetails(false);
        m_table->setIconSize(QSize(36, 36));
        return;
    }
    m_plainDelegate->setDetails(true);
    m_table->setIconSize(QSize(16, 16));
    header->show();
    // The last column takes what is left, so rows and selection fill the pane.
    header->setStretchLastSection(true);
    header->setSortIndicatorShown(true);
    rowsHeader->setDefaultSectionSize(kDetailsRowHeight);
    restoreWidths();
}

void ImageListView::restoreWidths()
{
    QHeaderView* header = m_table->horizontalHeader();
    const QHash<QString, double> stored = DetailsColumnWidths::read(m_defaults.value(DetailsColumnWidths::settingsKey));
    const QScopedValueRollback guard(m_restoringWidths, true);
    const auto& columns = DetailsRows::columns();
    for (int i = 0; i < int(columns.size()); ++i) {
        const QString title = DetailsRows::title(columns.at(i).column);
        const std::optional<int> width =
            DetailsColumnWidths::restored(stored, title, columns.at(i).minimumWidth, header->maximumSectionSize());
        header->resizeSection(i, width.value_or(columns.at(i).idealWidth));
    }
}

void ImageListView::sectionResized(int section, int, int newSize)
{
    if (!m_rows->showsDetails() || section < 0 || section >= int(DetailsRows::columns().size()))
        return;
    const int minimum = DetailsRows::columns().at(section).minimumWidth;
    if (newSize < minimum) {
        m_table->horizontalHeader()->resizeSection(section, minimum);
        return;
    }
    // The stretched last column follows the pane, not the user.
    if (!m_restoringWidths && section != m_rows->columnCount() - 1)
        m_widthSave.schedule();
}

void ImageListView::saveWidths()
{
    if (!m_rows->showsDetails())
        return;
    QList<QPair<QString, int>> current;
    const auto& columns = DetailsRows::columns();
    // The last column stretches with the pane: its width is not the user's.
    for (int i = 0; i + 1 < int(columns.size()); ++i)
        current.append({DetailsRows::title(columns.at(i).column), m_table->horizontalHeader()->sectionSize(i)});
    const char* key = DetailsColumnWidths::settingsKey;
    JsonSettingsFormat::setValue(m_defaults, key, DetailsColumnWidths::merged(m_defaults.value(key), current));
}

void ImageListView::headerClicked(int section)
{
    if (section < 0 || section >= int(DetailsRows::columns().size()))
        return;
    const DetailsRows::Sort now{m_inputs.sortKey, m_inputs.sortAscending};
    const DetailsRows::Sort next = DetailsRows::headerClicked(DetailsRows::columns().at(section).column, now);
    const BrowserCallbacks& cb = m_table->callbacks();
    // Kept here too: a second click may come before the state's answer.
    m_inputs.sortKey = next.key;
    m_inputs.sortAscending = next.ascending;
    if (next.key != now.key && cb.setSortKey)
        cb.setSortKey(next.key);
    if (next.ascending != now.ascending && cb.setSortAscending)
        cb.setSortAscending(next.ascending);
}

std::pair<int, int> ImageListView::visibleRows() const
{
    const int first = std::max(0, m_table->rowAt(0));
    int last = m_table->rowAt(m_table->viewport()->height() - 1);
    if (last < 0)
        last = m_rows->rowCount() - 1;
    return {first, last};
}

void ImageListView::requestThumbnails()
{
    if (!isVisible())
        return;
    const auto [first, last] = visibleRows();
    QList<ImageRecord> visible;
    for (int row = first; row <= last; ++row) {
        if (const ImageRecord* record = m_rows->recordAt(row))
            visible.append(*record);
    }
    m_thumbnails->request(visible, m_rows->showsDetails() ? kDetailsThumbnail : kPlainThumbnail);
}

void ImageListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_thumbnailRequest.schedule();
}

void ImageListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_thumbnailRequest.schedule();
    if (m_scrolledOnShow)
        return;
    m_scrolledOnShow = true;
    QTimer::singleShot(0, this, [this] { m_table->scrollToSingleSelection(QAbstractItemView::PositionAtCenter); });
}

void ImageListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateBackground();
}

void ImageListView::themeChanged()
{
    updateBackground();
    m_table->viewport()->update();
}

void ImageListView::updateBackground()
{
    // The scroll area's own background under Classic; Clay's rows lie on the
    // content column's opaque ground, their stripes the standard palette's
    // step off it; the other themes show their panels through.
    const ThemeKind kind = LumvexTheme::activeKind();
    const bool classic = kind == ThemeKind::classic;
    if (kind == ThemeKind::clay) {
        const QPalette window = palette();
        const QColor ground = ClayPalette::base(LumvexTheme::isDark(window));
        const QColor base = window.color(QPalette::Base);
        const QColor alternate = window.color(QPalette::AlternateBase);
        const auto step = [](int channel, int from, int to) { return std::clamp(channel + to - from, 0, 255); };
        QPalette rows; // only these two roles: the rest follow the window
        rows.setColor(QPalette::Base, ground);
        rows.setColor(QPalette::AlternateBase,
                      QColor(step(ground.red(), base.red(), alternate.red()),
                             step(ground.green(), base.green(), alternate.green()),
                             step(ground.blue(), base.blue(), alternate.blue())));
        m_table->setPalette(rows);
    } else {
        m_table->setPalette(QPalette());
    }
    m_table->viewport()->setAutoFillBackground(classic || kind == ThemeKind::clay);
    m_table->setAutoFillBackground(classic);
}
