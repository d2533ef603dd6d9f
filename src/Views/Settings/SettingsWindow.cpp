/*
 * Lays out the settings page as a scrolled column of titled panels and keeps its controls in step
 * with the stores behind them. Data runs in a loop: a control's handler compares its value with
 * the stored one and calls the setter if they differ, the store's change signal schedules
 * m_refresh, and refresh() copies stored values back into the controls. The comparisons on both
 * sides end that loop. The build methods must run before restyle() and refresh(), since those two
 * use the controls without checking most of them. Colours take a separate path: palette and theme
 * changes go to restyle(), which recolours the labels, panels and segments collected while
 * building.
 */
#include "Views/Settings/SettingsWindow.h"

#include "App/AppNotifications.h"
#include "App/Header/DisplaySettingsModel.h"
#include "App/Settings/AppUpdater.h"
#include "App/Settings/SettingsRules.h"
#include "App/SettingsManager.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/State/AppState.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Theme/TextContrast.h"
#include "Editing/ImageAdjustments.h"
#include "Utilities/Localization.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ChoiceGroup.h"
#include "Views/Common/SegmentButton.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Settings/Stepper.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

using Token = LumvexTheme::Token;
using Language = SettingsManager::AppLanguage;

// A grouped form: the sections stand out from the page, lighter than it in
// both looks (white on grey; dark grey on near-black), so a text field or a
// check box keeps its own ground inside a dark section.
QColor sectionColor(const QWidget* window)
{
    // Which of the two palette roles is lighter differs from look to look, so lightness decides,
    // not the role. With Window at 240 and Base at 255 the section takes Base; with Window at 50
    // and Base at 30 it takes Window.
    const QColor a = window->palette().color(QPalette::Window), b = window->palette().color(QPalette::Base);
    return a.lightness() >= b.lightness() ? a : b;
}

// The counterpart of sectionColor(): the tests are exact opposites, so the page gets whichever
// role the section did not, even on a tie, where the section takes Window and the page takes Base.
// Change one test and the other must follow, or both could land on the same colour.
QColor pageColor(const QWidget* window)
{
    const QColor a = window->palette().color(QPalette::Window), b = window->palette().color(QPalette::Base);
    return a.lightness() < b.lightness() ? a : b;
}

// The rounded group behind a section's rows.
class SectionPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A one pixel pen is centred on its path, so the path sits half a pixel inside the widget.
        // On a panel 200 wide it runs from 0.5 to 199.5 and the line covers the first and last
        // pixel columns whole; on the bare edge half of it would be clipped away.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // The colour comes from window(), as pageColor() does, so panel and page are chosen from
        // the same palette. The fill goes first, or it would cover the inner half of the outline.
        p.fillPath(path, sectionColor(window()));
        p.setPen(ThemeColor::color(Token::line, this));
        p.drawPath(path);
    }
};

// Selects the item whose data equals the value, compared as int because the pickers here store int
// data. A value that has no item leaves the selection as it was.
template <typename T>
void selectData(QComboBox* box, T value)
{
    const int index = box->findData(int(value));
    if (index >= 0 && box->currentIndex() != index) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(index);
    }
}

void setRowShown(QWidget* widget, bool shown)
{
    // isVisible() would be false for every row until the window is shown, so the first refresh(),
    // run from the constructor, would skip hiding a row that must be hidden and it would appear
    // with the window. isVisibleTo() the parent tells whether the row would show once its parent
    // does.
    if (widget->isVisibleTo(widget->parentWidget()) != shown)
        widget->setVisible(shown);
}

void setEnabledIfChanged(QWidget* widget, bool enabled)
{
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
}

void setToolTipIfChanged(QWidget* widget, const QString& tip)
{
    if (widget->toolTip() != tip)
        widget->setToolTip(tip);
}

// A count typed or stepped in one control: Up and Down step, Page Up and
// Page Down step ten times; a typed count is clamped to the range, what is
// no number shows the stored count again, and Escape drops what was typed.
class CountBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Anything may be typed; a whole number inside the range stands as it is
    // written, the rest is mended (or dropped) when it is committed.
    QValidator::State validate(QString& text, int&) const override
    {
        // The count is parsed against the whole int range and then held against the box's own
        // limits, so a number outside them is told apart from one that fits. The answer is never
        // Invalid, because QSpinBox would then refuse the keystroke itself and nobody could pass
        // through an unfinished number.
        const std::optional<int> count = SettingsRules::parseCount(text, locale(), std::numeric_limits<int>::min(),
                                                                   std::numeric_limits<int>::max());
        return count && *count >= minimum() && *count <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
    // QSpinBox calls this at commit for text that validate() did not find Acceptable. A count that
    // parses within the limits is rewritten in the locale's form; other text stays unchanged, and
    // the spin box then goes back to its previous value.
    void fixup(QString& text) const override
    {
        if (const std::optional<int> count = SettingsRules::parseCount(text, locale(), minimum(), maximum()))
            text = textFromValue(*count);
    }
    int valueFromText(const QString& text) const override
    {
        // Text that is no count yields the present value, so reading the field half way through
        // typing changes nothing.
        return SettingsRules::parseCount(text, locale(), minimum(), maximum()).value_or(value());
    }
    // refresh() recognises a count being typed by comparing the field's text with
    // locale().toString(value()), so this must spell the value in exactly that way, group
    // separators included (1,000 in US English). If the two differed, an untouched field with
    // focus would pass for one being edited and miss stored changes.
    QString textFromValue(int value) const override { return locale().toString(value); }
    void keyPressEvent(QKeyEvent* event) override
    {
        // With 50 stored and 70 typed over it, Escape puts 50 back before the base class handles
        // the key. A commit that follows, as when focus leaves the field, then finds the present
        // value and stores nothing new.
        if (event->key() == Qt::Key_Escape && lineEdit()->text() != textFromValue(value()))
            lineEdit()->setText(textFromValue(value()));
        QSpinBox::keyPressEvent(event);
    }
};

