#include "Views/MainWindow/Shell/ShellTestSupport.h"
#include "Views/Settings/FakeMimeDefaults.h"

#include "App/AppNotifications.h"
#include "App/Settings/SettingsRules.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Theme/TextContrast.h"
#include "App/Shell/MenuCommands.h"
#include "Views/Common/Appearance.h"
#include "Views/Common/IndicatorTestSupport.h"
#include "Views/Common/InputTestSupport.h"
#include "Views/MainWindow/Header/BrowserHeaderView.h"
#include "Views/MainWindow/Header/CommandBarView.h"
#include "Views/MainWindow/Header/DisplaySettingsPopover.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Settings/Stepper.h"
#include "Utilities/Localization.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QKeyEvent>
#include <QPointer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace TestSupport;
using Language = SettingsManager::AppLanguage;

namespace {

void choose(QComboBox* box, int value)
{
    const int index = box->findData(value);
    ASSERT_GE(index, 0) << value;
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// Typed into the count and committed with Return.
void type(QSpinBox* field, const QString& text)
{
    field->setFocus();
    field->findChild<QLineEdit*>()->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
    field->clearFocus();
}

// What a screen reader, voice control or a switch does: the control's own
// action as the accessibility bridge calls it (a toggle for anything
// checkable, which clicks nothing).
void act(QAbstractButton* control)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(iface && iface->actionInterface());
    const QStringList actions = iface->actionInterface()->actionNames();
    ASSERT_TRUE(actions.contains(QAccessibleActionInterface::toggleAction())) << actions.join(u',').toStdString();
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

bool shown(QWidget* widget)
{
    return widget->isVisibleTo(widget->window());
}

} // namespace

class SettingsWindowFixture : public ShellFixture {
protected:
    std::shared_ptr<MimeTable> table = std::make_shared<MimeTable>();
    MainWindow* window = nullptr;

    LumvexApp::Options settingsOptions()
    {
        LumvexApp::Options o = options();
        o.panes = allPanes();
        o.panes.header = BrowserHeaderView::paneFactory();
        auto shared = table;
        o.panes.settingsWindow =
            SettingsWindow::paneFactory([shared] { return std::make_unique<FakeMimeDefaults>(shared); });
        o.shells[ThemeKind::aurora] = [](const PaneContext& c, QWidget* p) -> ThemeShell* {
            return new StandInShell(ThemeKind::aurora, c.state, c.layout, p);
        };
        o.shells[ThemeKind::clay] = [](const PaneContext& c, QWidget* p) -> ThemeShell* {
            return new StandInShell(ThemeKind::clay, c.state, c.layout, p);
        };
        o.executable = QStringLiteral("/bin/true");
        return o;
    }

    SettingsWindow* openSettings(LumvexApp::Options o)
    {
        window = start(std::move(o));
        window->commands().trigger(QStringLiteral("edit.settings"));
        settle();
        auto* settingsWindow = qobject_cast<SettingsWindow*>(app->windows().window(QStringLiteral("settings")));
        if (settingsWindow) {
            settingsWindow->defaultViewer()->waitForWork();
            settingsWindow->refreshNow();
        }
        return settingsWindow;
    }
    SettingsWindow* openSettings() { return openSettings(settingsOptions()); }

    AppState& state() { return *app->state(); }

    void setAllOurs(int count)
    {
        QMutexLocker lock(&table->mutex);
        table->defaults.clear();
        const QStringList types = DefaultViewer::imageTypes();
        for (int i = 0; i < types.size(); ++i)
            table->defaults.insert(types[i], i < count ? QStringLiteral("lumvex.desktop") : QStringLiteral("eog.desktop"));
    }
};

// English runs longer than Chinese: the window widens until no row runs
// under its edge, in both languages.
TEST_F(SettingsWindowFixture, NoRowRunsUnderTheWindowsEdgeInEnglish)
{
    for (const QLocale& language : {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::English)}) {
        Localization::installCatalog(language);
        SettingsWindow* w = openSettings();
        ASSERT_TRUE(w);
        w->show();
        settle();
        auto* scroll = w->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        const int edge = scroll->viewport()->width();
        for (QWidget* child : scroll->widget()->findChildren<QWidget*>()) {
            if (!child->isVisible())
                continue;
            const int right = child->mapTo(scroll->widget(), QPoint(child->width(), 0)).x();
            EXPECT_LE(right, edge) << language.name().toStdString() << " " << child->metaObject()->className() << " "
                                   << child->objectName().toStdString();
        }
        if (language.language() == QLocale::Chinese) {
            EXPECT_EQ(w->width(), 420);
        }
        w->close();
        window->close();
        settle();
        app.reset();
    }
    Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China));
}

