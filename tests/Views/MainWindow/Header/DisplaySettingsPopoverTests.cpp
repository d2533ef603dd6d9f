#include "Views/MainWindow/Header/HeaderTestSupport.h"

#include "App/AppNotifications.h"
#include "App/Theme/LumvexTheme.h"
#include "Views/Common/Appearance.h"
#include "Views/Common/AppStyle.h"
#include "Views/Common/InputTestSupport.h"
#include "Views/Common/ThemeColor.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QSignalSpy>
#include <QSlider>

using namespace TestSupport;
using Row = DisplaySettingsModel::Row;

namespace {

void choose(QComboBox* box, int value)
{
    const int index = box->findData(value);
    ASSERT_GE(index, 0);
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// Paint events of a widget and its children.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget* widget)
    {
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

} // namespace

class PopoverFixture : public HeaderFixture {
protected:
    DisplaySettingsPopover* openPopover()
    {
        header->commandBar()->toggleDisplaySettings();
        settle();
        return header->commandBar()->popover();
    }
};

// Rows follow the view mode and the chosen language while the panel is open;
// what is not built yet is there but greyed.
TEST_F(PopoverFixture, RowsFollowViewModeAndLanguage)
{
    startWithHeader();
    DisplaySettingsPopover* popover = openPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(popover->shownRows().contains(Row::IconSize));
    EXPECT_FALSE(popover->iconSizeSlider()->isEnabled()) << "no grid yet";
    EXPECT_FALSE(popover->checkForUpdatesButton()->isEnabled());
    EXPECT_TRUE(popover->shownRows().contains(Row::UpdateNote));
    EXPECT_FALSE(popover->settingsButton()->isEnabled()) << "no settings window yet";

    state().setViewMode(AppState::ViewMode::List);
    settle();
    EXPECT_FALSE(popover->shownRows().contains(Row::IconSize));
    state().setViewMode(AppState::ViewMode::Grid);
    settle();
    EXPECT_TRUE(popover->shownRows().contains(Row::IconSize));

    ASSERT_EQ(settings->launchLanguage(), SettingsManager::AppLanguage::system);
    choose(popover->languagePicker(), int(SettingsManager::AppLanguage::en));
    settle();
    EXPECT_EQ(settings->appLanguage(), SettingsManager::AppLanguage::en);
    EXPECT_TRUE(popover->shownRows().contains(Row::Relaunch));
    EXPECT_FALSE(popover->relaunchButton()->isEnabled()) << "no relaunch yet";
    choose(popover->languagePicker(), int(SettingsManager::AppLanguage::system));
    settle();
    EXPECT_FALSE(popover->shownRows().contains(Row::Relaunch));

    // The gear closes what it opened.
    header->commandBar()->toggleDisplaySettings();
    settle();
    EXPECT_FALSE(header->commandBar()->popover());
}

// On a 1280 × 720 screen under its panel, the panel with every row (the
// relaunch row too) stays on the screen under the gear: its rows scroll and
// "设置…" scrolls into view. On a tall screen nothing scrolls; with too little
// room under the gear the panel moves up.
TEST_F(PopoverFixture, FitsTheScreenAndScrollsItsRows)
{
    startWithHeader();
    DisplaySettingsPopover* popover = openPopover();
    ASSERT_TRUE(popover);
    choose(popover->languagePicker(), int(SettingsManager::AppLanguage::en));
    settle();
    ASSERT_TRUE(popover->shownRows().contains(Row::Relaunch));
    struct Row {
        const char* name;
        QRect available;
        QPoint anchor;
        bool scrolls;
        int top;
    } rows[] = {
        {"1280 x 720 under a top panel", QRect(0, 27, 1280, 693), QPoint(1270, 80), true, 84},
        {"1600 x 1000", QRect(0, 0, 1600, 1000), QPoint(1590, 52), false, 56},
        {"a low window near the bottom of a low screen", QRect(0, 0, 1280, 400), QPoint(1270, 300), true, 0},
    };
    const QSize content = popover->scrollArea()->widget()->size() + QSize(2, 2);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QRect placed = DisplaySettingsPopover::placement(content, row.anchor, row.available, 12);
        EXPECT_TRUE(row.available.contains(placed)) << placed.top() << " " << placed.height();
        EXPECT_EQ(placed.right() + 1, row.anchor.x());
        EXPECT_EQ(placed.top(), row.top);
        EXPECT_EQ(placed.height() < content.height(), row.scrolls);
    }
    // The open panel at 1280 × 720: it scrolls, and "设置…" comes into view.
    popover->fitInto(rows[0].available, rows[0].anchor);
    settle();
    EXPECT_LE(popover->height(), rows[0].available.bottom() + 1 - rows[0].top);
    EXPECT_TRUE(popover->scrollArea()->verticalScrollBar()->isVisible());
    QPushButton* settingsButton = popover->settingsButton();
    popover->scrollArea()->ensureWidgetVisible(settingsButton);
    const QRect shown(settingsButton->mapTo(popover, QPoint()), settingsButton->size());
    EXPECT_TRUE(popover->rect().contains(shown));
}

// The wheel over the panel's slider and pop-ups changes no setting and takes
// no focus unless the control was given the keys: where the panel scrolls,
// the wheel scrolls it; where it fits, nothing happens.
TEST_F(PopoverFixture, TheWheelOverAnUnfocusedControlScrollsThePanelOrDoesNothing)
{
    LumvexApp::Options o = options();
    o.panes.viewModes.grid = true;
    startWithHeader(std::move(o));
    DisplaySettingsPopover* popover = openPopover();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(popover->iconSizeSlider()->isEnabled());
    // The keys rest on the panel's check box meanwhile.
    auto* keys = popover->findChild<QCheckBox*>();
    ASSERT_TRUE(keys);
    const struct {
        const char* name;
        QRect available;
        QPoint anchor;
        bool scrolls;
    } screens[] = {
        {"1600 x 1000", QRect(0, 0, 1600, 1000), QPoint(1590, 52), false},
        {"a low screen", QRect(0, 0, 1280, 400), QPoint(1270, 40), true},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        popover->fitInto(screen.available, screen.anchor);
        settle();
        QScrollBar* page = popover->scrollArea()->verticalScrollBar();
        ASSERT_EQ(page->isVisible(), screen.scrolls);
        const double width = state().thumbnailItemWidth();
        // The icon size slider and the theme and language pop-ups at least.
        EXPECT_GE(InputTestSupport::expectTheWheelPassesUnfocusedControls(popover, screen.scrolls ? page : nullptr, keys),
                  3);
        EXPECT_EQ(state().thumbnailItemWidth(), width);
        EXPECT_TRUE(popover->isVisible());
    }
}

// The panel is in the accessibility tree while it is open, named, with its
// controls under it; closed, it is gone.
TEST_F(PopoverFixture, IsInTheAccessibilityTreeWhileOpen)
{
    startWithHeader();
    DisplaySettingsPopover* popover = openPopover();
    ASSERT_TRUE(popover);
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_TRUE(application);
    auto listed = [&] {
        for (int i = 0; i < application->childCount(); ++i) {
            QAccessibleInterface* child = application->child(i);
            if (child && child->object() == popover) {
                EXPECT_EQ(application->indexOfChild(child), i);
                return child;
            }
        }
        return static_cast<QAccessibleInterface*>(nullptr);
    };
    QAccessibleInterface* panel = listed();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->text(QAccessible::Name), QStringLiteral("显示设置"));
    QStringList names;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            if (QAccessibleInterface* c = node->child(i)) {
                names << c->text(QAccessible::Name);
                walk(c);
            }
        }
    };
    walk(panel);
    EXPECT_TRUE(names.contains(QStringLiteral("设置…"))) << names.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("主题")));
    // The keys start on the panel's first control.
    EXPECT_EQ(QApplication::focusWidget(), popover->infoPanelToggle());

    QPointer<DisplaySettingsPopover> alive = popover;
    popover->close();
    settle();
    EXPECT_FALSE(alive);
    for (int i = 0; i < application->childCount(); ++i) {
        QAccessibleInterface* child = application->child(i);
        EXPECT_FALSE(child && qobject_cast<DisplaySettingsPopover*>(child->object()));
    }
}

