/*
 * Keeps a panel's page, thumbnail and location section in step with the focused image. State
 * signals schedule a refresh, which turns the selection count and focused record into content,
 * hands the record to the thumbnail view, and fills the page again only when that content differs
 * from what was last shown. While the panel is parked or hidden, a scheduled refresh just sets a
 * flag, which unparking or the next show clears and acts on. The pages and the thumbnail view must
 * exist before following starts, since the first refresh uses them unchecked.
 */
#include "Views/MainWindow/Info/ThemeInfoPanel.h"

#include "App/AppNotifications.h"
#include "App/State/AppState.h"
#include "App/Viewer/ThumbnailIdentity.h"
#include "Services/PhotoLocationLoader.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/Localization.h"
#include "Views/Common/FocusRingOverlay.h"
#include "Views/MainWindow/Info/InfoPanelFocus.h"
#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"
#include "Views/Viewer/ThumbnailImageView.h"

#include <QEvent>
#include <QScrollArea>
#include <QStackedLayout>

ThemeInfoPanel::ThemeInfoPanel(AppState& state, ThumbnailCache& thumbnails, PhotoLocationLoader& locations,
                               QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_thumbnails(thumbnails)
    , m_locations(locations)
{
    InfoPanelFocus::mark(this);
}

// Reaches the pure virtual restyle() and page hooks, so it has to run from the subclass, not from
// this class's constructor. A second call would connect every signal again.
void ThemeInfoPanel::follow()
{
    for (auto signal : {&AppState::selectionChanged, &AppState::focusedIDChanged, &AppState::imagesChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] {
        if (!m_parked)
            restyle();
    });
    restyle();
    refreshNow();
}

void ThemeInfoPanel::setParked(bool parked)
{
    if (m_parked == parked)
        return;
    m_parked = parked;
    if (parked)
        return;
    // The theme may have changed meanwhile, and the selection.
    restyle();
    // Calls refreshNow() directly, so an unparked panel catches up even before it is visible; with
    // the flag cleared, showEvent() does not repeat the work.
    if (m_missedRefresh) {
        m_missedRefresh = false;
        refreshNow();
    }
}

void ThemeInfoPanel::setPages(QStackedLayout* stack, QWidget* placeholder, QWidget* details)
{
    m_stack = stack;
    m_placeholderPage = placeholder;
    m_detailsPage = details;
}

bool ThemeInfoPanel::showsPlaceholder() const
{
    return m_stack->currentWidget() == m_placeholderPage;
}

bool ThemeInfoPanel::isSummaryRow(const QString& label)
{
    // Compares translated words, so the label must be in the language now in use.
    return label == Localization::text("格式") || label == Localization::text("尺寸")
        || label == Localization::text("大小");
}

QScrollArea* ThemeInfoPanel::makeScrollArea(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // A Tab stop, so the keyboard can scroll the details: a screen reader
    // names it as the panel.
    scroll->setAccessibleName(Localization::text("信息"));
    FocusRingOverlay::attach(scroll);
    TextFieldKeyGuard::setReadingStop(scroll);
    scroll->setWidgetResizable(true);
    // With no horizontal bar, a page whose minimum width exceeds the viewport is cut off at the
    // side.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

void ThemeInfoPanel::setScrolledWidget(QScrollArea* scroll, QWidget* page)
{
    scroll->setWidget(page);
    page->setAutoFillBackground(false);
}

ThumbnailImageView* ThemeInfoPanel::makeThumbnail(QWidget* parent)
{
    m_thumbnail = new ThumbnailImageView(m_thumbnails, 400, ThumbnailImageView::ContentMode::fit, parent);
    m_thumbnail->hide();
    return m_thumbnail;
}

void ThemeInfoPanel::refreshNow()
{
    const std::optional<ImageRecord> focused = m_state.focusedImage();
    InfoPanelContent::Content content = InfoPanelContent::make(m_state.selection().size(), focused);
    const bool details = std::holds_alternative<InfoPanelContent::Details>(content);
    // Another file (or a new version) shows no picture until its own
    // thumbnail arrives, never the previous file's.
    const std::optional<ImageRecord> wanted = details ? focused : std::nullopt;
    const std::optional<ImageRecord>& had = m_thumbnail->record();
    if (!wanted || !had || ThumbnailIdentity::text(*wanted) != ThumbnailIdentity::text(*had))
        m_thumbnail->setRecord(std::nullopt);
    m_thumbnail->setRecord(wanted);
    // Checked after the thumbnail has its record, so a changed image still reaches the view when
    // the words stay the same.
    if (m_shown == content)
        return;
    // The page first, then its words: written out of sight, they would
    // reach a reader from a page not shown.
    if (const auto* d = std::get_if<InfoPanelContent::Details>(&content)) {
        InfoPanelFocus::showPage(m_stack, m_detailsPage);
        showDetails(*d);
    } else {
        InfoPanelFocus::showPage(m_stack, m_placeholderPage);
        showPlaceholder(content);
    }
    if (!details) {
        InfoPanelFocus::release(m_location);
        // The QPointer turns null with the delete, so the next photo gets a new section.
        delete m_location;
    }
    // Moved last, because d points into content; until then shown() still reports the previous
    // content.
    m_shown = std::move(content);
}

void ThemeInfoPanel::showLocation(const InfoPanelContent::Details& details, QWidget* parent,
                                  const std::function<void(PhotoLocationSection*)>& place)
{
    // A video hides the section rather than dropping it: made again for the
    // next photo, its labels would tell a reader their names before they show.
    if (!details.showsLocation) {
        if (m_location) {
            InfoPanelFocus::release(m_location);
            m_location->hide();
        }
        return;
    }
    // Going photo, video, photo reuses one section and calls place once; a placeholder page in
    // between deletes it, so place runs again for the new one.
    if (!m_location) {
        m_location = new PhotoLocationSection(parent, m_locations);
        place(m_location);
    }
    m_location->show();
    m_location->setFile(details.path, details.modifiedAt);
}

void ThemeInfoPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A parked panel leaves the flag set here, for setParked() to act on.
    if (m_missedRefresh && !m_parked) {
        m_missedRefresh = false;
        refreshNow();
    }
}

void ThemeInfoPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange && !m_parked)
        restyle();
    QWidget::changeEvent(event);
}
