/*
 * Builds every row of the panel once, in the constructor; after that rows are only shown, hidden,
 * enabled or given new values. A control writes its value to AppState or SettingsManager, and
 * changes there come back through m_refresh to refresh(), which asks DisplaySettingsModel which
 * rows apply and sets what differs. m_folderColor, m_themeKind and m_languageChoice hold the last
 * choice, so that a handler can tell a real change from a repeat. Placement runs from popUp()
 * through fitInto(), which keeps the screen area and the anchor, to fit() and placement();
 * refresh() runs fit() again while the panel is visible.
 */
#include "Views/MainWindow/Header/DisplaySettingsPopover.h"

#include "App/Settings/SettingsRules.h"

#include "App/AppNotifications.h"
#include "App/State/AppState.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/Shell/MenuCommands.h"
#include "App/SettingsManager.h"
#include "App/Theme/LumvexTheme.h"
#include "Utilities/Localization.h"
#include "Views/MainWindow/Header/HeaderButtons.h"
#include "Views/Common/FormWheelGuard.h"
#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Row = DisplaySettingsModel::Row;
using Token = LumvexTheme::Token;

// From the panel's edge to its rows. The outer layout already takes 1 for the border, so the
// column's own margins are 13.
constexpr int kPopoverPadding = 14;

// The pickers store each enum as an int, so the value is cast the same way before the search.
// Without a match the result is -1, which leaves a combo box with nothing selected.
template <typename T>
int indexOfValue(const QComboBox* box, T value)
{
    return box->findData(QVariant::fromValue(int(value)));
}

} // namespace