// The threshold sentence is one sentence in each language, the number
// field standing where that language puts the number.
TEST_F(SettingsWindowFixture, TheThresholdFieldStandsInsideItsSentence)
{
    const struct {
        QLocale language;
        const char* before;
        const char* after;
    } cases[] = {
        {QLocale(QLocale::Chinese, QLocale::China), "一次超过", "项时先确认"},
        {QLocale(QLocale::English), "Ask first when acting on more than", "items at once"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), "一次超過", "項時先確認"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.name().toStdString());
        Localization::installCatalog(c.language);
        SettingsWindow* w = openSettings();
        ASSERT_TRUE(w);
        w->show();
        settle();
        QWidget* row = w->thresholdField()->parentWidget();
        QStringList words;
        QList<QLabel*> labels = row->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        for (QLabel* label : labels)
            words << label->text();
        EXPECT_EQ(words, (QStringList{QString::fromUtf8(c.before), QString::fromUtf8(c.after)}));
        ASSERT_EQ(labels.size(), 2);
        EXPECT_LT(labels[0]->geometry().right(), w->thresholdField()->x());
        EXPECT_GT(labels[1]->x(), w->thresholdField()->geometry().right());
        w->close();
        window->close();
        settle();
        app.reset();
    }
    Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China));
}

// The menu opens one window with the store and the built themes;
// a second request raises the same window.
TEST_F(SettingsWindowFixture, OpensFromTheMenuWithTheStoreAndTheBuiltThemes)
{
    SettingsWindow* w = openSettings();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), QSize(420, 600));
    QStringList themes;
    for (int i = 0; i < w->themePicker()->count(); ++i)
        themes << w->themePicker()->itemText(i);
    EXPECT_EQ(themes, (QStringList{QStringLiteral("经典"), QStringLiteral("悬浮玻璃"), QStringLiteral("立体黏土")}));
    EXPECT_TRUE(w->versionLabel()->text().startsWith(QStringLiteral("当前版本 ")));
    EXPECT_TRUE(w->versionLabel()->text().endsWith(QStringLiteral("）")));
    window->commands().trigger(QStringLiteral("edit.settings"));
    settle();
    EXPECT_EQ(app->windows().window(QStringLiteral("settings")), w);

    // Every preference written by its control survives in a fresh store.
    choose(w->noTrashPicker(), int(NoTrashMoveMode::backupToLocalTrash));
    w->metaSwitch()->click();
    w->confirmReplaceSwitch()->click();
    w->saveBehaviorGroup()->button(int(SettingsManager::EditSaveBehavior::copy))->click();
    choose(w->rotationPicker(), int(RotationCanvasMode::cropToFill));
    w->appearanceGroup()->button(int(AppearanceMode::dark))->click();
    w->folderColorGroup()->button(int(SettingsManager::FolderColorStyle::systemBlue))->click();
    w->intervalStepper()->upButton()->click();
    JsonSettingsFormat::waitForSaves();
    SettingsManager reread(settings->filePath());
    EXPECT_EQ(reread.noTrashMoveMode(), NoTrashMoveMode::backupToLocalTrash);
    EXPECT_TRUE(reread.ctrlActsAsCommand());
    EXPECT_FALSE(reread.confirmBeforeReplace());
    EXPECT_EQ(reread.editSaveBehavior(), SettingsManager::EditSaveBehavior::copy);
    EXPECT_EQ(reread.rememberedRotationCanvasMode(), RotationCanvasMode::cropToFill);
    EXPECT_EQ(reread.appearanceMode(), AppearanceMode::dark);
    EXPECT_EQ(reread.folderColorStyle(), SettingsManager::FolderColorStyle::systemBlue);
    EXPECT_EQ(reread.slideshowInterval(), 4);
    settle();
    EXPECT_EQ(w->intervalLabel()->text(), QStringLiteral("每张停留 4 秒"));
    // "每次询问" takes the stored choice away again.
    choose(w->noTrashPicker(), -1);
    EXPECT_FALSE(settings->noTrashMoveMode().has_value());
}

