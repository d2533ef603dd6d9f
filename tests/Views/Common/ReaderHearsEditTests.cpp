#include "Views/Common/ReaderHearsEditSupport.h"

// The seven colours are one choice, as the tools are: one Tab stop landing on
// the chosen colour, the arrows moving within, each a radio button with its
// checked state; the colour follows the checked state, so a reader's toggle
// or a voice command's check chooses it as a click does, and toggling the
// chosen one keeps it.
TEST_F(ReaderHearsEditTest, TheMarkupColoursAreOneChoiceThatAReadersToggleChooses)
{
    startIn(SettingsManager::AppLanguage::zhHans);
    ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
    ASSERT_TRUE(viewer);
    viewer->edits().enterMarkupMode();
    settle();
    MarkupToolbarView* bar = viewer->markupBar();
    ImageCanvasState& canvas = viewer->canvasState();
    const QStringList hexes = MarkupToolbarView::presetColors;
    QList<QToolButton*> swatches =
        buttonsNamed(bar, {QStringLiteral("红色"), QStringLiteral("橙色"), QStringLiteral("黄色"), QStringLiteral("绿色"),
                           QStringLiteral("蓝色"), QStringLiteral("黑色"), QStringLiteral("白色")});
    ASSERT_EQ(swatches.size(), hexes.size());

    const auto expectChosen = [&](qsizetype chosen) {
        EXPECT_EQ(canvas.markupColorHex(), hexes[chosen]);
        int stops = 0;
        for (qsizetype i = 0; i < swatches.size(); ++i) {
            SCOPED_TRACE(hexes[i].toStdString());
            QAccessibleInterface* iface = of(swatches[i]);
            EXPECT_EQ(iface->role(), QAccessible::RadioButton);
            EXPECT_TRUE(iface->state().checkable);
            EXPECT_EQ(bool(iface->state().checked), i == chosen);
            if (swatches[i]->focusPolicy() & Qt::TabFocus) {
                ++stops;
                EXPECT_EQ(i, chosen) << "the Tab stop is the chosen colour";
            }
        }
        EXPECT_EQ(stops, 1);
    };
    expectChosen(0);

    // Tab: from the tools to the chosen colour, then on to the size.
    const QList<QToolButton*> tools = toolButtons(bar);
    ASSERT_EQ(tools.size(), qsizetype(EnumCases<MarkupTool>::all.size()));
    tools.first()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), tools.first());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), swatches[0]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(qobject_cast<QSlider*>(QApplication::focusWidget()));

    // The arrows move the choice, and the keys with it.
    swatches[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(swatches[0], Qt::Key_Right);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), swatches[1]);
    expectChosen(1);

    // A reader's toggle chooses blue; toggling it again keeps it.
    AccessibilityTest::Listener listener;
    QAccessibleActionInterface* blue = of(swatches[4])->actionInterface();
    ASSERT_TRUE(blue);
    EXPECT_TRUE(blue->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    blue->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    expectChosen(4);
    blue->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    expectChosen(4);

    // A checked state set from outside a click (voice control, a switch).
    swatches[3]->setChecked(true);
    settle();
    expectChosen(3);
    tools[2]->setChecked(true);
    settle();
    EXPECT_EQ(canvas.markupTool(), EnumCases<MarkupTool>::all[2]);

    // The model moved by itself: the colour shown follows it.
    canvas.setMarkupColorHex(hexes[6]);
    settle();
    expectChosen(6);

    // Only the bar's page on screen speaks; the narrow one shows the choice
    // when it takes the wide one's place.
    for (const AccessibilityTest::Listener::Heard& h : listener.heard()) {
        auto* part = qobject_cast<QWidget*>(h.object);
        EXPECT_FALSE(part && !h.shown && bar->isAncestorOf(part))
            << "heard from the hidden page: " << int(h.type) << " " << h.name.toStdString();
    }
    ASSERT_TRUE(bar->isWide());
    bar->setAvailableWidth(320);
    settle();
    ASSERT_FALSE(bar->isWide());
    swatches = buttonsNamed(bar, {QStringLiteral("红色"), QStringLiteral("橙色"), QStringLiteral("黄色"), QStringLiteral("绿色"),
                                  QStringLiteral("蓝色"), QStringLiteral("黑色"), QStringLiteral("白色")});
    ASSERT_EQ(swatches.size(), hexes.size());
    expectChosen(6);
    const QList<QToolButton*> narrowTools = toolButtons(bar);
    ASSERT_EQ(narrowTools.size(), tools.size());
    for (qsizetype i = 0; i < narrowTools.size(); ++i)
        EXPECT_EQ(narrowTools[i]->isChecked(), i == 2) << i;
    viewer->edits().exitMarkupMode();
}