QHBoxLayout* hbox(QWidget* row)
{
    // A layout constructed with the row is installed on it and belongs to it, so callers only add
    // widgets and delete nothing.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

} // namespace

SettingsWindow::SettingsWindow(Environment environment, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_env(std::move(environment))
{
    // A window to a screen reader, named by its title, not an unnamed filler;
    // the role before anything makes its interface.
    Accessibility::setRole(this, QAccessible::Window);
    setWindowTitle(Localization::text("设置"));
    setAccessibleName(Localization::text("设置"));
    resize(kWidth, kHeight);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    // No Tab stop of its own, where nothing would show it: Tab goes to the
    // controls inside, which the area scrolls into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window paints the page; nothing over it fills its own ground.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    m_content = new QWidget(m_scroll);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(20, 16, 20, 20);
    m_column->setSpacing(6);
    // The content already has its layout here; QScrollArea needs that order, and a layout added
    // afterwards could leave the content unseen. The area also takes ownership of the content.
    m_scroll->setWidget(m_content);

    // The order of these calls is the order of the sections on the page, and also the Tab order,
    // since Qt follows creation order by default. buildUpdates() stays last because restyle()
    // takes the label it creates as the sign that building is done.
    buildLanguage();
    QVBoxLayout* viewer = addSection(Localization::text("默认看图软件"));
    m_defaultViewer = new DefaultViewerSection(m_env.mimeDefaults, viewer->parentWidget());
    viewer->addWidget(m_defaultViewer);
    buildAppearance();
    buildFileOperations();
    buildKeyboard();
    buildSlideshow();
    buildBatch();
    buildEditing();
    buildUpdates();
    m_column->addStretch();
    // As wide as the widest row needs, which English makes wider than
    // Chinese: a row never runs under the window's edge.
    const int needed = m_content->minimumSizeHint().width() + m_scroll->verticalScrollBar()->sizeHint().width();
    // The horizontal scroll bar is switched off, so anything wider than the window would be out of
    // reach. The vertical bar's width is added because it takes its space from the content: a
    // content hint of 600 and a bar of 14 ask for 614. This is measured before refresh() hides any
    // row, so a row that appears later fits too.
    setMinimumSize(std::max(kWidth, needed), kMinimumHeight);
    resize(std::max(kWidth, needed), kHeight);

    AppState& state = m_env.state;
    SettingsManager& settings = m_env.settings;
    // A batch undo shows its progress in the status line, start to end.
    for (auto signal : {&AppState::isEditingImageChanged, &AppState::blocksThemeSwitchChanged,
                        &AppState::isTransferringChanged, &AppState::statusMessageChanged})
        connect(&state, signal, this, [this] { m_refresh.schedule(); });
    connect(&m_env.layout, &MainWindowLayout::shownThemeChanged, this, [this] { m_refresh.schedule(); });
    connect(&m_env.updater, &AppUpdater::changed, this, [this] { m_refresh.schedule(); });
    // A control that shows a stored setting needs that setting's change signal in this list, or a
    // change made elsewhere would leave the open page stale. With this window as context, the
    // connections end when it is destroyed.
    connect(&settings, &SettingsManager::appLanguageChanged, this, [this] { m_refresh.schedule(); });
    connect(&settings, &SettingsManager::themeKindChanged, this, [this] { m_refresh.schedule(); });
    connect(&settings, &SettingsManager::appearanceModeChanged, this, [this] { m_refresh.schedule(); });
    connect(&settings, &SettingsManager::folderColorStyleChanged, this, [this] { m_refresh.schedule(); });
    connect(&settings, &SettingsManager::clayFolderPreviewOnNetworkChanged, this, [this] { m_refresh.schedule(); });
    connect(&settings, &SettingsManager::bulkConfirmThresholdChanged, this, [this] { m_refresh.schedule(); });
    connect(&settings, &SettingsManager::noTrashMoveModeChanged, this, [this] { m_refresh.schedule(); });
    connect(&settings, &SettingsManager::ctrlActsAsCommandChanged, this, [this] { m_refresh.schedule(); });
    connect(&settings, &SettingsManager::slideshowIntervalChanged, this, [this] { m_refresh.schedule(); });
    connect(&settings, &SettingsManager::confirmBeforeReplaceChanged, this, [this] { m_refresh.schedule(); });
    connect(&settings, &SettingsManager::editSaveBehaviorChanged, this, [this] { m_refresh.schedule(); });
    connect(&settings, &SettingsManager::rememberedRotationCanvasModeChanged, this, [this] { m_refresh.schedule(); });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, &SettingsWindow::restyle);
    // Both are called directly, not scheduled, so colours, values and hidden rows are settled
    // before the window can be shown.
    restyle();
    refresh();
}