// Typed counts are clamped, what is no number shows the stored value again,
// and the arrows and page keys step by ten and a hundred within 1…10000.
TEST_F(SettingsWindowFixture, ThresholdTypedAndStepped)
{
    SettingsWindow* w = openSettings();
    ASSERT_TRUE(w);
    QSpinBox* field = w->thresholdField();
    EXPECT_EQ(field->text(), QStringLiteral("50"));
    struct Case {
        const char* typed;
        int stored;
    };
    const Case cases[] = {{"0", 1}, {"50000", 10000}, {"abc", 10000}, {"120", 120}, {"", 120},
                          {"123456789012345678901234567890", 10000}, {"-3", 1}};
    for (const Case& c : cases) {
        type(field, QString::fromUtf8(c.typed));
        settle();
        EXPECT_EQ(settings->bulkConfirmThreshold(), c.stored) << c.typed;
        EXPECT_EQ(field->text(), QLocale().toString(c.stored)) << c.typed;
    }
    QApplication::setActiveWindow(w);
    field->setFocus(Qt::TabFocusReason);
    const struct {
        Qt::Key key;
        int stored;
    } keys[] = {{Qt::Key_Up, 11}, {Qt::Key_Down, 1}, {Qt::Key_Down, 1}, {Qt::Key_PageUp, 101},
                {Qt::Key_PageUp, 201}, {Qt::Key_PageDown, 101}, {Qt::Key_Up, 111}};
    for (const auto& k : keys) {
        QTest::keyClick(field, k.key);
        settle();
        EXPECT_EQ(settings->bulkConfirmThreshold(), k.stored) << QKeySequence(k.key).toString().toStdString();
        EXPECT_EQ(field->text(), QLocale().toString(k.stored));
    }
    // A typed count not yet committed counts before the step.
    field->findChild<QLineEdit*>()->setText(QStringLiteral("9995"));
    QTest::keyClick(field, Qt::Key_Up);
    settle();
    EXPECT_EQ(settings->bulkConfirmThreshold(), 10000);
    QTest::keyClick(field, Qt::Key_PageUp);
    settle();
    EXPECT_EQ(settings->bulkConfirmThreshold(), 10000);
    // Stored elsewhere: the field follows.
    field->clearFocus();
    settings->setBulkConfirmThreshold(70);
    settle();
    w->refreshNow();
    EXPECT_EQ(field->text(), QStringLiteral("70"));
}

// Editing disables the theme picker and its note replaces the reopen row; a
// sheet alone leaves the picker on and disables reopening with its reason.
TEST_F(SettingsWindowFixture, ThemeRowsFollowEditingAndSheets)
{
    LumvexApp::Options o = settingsOptions();
    o.panes.batchSheet = [](const PaneContext&) { return new QDialog; };
    SettingsWindow* w = openSettings(std::move(o));
    ASSERT_TRUE(w);
    ASSERT_EQ(layout->shownTheme(), settings->themeKind());
    EXPECT_FALSE(shown(w->reopenRow()));
    EXPECT_FALSE(shown(w->editingNote()));

    state().setEditingImage(true);
    settle();
    EXPECT_FALSE(w->themePicker()->isEnabled());
    EXPECT_TRUE(shown(w->editingNote()));
    settings->setThemeKind(ThemeKind::clay);
    settle();
    EXPECT_FALSE(shown(w->reopenRow())) << "the editing note replaces it";
    EXPECT_TRUE(shown(w->editingNote()));
    state().setEditingImage(false);
    settle();

    EXPECT_TRUE(w->themePicker()->isEnabled());
    EXPECT_TRUE(shown(w->reopenRow()));
    EXPECT_TRUE(w->reopenButton()->isEnabled());
    EXPECT_TRUE(w->reopenButton()->toolTip().isEmpty());

    // Batch sheet only: picker on, reopen off with its reason.
    state().setBatchSheetPresented(true);
    settle();
    EXPECT_TRUE(w->themePicker()->isEnabled());
    EXPECT_FALSE(w->reopenButton()->isEnabled());
    EXPECT_EQ(w->reopenButton()->toolTip(), QStringLiteral("先关闭批处理或压缩面板"));
    state().setBatchSheetPresented(false);
    settle();

    // Reopening rebuilds the window in the stored theme; the row goes.
    QSignalSpy reopen(&AppNotifications::instance(), &AppNotifications::reopenMainWindow);
    w->reopenButton()->click();
    settle();
    EXPECT_EQ(reopen.count(), 1);
    EXPECT_EQ(layout->shownTheme(), ThemeKind::clay);
    settle();
    EXPECT_FALSE(shown(w->reopenRow()));

    // Choosing the shown theme removes the row too.
    choose(w->themePicker(), int(ThemeKind::aurora));
    settle();
    EXPECT_TRUE(shown(w->reopenRow()));
    choose(w->themePicker(), int(ThemeKind::clay));
    settle();
    EXPECT_FALSE(shown(w->reopenRow()));
}