// m_env is a copy, but its references and the layout pointer still lead to objects outside, which
// must outlive the panel. The three stored choices are set before any control exists, since the
// controls start from them and the handlers compare with them.
DisplaySettingsPopover::DisplaySettingsPopover(const Environment& environment, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_env(environment)
    , m_folderColor(environment.settings.folderColorStyle())
    , m_themeKind(DisplaySettingsModel::pickerTheme(environment.layout ? environment.layout->shownTheme() : std::nullopt,
                                                    environment.settings.themeKind(), environment.builtThemes))
    , m_languageChoice(environment.settings.appLanguage())
{
    // close() also deletes the panel, once control is back in the event loop. That clears the
    // QPointer which toggle() tests.
    setAttribute(Qt::WA_DeleteOnClose);
    FormWheelGuard::setForm(this);
    // Every theme's header hands in the menus; the relaunch comes with them.
    if (!m_env.relaunch)
        m_env.relaunch = m_env.menus.hooks().relaunch;
    // A click on the gear that closes the panel must not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    setAccessibleName(Localization::text("显示设置"));
    // The rows scroll where the screen is too low for all of them.
    auto* outer = new QVBoxLayout(this);
    // Leaves one pixel free all round for the border that paintEvent() draws; the scroll area
    // would cover it otherwise.
    outer->setContentsMargins(1, 1, 1, 1);
    m_scroll = new QScrollArea(this);
    // No Tab stop of its own, where nothing would show it: Tab goes to the
    // controls inside, which the area scrolls into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps the size its own layout gives it. fit() needs that natural height to
    // decide whether the rows must scroll.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    m_content = new QWidget(m_scroll);
    m_content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(kPopoverPadding - 1, kPopoverPadding - 1, kPopoverPadding - 1, kPopoverPadding - 1);
    column->setSpacing(12);
    // Holds the content at its size hint, so it shrinks and grows as rows are hidden and shown.
    // Its width is 240 for a row plus 2 × 13, so 266.
    column->setSizeConstraint(QLayout::SetFixedSize);
    AppState& state = m_env.state;
    SettingsManager& settings = m_env.settings;

    // 显示设置 and the information panel default.
    QWidget* title = addRow(Row::Heading, false);
    title->layout()->addWidget(heading(Localization::text("显示设置"), title));
    QWidget* info = addRow(Row::InfoPanelDefault, false);
    m_infoToggle = new QCheckBox(Localization::text("默认显示信息面板"), info);
    m_infoToggle->setChecked(state.infoPanelDefaultVisible());
    info->layout()->addWidget(m_infoToggle);
    connect(m_infoToggle, &QCheckBox::toggled, this, [this](bool on) { m_env.state.setInfoPanelDefaultVisible(on); });
    QWidget* infoNote = addRow(Row::InfoPanelNote, false);
    infoNote->layout()->addWidget(note(Localization::text("影响下次打开 Lumvex 时的初始状态"), infoNote));

    // 图标大小: the grid's width, written only when the user moves it.
    QWidget* size = addRow(Row::IconSize, true);
    size->layout()->addWidget(heading(Localization::text("图标大小", "heading"), size));
    m_slider = new QSlider(Qt::Horizontal, size);
    m_slider->setAccessibleName(Localization::text("图标大小"));
    m_slider->setRange(int(DisplaySettingsModel::minimumIconSize), int(DisplaySettingsModel::maximumIconSize));
    m_slider->setValue(qRound(DisplaySettingsModel::sliderValue(state.thumbnailItemWidth())));
    // This is the slider's own flag, apart from the row's. When refresh() enables the row, a
    // slider disabled here stays disabled.
    m_slider->setEnabled(m_env.gridView);
    size->layout()->addWidget(m_slider);
    // Connected after setValue(), so opening the panel does not write the rounded value back over
    // the stored width.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_env.state.thumbnailItemWidth() != value)
            m_env.state.setThumbnailItemWidth(value);
    });

    // 文件夹颜色: written on the next turn, after the click has finished.
    QWidget* colors = addRow(Row::FolderColor, true);
    colors->layout()->addWidget(heading(Localization::text("文件夹颜色", "heading"), colors));
    // The group is exclusive, so one choice toggles two buttons: the old one off and the new one
    // on. The handler drops the "off" half and reads the style from the id, which is the enum
    // value given to addButton().
    m_folderColors = new QButtonGroup(this);
    for (const auto& choice : DisplaySettingsModel::folderColorChoices()) {
        auto* radio = new QRadioButton(choice.title, colors);
        radio->setChecked(choice.value == m_folderColor);
        m_folderColors->addButton(radio, int(choice.value));
        colors->layout()->addWidget(radio);
    }
    // The chosen member, however it was chosen (a click, the arrows, a
    // reader's toggle).
    connect(m_folderColors, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        const auto style = SettingsManager::FolderColorStyle(id);
        if (!on || style == m_folderColor)
            return;
        // Noted at once, ahead of the delayed write, so a repeat of the same style before the next
        // turn is dropped.
        m_folderColor = style;
        SettingsManager* store = &m_env.settings;
        // The store is the timer's context and the lambda does not capture the panel, so the
        // colour is still saved if the panel closes first.
        QTimer::singleShot(0, store, [store, style] { store->setFolderColorStyle(style); });
    });

    // 主题
    QWidget* themes = addRow(Row::Theme, true);
    themes->layout()->addWidget(heading(Localization::text("主题"), themes));
    m_theme = new QComboBox(themes);
    m_theme->setAccessibleName(Localization::text("主题"));
    for (const auto& choice : DisplaySettingsModel::themeChoices(m_env.builtThemes))
        m_theme->addItem(choice.title, int(choice.value));
    m_theme->setCurrentIndex(indexOfValue(m_theme, m_themeKind));
    themes->layout()->addWidget(m_theme);
    // activated comes only from the user, not from setCurrentIndex(), so refresh() can move the
    // selection without choosing a theme. It also comes when the current item is picked again,
    // which chooseTheme() ignores.
    connect(m_theme, &QComboBox::activated, this,
            [this](int index) { chooseTheme(ThemeKind(m_theme->itemData(index).toInt())); });

    // 语言
    QWidget* languages = addRow(Row::Language, true);
    languages->layout()->addWidget(heading(Localization::text("语言"), languages));
    m_language = new QComboBox(languages);
    m_language->setAccessibleName(Localization::text("界面语言"));
    for (const auto& choice : DisplaySettingsModel::languageChoices())
        m_language->addItem(choice.title, int(choice.value));
    m_language->setCurrentIndex(indexOfValue(m_language, m_languageChoice));
    languages->layout()->addWidget(m_language);
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        const auto language = SettingsManager::AppLanguage(m_language->itemData(index).toInt());
        if (language == m_languageChoice)
            return;
        m_languageChoice = language;
        m_env.settings.setAppLanguage(language);
        // Called directly, as no signal for the language is connected here. The model compares
        // rows against the new choice and the launch language that refresh() passes it.
        refresh();
    });

    QWidget* relaunch = addRow(Row::Relaunch, false);
    relaunch->layout()->addWidget(note(Localization::text("重新打开 Lumvex 后生效。"), relaunch));
    m_relaunch = new QPushButton(Localization::text("立即重新打开"), relaunch);
    relaunch->layout()->addWidget(m_relaunch);
    // The function may be empty even after the constructor tried the menu hooks, and calling an
    // empty std::function throws.
    connect(m_relaunch, &QPushButton::clicked, this, [this] {
        if (m_env.relaunch)
            m_env.relaunch();
    });

    // 软件更新: the package manager updates Lumvex; the check stays greyed.
    QWidget* updates = addRow(Row::UpdateHeading, true);
    updates->layout()->addWidget(heading(Localization::text("软件更新"), updates));
    QWidget* version = addRow(Row::Version, false);
    version->layout()->addWidget(note(DisplaySettingsModel::versionText(SettingsRules::appVersion()), version));
    QWidget* check = addRow(Row::CheckForUpdates, false);
    m_checkUpdates = new QPushButton(Localization::text("检查更新…"), check);
    check->layout()->addWidget(m_checkUpdates);
    QWidget* updateNote = addRow(Row::UpdateNote, false);
    updateNote->layout()->addWidget(note(DisplaySettingsModel::updateNote(), updateNote));

    QWidget* more = addRow(Row::Settings, true);
    m_settingsButton = new QPushButton(Localization::text("设置…"), more);
    m_settingsButton->setToolTip(Localization::text("打开设置窗口（Ctrl+,）：语言、文件操作、键盘、幻灯片放映等"));
    more->layout()->addWidget(m_settingsButton);
    // The reference is taken before close(), so the trigger does not go through a panel that is on
    // its way out. The popup is closed first and does not stay open over what the command brings
    // up.
    connect(m_settingsButton, &QPushButton::clicked, this, [this] {
        const MenuCommands& menus = m_env.menus;
        close();
        menus.trigger(QStringLiteral("edit.settings"));
    });

    // A fixed policy keeps each button at its own width; the row's layout would otherwise stretch
    // it to the full 240.
    for (QPushButton* button : {m_relaunch, m_checkUpdates, m_settingsButton})
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addStretch();
    m_scroll->setWidget(m_content);
    // A focused row scrolls into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_content->isAncestorOf(now))
            m_scroll->ensureWidgetVisible(now, 0, kPopoverPadding);
    });

    // A batch undo shows its progress in the status line, start to end.
    for (auto signal : {&AppState::viewModeChanged, &AppState::blocksThemeSwitchChanged,
                        &AppState::thumbnailItemWidthChanged, &AppState::isTransferringChanged,
                        &AppState::statusMessageChanged})
        connect(&state, signal, this, [this] { m_refresh.schedule(); });
    connect(&settings, &SettingsManager::folderColorStyleChanged, this, [this] { m_refresh.schedule(); });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, &DisplaySettingsPopover::restyle);
    // The notes exist by now and get their colour. refresh() then hides the rows that do not
    // apply; it does not place the panel yet, because nothing is visible.
    restyle();
    refresh();
}