// Only themes with a shell are offered; the picker is off while a switch is
// blocked; choosing the shown theme does nothing; another saves, closes the
// panel and asks for one reopen on the next turn.
TEST_F(PopoverFixture, ThemeChoiceSavesClosesAndReopensOnce)
{
    settings->setThemeKind(ThemeKind::classic);
    LumvexApp::Options o = options();
    o.shells[ThemeKind::aurora] = [](const PaneContext& c, QWidget* parent) -> ThemeShell* {
        return new StandInShell(ThemeKind::aurora, c.state, c.layout, parent);
    };
    startWithHeader(std::move(o));
    DisplaySettingsPopover* popover = openPopover();
    QComboBox* picker = popover->themePicker();
    QList<int> offered;
    for (int i = 0; i < picker->count(); ++i)
        offered << picker->itemData(i).toInt();
    EXPECT_EQ(offered, (QList<int>{int(ThemeKind::classic), int(ThemeKind::aurora)}));

    state().setEditingImage(true);
    settle();
    EXPECT_FALSE(popover->isRowEnabled(Row::Theme));
    EXPECT_FALSE(picker->isEnabled());
    state().setEditingImage(false);
    settle();
    EXPECT_TRUE(picker->isEnabled());

    QSignalSpy posted(&AppNotifications::instance(), &AppNotifications::posted);
    choose(picker, int(ThemeKind::classic));
    settle();
    EXPECT_TRUE(popover->isVisible()) << "the current entry changes nothing";
    EXPECT_EQ(posted.count(), 0);

    QPointer<DisplaySettingsPopover> guard(popover);
    choose(picker, int(ThemeKind::aurora));
    EXPECT_EQ(settings->themeKind(), ThemeKind::aurora);
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(posted.count(), 0) << "the reopen waits for the next turn";
    settle();
    EXPECT_FALSE(guard);
    ASSERT_GE(posted.count(), 1);
    EXPECT_EQ(posted.count(QList<QVariant>{AppNotifications::reopenMainWindowName}), 1);
    EXPECT_EQ(window->content()->shownTheme(), ThemeKind::aurora);
}