// Returns a maker of settings windows that keeps its own copy of the mime backend, so it can be
// called long after this function has returned. A context without settings gives null, as the page
// has nothing to read or write. The window is created without a parent, so whoever calls the maker
// has to take charge of it.
std::function<QWidget*(const PaneContext&)> SettingsWindow::paneFactory(DefaultViewerSection::Backend mimeDefaults)
{
    return [mimeDefaults](const PaneContext& context) -> QWidget* {
        if (!context.settings)
            return nullptr;
        Environment env{context.state, *context.settings, context.layout, AppUpdater::shared()};
        env.builtThemes = context.builtThemes;
        // Classic is put in whether or not the context lists it, because refresh() selects it when
        // the stored theme is not among the built ones, and selectData() can select only what is
        // in the picker.
        env.builtThemes.insert(ThemeKind::classic);
        env.relaunch = context.relaunch;
        env.relaunchRefusal = context.relaunchRefusal;
        env.mimeDefaults = mimeDefaults;
        return new SettingsWindow(std::move(env));
    };
}

// Adds a heading and an empty panel to the column and returns the panel's row layout. The layout's
// parentWidget() is the panel, which is how the build methods find the parent for their widgets.
// Heading and panel are also listed for restyle().
QVBoxLayout* SettingsWindow::addSection(const QString& title)
{
    auto* heading = new QLabel(title, m_content);
    heading->setFont(TextStyle::font(TextStyle::Style::headline, font()));
    // The first section gets no gap above it, the later ones 12 pixels. The empty list marks the
    // first, so the margin must be set before the heading is appended.
    heading->setContentsMargins(4, m_titles.isEmpty() ? 0 : 12, 0, 2);
    m_titles << heading;
    m_column->addWidget(heading);
    auto* panel = new SectionPanel(m_content);
    m_panels << panel;
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(8);
    m_column->addWidget(panel);
    return rows;
}

QLabel* SettingsWindow::note(const QString& text, QWidget* parent)
{
    // The format before the text: set after it, it sets the text again,
    // and a reader hears every note twice as the window opens.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setFont(TextStyle::font(TextStyle::Style::caption, font()));
    // restyle() colours what is in this list through plain pointers, so a note has to live as long
    // as the window. One that is not wanted is hidden, as refresh() does with the editing and
    // overwrite notes, not deleted.
    m_notes << label;
    return label;
}

// A row is a widget of its own so that setRowShown() can hide all its parts together; the
// section's layout then leaves no gap where the row was.
QWidget* SettingsWindow::rowWidget(QVBoxLayout* section)
{
    auto* row = new QWidget(section->parentWidget());
    section->addWidget(row);
    return row;
}

void SettingsWindow::buildLanguage()
{
    QVBoxLayout* section = addSection(Localization::text("语言"));
    QWidget* picker = rowWidget(section);
    QHBoxLayout* line = hbox(picker);
    line->addWidget(new QLabel(Localization::text("界面语言"), picker));
    line->addStretch();
    m_language = new QComboBox(picker);
    m_language->setAccessibleName(Localization::text("界面语言"));
    for (const auto& choice : DisplaySettingsModel::languageChoices())
        m_language->addItem(choice.title, int(choice.value));
    line->addWidget(m_language);
    // activated is emitted for the user's choice and not when code sets the index, so the
    // selection made by refresh() does not come back here as a new setting.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        const auto language = Language(m_language->itemData(index).toInt());
        if (language != m_env.settings.appLanguage())
            m_env.settings.setAppLanguage(language);
    });

    m_relaunchRow = rowWidget(section);
    QHBoxLayout* relaunch = hbox(m_relaunchRow);
    relaunch->addWidget(note(Localization::text("重新打开 Lumvex 后生效。"), m_relaunchRow), 1);
    m_relaunch = new QPushButton(Localization::text("立即重新打开"), m_relaunchRow);
    relaunch->addWidget(m_relaunch);
    connect(m_relaunch, &QPushButton::clicked, this, [this] {
        if (m_env.relaunch)
            m_env.relaunch();
    });
}