// Appends a row to the column, so the order of the calls is the order on screen. Each Row value
// must be added once: a second insert would replace the first widget in m_rows, and refresh()
// would no longer reach it.
QWidget* DisplaySettingsPopover::addRow(Row row, bool divider)
{
    auto* widget = new QWidget(m_content);
    widget->setFixedWidth(contentWidth);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The line belongs to the row's own layout, so it goes away with the row when that is hidden.
    if (divider)
        layout->addWidget(new HeaderDivider(widget));
    static_cast<QVBoxLayout*>(m_content->layout())->addWidget(widget);
    m_rows.insert(row, widget);
    return widget;
}

// A heading is not put in m_notes, so restyle() leaves its colour alone.
QLabel* DisplaySettingsPopover::heading(const QString& text, QWidget* parent)
{
    // The format before the text: set after it, it sets the text again.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont f = label->font();
    f.setPixelSize(13);
    f.setWeight(QFont::Bold);
    label->setFont(f);
    return label;
}

// Small wrapped text in the secondary colour. The label is listed in m_notes for restyle() to
// colour; it is owned by its row and lives as long as the panel, so the list holds no stale
// pointers.
QLabel* DisplaySettingsPopover::note(const QString& text, QWidget* parent)
{
    // The format before the text: set after it, it sets the text again.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(10);
    label->setFont(f);
    m_notes << label;
    return label;
}