// Descriptions taken from tooltips stay true: none repeats its control's
// name on the viewer's bar, the crop, markup and video bars, and when a
// press changes the mute button's name and tooltip a reader that stays is
// never left with, nor told, the description of before.
TEST_F(ReaderHearsEditTest, NoDescriptionRepeatsItsNameAndAChangedOneIsTold)
{
    AccessibilityTest::Listener listener;
    startIn(SettingsManager::AppLanguage::en);
    ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(repeated(viewer), QStringList()) << "the viewer's bar";
    viewer->edits().enterCropMode();
    settle();
    EXPECT_EQ(repeated(viewer), QStringList()) << "crop";
    viewer->edits().cancelCrop();
    viewer->edits().enterMarkupMode();
    settle();
    EXPECT_EQ(repeated(viewer), QStringList()) << "markup";
    viewer->edits().exitMarkupMode();
    settle();

    state->openViewer(*recordNamed(*state, QStringLiteral("clip.mp4")));
    ASSERT_TRUE(waitUntil([&] { return bool(player); }));
    player->answerLoaded();
    player->moveTo(1, false);
    QToolButton* mute = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QToolButton* b : viewer->findChildren<QToolButton*>()) {
            if (b->isVisible() && b->accessibleName() == Localization::text("静音"))
                mute = b;
        }
        return mute != nullptr;
    }));
    settle();
    EXPECT_EQ(repeated(viewer), QStringList()) << "video";
    // The volume, named before it is read as a slider that reads its label.
    for (QSlider* slider : viewer->findChildren<QSlider*>()) {
        if (slider->accessibleName() == Localization::text("音量")) {
            EXPECT_EQ(of(slider)->text(QAccessible::Description), QString());
        }
    }

    QAccessibleInterface* iface = of(mute);
    listener.clear();
    mute->click();
    ASSERT_TRUE(waitUntil([&] { return mute->accessibleName() == Localization::text("取消静音"); }));
    settle();
    // Its tooltip only repeats its name, so it has no description to go
    // stale; whatever a reader is told carries the name and description now.
    for (const auto& heard : listener.heard()) {
        if (heard.object != mute || heard.type != QAccessible::DescriptionChanged)
            continue;
        EXPECT_EQ(heard.name, Localization::text("取消静音"));
        EXPECT_EQ(heard.description, iface->text(QAccessible::Description));
        EXPECT_NE(heard.description, Localization::text("静音")) << "the description before the press";
    }
    EXPECT_NE(iface->text(QAccessible::Description), Localization::text("静音"));
    EXPECT_NE(iface->text(QAccessible::Description), iface->text(QAccessible::Name));
    EXPECT_EQ(repeated(viewer), QStringList()) << "video, muted";
}