void SettingsWindow::buildAppearance()
{
    QVBoxLayout* section = addSection(Localization::text("外观"));
    QWidget* picker = rowWidget(section);
    QHBoxLayout* line = hbox(picker);
    line->addWidget(new QLabel(Localization::text("主题"), picker));
    line->addStretch();
    m_theme = new QComboBox(picker);
    m_theme->setAccessibleName(Localization::text("主题"));
    for (const auto& choice : DisplaySettingsModel::themeChoices(m_env.builtThemes))
        m_theme->addItem(choice.title, int(choice.value));
    line->addWidget(m_theme);
    connect(m_theme, &QComboBox::activated, this, [this](int index) {
        const auto kind = ThemeKind(m_theme->itemData(index).toInt());
        if (kind != m_env.settings.themeKind())
            m_env.settings.setThemeKind(kind);
    });

    m_editingNote = note(Localization::text("正在编辑图片（标注、裁剪或调整），完成或取消后才能切换主题。"), section->parentWidget());
    section->addWidget(m_editingNote);
    m_reopenRow = rowWidget(section);
    QHBoxLayout* reopen = hbox(m_reopenRow);
    reopen->addWidget(note(Localization::text("新主题在重新打开窗口后生效。"), m_reopenRow), 1);
    m_reopen = new QPushButton(Localization::text("立即重新打开窗口"), m_reopenRow);
    reopen->addWidget(m_reopen);
    // This window only posts the request and does not touch the main window itself. refresh()
    // decides when the row is shown and when the button can be pressed.
    connect(m_reopen, &QPushButton::clicked, this,
            [] { AppNotifications::instance().post(AppNotifications::reopenMainWindowName); });

    QWidget* modes = rowWidget(section);
    // The row names the choice its segments make.
    modes->setAccessibleName(Localization::text("颜色模式"));
    QHBoxLayout* modeLine = hbox(modes);
    modeLine->addWidget(new QLabel(Localization::text("颜色模式"), modes));
    modeLine->addStretch();
    // A segmented control: three joined buttons, one checked.
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_appearance = new QButtonGroup(this);
    m_appearance->setExclusive(true);
    for (AppearanceMode mode : EnumCases<AppearanceMode>::all) {
        auto* button = new SegmentButton(LumvexTheme::title(mode), modes);
        // The enum value serves as the button id in both directions: refresh() looks the button up
        // by the stored mode, and idToggled hands the id back to be cast to a mode. No enumerator
        // may be -1, since Qt reads that id as a request to assign one.
        m_appearance->addButton(button, int(mode));
        segments->addWidget(button);
    }
    modeLine->addLayout(segments);
    ChoiceGroup::join(m_appearance->buttons());
    // The chosen member only, however it was chosen (a click, the arrows, a
    // reader's toggle); refresh() choosing the stored one writes nothing.
    connect(m_appearance, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        // A change of choice emits idToggled twice, off for the old segment and then on for the
        // new. By the second both buttons hold their new state, so one call here recolours the
        // pair.
        styleSegments();
        if (AppearanceMode(id) != m_env.settings.appearanceMode())
            m_env.settings.setAppearanceMode(AppearanceMode(id));
    });

    m_clayRow = rowWidget(section);
    auto* clay = new QVBoxLayout(m_clayRow);
    clay->setContentsMargins(0, 0, 0, 0);
    clay->setSpacing(4);
    m_clay = new QCheckBox(Localization::text("网络盘上显示文件夹预览"), m_clayRow);
    clay->addWidget(m_clay);
    clay->addWidget(note(Localization::text("立体黏土主题会读每个子文件夹里最新的三张图，画在文件夹上。网络盘上每读一个文件都要等网络，默认不读，文件夹显示为空。"),
                         m_clayRow));
    // Unlike a combo box's activated, toggled is also emitted when refresh() calls setChecked().
    // The box then already equals the stored value, so the comparison stops it from being written
    // again. The other check boxes and the button groups rely on the same test.
    connect(m_clay, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_env.settings.clayFolderPreviewOnNetwork())
            m_env.settings.setClayFolderPreviewOnNetwork(on);
    });

    QWidget* colors = rowWidget(section);
    QHBoxLayout* colorLine = hbox(colors);
    colorLine->addWidget(new QLabel(Localization::text("文件夹颜色"), colors));
    colorLine->addStretch();
    m_folderColors = new QButtonGroup(this);
    for (const auto& choice : DisplaySettingsModel::folderColorChoices()) {
        auto* radio = new QRadioButton(choice.title, colors);
        m_folderColors->addButton(radio, int(choice.value));
        colorLine->addWidget(radio);
    }
    ChoiceGroup::join(m_folderColors->buttons());
    connect(m_folderColors, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        const auto style = SettingsManager::FolderColorStyle(id);
        if (style != m_env.settings.folderColorStyle())
            m_env.settings.setFolderColorStyle(style);
    });
}