// The Clay switch exists only for Clay and keeps its value when hidden; the
// overwrite note only for overwriting; the update controls are off.
TEST_F(SettingsWindowFixture, ConditionalRowsAndInertUpdates)
{
    SettingsWindow* w = openSettings();
    ASSERT_TRUE(w);
    settings->setThemeKind(ThemeKind::clay);
    settle();
    ASSERT_TRUE(shown(w->clayRow()));
    w->claySwitch()->click();
    EXPECT_TRUE(settings->clayFolderPreviewOnNetwork());
    settings->setThemeKind(ThemeKind::aurora);
    settle();
    EXPECT_FALSE(shown(w->clayRow()));
    EXPECT_TRUE(settings->clayFolderPreviewOnNetwork());

    for (auto behavior : EnumCases<SettingsManager::EditSaveBehavior>::all) {
        w->saveBehaviorGroup()->button(int(behavior))->click();
        settle();
        EXPECT_EQ(shown(w->overwriteNote()), behavior == SettingsManager::EditSaveBehavior::overwrite);
    }

    EXPECT_FALSE(w->autoCheckSwitch()->isEnabled());
    EXPECT_FALSE(w->autoCheckSwitch()->isChecked());
    EXPECT_FALSE(w->autoDownloadSwitch()->isEnabled());
    EXPECT_FALSE(w->checkNowButton()->isEnabled());
}

// Escape and Ctrl+W close the window from any control that does not keep the
// key itself; a held Escape closes nothing.
TEST_F(SettingsWindowFixture, EscapeAndCtrlWCloseTheWindow)
{
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool closes;
    } rows[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier, false, true},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, false, true},
        {"held Escape", Qt::Key_Escape, Qt::NoModifier, true, false},
        {"W alone", Qt::Key_W, Qt::NoModifier, false, false},
    };
    ASSERT_TRUE(openSettings());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        window->commands().trigger(QStringLiteral("edit.settings"));
        settle();
        auto* w = qobject_cast<SettingsWindow*>(app->windows().window(QStringLiteral("settings")));
        ASSERT_TRUE(w);
        QPointer<SettingsWindow> alive = w;
        QApplication::setActiveWindow(w);
        w->metaSwitch()->setFocus();
        ASSERT_TRUE(w->metaSwitch()->hasFocus());
        QKeyEvent over(QEvent::ShortcutOverride, row.key, row.modifiers, QString(), row.autoRepeat);
        QApplication::sendEvent(w->metaSwitch(), &over);
        QKeyEvent press(QEvent::KeyPress, row.key, row.modifiers, QString(), row.autoRepeat);
        QApplication::sendEvent(w->metaSwitch(), &press);
        settle();
        EXPECT_EQ(over.isAccepted(), row.closes);
        EXPECT_EQ(!alive || !alive->isVisible(), row.closes);
        if (alive && alive->isVisible())
            alive->close();
        settle();
    }
}

