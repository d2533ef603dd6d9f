#pragma once

#include "App/Info/InfoPanelContent.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/MainWindow/Info/PhotoLocationSection.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class PhotoLocationLoader;
class QScrollArea;
class QStackedLayout;
class ThumbnailCache;
class ThumbnailImageView;

// What the themed information panels share: they follow the selection, the
// focus and the file list once per turn, switch between a placeholder page
// and a details page, load the focused file's thumbnail (never showing the
// previous file's while another one loads) and keep a location section only
// while the details ask for one. A subclass builds its pages, then calls
// follow().
class ThemeInfoPanel : public QWidget {
    Q_OBJECT
public:
    const std::optional<InfoPanelContent::Content>& shown() const { return m_shown; }
    // The section shown, if any.
    PhotoLocationSection* locationSection() const { return m_location && !m_location->isHidden() ? m_location.data() : nullptr; }
    ThumbnailImageView* thumbnail() const { return m_thumbnail; }
    void refreshNow();
    // A panel kept for a later shell of its theme follows nothing while no
    // shell shows it; taken again, it restyles and catches up at once.
    void setParked(bool parked);
    bool isParked() const { return m_parked; }

protected:
    ThemeInfoPanel(AppState& state, ThumbnailCache& thumbnails, PhotoLocationLoader& locations, QWidget* parent);

    // Starts following the state and shows what it says now.
    void follow();
    // The pages refreshNow() switches between.
    void setPages(QStackedLayout* stack, QWidget* placeholder, QWidget* details);
    bool showsPlaceholder() const;

    // Whether `label` is the format's, the pixel size's or the size's: the
    // rows a themed panel sums up apart from the others.
    static bool isSummaryRow(const QString& label);
    // A transparent vertical scroller for the details page.
    static QScrollArea* makeScrollArea(QWidget* parent);
    // Puts `page` in `scroll`, keeping it clear: QScrollArea::setWidget turns
    // its background on, which would cover the panel's own ground.
    static void setScrolledWidget(QScrollArea* scroll, QWidget* page);
    // The hidden view that loads the focused file's thumbnail; the panel
    // paints its picture.
    ThumbnailImageView* makeThumbnail(QWidget* parent);
    // Makes the location section in `parent` on first use, handing it to
    // `place`, and points it at the details' file; drops it when the details
    // show no location.
    void showLocation(const InfoPanelContent::Details& details, QWidget* parent,
                      const std::function<void(PhotoLocationSection*)>& place);

    virtual void showPlaceholder(const InfoPanelContent::Content& content) = 0;
    virtual void showDetails(const InfoPanelContent::Details& details) = 0;
    virtual void restyle() = 0;

    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    AppState& m_state;

private:
    ThumbnailCache& m_thumbnails;
    PhotoLocationLoader& m_locations;
    // A panel parked or hidden (the viewer covers it) catches up when it
    // shows: a hidden panel's rows would tell a reader every step.
    CoalescedCall m_refresh{this, [this] {
        if (m_parked || !isVisible())
            m_missedRefresh = true;
        else
            refreshNow();
    }};
    bool m_parked = false;
    bool m_missedRefresh = false;
    std::optional<InfoPanelContent::Content> m_shown;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_placeholderPage = nullptr;
    QWidget* m_detailsPage = nullptr;
    ThumbnailImageView* m_thumbnail = nullptr;
    QPointer<PhotoLocationSection> m_location;
};
