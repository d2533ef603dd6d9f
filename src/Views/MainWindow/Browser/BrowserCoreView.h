#pragma once

#include "Views/Common/CoalescedCall.h"
#include "Views/MainWindow/Browser/BrowserCallbacks.h"
#include "Views/MainWindow/Browser/FolderDecoration.h"

#include <QStackedWidget>

#include <optional>

class AppState;
class ImageListView;
class ThumbnailGridView;
class MainWindowLayout;
class QLabel;
class QPushButton;
class QSettings;

// The browser pane: the start screen, the empty-folder, unlisted-folder,
// empty-album and no-match messages, or the files as a grid, list or details table. It is
// the one place where the presentations' callbacks reach the state object.
class BrowserCoreView : public QStackedWidget {
    Q_OBJECT
public:
    enum class Page { Start, EmptyFolder, NotListed, EmptyAlbum, NoMatch, List, Grid };

    BrowserCoreView(AppState& state, MainWindowLayout& layout, QSettings& userDefaults, qreal bottomInset,
                    QWidget* parent = nullptr);

    Page page() const { return m_page; }
    ImageListView* listView() const { return m_list; }
    ThumbnailGridView* gridView() const { return m_grid; }
    // The callbacks as the presentations get them.
    BrowserCallbacks makeCallbacks() const;
    BrowserInputs makeInputs() const;
    // The folder's or album's name, for a reader.
    QString placeName() const;

    // Room kept free under the grid's last row (a floating dock's strip);
    // each shell sets its own when it takes the pane.
    qreal bottomInset() const { return m_bottomInset; }
    void setBottomInset(qreal inset);

    // A theme's drawing over the grid's folder cells in place of their icons;
    // empty brings the icons back. The grid outlives a theme switch: the
    // shell that sets one empties it when it leaves.
    void setFolderDecoration(FolderDecorationFactory factory);

    // Applies what changed now instead of on the next turn of the event loop.
    void refreshNow();

    // The panes and windows of this build (none until set): an entry, key or
    // double-click whose window is missing does nothing and is shown so.
    void setFeatures(const MenuCommands::Features& features);

protected:
    void changeEvent(QEvent* event) override;

private:
    void markDirty();
    void refresh();
    QWidget* makeMessagePage(const QString& symbol, int symbolSize, QLabel** text, QLabel** note = nullptr,
                             QPushButton** button = nullptr);
    void styleMessages();
    void showPage(Page page, QWidget* widget);

    AppState& m_state;
    MainWindowLayout& m_layout;
    QSettings& m_defaults;
    qreal m_bottomInset;
    MenuCommands::Features m_features;
    Page m_page = Page::Start;
    QString m_emptyFolderOf; // the folder the empty page was shown for
    bool m_dirty = false;
    CoalescedCall m_refresh;
    std::optional<std::optional<QString>> m_callbacksFolder; // the folder the callbacks were made for

    QWidget* m_start = nullptr;
    QWidget* m_emptyFolder = nullptr;
    QWidget* m_notListed = nullptr;
    QLabel* m_notListedSymbol = nullptr;
    QLabel* m_notListedText = nullptr;
    QWidget* m_emptyAlbum = nullptr;
    QWidget* m_noMatch = nullptr;
    QLabel* m_noMatchText = nullptr;
    QPushButton* m_cleanMissing = nullptr;
    ImageListView* m_list = nullptr;
    ThumbnailGridView* m_grid = nullptr;
};