// Escape in the count puts back the stored count and leaves it, so nothing
// typed is saved on the way out and the next Escape closes the window. The
// count is one Tab stop named once, read as a spin box with its value; the
// slideshow's stepper is one Tab stop whose arrows and page keys step.
TEST_F(SettingsWindowFixture, TheCountIsOneTabStopAndEscapeLeavesIt)
{
    SettingsWindow* w = openSettings();
    ASSERT_TRUE(w);
    QPointer<SettingsWindow> alive = w;
    QApplication::setActiveWindow(w);
    QSpinBox* field = w->thresholdField();
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(field->hasFocus());
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("777"));
    EXPECT_EQ(field->text(), QStringLiteral("777"));
    QTest::keyClick(field, Qt::Key_Escape);
    settle();
    EXPECT_EQ(field->text(), QStringLiteral("50"));
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(alive && alive->isVisible()) << "the first Escape leaves the field only";
    EXPECT_EQ(settings->bulkConfirmThreshold(), 50);

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(field);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->role(), QAccessible::SpinBox);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("确认数量"));
    ASSERT_TRUE(reader->valueInterface());
    EXPECT_EQ(reader->valueInterface()->currentValue().toInt(), 50);

    // Tab through the window once: the count's row holds one stop, and no
    // other control anywhere carries its name.
    QWidget* row = field->parentWidget();
    field->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops;
    for (int i = 0; i < 200 && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == field)
            break;
        stops << now;
    }
    ASSERT_EQ(QApplication::focusWidget(), field) << "Tab came round";
    for (QWidget* stop : stops)
        EXPECT_FALSE(row->isAncestorOf(stop)) << stop->metaObject()->className();
    int named = 0;
    for (QWidget* widget : w->findChildren<QWidget*>()) {
        if (widget->focusProxy() == field)
            continue; // the count's own text
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        named += iface && iface->text(QAccessible::Name) == QStringLiteral("确认数量");
    }
    EXPECT_EQ(named, 1);
    EXPECT_EQ(settings->bulkConfirmThreshold(), 50) << "walking past it saved nothing";

    // The slideshow's stepper: a Tab stop whose Up, Down and page keys step.
    EXPECT_TRUE(stops.contains(w->intervalStepper()));
    settings->setSlideshowInterval(30);
    settle();
    w->refreshNow();
    w->intervalStepper()->setFocus(Qt::TabFocusReason);
    const struct {
        Qt::Key key;
        int seconds;
    } keys[] = {{Qt::Key_Down, 29}, {Qt::Key_PageDown, 19}, {Qt::Key_PageUp, 29}, {Qt::Key_Up, 30}};
    for (const auto& k : keys) {
        QTest::keyClick(w->intervalStepper(), k.key);
        settle();
        w->refreshNow();
        EXPECT_EQ(settings->slideshowInterval(), k.seconds) << QKeySequence(k.key).toString().toStdString();
    }

    // Escape from the field, then Escape again: the window closes.
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Escape);
    settle();
    ASSERT_TRUE(alive && alive->isVisible());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(!alive || !alive->isVisible());
}