// A saved theme that has no shell yet shows Classic: the picker names the
// theme the window shows.
TEST_F(PopoverFixture, ThemePickerShowsTheThemeTheWindowShows)
{
    settings->setThemeKind(ThemeKind::aurora);
    startWithHeader(options());
    ASSERT_EQ(window->content()->shownTheme(), ThemeKind::classic);
    QComboBox* picker = openPopover()->themePicker();
    EXPECT_EQ(picker->currentText(), QStringLiteral("经典"));
    EXPECT_EQ(picker->count(), 1);
    EXPECT_EQ(picker->findText(QStringLiteral("悬浮玻璃")), -1);
}

// Each control writes through only on a real change: opening writes
// nothing, the folder colour lands on the next turn, the toggle sets the
// default without touching the panel on screen.
TEST_F(PopoverFixture, ControlsWriteOnlyRealChanges)
{
    defaults->setValue(QStringLiteral("thumbnailItemWidth"), 500);
    LumvexApp::Options o = options();
    o.panes.viewModes.grid = true;
    startWithHeader(std::move(o));
    DisplaySettingsPopover* popover = openPopover();
    QSlider* slider = popover->iconSizeSlider();
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(slider->value(), qRound(state().thumbnailItemWidth()));
    EXPECT_EQ(defaults->value(QStringLiteral("thumbnailItemWidth")).toInt(), 500) << "opening writes nothing";
    slider->setValue(240);
    EXPECT_EQ(state().thumbnailItemWidth(), 240);
    state().setThumbnailItemWidth(100);
    settle();
    EXPECT_EQ(slider->value(), 100) << "the slider follows the grid's width";

    ASSERT_EQ(settings->folderColorStyle(), SettingsManager::FolderColorStyle::windowsYellow);
    QAbstractButton* blue = popover->folderColorGroup()->button(int(SettingsManager::FolderColorStyle::systemBlue));
    ASSERT_TRUE(blue);
    QSignalSpy colorChanged(settings.get(), &SettingsManager::folderColorStyleChanged);
    PaintCounter barPaints(header->addressBar());
    blue->click();
    EXPECT_EQ(colorChanged.count(), 0) << "written on the next turn";
    settle();
    EXPECT_EQ(settings->folderColorStyle(), SettingsManager::FolderColorStyle::systemBlue);
    EXPECT_GT(barPaints.count, 0) << "the bar's folder icon recolours at once";
    blue->click();
    settle();
    EXPECT_EQ(colorChanged.count(), 1);

    const bool panelShown = state().isInfoPanelVisible();
    popover->infoPanelToggle()->click();
    EXPECT_FALSE(state().infoPanelDefaultVisible());
    EXPECT_FALSE(defaults->value(QStringLiteral("infoPanelDefaultVisible")).toBool());
    EXPECT_EQ(state().isInfoPanelVisible(), panelShown);
}

