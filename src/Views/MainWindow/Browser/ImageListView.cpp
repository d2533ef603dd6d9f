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
#include "Utilities/Localization.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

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
    m_table->viewport()->installEventFilter(this);
    m_table->installEventFilter(this);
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
    // The table is named by the folder or album it lists; Qt tells a reader when it changes.
    if (m_table->accessibleName() != inputs.placeName)
        m_table->setAccessibleName(inputs.placeName);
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
    const auto& columns = DetailsRows::columns();
    m_wantedWidths.clear();
    for (int i = 0; i < int(columns.size()); ++i) {
        const QString title = DetailsRows::title(columns.at(i).column);
        const std::optional<int> width =
            DetailsColumnWidths::restored(stored, title, columns.at(i).minimumWidth, header->maximumSectionSize());
        m_wantedWidths << width.value_or(columns.at(i).idealWidth);
    }
    fitColumns();
}

QList<int> ImageListView::columnMinimums() const
{
    // A date or a size is never cut inside: its column holds the widest
    // value in this language, measured with the table's font, beside the
    // cell's margins (the style's and the delegate's, each side).
    const QFont font = m_table->font();
    if (m_measuredFont != font || m_measuredLanguage != Localization::interfaceLanguage()) {
        const QFontMetricsF metrics(font);
        const auto widest = [&metrics](const QStringList& texts) {
            qreal out = 0;
            for (const QString& t : texts)
                out = std::max(out, metrics.horizontalAdvance(t));
            return int(std::ceil(out));
        };
        const int margin = m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1;
        const int padding = 4 * margin + 2;
        m_measuredDate = widest(DetailsRows::widestDateTexts()) + padding;
        m_measuredSize = widest(DetailsRows::widestSizeTexts()) + padding;
        m_measuredFont = font;
        m_measuredLanguage = Localization::interfaceLanguage();
    }
    QList<int> out;
    for (const DetailsRows::ColumnInfo& info : DetailsRows::columns()) {
        int minimum = info.minimumWidth;
        if (info.column == DetailsRows::Column::ModifiedAt)
            minimum = std::max(minimum, m_measuredDate);
        else if (info.column == DetailsRows::Column::Size)
            minimum = std::max(minimum, m_measuredSize);
        out << minimum;
    }
    return out;
}

void ImageListView::fitColumns()
{
    if (!m_rows->showsDetails() || m_wantedWidths.size() != qsizetype(DetailsRows::columns().size()))
        return;
    // Names and types elide ("…"); they give up width before a date or a
    // size would run past the pane's edge.
    const QList<int> narrowFirst{int(DetailsRows::Column::Name), int(DetailsRows::Column::Type)};
    // Hidden, the viewport's width means nothing yet: the wanted widths
    // stand until it shows at its size.
    const int available = m_table->isVisible() ? m_table->viewport()->width() : std::numeric_limits<int>::max() / 2;
    const QList<int> widths = DetailsColumnWidths::fitted(m_wantedWidths, columnMinimums(), narrowFirst, available);
    QHeaderView* header = m_table->horizontalHeader();
    const QScopedValueRollback guard(m_restoringWidths, true);
    // The last one stretches over the rest, but never below the width it was
    // last given: it is given its fitted one too.
    for (int i = 0; i < int(widths.size()); ++i) {
        if (header->sectionSize(i) != widths.at(i))
            header->resizeSection(i, widths.at(i));
    }
}

bool ImageListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    else if (watched == m_table && event->type() == QEvent::FontChange)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void ImageListView::sectionResized(int section, int, int newSize)
{
    if (!m_rows->showsDetails() || section < 0 || section >= int(DetailsRows::columns().size()))
        return;
    const QList<int> minimums = columnMinimums();
    const int minimum = minimums.at(section);
    if (newSize < minimum) {
        m_table->horizontalHeader()->resizeSection(section, minimum);
        return;
    }
    // The stretched last column follows the pane, not the user.
    if (m_restoringWidths || section == m_rows->columnCount() - 1)
        return;
    if (section < m_wantedWidths.size())
        m_wantedWidths[section] = newSize;
    // A column dragged wider never pushes the size past the pane's edge.
    const int others = [&] {
        int sum = 0;
        for (int i = 0; i + 1 < int(minimums.size()); ++i) {
            if (i != section)
                sum += m_table->horizontalHeader()->sectionSize(i);
        }
        return sum;
    }();
    const int room = m_table->viewport()->width() - others - minimums.last();
    if (m_table->isVisible() && newSize > room && room >= minimum) {
        m_wantedWidths[section] = room;
        const QScopedValueRollback guard(m_restoringWidths, true);
        m_table->horizontalHeader()->resizeSection(section, room);
    }
    m_widthSave.schedule();
}

void ImageListView::saveWidths()
{
    if (!m_rows->showsDetails())
        return;
    QList<QPair<QString, int>> current;
    const auto& columns = DetailsRows::columns();
    // The last column stretches with the pane: its width is not the user's.
    // What the user set is kept, not what a narrow pane made of it.
    for (int i = 0; i + 1 < int(columns.size()) && i < m_wantedWidths.size(); ++i)
        current.append({DetailsRows::title(columns.at(i).column), m_wantedWidths.at(i)});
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
    fitColumns();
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