void SettingsWindow::buildFileOperations()
{
    QVBoxLayout* section = addSection(Localization::text("文件操作"));
    QWidget* threshold = rowWidget(section);
    QHBoxLayout* line = hbox(threshold);
    line->setSpacing(4);
    // One sentence; the number field stands where its language puts the number.
    const QString sentence = Localization::text("一次超过 %@ 项时先确认");
    const qsizetype field = std::max<qsizetype>(0, sentence.indexOf(QLatin1String("%@")));
    const QString before = sentence.left(field).trimmed();
    // In the sentence above, %@ stands at index 5, so the first five characters go before the
    // field and the text from index 7 goes after it, 2 being the placeholder's length. The blanks
    // around it are trimmed because the layout's spacing makes the gap. A language that puts the
    // number first or last gives an empty part, which gets no label.
    const QString after = sentence.mid(field + 2).trimmed();
    if (!before.isEmpty())
        line->addWidget(new QLabel(before, threshold));
    // One control, one Tab stop, whose keys change the count.
    m_threshold = new CountBox(threshold);
    // The range comes before setValue(), because QSpinBox clamps to the range it has at that
    // moment and starts with 0 to 99: a stored 500 would become 99. The value in turn is set
    // before the signal is connected, so filling the field writes nothing.
    m_threshold->setRange(SettingsRules::kThresholdMinimum, SettingsRules::kThresholdMaximum);
    m_threshold->setSingleStep(SettingsRules::kThresholdStep);
    // valueChanged then waits for a commit or a step. Otherwise typing 250 would store 2, then 25,
    // then 250 on the way.
    m_threshold->setKeyboardTracking(false);
    m_threshold->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_threshold->setAccessibleName(Localization::text("确认数量"));
    m_threshold->setValue(m_env.settings.bulkConfirmThreshold());
    line->addWidget(m_threshold);
    if (!after.isEmpty())
        line->addWidget(new QLabel(after, threshold));
    line->addStretch();
    connect(m_threshold, &QSpinBox::valueChanged, this, [this](int count) {
        if (count != m_env.settings.bulkConfirmThreshold())
            m_env.settings.setBulkConfirmThreshold(count);
    });
    section->addWidget(note(Localization::format("复制、移动（含粘贴和拖放）的项目数超过这个数量时，开始前先弹窗确认。默认 %@。",
                                                     QLocale().toString(SettingsRules::kThresholdDefault)),
                            section->parentWidget()));

    QWidget* noTrash = rowWidget(section);
    auto* noTrashColumn = new QVBoxLayout(noTrash);
    noTrashColumn->setContentsMargins(0, 0, 0, 0);
    noTrashColumn->setSpacing(4);
    const QString noTrashTitle = Localization::text("从网盘等没有废纸篓的磁盘移动时");
    noTrashColumn->addWidget(new QLabel(noTrashTitle, noTrash));
    m_noTrash = new QComboBox(noTrash);
    m_noTrash->setAccessibleName(noTrashTitle);
    // -1 stands for "no mode stored". The handler turns negative data into an empty optional and
    // refresh() turns an empty optional back into -1, so the enum's own values must not be
    // negative.
    m_noTrash->addItem(Localization::text("下次移动时询问"), -1);
    m_noTrash->addItem(Localization::text("复制核对无误后，直接从原磁盘删除"), int(NoTrashMoveMode::deleteOriginal));
    m_noTrash->addItem(Localization::text("原件先备份到本机废纸篓，再从原磁盘删除"), int(NoTrashMoveMode::backupToLocalTrash));
    noTrashColumn->addWidget(m_noTrash);
    connect(m_noTrash, &QComboBox::activated, this, [this](int index) {
        const int data = m_noTrash->itemData(index).toInt();
        const std::optional<NoTrashMoveMode> mode =
            data < 0 ? std::nullopt : std::optional<NoTrashMoveMode>(NoTrashMoveMode(data));
        if (mode != m_env.settings.noTrashMoveMode())
            m_env.settings.setNoTrashMoveMode(mode);
    });
    section->addWidget(note(Localization::text("网盘（NAS 等）没有废纸篓，移动后原件进不了废纸篓。直接删除：和文件管理器、资源管理器一致，复制完成并核对大小一致后才删。"
                                               "备份到本机废纸篓：多一份可找回的备份，但大文件要多传一遍、占本机空间。两种方式都可以 Ctrl+Z 撤销。"),
                            section->parentWidget()));
}

void SettingsWindow::buildKeyboard()
{
    QVBoxLayout* section = addSection(Localization::text("键盘"));
    m_meta = new QCheckBox(Localization::text("Meta 组合键等同 Ctrl"), section->parentWidget());
    section->addWidget(m_meta);
    connect(m_meta, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_env.settings.ctrlActsAsCommand())
            m_env.settings.setCtrlActsAsCommand(on);
    });
    section->addWidget(note(Localization::text("只在缩略图网格或列表有焦点时生效：Meta+A 全选，Meta+C / X / V 拷贝 / 剪切 / 粘贴，Meta+Z 撤销，"
                                               "Meta+Y 或 Meta+Shift+Z 重做。搜索框、地址栏里的 Meta 键保持系统原样。"),
                            section->parentWidget()));
    section->addWidget(note(Localization::text("F2 重命名、F5 刷新：笔记本键盘上这些键默认控制亮度、音量等时，要同时按 Fn。"
                                               "很多笔记本可以用 Fn 锁（常见为 Fn+Esc）让 F1、F2 等键直接用作功能键。"),
                            section->parentWidget()));
}

void SettingsWindow::buildSlideshow()
{
    QVBoxLayout* section = addSection(Localization::text("幻灯片放映"));
    QWidget* row = rowWidget(section);
    QHBoxLayout* line = hbox(row);
    // Left empty here; refresh() writes the sentence with the current number of seconds into it.
    m_interval = new QLabel(row);
    line->addWidget(m_interval);
    m_intervalStepper = new Stepper(Localization::text("每张停留时间"), row);
    line->addWidget(m_intervalStepper);
    line->addStretch();
    m_intervalStepper->setRange(SettingsRules::kIntervalMinimum, SettingsRules::kIntervalMaximum, 1);
    // The stepper reports in two ways: valueAsked brings a whole new value, stepped only a
    // direction, which is added to the stored interval and clamped. Either way the setting is
    // written, and the stepper gets its new value from refresh(). A step down at the minimum
    // clamps to the minimum, equals what is stored and writes nothing.
    connect(m_intervalStepper, &Stepper::valueAsked, this, [this](int seconds) {
        if (seconds != m_env.settings.slideshowInterval())
            m_env.settings.setSlideshowInterval(seconds);
    });
    connect(m_intervalStepper, &Stepper::stepped, this, [this](int direction) {
        const int value = std::clamp(m_env.settings.slideshowInterval() + direction, SettingsRules::kIntervalMinimum,
                                     SettingsRules::kIntervalMaximum);
        if (value != m_env.settings.slideshowInterval())
            m_env.settings.setSlideshowInterval(value);
    });
    section->addWidget(note(Localization::text("“图片 › 幻灯片放映”（Ctrl+Shift+F）：空格暂停 / 继续，← / → 切换，Esc 或点击退出。"),
                            section->parentWidget()));
}