// No control of the window, in any look, reads its own name again as its
// description: the header's symbol buttons are named by their tooltips,
// which change with the selection.
TEST_F(ReaderHearsEditTest, NoControlOfTheWindowRepeatsItsNameInAnyLook)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        startIn(SettingsManager::AppLanguage::en, theme);
        settle();
        EXPECT_EQ(repeated(window).join(QStringLiteral("; ")).toStdString(), "") << "nothing chosen";
        state->setSelection({folder + QStringLiteral("/a.jpg")});
        settle();
        EXPECT_EQ(repeated(window).join(QStringLiteral("; ")).toStdString(), "") << "a file chosen";
        app.reset();
    }
}

// Focused, the crop frame first tells its keys, then after each key which
// edge the key moved, or that the frame moved, and where the crop stands in
// the file's pixels.
TEST_F(ReaderHearsEditTest, TheCropFrameTellsWhichEdgeAKeyMovedAndWhereItStands)
{
    AccessibilityTest::Listener listener;
    startIn(SettingsManager::AppLanguage::en);
    ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
    ASSERT_TRUE(viewer);
    listener.clear();
    viewer->edits().enterCropMode();
    settle();
    CropOverlayView* crop = viewer->cropOverlay();
    ASSERT_TRUE(crop);
    ASSERT_EQ(QApplication::focusWidget(), crop);
    // The keys are named as the focus lands, in the focus event itself.
    const QString told = QStringLiteral("Drag to select the crop area\n"
                                        "Arrow keys move the frame (the first press selects the whole image), "
                                        "Shift+arrow ten times as far, Ctrl+arrow the right or bottom edge");
    const auto focused = listener.last(QAccessible::Focus, crop);
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->description, told);
    EXPECT_EQ(of(crop)->text(QAccessible::Description), told);

    enum class Told { crop, rightEdge, bottomEdge, moved, atEdge };
    const struct {
        const char* key;
        Qt::Key code;
        Qt::KeyboardModifiers modifiers;
        Told told;
        // How the file's rectangle changes: left, top, width, height
        // (+1 more, −1 less, 0 the same).
        int left, top, width, height;
    } keys[] = {
        {"Down selects the whole picture", Qt::Key_Down, Qt::NoModifier, Told::crop, 0, 0, 0, 0},
        // The whole picture moves nowhere: said, never "moved".
        {"Left at the picture's edge", Qt::Key_Left, Qt::NoModifier, Told::atEdge, 0, 0, 0, 0},
        // Each key that stops at the edge says so: a key heard as nothing is lost.
        {"Left at the edge again", Qt::Key_Left, Qt::NoModifier, Told::atEdge, 0, 0, 0, 0},
        {"Ctrl+Shift+Left", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, Told::rightEdge, 0, 0, -1, 0},
        {"Ctrl+Shift+Left again", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, Told::rightEdge, 0, 0, -1, 0},
        {"Ctrl+Shift+Up", Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, Told::bottomEdge, 0, 0, 0, -1},
        {"Ctrl+Shift+Up again", Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, Told::bottomEdge, 0, 0, 0, -1},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, Told::moved, 1, 0, 0, 0},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, Told::moved, 0, 1, 0, 0},
        {"Ctrl+Shift+Right", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, Told::rightEdge, 0, 0, 1, 0},
        {"Ctrl+Shift+Down", Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, Told::bottomEdge, 0, 0, 0, 1},
        {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, Told::moved, -1, 0, 0, 0},
    };
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    QRect before;
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        listener.clear();
        QTest::keyClick(crop, k.code, k.modifiers);
        settle();
        const std::optional<QRectF> decoded = crop->decodedSelection();
        ASSERT_TRUE(decoded);
        const std::optional<QRect> r = crop->selection().mapping().pixelRect(*decoded);
        ASSERT_TRUE(r);
        if (k.told == Told::crop || k.told == Told::atEdge) {
            EXPECT_EQ(*r, QRect(0, 0, 640, 480));
        } else {
            // A step of ten points moves its sides by several pixels; one
            // that stays may touch one pixel more or less.
            const auto moved = [&](int delta, int expected) {
                return expected == 0 ? std::abs(delta) <= 1 : sign(delta) == expected && std::abs(delta) > 1;
            };
            EXPECT_TRUE(moved(r->left() - before.left(), k.left)) << r->left() << " from " << before.left();
            EXPECT_TRUE(moved(r->top() - before.top(), k.top)) << r->top() << " from " << before.top();
            EXPECT_TRUE(moved(r->width() - before.width(), k.width)) << r->width() << " from " << before.width();
            EXPECT_TRUE(moved(r->height() - before.height(), k.height)) << r->height() << " from " << before.height();
        }
        const QString where = QStringLiteral("%1 × %2 at %3, %4").arg(r->width()).arg(r->height()).arg(r->left()).arg(r->top());
        QString expected;
        switch (k.told) {
        case Told::crop: expected = QStringLiteral("Crop ") + where; break;
        case Told::rightEdge:
            expected = QStringLiteral("Right edge %1, crop ").arg(r->left() + r->width()) + where;
            break;
        case Told::bottomEdge:
            expected = QStringLiteral("Bottom edge %1, crop ").arg(r->top() + r->height()) + where;
            break;
        case Told::moved: expected = QStringLiteral("Moved, crop ") + where; break;
        case Told::atEdge: expected = QStringLiteral("At the edge; crop ") + where; break;
        }
        EXPECT_EQ(of(crop)->text(QAccessible::Description), expected);
        const auto heard = listener.last(QAccessible::DescriptionChanged, crop);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->description, expected);
        before = *r;
    }
    viewer->edits().cancelCrop();
}