// Runs at construction, on a theme change and on a palette change. A label that already has the
// colour is skipped, and the others keep the rest of their palette.
void DisplaySettingsPopover::restyle()
{
    const QColor secondary = ThemeColor::color(Token::textSecondary, this);
    for (QLabel* label : std::as_const(m_notes)) {
        if (label->palette().color(QPalette::WindowText) == secondary)
            continue;
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, secondary);
        label->setPalette(p);
    }
    update();
}

// The notes carry a text colour of their own, which a new palette on the panel does not replace,
// so they are coloured again here.
bool DisplaySettingsPopover::event(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    return QFrame::event(event);
}

void DisplaySettingsPopover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeColor::color(Token::wall, this));
    p.setPen(ThemeColor::color(Token::line, this));
    // An outline one pixel wide reaches one pixel beyond the rectangle's size, to the right and
    // below. For a panel 268 wide the rectangle is 267, which puts the right line on the last
    // column.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Brings the rows and values in line with the state. It is safe to repeat: each setter runs only
// where the value differs.
void DisplaySettingsPopover::refresh()
{
    DisplaySettingsModel::Inputs in;
    in.viewMode = m_env.state.viewMode();
    in.language = m_languageChoice;
    in.launchLanguage = m_env.settings.launchLanguage();
    in.blocksThemeSwitch = m_env.state.blocksThemeSwitch();
    // The hook is optional. When it returns a text, that text becomes the button's tooltip and
    // canRelaunch is false; an empty text means no refusal.
    const auto& refusal = m_env.menus.hooks().relaunchRefusal;
    const QString refused = refusal ? refusal() : QString();
    in.canRelaunch = bool(m_env.relaunch) && refused.isEmpty();
    if (m_relaunch->toolTip() != refused)
        m_relaunch->setToolTip(refused);
    in.hasSettingsWindow = m_env.menus.features().settingsWindow;
    const QList<DisplaySettingsModel::RowState> rows = DisplaySettingsModel::rows(in);

    QList<Row> shown;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const auto state = std::find_if(rows.cbegin(), rows.cend(), [&](const auto& r) { return r.row == it.key(); });
        const bool visible = state != rows.cend();
        // isVisible() would be false for every row until the panel itself is shown. isVisibleTo()
        // asks about the row's own state within the panel, so it also works from the constructor.
        if (it.value()->isVisibleTo(this) != visible)
            it.value()->setVisible(visible);
        // The test of visible must come first: for a row the model left out, state is the end
        // iterator and must not be read.
        const bool enabled = visible && state->enabled;
        if (it.value()->isEnabled() != enabled)
            it.value()->setEnabled(enabled);
    }
    // Taken from the model's list, since m_rows is a hash and has no useful order.
    for (const auto& r : rows)
        shown << r.row;
    m_shown = shown;

    // The saved theme shows while a switch is blocked.
    if (!in.blocksThemeSwitch && m_theme->currentIndex() != indexOfValue(m_theme, m_themeKind))
        m_theme->setCurrentIndex(indexOfValue(m_theme, m_themeKind));
    const int width = qRound(DisplaySettingsModel::sliderValue(m_env.state.thumbnailItemWidth()));
    // A slider being dragged is left to the user. The blocker keeps the rounding out of the state:
    // a value of 150.6 puts the slider at 151, and valueChanged would otherwise store 151.
    if (m_slider->value() != width && !m_slider->isSliderDown()) {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(width);
    }
    // Before popUp() there is no anchor or screen area to fit into, and popUp() does the first fit
    // itself.
    if (isVisible())
        fit();
}

QList<DisplaySettingsModel::Row> DisplaySettingsPopover::shownRows() const
{
    return m_shown;
}