void SettingsWindow::buildBatch()
{
    QVBoxLayout* section = addSection(Localization::text("批量处理"));
    m_confirmReplace = new QCheckBox(Localization::text("替换原图前需要确认"), section->parentWidget());
    section->addWidget(m_confirmReplace);
    connect(m_confirmReplace, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_env.settings.confirmBeforeReplace())
            m_env.settings.setConfirmBeforeReplace(on);
    });
    section->addWidget(note(Localization::text("替换时原图会先移到废纸篓（可放回），再写入处理结果。"), section->parentWidget()));
}

void SettingsWindow::buildEditing()
{
    QVBoxLayout* section = addSection(Localization::text("编辑（裁剪等）"));
    QWidget* behaviors = rowWidget(section);
    QHBoxLayout* line = hbox(behaviors);
    auto* label = new QLabel(Localization::text("保存方式"), behaviors);
    line->addWidget(label, 0, Qt::AlignTop);
    line->addStretch();
    auto* radios = new QVBoxLayout;
    radios->setSpacing(4);
    m_saveBehavior = new QButtonGroup(this);
    for (auto behavior : EnumCases<SettingsManager::EditSaveBehavior>::all) {
        auto* radio = new QRadioButton(SettingsManager::title(behavior), behaviors);
        m_saveBehavior->addButton(radio, int(behavior));
        radios->addWidget(radio);
    }
    line->addLayout(radios);
    ChoiceGroup::join(m_saveBehavior->buttons());
    connect(m_saveBehavior, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        const auto behavior = SettingsManager::EditSaveBehavior(id);
        if (behavior != m_env.settings.editSaveBehavior())
            m_env.settings.setEditSaveBehavior(behavior);
    });

    QWidget* rotation = rowWidget(section);
    QHBoxLayout* rotationLine = hbox(rotation);
    const QString rotationTitle = Localization::text("旋转画布");
    rotationLine->addWidget(new QLabel(rotationTitle, rotation));
    rotationLine->addStretch();
    m_rotation = new QComboBox(rotation);
    m_rotation->setAccessibleName(rotationTitle);
    // The same convention as the picker for disks without a trash: -1 means no remembered mode,
    // and both directions convert it to or from an empty optional.
    m_rotation->addItem(Localization::text("每次询问"), -1);
    for (RotationCanvasMode mode : EnumCases<RotationCanvasMode>::all)
        m_rotation->addItem(title(mode), int(mode));
    rotationLine->addWidget(m_rotation);
    connect(m_rotation, &QComboBox::activated, this, [this](int index) {
        const int data = m_rotation->itemData(index).toInt();
        const std::optional<RotationCanvasMode> mode =
            data < 0 ? std::nullopt : std::optional<RotationCanvasMode>(RotationCanvasMode(data));
        if (mode != m_env.settings.rememberedRotationCanvasMode())
            m_env.settings.setRememberedRotationCanvasMode(mode);
    });
    m_overwriteNote = note(Localization::text("覆盖时原图会先移到废纸篓（可放回），再写入编辑结果。"), section->parentWidget());
    section->addWidget(m_overwriteNote);
}

void SettingsWindow::buildUpdates()
{
    QVBoxLayout* section = addSection(Localization::text("软件更新"));
    QWidget* parent = section->parentWidget();
    m_autoCheck = new QCheckBox(Localization::text("自动检查更新"), parent);
    m_autoDownload = new QCheckBox(Localization::text("自动下载并安装更新"), parent);
    section->addWidget(m_autoCheck);
    section->addWidget(m_autoDownload);
    // Whatever the updater keeps is shown again.
    connect(m_autoCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_env.updater.automaticallyChecksForUpdates())
            m_env.updater.setAutomaticallyChecksForUpdates(on);
        // This runs even when no setter was called. If the updater does not keep a tick, refresh()
        // clears the box, which leads here once more with equal values; the next refresh finds
        // nothing to change and the exchange ends. The pass also enables or disables the download
        // box, which depends on this one.
        m_refresh.schedule();
    });
    connect(m_autoDownload, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_env.updater.automaticallyDownloadsUpdates())
            m_env.updater.setAutomaticallyDownloadsUpdates(on);
        m_refresh.schedule();
    });
    QWidget* row = rowWidget(section);
    QHBoxLayout* line = hbox(row);
    m_version = new QLabel(Localization::format("当前版本 %@", SettingsRules::appVersion()), row);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(m_version);
    line->addStretch();
    m_checkNow = new QPushButton(Localization::text("立即检查"), row);
    line->addWidget(m_checkNow);
    connect(m_checkNow, &QPushButton::clicked, this, [this] { m_env.updater.checkForUpdates(); });
    // Availability is read only once for the note, while the page is built; refresh() reads it
    // again each time for the enabled states.
    if (!m_env.updater.isAvailable())
        section->addWidget(note(AppUpdater::updateNote(), parent));
}

