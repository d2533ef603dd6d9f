/*
 * Chooses which of seven stacked pages is shown for the present state and feeds the grid or the
 * list. Changes in the state mark the pane dirty and schedule a refresh; refresh goes through the
 * cases in a fixed order, fills in the page's text or inputs and ends in showPage, which swaps the
 * page and moves the keyboard focus along. Data goes to the grid and the list as a BrowserInputs
 * copy, and their requests come back through the functions from makeCallbacks, which act on the
 * state.
 */
#include "Views/MainWindow/Browser/BrowserCoreView.h"

#include "Utilities/DisplayName.h"

#include "App/Sidebar/AlbumMenus.h"
#include "App/AppNotifications.h"
#include "App/State/AppState.h"
#include "App/Texts/AlertTexts.h"
#include "App/Browser/SelectionRules.h"
#include "App/SettingsManager.h"
#include "App/UndoManager.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/Localization.h"
#include "Views/Common/FocusLanding.h"
#include "Views/Common/RevealNotice.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ImageListView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>

BrowserCoreView::BrowserCoreView(AppState& state, MainWindowLayout& layout, QSettings& userDefaults, qreal bottomInset,
                                 QWidget* parent)
    : QStackedWidget(parent)
    , m_state(state)
    , m_layout(layout)
    , m_defaults(userDefaults)
    , m_bottomInset(bottomInset)
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(QStringLiteral("browserCoreView"));
    QLabel* startText = nullptr;
    m_start = makeMessagePage(QStringLiteral("photo.on.rectangle.angled"), 48, &startText);
    startText->setText(Localization::text("从左侧选择一个文件夹开始浏览图片"));
    {
        // The cast relies on makeMessagePage giving its page a QVBoxLayout. The column holds a
        // stretch, the symbol, the text and a stretch, at indexes 0 to 3.
        auto* column = static_cast<QVBoxLayout*>(m_start->layout());
        column->setSpacing(16);
        auto* title = new QLabel(QStringLiteral("Lumvex"), m_start);
        QFont titleFont = title->font();
        titleFont.setPixelSize(22);
        title->setFont(titleFont);
        title->setAlignment(Qt::AlignCenter);
        // At index 2 the title goes between the symbol and the text, which moves to 3; the button
        // added at 4 then lands under the text and above the closing stretch.
        column->insertWidget(2, title);
        auto* open = new QPushButton(Localization::text("打开文件夹…"), m_start);
        connect(open, &QPushButton::clicked, this, [this] { m_state.openFolder(); });
        column->insertWidget(4, open, 0, Qt::AlignHCenter);
    }
    QLabel* folderText = nullptr;
    m_emptyFolder = makeMessagePage(QStringLiteral("photo.on.rectangle.angled"), 36, &folderText);
    folderText->setText(Localization::text("此文件夹是空的"));
    m_notListed = makeMessagePage(QStringLiteral("lock"), 36, &m_notListedText);
    // Kept because refresh swaps this symbol between the lock and the question mark, depending on
    // the error.
    m_notListedSymbol = m_notListed->findChild<QLabel*>(QStringLiteral("symbol"));
    m_notListedText->setWordWrap(true);
    QLabel* albumText = nullptr;
    QLabel* albumNote = nullptr;
    m_emptyAlbum = makeMessagePage(QStringLiteral("photo.on.rectangle"), 36, &albumText, &albumNote, &m_cleanMissing);
    albumText->setText(Localization::text("这个相册里还没有照片"));
    albumNote->setText(Localization::text(
        "在文件夹里右键照片，选“添加到相册”，或者把照片拖到侧栏的相册上。照片不会被移动或复制。"));
    connect(m_cleanMissing, &QPushButton::clicked, this, [this] { m_state.cleanMissingInCurrentAlbum(); });
    m_noMatch = makeMessagePage(QStringLiteral("magnifyingglass"), 36, &m_noMatchText);

    // Both views get their callbacks at once, so they can be used before the first refresh. The
    // list's are made again in refresh when the folder changes, as its background drop holds a
    // path.
    m_list = new ImageListView(m_defaults, makeCallbacks(), this);
    m_grid = new ThumbnailGridView(makeCallbacks(), ThumbnailCache::shared(), this);
    for (QWidget* page : {m_start, m_emptyFolder, m_notListed, m_emptyAlbum, m_noMatch, static_cast<QWidget*>(m_list),
                          static_cast<QWidget*>(m_grid)})
        addWidget(page);
    // This finds the labels among the pane's children, so it has to come after the pages are
    // built; until then the symbols have no picture.
    styleMessages();

    // A single action may set off several of these signals. They only mark and schedule, so the
    // page is not chosen from a state that is still halfway through changing.
    const auto dirty = [this] { markDirty(); };
    for (auto signal : {&AppState::currentFolderChanged, &AppState::currentAlbumChanged, &AppState::imagesChanged,
                        &AppState::subfoldersChanged, &AppState::isScanningChanged, &AppState::displayedImagesChanged,
                        &AppState::searchTextChanged, &AppState::viewModeChanged, &AppState::selectionChanged,
                        &AppState::selectedFoldersChanged, &AppState::focusedIDChanged, &AppState::sortKeyChanged,
                        &AppState::sortAscendingChanged, &AppState::albumMissingItemsChanged,
                        &AppState::thumbnailItemWidthChanged, &AppState::folderListingErrorChanged,
                        &AppState::placeSerialChanged})
        connect(&m_state, signal, this, dirty);
    // The grid's landing waits while files it may be on go to the Trash, and
    // while a folder is first listed with nothing in it yet: it is then told
    // as what is there (its item, or the pane's "empty" once it takes over).
    const auto landingWaits = [this] {
        const AppState& s = m_state;
        m_grid->setLandingWaits(s.isTrashingFiles()
                                || (s.isScanning() && s.images().isEmpty() && s.subfolders().isEmpty()));
    };
    // These signals belong to the values read above, so the answer is worked out again whenever
    // one of them changes.
    for (auto signal : {&AppState::trashingFilesChanged, &AppState::isScanningChanged, &AppState::imagesChanged,
                        &AppState::subfoldersChanged})
        connect(&m_state, signal, this, landingWaits);
    SettingsManager& settings = m_state.settingsManager();
    connect(&settings, &SettingsManager::ctrlActsAsCommandChanged, this, dirty);
    connect(&settings, &SettingsManager::folderColorStyleChanged, this, dirty);
    // Another theme: the messages' colours and the list's background.
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] {
        styleMessages();
        m_list->themeChanged();
    });
    // The keys landing here find the page and its name of the state now,
    // never the folder or view a command has just left.
    FocusLanding::setCatchUp(this, [this] { refresh(); });
    // Nothing has marked the pane dirty yet, so a plain refresh would return without choosing a
    // page.
    refreshNow();
}