// Every choice made through its accessible action (what a reader, voice
// control or a switch does; it clicks nothing) reaches the store once and
// survives in a fresh one; the store's own changes set the controls
// without writing anything back. The window reads as a window.
TEST_F(SettingsWindowFixture, EveryChoiceWorksThroughItsAccessibleAction)
{
    SettingsWindow* w = openSettings();
    ASSERT_TRUE(w);
    w->show();
    settle();
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(w);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(frame->text(QAccessible::Name), QStringLiteral("设置"));

    QSignalSpy appearance(settings.get(), &SettingsManager::appearanceModeChanged);
    QSignalSpy colours(settings.get(), &SettingsManager::folderColorStyleChanged);
    QSignalSpy clay(settings.get(), &SettingsManager::clayFolderPreviewOnNetworkChanged);
    QSignalSpy meta(settings.get(), &SettingsManager::ctrlActsAsCommandChanged);
    QSignalSpy confirm(settings.get(), &SettingsManager::confirmBeforeReplaceChanged);
    QSignalSpy save(settings.get(), &SettingsManager::editSaveBehaviorChanged);
    const bool clayBefore = settings->clayFolderPreviewOnNetwork();
    const bool metaBefore = settings->ctrlActsAsCommand();
    const bool confirmBefore = settings->confirmBeforeReplace();
    const auto saveTo = settings->editSaveBehavior() == SettingsManager::EditSaveBehavior::copy
                            ? SettingsManager::EditSaveBehavior::overwrite
                            : SettingsManager::EditSaveBehavior::copy;
    act(w->appearanceGroup()->button(int(AppearanceMode::dark)));
    act(w->folderColorGroup()->button(int(SettingsManager::FolderColorStyle::systemBlue)));
    act(w->claySwitch());
    act(w->metaSwitch());
    act(w->confirmReplaceSwitch());
    act(w->saveBehaviorGroup()->button(int(saveTo)));
    settle();
    w->refreshNow();
    settle();
    EXPECT_EQ(settings->appearanceMode(), AppearanceMode::dark);
    EXPECT_EQ(settings->folderColorStyle(), SettingsManager::FolderColorStyle::systemBlue);
    EXPECT_EQ(settings->clayFolderPreviewOnNetwork(), !clayBefore);
    EXPECT_EQ(settings->ctrlActsAsCommand(), !metaBefore);
    EXPECT_EQ(settings->confirmBeforeReplace(), !confirmBefore);
    EXPECT_EQ(settings->editSaveBehavior(), saveTo);
    for (QSignalSpy* spy : {&appearance, &colours, &clay, &meta, &confirm, &save})
        EXPECT_EQ(spy->count(), 1) << "written once, not again by the refresh";
    // An exclusive member toggled again stays chosen: nothing changes.
    act(w->appearanceGroup()->button(int(AppearanceMode::dark)));
    settle();
    EXPECT_EQ(settings->appearanceMode(), AppearanceMode::dark);
    EXPECT_EQ(appearance.count(), 1);

    JsonSettingsFormat::waitForSaves();
    SettingsManager reread(settings->filePath());
    EXPECT_EQ(reread.appearanceMode(), AppearanceMode::dark);
    EXPECT_EQ(reread.folderColorStyle(), SettingsManager::FolderColorStyle::systemBlue);
    EXPECT_EQ(reread.clayFolderPreviewOnNetwork(), !clayBefore);
    EXPECT_EQ(reread.ctrlActsAsCommand(), !metaBefore);
    EXPECT_EQ(reread.confirmBeforeReplace(), !confirmBefore);
    EXPECT_EQ(reread.editSaveBehavior(), saveTo);

    // The store changed elsewhere: the controls follow, and nothing is written back.
    settings->setAppearanceMode(AppearanceMode::light);
    settings->setFolderColorStyle(SettingsManager::FolderColorStyle::windowsYellow);
    settings->setConfirmBeforeReplace(confirmBefore);
    settle();
    w->refreshNow();
    settle();
    EXPECT_TRUE(w->appearanceGroup()->button(int(AppearanceMode::light))->isChecked());
    EXPECT_TRUE(w->folderColorGroup()->button(int(SettingsManager::FolderColorStyle::windowsYellow))->isChecked());
    EXPECT_EQ(w->confirmReplaceSwitch()->isChecked(), confirmBefore);
    EXPECT_EQ(appearance.count(), 2);
    EXPECT_EQ(colours.count(), 2);
    EXPECT_EQ(confirm.count(), 2);
}

// The colour mode reads as one choice of three: radio buttons named by their
// modes, the checked one the stored mode; the version has no empty brackets.
TEST_F(SettingsWindowFixture, ColourModeReadsAsOneChoice)
{
    SettingsWindow* w = openSettings();
    ASSERT_TRUE(w);
    settings->setAppearanceMode(AppearanceMode::dark);
    settle();
    QStringList names;
    for (AppearanceMode mode : EnumCases<AppearanceMode>::all) {
        QAbstractButton* button = w->appearanceGroup()->button(int(mode));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->role(), QAccessible::RadioButton);
        EXPECT_TRUE(a->state().checkable);
        EXPECT_EQ(a->state().checked, mode == AppearanceMode::dark);
        names << a->text(QAccessible::Name);
        EXPECT_EQ(a->parent()->text(QAccessible::Name), QStringLiteral("颜色模式"));
    }
    EXPECT_EQ(names, (QStringList{LumvexTheme::title(AppearanceMode::system), LumvexTheme::title(AppearanceMode::light),
                                  LumvexTheme::title(AppearanceMode::dark)}));
    QAccessibleInterface* light = QAccessible::queryAccessibleInterface(w->appearanceGroup()->button(int(AppearanceMode::light)));
    // A radio button's press action clicks a moment later, as a real press.
    light->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return settings->appearanceMode() == AppearanceMode::light; }));
    EXPECT_FALSE(w->versionLabel()->text().contains(QStringLiteral("（）")));
}