// The folder colours and the information panel default chosen through the
// controls' accessible toggle (a reader's, voice control's or a switch's
// action, which clicks nothing) reach the store as a click does, once each;
// the member left unchecked writes nothing.
TEST_F(PopoverFixture, ChoicesWorkThroughTheReadersToggle)
{
    LumvexApp::Options o = options();
    o.panes.viewModes.grid = true;
    startWithHeader(std::move(o));
    DisplaySettingsPopover* popover = openPopover();
    ASSERT_TRUE(popover);
    ASSERT_EQ(settings->folderColorStyle(), SettingsManager::FolderColorStyle::windowsYellow);
    QSignalSpy colorChanged(settings.get(), &SettingsManager::folderColorStyleChanged);
    auto toggle = [](QAbstractButton* button) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(iface && iface->actionInterface());
        ASSERT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    const struct {
        SettingsManager::FolderColorStyle chosen;
        int writes;
    } steps[] = {{SettingsManager::FolderColorStyle::systemBlue, 1},
                 {SettingsManager::FolderColorStyle::systemBlue, 1},
                 {SettingsManager::FolderColorStyle::windowsYellow, 2}};
    for (const auto& step : steps) {
        QAbstractButton* radio = popover->folderColorGroup()->button(int(step.chosen));
        ASSERT_TRUE(radio);
        ASSERT_TRUE(radio->isEnabled());
        toggle(radio);
        ASSERT_TRUE(waitUntil([&] { return settings->folderColorStyle() == step.chosen; }));
        settle();
        EXPECT_TRUE(radio->isChecked());
        EXPECT_EQ(colorChanged.count(), step.writes);
    }

    const bool before = state().infoPanelDefaultVisible();
    toggle(popover->infoPanelToggle());
    EXPECT_EQ(state().infoPanelDefaultVisible(), !before);
    EXPECT_EQ(defaults->value(QStringLiteral("infoPanelDefaultVisible")).toBool(), !before);
}

// The check box and the radio buttons stay visible on the panel's ground in
// every theme, light and dark: an unchecked indicator differs clearly from
// the wall it lies on (Fusion's own dark ring and fill all but vanish there).
TEST_F(PopoverFixture, IndicatorsStandOutFromTheGroundInEveryTheme)
{
    QApplication::setStyle(new AppStyle); // as the application runs
    startWithHeader(options());
    DisplaySettingsPopover* popover = openPopover();
    const QPalette before = QApplication::palette();
    for (ThemeKind kind : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::clay, ThemeKind::pop}) {
        for (bool dark : {false, true}) {
            LumvexTheme::setActiveKind(kind);
            QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
            settle();
            const QColor wall = ThemeColor::color(LumvexTheme::Token::wall, popover);
            for (QAbstractButton* button : popover->findChildren<QAbstractButton*>()) {
                const bool radio = qobject_cast<QRadioButton*>(button);
                if (!radio && !qobject_cast<QCheckBox*>(button))
                    continue;
                const bool wasChecked = button->isChecked();
                const QSignalBlocker quiet(button);
                button->setAutoExclusive(false);
                button->setChecked(false);
                QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(wall);
                button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                QStyleOptionButton option;
                option.initFrom(button);
                const QRect indicator = button->style()->subElementRect(
                    radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
                int most = 0;
                for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
                    for (int x = indicator.left(); x <= indicator.right(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        most = std::max(most, std::abs(qGray(c.rgb()) - qGray(wall.rgb())));
                    }
                }
                button->setChecked(wasChecked);
                button->setAutoExclusive(radio);
                EXPECT_GE(most, 40) << rawValue(kind).toStdString() << (dark ? " dark " : " light ")
                                    << button->text().toStdString();
            }
        }
    }
    LumvexTheme::setActiveKind(ThemeKind::classic);
    QApplication::setPalette(before);
}

// On a 1024 × 600 screen, in every theme, light and dark, with every row
// shown: the panel stays inside the screen under a header of any height and
// its last rows ("检查更新…", its note, "设置…") scroll into view inside it.
TEST_F(PopoverFixture, FitsALowScreenInEveryTheme)
{
    startWithHeader();
    const QRect room(0, 0, 1024, 600);
    for (ThemeKind theme : EnumCases<ThemeKind>::all) {
        for (bool dark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(rawValue(theme), dark ? "dark" : "light").toStdString());
            LumvexTheme::setActiveKind(theme);
            Appearance::apply(dark ? AppearanceMode::dark : AppearanceMode::light);
            DisplaySettingsPopover* popover = openPopover();
            ASSERT_TRUE(popover);
            choose(popover->languagePicker(), int(SettingsManager::AppLanguage::en));
            settle();
            for (int headerBottom : {48, 96, 140}) {
                popover->fitInto(room, QPoint(1014, headerBottom));
                settle();
                EXPECT_TRUE(room.contains(popover->geometry())) << headerBottom;
                for (QWidget* last : {static_cast<QWidget*>(popover->checkForUpdatesButton()),
                                      static_cast<QWidget*>(popover->settingsButton())}) {
                    popover->scrollArea()->ensureWidgetVisible(last);
                    settle();
                    const QRect shown(last->mapTo(popover, QPoint()), last->size());
                    EXPECT_TRUE(popover->rect().contains(shown)) << headerBottom;
                }
            }
            choose(popover->languagePicker(), int(SettingsManager::AppLanguage::system));
            header->commandBar()->toggleDisplaySettings();
            settle();
        }
    }
    LumvexTheme::setActiveKind(ThemeKind::classic);
    Appearance::apply(AppearanceMode::light);
}