// Brings the controls to the stored values and writes no setting itself. Each control is compared
// first and left alone when it already agrees, so extra calls cost little and change nothing,
// which is why many signals may ask for it.
void SettingsWindow::refresh()
{
    const SettingsManager& settings = m_env.settings;
    const AppState& state = m_env.state;

    selectData(m_language, settings.appLanguage());
    const bool relaunchRow = SettingsRules::showsRelaunchRow(settings.appLanguage(), settings.launchLanguage());
    setRowShown(m_relaunchRow, relaunchRow && bool(m_env.relaunch));
    // An empty refusal means relaunching is allowed. Any other text both disables the button and
    // becomes its tooltip, so the reason is there where the button is grey.
    const QString refusal = m_env.relaunchRefusal ? m_env.relaunchRefusal() : QString();
    setEnabledIfChanged(m_relaunch, refusal.isEmpty());
    setToolTipIfChanged(m_relaunch, refusal);

    // The picker shows the stored theme; one without a shell shows Classic.
    const ThemeKind stored = settings.themeKind();
    // Only the picker falls back; the stored theme stays as it is. Choosing Classic there still
    // stores it, because activated is emitted even for the item already selected, and the handler
    // compares with the setting, not with the picker.
    selectData(m_theme, m_env.builtThemes.contains(stored) ? stored : ThemeKind::classic);
    setEnabledIfChanged(m_theme, SettingsRules::themePickerEnabled(state.isEditingImage()));
    const SettingsRules::ThemeRow themeRow =
        SettingsRules::themeRow(state.isEditingImage(), m_env.layout.shownTheme(), stored);
    // Both rows are driven by one themeRow value, so at most one of them is shown at a time.
    setRowShown(m_editingNote, themeRow == SettingsRules::ThemeRow::editingNote);
    setRowShown(m_reopenRow, themeRow == SettingsRules::ThemeRow::reopen);
    setEnabledIfChanged(m_reopen, !state.blocksThemeSwitch());
    setToolTipIfChanged(m_reopen, SettingsRules::reopenToolTip(state.blocksThemeSwitch()));

    // The group returns null for an id it has no button for, and the choice on screen then stays
    // as it is. The folder colour and save behaviour groups below are handled the same way.
    if (QAbstractButton* mode = m_appearance->button(int(settings.appearanceMode())); mode && !mode->isChecked()) {
        mode->setChecked(true);
        styleSegments();
    }
    setRowShown(m_clayRow, SettingsRules::showsClaySwitch(stored));
    if (m_clay->isChecked() != settings.clayFolderPreviewOnNetwork())
        m_clay->setChecked(settings.clayFolderPreviewOnNetwork());
    if (QAbstractButton* color = m_folderColors->button(int(settings.folderColorStyle())); color && !color->isChecked())
        color->setChecked(true);

    // Not over a count being typed: what is typed stays until it is committed.
    const bool typing = m_threshold->hasFocus() && m_threshold->text() != m_threshold->locale().toString(m_threshold->value());
    // With 50 in the box and 70 typed over it, a store that moves to 100 leaves the 70 standing;
    // committing it then stores the typed count through valueChanged. The blocker keeps this
    // update from being reported as a choice of the user.
    if (m_threshold->value() != settings.bulkConfirmThreshold() && !typing) {
        const QSignalBlocker block(m_threshold);
        m_threshold->setValue(settings.bulkConfirmThreshold());
    }
    const std::optional<NoTrashMoveMode> noTrash = settings.noTrashMoveMode();
    selectData(m_noTrash, noTrash ? int(*noTrash) : -1);
    if (m_meta->isChecked() != settings.ctrlActsAsCommand())
        m_meta->setChecked(settings.ctrlActsAsCommand());

    const QString interval = Localization::format("每张停留 %lld 秒", qint64(settings.slideshowInterval()));
    if (m_interval->text() != interval)
        m_interval->setText(interval);
    m_intervalStepper->setValue(settings.slideshowInterval(), interval);
    // The flags use <= and >=, so a stored interval beyond the range also counts as being at its
    // end, not only one exactly on the limit.
    m_intervalStepper->setLimits(settings.slideshowInterval() <= SettingsRules::kIntervalMinimum,
                                 settings.slideshowInterval() >= SettingsRules::kIntervalMaximum);
    if (m_confirmReplace->isChecked() != settings.confirmBeforeReplace())
        m_confirmReplace->setChecked(settings.confirmBeforeReplace());

    if (QAbstractButton* save = m_saveBehavior->button(int(settings.editSaveBehavior())); save && !save->isChecked())
        save->setChecked(true);
    const std::optional<RotationCanvasMode> rotation = settings.rememberedRotationCanvasMode();
    selectData(m_rotation, rotation ? int(*rotation) : -1);
    setRowShown(m_overwriteNote, SettingsRules::showsOverwriteNote(settings.editSaveBehavior()));

    // The updater has no controller: everything off, the note says why.
    const AppUpdater& updater = m_env.updater;
    if (m_autoCheck->isChecked() != updater.automaticallyChecksForUpdates())
        m_autoCheck->setChecked(updater.automaticallyChecksForUpdates());
    if (m_autoDownload->isChecked() != updater.automaticallyDownloadsUpdates())
        m_autoDownload->setChecked(updater.automaticallyDownloadsUpdates());
    setEnabledIfChanged(m_autoCheck, updater.isAvailable());
    // Automatic download makes sense only while automatic checks are on, so this box needs both
    // conditions. Its tick is kept when it is disabled.
    setEnabledIfChanged(m_autoDownload, updater.isAvailable() && updater.automaticallyChecksForUpdates());
    setEnabledIfChanged(m_checkNow, updater.isAvailable() && updater.canCheckForUpdates());
}