// Builds a centred column of symbol, text and, where a pointer for them is passed, a note and a
// button. The new widgets are handed back through the pointers and belong to the page. The text
// pointer is always written and must not be null. The object names matter: styleMessages picks
// colours by them, and showPage gathers the message a reader hears from them.
QWidget* BrowserCoreView::makeMessagePage(const QString& symbol, int symbolSize, QLabel** text, QLabel** note,
                                          QPushButton** button)
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    auto* image = new QLabel(page);
    image->setObjectName(QStringLiteral("symbol"));
    // Only the name and size are stored here. styleMessages makes the picture from them, so it can
    // be made again for another theme.
    image->setProperty("symbolName", symbol);
    image->setProperty("symbolSize", symbolSize);
    image->setAlignment(Qt::AlignCenter);
    column->addWidget(image);
    *text = new QLabel(page);
    (*text)->setObjectName(QStringLiteral("secondary"));
    (*text)->setAlignment(Qt::AlignCenter);
    column->addWidget(*text);
    if (note) {
        *note = new QLabel(page);
        (*note)->setObjectName(QStringLiteral("tertiary"));
        (*note)->setWordWrap(true);
        (*note)->setAlignment(Qt::AlignCenter);
        (*note)->setFixedWidth(360);
        QFont callout = (*note)->font();
        callout.setPixelSize(12);
        (*note)->setFont(callout);
        // Centred by stretches, not by an alignment flag: a layout item with
        // an alignment is not asked for its height at its width, so the
        // wrapped lines would be clipped to one.
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(*note);
        row->addStretch(1);
        column->addLayout(row);
    }
    if (button) {
        *button = new QPushButton(page);
        column->addWidget(*button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

// Goes through all labels under the pane but touches just those with the three object names from
// makeMessagePage; others, such as the start page's title, keep their look. It can be run any
// number of times, since it works from the stored properties and not from the earlier picture.
void BrowserCoreView::styleMessages()
{
    const auto tint = [this](QLabel* label, LumvexTheme::Token token) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, ThemeColor::color(token, this));
        label->setPalette(pal);
    };
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->objectName() == QLatin1String("symbol")) {
            const int size = label->property("symbolSize").toInt();
            const QIcon icon = Symbols::icon(label->property("symbolName").toString(), LumvexTheme::Token::textSecondary);
            // The size is in logical pixels: a 36 pixel symbol at a ratio of 2 is drawn with 72
            // pixels a side and stays sharp.
            label->setPixmap(icon.pixmap(QSize(size, size), devicePixelRatioF()));
        } else if (label->objectName() == QLatin1String("secondary")
                   || label->objectName() == QLatin1String("tertiary")) {
            // The tertiary grey is too faint for text: both read at 4.5:1.
            tint(label, LumvexTheme::Token::textSecondary);
        }
    }
}