// Return in crop and "Save a Copy" in the question: the keys go straight to
// where they stay once the mode has closed (the picture), not back to the
// crop area the save is about to close; a save that fails keeps the mode
// and the keys come back into it after its alert. No focus a reader hears
// is on a control that is hidden or unnamed.
TEST_F(ReaderHearsEditTest, SavingACropIsHeardFromWhereTheKeysStayNotFromTheClosingCropArea)
{
    AccessibilityTest::Listener listener;
    startIn(SettingsManager::AppLanguage::zhHant);
    ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
    ASSERT_TRUE(viewer);
    ASSERT_EQ(QApplication::focusWidget(), viewer->canvas());
    CropOverlayView* crop = viewer->cropOverlay();

    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the save fails" : "the save works");
        viewer->edits().enterCropMode();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), crop);
        QTest::keyClick(crop, Qt::Key_Down); // the whole picture
        QTest::keyClick(crop, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
        ASSERT_TRUE(viewer->canvasState().hasCropSelection());
        const qsizetype files = QDir(folder).entryList(QDir::Files).size();
        if (fails) {
            ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/a.jpg")));
        }

        // The question as a reader answers it: "Save a Copy" with Space; the
        // failure's alert with Return.
        int copyChosen = 0;
        int failureTold = 0;
        QSet<const QObject*> alerts; // the question and the failure's alert, not heard here
        QTimer asked;
        asked.setInterval(10);
        QObject::connect(&asked, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible())
                return; // not asked yet
            alerts << box;
            for (QObject* part : box->findChildren<QObject*>())
                alerts << part;
            QAbstractButton* copy = nullptr;
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
                if (b->text() == Localization::text("另存副本"))
                    copy = b;
            }
            if (copy) {
                copy->setFocus(Qt::TabFocusReason);
                listener.clear();
                ++copyChosen;
                QTest::keyClick(copy, Qt::Key_Space);
            } else {
                ++failureTold;
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            }
            // The window manager gives the window its keys back on a later turn.
            QTimer::singleShot(0, window, [this] { QApplication::setActiveWindow(window); });
        });
        asked.start();
        QTest::keyClick(crop, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return copyChosen == 1; })) << "no save question";
        ASSERT_TRUE(waitUntil([&] {
            return !viewer->canvasState().isSaving() && !QApplication::activeModalWidget()
                   && (fails ? failureTold == 1 : !viewer->canvasState().isCropping());
        }));
        asked.stop();
        QApplication::setActiveWindow(window);
        settle();
        EXPECT_EQ(copyChosen, 1);
        EXPECT_EQ(failureTold, fails ? 1 : 0);
        EXPECT_EQ(viewer->canvasState().isCropping(), fails);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), fails ? files - 1 : files + 1);

        QStringList trail;
        QList<AccessibilityTest::Listener::Heard> focus;
        for (const auto& h : listener.heard()) {
            if (h.type != QAccessible::Focus || alerts.contains(h.object))
                continue;
            focus << h;
            trail << (h.object == crop                ? QStringLiteral("crop area")
                      : h.object == viewer->canvas() ? QStringLiteral("picture")
                                                      : QStringLiteral("other"))
                         + QStringLiteral(" \"") + h.name + QStringLiteral("\"")
                         + (h.shown ? QString() : QStringLiteral(" hidden"));
        }
        const std::string heard = trail.join(QStringLiteral(" → ")).toStdString();
        ASSERT_FALSE(focus.isEmpty()) << heard;
        for (const auto& h : focus) {
            EXPECT_TRUE(h.shown) << heard;
            EXPECT_FALSE(h.name.isEmpty()) << heard;
        }
        // A save that works is heard from the picture, never the crop area
        // it closes; one that fails ends on the crop area, which stays.
        if (fails) {
            EXPECT_EQ(focus.last().object, static_cast<QObject*>(crop)) << heard;
        } else {
            EXPECT_EQ(focus.first().object, viewer->canvas()) << heard;
            for (const auto& h : focus)
                EXPECT_NE(h.object, static_cast<QObject*>(crop)) << heard;
        }
        EXPECT_EQ(QApplication::focusWidget(), fails ? static_cast<QWidget*>(crop) : viewer->canvas()) << heard;
        if (fails) {
            viewer->edits().cancelCrop();
            settle();
        }
    }
}