void SettingsWindow::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), pageColor(this));
}

namespace {

// Escape and Ctrl+W close the window, as they close any other; a held key
// closes nothing.
bool closesWindow(const QKeyEvent* key)
{
    if (key->isAutoRepeat())
        return false;
    // Num pad keys carry an extra modifier, which is dropped before comparing. What remains must
    // match exactly: Ctrl+Shift+W is not Ctrl+W and closes nothing.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Escape && mods == Qt::NoModifier)
        || (key->key() == Qt::Key_W && mods == Qt::ControlModifier);
}

} // namespace

bool SettingsWindow::event(QEvent* event)
{
    // Claimed before the main window's menu shortcuts see them; keys a
    // focused control took for itself never arrive here.
    if (event->type() == QEvent::ShortcutOverride && closesWindow(static_cast<QKeyEvent*>(event))) {
        // An accepted ShortcutOverride makes Qt deliver the key as an ordinary KeyPress instead of
        // triggering a shortcut, and the branch below closes on that. Both branches ask
        // closesWindow(), so no key is claimed without being acted on.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && closesWindow(static_cast<QKeyEvent*>(event))) {
        close();
        return true;
    }
    if (event->type() == QEvent::PaletteChange)
        restyle();
    // A watermark editor may have opened or closed meanwhile.
    if (event->type() == QEvent::WindowActivate)
        m_refresh.schedule();
    // Palette changes and activation get an extra step above but still go on to QWidget, as every
    // event does that did not close the window or claim a key.
    return QWidget::event(event);
}

// Recolours what the build methods collected. It touches child widgets only, not the window's own
// palette, since event() calls it on PaletteChange and a change to that palette here would call it
// again.
void SettingsWindow::restyle()
{
    // buildUpdates() creates m_version near the end of building, so its presence means the lists
    // below are filled. A palette change can arrive from inside the constructor before that.
    if (!m_version)
        return; // still being built
    const QColor secondary = ThemeColor::color(Token::textSecondary, this);
    for (QLabel* label : std::as_const(m_notes))
        ThemeColor::setTextColor(label, secondary);
    for (QLabel* title : std::as_const(m_titles))
        ThemeColor::setTextColor(title, secondary);
    ThemeColor::setTextColor(m_version, secondary);
    // Panels keep no colour and look it up as they paint, so a repaint is enough, while the labels
    // must be given the new colour.
    for (QWidget* panel : std::as_const(m_panels))
        panel->update();
    styleSegments();
}

namespace {

// The style lightens and greys a button's colour before it paints a pressed
// one (Fusion does): the chosen segment is given a colour deep enough that
// what is painted under its small text still reads at 4.5:1.
QColor readablySegmentFill(const QAbstractButton* button, QColor fill, const QColor& text)
{
    // Each pass lets the style paint a pressed button into a small image, measures the contrast
    // between the text and the middle pixel, and darkens the fill by 0.02 if it falls short: 0.55
    // becomes 0.53, then 0.51. Fifty steps of 0.02 span the whole lightness range, so the search
    // ends at black at the latest.
    for (int step = 0; step < 50; ++step) {
        QStyleOptionButton option;
        option.initFrom(button);
        // Hover and focus are removed and the pressed, checked and enabled states are forced, so
        // the result does not depend on where the pointer is or whether the button is disabled
        // just now.
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
        option.state |= QStyle::State_Sunken | QStyle::State_On | QStyle::State_Enabled;
        option.rect = QRect(0, 0, 32, 24);
        option.palette.setColor(QPalette::Button, fill);
        option.palette.setColor(QPalette::ButtonText, text);
        QImage probe(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        probe.fill(button->palette().color(QPalette::Window));
        {
            // The inner block ends the painter before the image is read, so the drawing is
            // complete when its pixel is measured.
            QPainter painter(&probe);
            button->style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, button);
        }
        if (TextContrast::ratio(text, probe.pixelColor(16, 12)) >= TextContrast::kSmallText)
            return fill;
        const QColor hsl = fill.toHsl();
        // Only lightness is lowered, with hue and saturation kept, so the fill remains a shade of
        // the highlight colour. A grey has hue -1, which fromHslF() accepts.
        fill = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), std::max(0.0f, hsl.lightnessF() - 0.02f));
    }
    return fill;
}

} // namespace

void SettingsWindow::styleSegments()
{
    // The chosen segment in the highlight colour: a pressed button alone
    // hardly shows in the dark look.
    if (!m_appearance)
        return;
    // Colours are taken from the window, not from the buttons, whose own palettes may still hold
    // an earlier highlight.
    const QPalette base = palette();
    for (QAbstractButton* button : m_appearance->buttons()) {
        // Starting from an empty palette lets a segment that is no longer chosen drop its
        // highlight and inherit its colours again. Starting from the button's present palette
        // would keep the old fill.
        QPalette p;
        if (button->isChecked()) {
            const QColor text = base.color(QPalette::HighlightedText);
            p.setColor(QPalette::Button, readablySegmentFill(button, base.color(QPalette::Highlight), text));
            p.setColor(QPalette::ButtonText, text);
        }
        button->setPalette(p);
    }
}