void BrowserCoreView::changeEvent(QEvent* event)
{
    QStackedWidget::changeEvent(event);
    // The colours are set on the labels themselves, so a new palette on the pane doesn't replace
    // them. Setting them changes the labels' palettes and not the pane's, so this doesn't call
    // itself again.
    if (event->type() == QEvent::PaletteChange)
        styleMessages();
}

// Makes the functions through which the grid and the list act on the state. They hold a plain
// pointer to the state and none to the pane, so the state must outlive each copy. The setters
// compare first and write only a value that differs, so a view reporting what the state already
// holds starts no new round of changes.
BrowserCallbacks BrowserCoreView::makeCallbacks() const
{
    AppState* s = &m_state;
    BrowserCallbacks cb;
    cb.setSelection = [s](const QSet<QString>& ids) {
        if (ids != s->selection())
            s->setSelection(ids);
        // The focus is worked out after the selection is written and from the focus as it is then,
        // so the two agree once this returns.
        const std::optional<QString> focus = SelectionRules::focusAfterSelection(ids, s->focusedID(), s->displayedImages());
        if (focus != s->focusedID())
            s->setFocusedID(focus);
    };
    cb.setAllImagesSelected = [s] {
        // The cheap question comes first. Only if the state doesn't already know that all is
        // selected are the ids compared, and the selection is written only when it differs or the
        // state has no id set to compare with.
        if (!s->selectionIsAllDisplayed()) {
            const std::optional<QSet<QString>> all = s->displayedIdsOf(s->displayedImages());
            if (!all || *all != s->selection())
                s->selectAllDisplayed();
        }
        // Done even when the selection was already complete, because the focus may still lie
        // outside it.
        const std::optional<QString> focus =
            SelectionRules::focusAfterSelection(s->selection(), s->focusedID(), s->displayedImages());
        if (focus != s->focusedID())
            s->setFocusedID(focus);
    };
    cb.displayedIds = [s](const ImageRows& images) { return s->displayedIdsOf(images); };
    cb.setFolderSelection = [s](const QSet<QString>& folders) {
        if (folders != s->selectedFolders())
            s->setSelectedFolders(folders);
    };
    cb.setFocusedID = [s](const std::optional<QString>& id) {
        if (id != s->focusedID())
            s->setFocusedID(id);
    };
    cb.setSortKey = [s](AppState::SortKey key) {
        if (key != s->sortKey())
            s->setSortKey(key);
    };
    cb.setSortAscending = [s](bool ascending) {
        if (ascending != s->sortAscending())
            s->setSortAscending(ascending);
    };
    cb.onNavigateToFolder = [s](const QString& folder) { s->navigateTo(folder); };
    cb.onActivate = [s](const ImageRecord& record) { s->openViewer(record); };
    cb.onSelectAll = [s] { s->selectAll(); };
    cb.onTrash = [s](const QSet<QString>& ids) { s->trash(ids); };
    // The notice is made along with the callbacks and kept inside this function, so revealing
    // later doesn't need the pane.
    cb.onReveal = [s, notice = RevealNotice::forWindowOf(this)](const QSet<QString>& ids, const QSet<QString>& folders) {
        s->revealInFinder(ids, folders, notice);
    };
    cb.onCopy = [s](const QSet<QString>& ids, const QSet<QString>& folders) { s->copyToPasteboard(ids, folders); };
    cb.onCut = [s](const QSet<QString>& ids, const QSet<QString>& folders) { s->cutToPasteboard(ids, folders); };
    cb.onPaste = [s] { s->pasteIntoCurrentFolder(); };
    cb.onNewFolder = [s] { s->promptNewFolder(); };
    cb.onRename = [s](const QString& id) { s->promptRename(id); };
    // Shared by the two batch entries. Without targets nothing opens. The watermark choice is
    // written before the sheet is presented, so whatever answers the presenting already finds it.
    const auto batch = [s](bool withWatermark) {
        if (!s->hasBatchTargets())
            return;
        s->setBatchStartsWithWatermark(withWatermark);
        s->setBatchSheetPresented(true);
    };
    cb.onBatch = [batch] { batch(false); };
    cb.onBatchWatermark = [batch] { batch(true); };
    cb.onBatchIds = [s](const QSet<QString>& ids) { s->openBatchSheet(ids, false); };
    cb.onBatchWatermarkIds = [s](const QSet<QString>& ids) { s->openBatchSheet(ids, true); };
    cb.onCompressVideo = [s] {
        if (s->hasVideoCompressTargets())
            s->setVideoCompressSheetPresented(true);
    };
    cb.onCompare = [s](const QSet<QString>& ids) { s->openCompare(ids); };
    cb.onMarkup = [s](const ImageRecord& record) { s->openMarkup(record); };
    cb.onWatermark = [s](const ImageRecord& record) { s->openWatermarkEditor(record); };
    cb.onDropFiles = [s](const QList<QUrl>& urls, const QString& folder, bool copy) { s->dropFiles(urls, folder, copy); };
    // The list's background drop goes to the folder shown now; the callbacks
    // are made again when another folder opens. None while an album shows.
    if (const std::optional<QString> folder = m_state.currentFolder(); folder && !m_state.currentAlbum()) {
        // The path is copied, so a drop goes to the folder these callbacks were made for even if
        // the state has moved on by then.
        const QString shown = *folder;
        cb.onDropFilesHere = [s, shown](const QList<QUrl>& urls, bool copy) { s->dropFiles(urls, shown, copy); };
    }
    cb.onKeyCommand = [s](const BrowserKeyCommand& command) {
        using K = BrowserKeyCommand::Kind;
        switch (command.kind) {
        case K::Refresh: s->reload(); break;
        case K::Back: s->goBack(); break;
        case K::Forward: s->goForward(); break;
        case K::Up: s->goUp(); break;
        case K::Properties: s->setInfoPanelVisible(!s->isInfoPanelVisible()); break;
        case K::Undo:
            // There may be no undo manager, and it may have nothing to undo; in both cases the key
            // does nothing.
            if (UndoManager* undo = s->undoManager(); undo && undo->canUndo())
                undo->undo();
            break;
        case K::Redo:
            if (UndoManager* undo = s->undoManager(); undo && undo->canRedo())
                undo->redo();
            break;
        default: break; // the presentations act on the others themselves
        }
    };
    cb.onTypeSelect = [s](const QString& text) { return s->typeSelect(text, true); };
    cb.isFolderPinned = [s](const QString& folder) { return s->isPinned(folder); };
    cb.onTogglePin = [s](const QString& folder) {
        if (s->isPinned(folder))
            s->unpinFolder(folder);
        else
            s->pinFolder(folder);
    };
    cb.isGridActive = [s] { return !s->viewerImage() && !s->compareImages(); };
    cb.albumMenuItems = [s](const QSet<QString>& ids, QObject* parent) { return AlbumMenus::gridEntries(*s, ids, parent); };
    cb.albumMenu = [s](const QSet<QString>& ids, QObject* parent) { return AlbumMenus::listEntries(*s, ids, parent); };
    return cb;
}