// The chosen markup tool wears the accent colour, and no other tool does,
// in every look, light and dark: the style's checked grey hardly differs
// from the others' in the dark looks.
TEST_F(ReaderHearsEditTest, TheChosenToolWearsTheAccentInEveryLookLightAndDark)
{
    const QString lookAt = qEnvironmentVariable("LUMVEX_LOOK_AT");
    for (ThemeKind look : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        startIn(SettingsManager::AppLanguage::en, look);
        ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
        ASSERT_TRUE(viewer);
        viewer->edits().enterMarkupMode();
        settle();
        MarkupToolbarView* bar = viewer->markupBar();
        const QList<QToolButton*> tools = toolButtons(bar);
        ASSERT_EQ(tools.size(), qsizetype(EnumCases<MarkupTool>::all.size()));
        for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
            const QString which = rawValue(look) + (mode == AppearanceMode::dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
            SCOPED_TRACE(which.toStdString());
            Appearance::apply(mode);
            for (qsizetype chosen : {qsizetype(0), qsizetype(3)}) {
                viewer->canvasState().setMarkupTool(EnumCases<MarkupTool>::all[size_t(chosen)]);
                settle();
                for (qsizetype i = 0; i < tools.size(); ++i) {
                    const QColor accent = ThemeColor::color(LumvexTheme::Token::accent, tools[i]);
                    const int tinted = pixelsNear(tools[i]->grab().toImage(), accent);
                    if (i == chosen) {
                        EXPECT_GE(tinted, 12) << "tool " << i << " chosen";
                    } else {
                        EXPECT_EQ(tinted, 0) << "tool " << i;
                    }
                }
            }
            if (!lookAt.isEmpty())
                bar->grab().save(lookAt + QStringLiteral("/markup-") + which + QStringLiteral(".png"));
        }
        Appearance::apply(AppearanceMode::light);
        viewer->edits().exitMarkupMode();
        settle();
        app.reset();
    }
}