// The chosen colour mode's segment is painted in the selection's colour, and
// its small text reads on what is painted at 4.5:1, light and dark (the
// style lightens a button's colour before it paints it).
TEST_F(SettingsWindowFixture, ChosenColourModeReadsOnItsSegment)
{
    SettingsWindow* w = openSettings();
    ASSERT_TRUE(w);
    const QPalette before = QApplication::palette();
    for (bool dark : {false, true}) {
        for (AppearanceMode mode : EnumCases<AppearanceMode>::all) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark " : "light ") << int(mode));
            QAbstractButton* button = w->appearanceGroup()->button(int(mode));
            button->click();
            // Whatever the mode chosen would show, the look under test.
            QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
            settle();
            const QImage shot = button->grab().toImage();
            // Beside the text, inside the segment's edge.
            const QColor ground = shot.pixelColor(QPoint(5, shot.height() / 2) * shot.devicePixelRatio());
            const QColor text = button->palette().color(QPalette::ButtonText);
            const QColor selection = QApplication::palette().color(QPalette::Highlight);
            EXPECT_LT(std::abs(ground.hslHue() - selection.hslHue()), 8) << ground.name().toStdString();
            EXPECT_GE(TextContrast::ratio(text, ground), TextContrast::kSmallText)
                << text.name().toStdString() << " on " << ground.name().toStdString();
        }
    }
    QApplication::setPalette(before);
}

// The relaunch row follows the chosen language; while work would be cut off
// both reopen buttons (window and panel) are off and say why, and a relaunch
// asked for anyway only beeps.
TEST_F(SettingsWindowFixture, RelaunchIsRefusedWhileEditingAndChecksTheStoredLanguage)
{
    SettingsWindow* w = openSettings();
    ASSERT_TRUE(w);
    EXPECT_FALSE(shown(w->relaunchRow()));
    choose(w->languagePicker(), int(Language::en));
    settle();
    EXPECT_EQ(settings->appLanguage(), Language::en);
    EXPECT_TRUE(shown(w->relaunchRow()));
    EXPECT_TRUE(w->relaunchButton()->isEnabled());

    state().setEditingImage(true);
    settle();
    const QString why = QStringLiteral("正在编辑、批处理、压缩或拷贝，完成或取消后才能重新打开。");
    EXPECT_FALSE(w->relaunchButton()->isEnabled());
    EXPECT_EQ(w->relaunchButton()->toolTip(), why);
    auto* header = window->findChild<BrowserHeaderView*>();
    ASSERT_TRUE(header);
    header->commandBar()->toggleDisplaySettings();
    settle();
    DisplaySettingsPopover* popover = header->commandBar()->popover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->shownRows().contains(DisplaySettingsModel::Row::Relaunch));
    EXPECT_FALSE(popover->relaunchButton()->isEnabled());
    EXPECT_EQ(popover->relaunchButton()->toolTip(), why);
    popover->close();

    app->relaunch();
    EXPECT_EQ(beeps, 1);
    ASSERT_FALSE(app->isQuitting()) << "the windows are gone after a quit";
    state().setEditingImage(false);
    settle();
    EXPECT_TRUE(w->relaunchButton()->isEnabled());

    // The language did not reach the file: an alert, no quit.
    JsonSettingsFormat::waitForSaves();
    writeFile(settings->filePath(), QByteArrayLiteral("{}"));
    app->relaunch();
    ASSERT_FALSE(app->isQuitting()) << "the windows are gone after a quit";
    ASSERT_FALSE(prompts.calls.isEmpty());
    EXPECT_EQ(prompts.calls.last().kind, QStringLiteral("showWarning"));
    EXPECT_TRUE(prompts.calls.last().paths.value(0).startsWith(QStringLiteral("没能保存界面语言设置：")));

    // Stored again: the application quits for main() to start it anew.
    settings->setAppLanguage(Language::en);
    app->relaunch();
    EXPECT_TRUE(app->isQuitting());
    // Its windows go in a later turn, not under the button that asked.
    EXPECT_FALSE(app->hasQuit());
    ASSERT_TRUE(waitUntil([&] { return app->hasQuit(); }));
    EXPECT_TRUE(LumvexApp::relaunchRequested());
}