// An album takes precedence: the folder gives the name only while no album is open. With neither
// the name is empty, as on the start page.
QString BrowserCoreView::placeName() const
{
    if (const std::optional<QString> folder = m_state.currentFolder(); folder && !m_state.currentAlbum())
        return DisplayName::of(*folder);
    if (const std::optional<Album>& album = m_state.currentAlbum())
        return DisplayName::oneLine(album->name);
    return {};
}

// Takes one snapshot of all the values together, so the view that gets it never sees the selection
// of one moment with the images of another.
BrowserInputs BrowserCoreView::makeInputs() const
{
    BrowserInputs in;
    in.folders = m_state.subfolders();
    in.images = m_state.displayedImages();
    in.selection = m_state.selection();
    in.allImagesSelected = m_state.selectionIsAllDisplayed();
    in.folderSelection = m_state.selectedFolders();
    in.focusedID = m_state.focusedID();
    in.itemWidth = m_state.thumbnailItemWidth();
    in.showsDetails = m_state.viewMode() == AppState::ViewMode::Details;
    in.sortKey = m_state.sortKey();
    in.sortAscending = m_state.sortAscending();
    in.currentFolder = m_state.currentFolder();
    in.placeName = placeName();
    in.placeSerial = m_state.placeSerial();
    in.listing = m_state.isScanning();
    in.bottomInset = m_bottomInset;
    in.ctrlActsAsCommand = m_state.settingsManager().ctrlActsAsCommand();
    in.folderStyle = m_state.settingsManager().folderColorStyle();
    in.features = m_features;
    return in;
}