// A row that was not built gives a null widget and so false. A row that is not shown is false too,
// since refresh() disables it.
bool DisplaySettingsPopover::isRowEnabled(Row row) const
{
    QWidget* widget = m_rows.value(row);
    return widget && widget->isEnabled();
}

void DisplaySettingsPopover::chooseTheme(ThemeKind kind)
{
    if (kind == m_themeKind)
        return;
    // Saved before the reopen is posted, so the theme is already stored when the window is asked
    // to rebuild. The delayed call hangs on qApp because the panel is deleted by then.
    m_themeKind = kind;
    m_env.settings.setThemeKind(kind);
    close();
    // The window rebuilds on the next turn, after this panel is gone.
    QTimer::singleShot(0, qApp, [] { AppNotifications::instance().post(AppNotifications::reopenMainWindowName); });
}

// The caller keeps the pointer and passes it by reference, so the next call sees the same panel,
// or null once it has been deleted.
void DisplaySettingsPopover::toggle(QPointer<DisplaySettingsPopover>& popover, const Environment& environment,
                                    QWidget* parent, QWidget* anchor)
{
    if (popover) {
        popover->close();
        return;
    }
    popover = new DisplaySettingsPopover(environment, parent);
    popover->popUp(anchor);
}

// Works on numbers alone. On a screen of 1366 × 768, content of 268 × 900 under (1000, 100) starts
// at y = 104 with 664 below, so it scrolls at that height. Under (1000, 600) only 164 are left,
// less than kLeastBelow, so the height becomes 768 and the clamp moves the top to 0.
QRect DisplaySettingsPopover::placement(const QSize& content, const QPoint& anchor, const QRect& available,
                                        int scrollBarWidth)
{
    constexpr int kGap = 4;
    // Under the anchor, scrolling there when that leaves room for a few
    // rows; else as high up the screen as it takes.
    constexpr int kLeastBelow = 320;
    QPoint at(0, anchor.y() + kGap);
    int height = content.height();
    if (available.isValid()) {
        // QRect::bottom() is the last row inside, one less than top plus height, hence the 1 added
        // here and in the clamps.
        const int below = available.bottom() + 1 - at.y();
        if (content.height() > below)
            height = below >= kLeastBelow ? below : std::min(content.height(), available.height());
    }
    // The bar takes its width from the viewport, and there is no horizontal bar to reach what it
    // would cover, so the panel grows by it.
    const int width = content.width() + (height < content.height() ? scrollBarWidth : 0);
    at.setX(anchor.x() - width);
    if (available.isValid()) {
        // std::clamp needs an upper bound no lower than the lower one. The inner max ensures that
        // when the panel is larger than the area, and the panel then starts at the left or top
        // edge.
        at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() - width + 1)));
        at.setY(std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() - height + 1)));
    }
    return QRect(at, QSize(width, height));
}

void DisplaySettingsPopover::fit()
{
    // The size must be current before it is read, as rows may just have been shown or hidden.
    m_content->adjustSize();
    const QMargins frame = layout()->contentsMargins();
    const QSize content = m_content->size().grownBy(frame);
    const QRect r = placement(content, m_anchor, m_available, m_scroll->verticalScrollBar()->sizeHint().width());
    // The same comparison as in placement(), so the bar shows exactly when its width has been
    // counted.
    m_scroll->setVerticalScrollBarPolicy(r.height() < content.height() ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
    setGeometry(r);
}

// Both values are kept for later calls of fit() from refresh(), which has no anchor widget at
// hand.
void DisplaySettingsPopover::fitInto(const QRect& available, const QPoint& anchor)
{
    m_available = available;
    m_anchor = anchor;
    fit();
}

// The anchor must not be null. Without a screen the area is an invalid QRect, which placement()
// takes as no limit. The geometry is set before show(), so the panel does not appear elsewhere
// first.
void DisplaySettingsPopover::popUp(QWidget* anchor)
{
    const QScreen* screen = anchor->screen();
    fitInto(screen ? screen->availableGeometry() : QRect(),
            anchor->mapToGlobal(QPoint(anchor->width(), anchor->height())));
    show();
    // The keys start on the first control; Tab walks the rows.
    m_infoToggle->setFocus(Qt::TabFocusReason);
}