// A relaunch whose executable has gone beeps and keeps running.
TEST_F(SettingsWindowFixture, RelaunchWithoutTheExecutableBeeps)
{
    LumvexApp::Options o = settingsOptions();
    o.executable = root.filePath(QStringLiteral("gone/lumvex"));
    SettingsWindow* w = openSettings(std::move(o));
    ASSERT_TRUE(w);
    settings->setAppLanguage(Language::en);
    app->relaunch();
    EXPECT_EQ(beeps, 1);
    ASSERT_FALSE(app->isQuitting()) << "the windows are gone after a quit";
}

// The folder colour and behaviour radios and the check boxes stand out from
// their section's ground in the dark look, unchecked (Fusion's own ring and
// fill all but vanish there); the light look is drawn exactly as Fusion.
TEST_F(SettingsWindowFixture, IndicatorsStandOutInDarkAndDrawAsFusionInLight)
{
    SettingsWindow* w = openSettings();
    ASSERT_TRUE(w);
    QWidget* form = w->findChild<QScrollArea*>()->widget();
    const QPalette before = QApplication::palette();
    for (bool dark : {false, true}) {
        QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
        settle();
        IndicatorTestSupport::expectFusionInLightAndVisibleInDark(
            form, dark, dark ? "indicators-settings-dark" : "indicators-settings-light", [] { settle(); });
    }
    QApplication::setPalette(before);
}

// Scrolling the window with the wheel over every pop-up leaves every setting
// and the settings file as they were; a pop-up the user clicked takes the wheel.
TEST_F(SettingsWindowFixture, TheWheelScrollsPastEveryControlWithoutChangingASetting)
{
    using namespace InputTestSupport;
    SettingsWindow* w = openSettings();
    ASSERT_TRUE(w);
    QApplication::setActiveWindow(w);
    settle();
    const QString file = root.filePath(QStringLiteral("config/settings.json"));
    JsonSettingsFormat::waitForSaves();
    const QByteArray before = readFile(file);
    QScrollBar* bar = w->findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_GE(expectTheWheelPassesUnfocusedControls(w, bar, w), 4);
    settle();
    JsonSettingsFormat::waitForSaves();
    EXPECT_EQ(readFile(file), before);
    EXPECT_FALSE(settings->noTrashMoveMode().has_value());

    expectTheWheelChangesFocusedControls(w);
}

// On a 1024 × 600 screen, in every theme, light and dark, and in English:
// the window with its frame fits the screen's free area, it can be made
// smaller still, and its last row scrolls into view.
TEST_F(SettingsWindowFixture, FitsALowScreenAndScrolls)
{
    const QRect room(0, 0, 1024, 600);
    const QMargins frame(1, 30, 1, 1); // a window manager's title bar and border
    for (const QLocale& language : {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::English)}) {
        Localization::installCatalog(language);
        for (ThemeKind theme : EnumCases<ThemeKind>::all) {
            for (AppearanceMode look : {AppearanceMode::light, AppearanceMode::dark}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(language.name(), rawValue(theme)).arg(int(look)).toStdString());
                settings->setThemeKind(theme);
                settings->setAppearanceMode(look);
                SettingsWindow* w = openSettings();
                ASSERT_TRUE(w);
                EXPECT_LT(w->minimumHeight(), 600 - frame.top() - frame.bottom());
                EXPECT_GT(w->maximumHeight(), 600);
                const WindowRegistry::Placement placed =
                    WindowRegistry::placement(w->size(), w->minimumSize(), room.center(), frame, room);
                const QRect outer(placed.frameTopLeft, placed.size.grownBy(frame));
                EXPECT_TRUE(room.contains(outer)) << outer.top() << " " << outer.height();
                EXPECT_GE(placed.size.width(), w->minimumWidth());
                w->resize(placed.size);
                settle();
                QScrollArea* scroll = w->scrollArea();
                EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
                scroll->ensureWidgetVisible(w->versionLabel());
                settle();
                const QRect label(w->versionLabel()->mapTo(scroll->viewport(), QPoint()), w->versionLabel()->size());
                EXPECT_TRUE(scroll->viewport()->rect().contains(label));
                w->close();
                window->close();
                settle();
                app.reset();
            }
        }
    }
    Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China));
}