void BrowserCoreView::setFeatures(const MenuCommands::Features& features)
{
    m_features = features;
    // Runs at once and not through the schedule, so when this returns the view on show already has
    // the new features.
    refreshNow();
}

void BrowserCoreView::setFolderDecoration(FolderDecorationFactory factory)
{
    m_grid->setFolderDecoration(std::move(factory));
}

void BrowserCoreView::setBottomInset(qreal inset)
{
    // An unchanged inset ends here, so a caller may set it on every layout without causing a
    // refresh.
    if (inset == m_bottomInset)
        return;
    m_bottomInset = inset;
    markDirty();
}

void BrowserCoreView::markDirty()
{
    // The flag is kept apart from the schedule. If refreshNow or the focus catch-up gets there
    // first, it clears the flag, and the scheduled call then finds nothing to do.
    m_dirty = true;
    m_refresh.schedule();
}

void BrowserCoreView::refreshNow()
{
    m_dirty = true;
    refresh();
}

// Swaps the page while keeping the keyboard focus inside the pane. The order is the point:
// description first, then the focus moves off the old page, then the stack switches, and last the
// focus proxy is set for the new page.
void BrowserCoreView::showPage(Page page, QWidget* widget)
{
    m_page = page;
    // A message page has no keys of its own: the pane takes them and reads
    // as the place with the page's message ("pics", "This folder is empty").
    QWidget* keys = page == Page::Grid ? static_cast<QWidget*>(m_grid)
                  : page == Page::List ? static_cast<QWidget*>(m_list->table())
                                       : nullptr;
    QString message;
    // For an empty album the lines are the text and then the note. A label without an object name,
    // like the start page's title, is left out.
    if (!keys) {
        QStringList lines;
        for (const QLabel* label : widget->findChildren<QLabel*>()) {
            const QString name = label->objectName();
            if ((name == QLatin1String("secondary") || name == QLatin1String("tertiary")) && !label->text().isEmpty())
                lines << label->text();
        }
        message = lines.join(QLatin1Char('\n'));
    }
    // Before the early return below, since the message can change while the page stays: another
    // search text without a match keeps the page but needs a new description.
    if (accessibleDescription() != message)
        setAccessibleDescription(message);
    if (currentWidget() == widget)
        return;
    const QWidget* focused = QApplication::focusWidget();
    // Noted before anything is moved, because the steps below change the focus themselves.
    const bool hadFocus = focused && (focused == this || isAncestorOf(focused));
    // The pane takes the keys while the old page still shows, so the page
    // hiding doesn't hand them to the next control in the chain or to the
    // bare page first. Also in a window not yet active: its focus is what
    // activating it tells.
    const QWidget* windowFocus = window()->focusWidget();
    if (!keys && windowFocus && windowFocus != this && isAncestorOf(windowFocus)) {
        // The proxy still points at the old page's view. Left in place, it would send the focus
        // straight back there instead of to the pane.
        setFocusProxy(nullptr);
        setFocus(Qt::OtherFocusReason);
    }
    if (hadFocus && keys && currentWidget()) {
        // The new page shows and takes the keys before the old one hides:
        // the stack would clear the focus on the page it hides (heard as
        // that view again) and rest it on the new page's first control.
        widget->setGeometry(currentWidget()->geometry());
        widget->show();
        keys->setFocus(Qt::OtherFocusReason);
    }
    setCurrentWidget(widget);
    // From here on, focus given to the pane goes to the grid or the list's table. On a message
    // page the proxy is null and the pane keeps it.
    setFocusProxy(keys);
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

// The first case that fits decides: no place, a folder that can't be read, an empty place, a
// search without a match, then the grid or the list. The order matters, as a later case takes for
// granted that the earlier ones don't hold. Texts and inputs are set before showPage, which reads
// the labels and may hand over the focus.
void BrowserCoreView::refresh()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    const AppState& s = m_state;
    // The pane reads as focused with its page (its focus proxy), so it too
    // is named by the folder or album a reader is in.
    const QString place = placeName();
    if (accessibleName() != place)
        setAccessibleName(place);
    if (!s.currentFolder() && !s.currentAlbum()) {
        showPage(Page::Start, m_start);
        return;
    }
    if (const std::optional<int> error = s.folderListingError(); error && s.currentFolder()) {
        // A folder that cannot be read is not an empty one.
        const QString symbol = *error == EACCES || *error == EPERM ? QStringLiteral("lock")
                                                                   : QStringLiteral("questionmark.square.dashed");
        // Styled again only when the symbol differs, because a new property value alone doesn't
        // change the picture already on the label.
        if (m_notListedSymbol->property("symbolName").toString() != symbol) {
            m_notListedSymbol->setProperty("symbolName", symbol);
            styleMessages();
        }
        m_notListedText->setText(AlertTexts::folderNotListed(*s.currentFolder(), *error));
        showPage(Page::NotListed, m_notListed);
        return;
    }
    // A folder shown empty stays so while it is listed again (the watcher
    // after a trash): the grid would take the keys for a moment between.
    const bool empty = s.images().isEmpty() && s.subfolders().isEmpty();
    // Say a folder is shown empty and is scanned again: the path matches, so the page stays.
    // Opening another folder while it is still being scanned gives a different path, and the empty
    // page is not shown for it until the scan ends.
    const bool stillEmpty = empty && m_page == Page::EmptyFolder && !s.currentAlbum() && s.currentFolder()
                            && m_emptyFolderOf == *s.currentFolder();
    if (empty && (!s.isScanning() || stillEmpty)) {
        if (s.currentAlbum()) {
            const qsizetype missing = s.albumMissingItems().size();
            // The button appears only when there are missing items to clean up, and its text then
            // carries their number.
            m_cleanMissing->setVisible(missing > 0);
            if (missing > 0)
                m_cleanMissing->setText(Localization::format("清理找不到的照片（%lld 项）", qlonglong(missing)));
            showPage(Page::EmptyAlbum, m_emptyAlbum);
        } else {
            // Remembered for the test above, so that the next scan of this same folder keeps the
            // page.
            m_emptyFolderOf = s.currentFolder().value_or(QString());
            showPage(Page::EmptyFolder, m_emptyFolder);
        }
        return;
    }
    if (s.displayedImages().isEmpty() && s.isFiltering()) {
        // The text is set first so that showPage puts the present search text into the
        // description.
        m_noMatchText->setText(Localization::format("没有找到匹配“%@”的文件", s.searchText()));
        showPage(Page::NoMatch, m_noMatch);
        return;
    }
    if (s.viewMode() == AppState::ViewMode::Grid) {
        // Only the view about to be shown gets inputs. The other keeps its old ones until the view
        // mode changes, which brings it here again with a full new set.
        m_grid->setInputs(makeInputs());
        showPage(Page::Grid, m_grid);
        return;
    }
    const std::optional<QString> folder = s.currentAlbum() ? std::nullopt : s.currentFolder();
    // While the same folder stays open the callbacks are kept. Going from a folder to an album
    // makes the folder absent, and the new callbacks then come without a background drop.
    if (!m_callbacksFolder || *m_callbacksFolder != folder) {
        m_callbacksFolder = folder;
        m_list->setCallbacks(makeCallbacks());
    }
    m_list->setInputs(makeInputs());
    showPage(Page::List, m_list);
}
