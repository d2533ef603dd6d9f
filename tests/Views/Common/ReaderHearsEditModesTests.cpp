#include "Views/Common/ReaderHearsEditSupport.h"

#include "App/Theme/ThemeKind.h"
#include "App/Viewer/ImageCanvasState.h"
#include "App/Viewer/ViewerTexts.h"
#include "Views/Viewer/AdjustPanelView.h"
#include "Views/Viewer/CropBarView.h"
#include "Views/Viewer/MarkupOverlayView.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <algorithm>

// Focused, the markup layer tells its keys; each Space places a new mark,
// over the one placed before too, and is answered with the mark and where,
// the same words again included; a mark that goes takes its words with it. Delete and Ctrl+Z, which the keys name, work
// from the layer.
TEST_F(ReaderHearsEditTest, TheMarkupLayerTellsItsKeysAndWhereSpacePlacedAMark)
{
    const struct {
        SettingsManager::AppLanguage language;
        const char* keys;
        const char* arrow;
        const char* rectangle;
    } languages[] = {
        {SettingsManager::AppLanguage::en,
         "Space places the chosen tool's mark in the middle of the image (\"Text\" opens a field to type in), "
         "Delete removes the selected mark, Ctrl+Z undoes the last mark, Enter saves, Esc cancels",
         "Arrow placed at 320, 240", "Rectangle placed at 320, 240"},
        {SettingsManager::AppLanguage::zhHant,
         "空白鍵在圖片中央放置所選工具的標註（文字會開啟輸入框），Delete 刪除選取的標註，Ctrl+Z 復原上一個標註，"
         "Enter 儲存，Esc 取消",
         "箭頭已放置，位於 320，240", "矩形已放置，位於 320，240"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(int(l.language));
        AccessibilityTest::Listener listener;
        startIn(l.language);
        ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
        ASSERT_TRUE(viewer);
        listener.clear();
        viewer->edits().enterMarkupMode();
        settle();
        MarkupOverlayView* layer = viewer->markupOverlay();
        ASSERT_EQ(QApplication::focusWidget(), layer);
        const auto focused = listener.last(QAccessible::Focus, layer);
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->description, QString::fromUtf8(l.keys));
        EXPECT_EQ(of(layer)->text(QAccessible::Description), QString::fromUtf8(l.keys));

        const ImageCanvasState& canvas = viewer->canvasState();
        const auto space = [&](const char* heard) {
            const QList<MarkupAnnotation> before = canvas.markupAnnotations();
            listener.clear();
            QTest::keyClick(layer, Qt::Key_Space);
            settle();
            // A new mark, the ones there before (under the new one too) as they were.
            ASSERT_EQ(canvas.markupAnnotations().size(), before.size() + 1) << heard;
            EXPECT_EQ(canvas.markupAnnotations().mid(0, before.size()), before) << heard;
            const auto told = listener.last(QAccessible::DescriptionChanged, layer);
            ASSERT_TRUE(told) << heard;
            EXPECT_EQ(told->description, QString::fromUtf8(heard));
            EXPECT_EQ(QApplication::focusWidget(), layer);
        };
        space(l.arrow);
        viewer->canvasState().setMarkupTool(MarkupTool::rectangle);
        space(l.rectangle);
        space(l.rectangle); // the same mark again is news too
        ASSERT_EQ(canvas.markupAnnotations().size(), 3);

        // Delete removes the selected rectangle, and its words go with it.
        QTest::keyClick(layer, Qt::Key_Delete);
        settle();
        ASSERT_EQ(canvas.markupAnnotations().size(), 2);
        EXPECT_EQ(of(layer)->text(QAccessible::Description), QString());
        QTest::keyClick(layer, Qt::Key_Z, Qt::ControlModifier);
        settle();
        EXPECT_EQ(canvas.markupAnnotations().size(), 1);
        viewer->edits().exitMarkupMode();
        settle();
        app.reset();
    }
}

// A save in any mode leaves the other modes' hidden bars as they are: no
// control of theirs is switched off and on or renamed while it runs, and
// each shows the state of the moment as its mode opens again.
TEST_F(ReaderHearsEditTest, NoHiddenEditBarSpeaksWhileAnEditIsSaved)
{
    startIn(SettingsManager::AppLanguage::en);
    settings->setEditSaveBehavior(SettingsManager::EditSaveBehavior::copy);
    ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
    ASSERT_TRUE(viewer);
    ImageCanvasState& canvas = viewer->canvasState();
    ViewerEditController& edits = viewer->edits();
    const QList<QWidget*> bars{viewer->cropBar(), viewer->adjustPanel(), viewer->markupBar()};

    // The mode's own bar closes as its save ends; the others stay hidden throughout.
    const struct {
        const char* mode;
        QWidget* own;
        std::function<void()> edit;
        std::function<void()> save;
    } saves[] = {
        {"crop", viewer->cropBar(),
         [&] {
             edits.enterCropMode();
             QTest::keyClick(viewer->cropOverlay(), Qt::Key_Down);
             QTest::keyClick(viewer->cropOverlay(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
         },
         [&] { edits.applyCrop(); }},
        {"adjust", viewer->adjustPanel(),
         [&] {
             edits.enterAdjustMode();
             ImageAdjustments a = canvas.adjustments();
             a.brightness = 0.2;
             canvas.setAdjustments(a);
         },
         [&] { edits.applyAdjustments(); }},
        {"markup", viewer->markupBar(),
         [&] {
             edits.enterMarkupMode();
             settle();
             QTest::keyClick(viewer->markupOverlay(), Qt::Key_Space);
         },
         [&] { edits.applyMarkup(); }},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.mode);
        // The save before lists its copy and shows the picture anew.
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning() && !canvas.isLoading(); }));
        settle();
        s.edit();
        settle();
        ASSERT_TRUE(edits.isEditing());
        AccessibilityTest::Listener listener;
        int ended = 0;
        const QMetaObject::Connection c = QObject::connect(&canvas, &ImageCanvasState::isSavingChanged, [&] {
            if (!canvas.isSaving())
                ++ended;
        });
        s.save();
        const bool saved = waitUntil([&] { return ended == 1 && !edits.isEditing(); });
        QObject::disconnect(c);
        ASSERT_TRUE(saved);
        settle();
        QStringList heard;
        for (const AccessibilityTest::Listener::Heard& h : listener.heard()) {
            auto* part = qobject_cast<QWidget*>(h.object);
            if (h.shown || !part || h.type == QAccessible::ObjectHide)
                continue;
            for (QWidget* bar : bars) {
                if (bar != s.own && (bar == part || bar->isAncestorOf(part)))
                    heard << QStringLiteral("%1 0x%2 '%3'")
                                 .arg(QString::fromLatin1(bar->metaObject()->className()))
                                 .arg(int(h.type), 0, 16)
                                 .arg(h.name);
            }
        }
        EXPECT_EQ(heard.join(QStringLiteral("; ")).toStdString(), "");
    }

    // Opened again after the others' saves, each bar shows what is true now.
    ASSERT_TRUE(waitUntil([&] { return !state->isScanning() && !canvas.isLoading(); }));
    settle();
    edits.enterAdjustMode();
    settle();
    EXPECT_TRUE(viewer->adjustPanel()->applyButton()->isVisible());
    EXPECT_EQ(viewer->adjustPanel()->applyButton()->text(), Localization::text("应用"));
    EXPECT_FALSE(viewer->adjustPanel()->applyButton()->isEnabled()) << "nothing to apply yet";
    EXPECT_TRUE(viewer->adjustPanel()->slider(Localization::text("亮度"))->isEnabled());
    edits.exitAdjustMode();
    edits.enterMarkupMode();
    settle();
    QWidget* done = viewer->markupBar()->control(Localization::text("完成"));
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->isEnabled()) << "no mark yet";
    EXPECT_TRUE(viewer->markupBar()->control(Localization::text("取消"))->isEnabled());
    edits.exitMarkupMode();
    edits.enterCropMode();
    settle();
    EXPECT_EQ(viewer->cropBar()->hint()->text(), Localization::text("拖动框选裁剪范围"));
    EXPECT_TRUE(viewer->cropBar()->cancelButton()->isEnabled());
    edits.cancelCrop();
}

// An arrow on the angle slider asks how to fill the corners first; as the
// question gives the keys back the slider is heard with the angle the arrow
// chose, never with the angle of before, and keeps it.
TEST_F(ReaderHearsEditTest, TheAngleSliderIsHeardWithItsNewAngleAfterTheCornersQuestion)
{
    AccessibilityTest::Listener listener;
    startIn(SettingsManager::AppLanguage::zhHant);
    ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
    ASSERT_TRUE(viewer);
    viewer->edits().enterAdjustMode();
    settle();
    QSlider* angle = viewer->adjustPanel()->angleSlider();
    angle->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), angle);
    ASSERT_EQ(angle->value(), 0);

    // The question as a reader answers it: Space on "Keep Whole Image".
    qsizetype asked = -1;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible() || asked >= 0)
            return;
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
            if (b->text() != Localization::text("保留完整画面"))
                continue;
            asked = listener.heard().size();
            b->setFocus(Qt::TabFocusReason);
            QTest::keyClick(b, Qt::Key_Space);
            QTimer::singleShot(0, window, [this] { QApplication::setActiveWindow(window); });
            return;
        }
    });
    answer.start();
    QTest::keyClick(angle, Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return asked >= 0 && !QApplication::activeModalWidget(); }));
    answer.stop();
    QApplication::setActiveWindow(window);
    settle();

    EXPECT_EQ(viewer->canvasState().adjustments().rotationDegrees, 1);
    EXPECT_TRUE(viewer->canvasState().hasChosenRotationMode());
    EXPECT_EQ(angle->value(), 1);
    EXPECT_EQ(QApplication::focusWidget(), angle);
    QStringList heard;
    for (qsizetype i = asked; i < listener.heard().size(); ++i) {
        const AccessibilityTest::Listener::Heard& h = listener.heard()[i];
        if (h.object == angle)
            heard << QStringLiteral("0x%1 %2").arg(int(h.type), 0, 16).arg(h.number.toString());
    }
    ASSERT_FALSE(heard.isEmpty()) << "the keys came back unheard";
    for (const QString& h : heard)
        EXPECT_TRUE(h.endsWith(QStringLiteral(" 1"))) << heard.join(QStringLiteral("; ")).toStdString();
    viewer->edits().exitAdjustMode();
}

// An edit saved as a copy, newest first, puts the copy before the picture:
// after the save, the first thing heard of where the keys are (a focus, a
// new name or place) is the picture with its place counting the copy, and
// the keys land on it once. Saved at once and through the question, from
// each mode.
TEST_F(ReaderHearsEditTest, AfterACopyIsSavedThePictureIsFirstHeardWithItsNewPlace)
{
    AccessibilityTest::Listener listener;
    startIn(SettingsManager::AppLanguage::en);
    for (const auto& [name, seconds] : {std::pair{"a.jpg", 2000}, std::pair{"clip.mp4", 1000}}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds), QFileDevice::FileModificationTime));
    }
    state->setSortKey(AppState::SortKey::ModifiedAt);
    state->setSortAscending(false);
    state->reload();
    ASSERT_TRUE(waitUntil([&] { return !state->isScanning(); }));
    ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
    ASSERT_TRUE(viewer);
    ASSERT_EQ(viewer->shownPosition(), ViewerTexts::positionText(0, 2));
    ImageCanvasState& canvas = viewer->canvasState();
    ViewerEditController& edits = viewer->edits();

    const struct {
        const char* what;
        bool asked;
        std::function<void()> edit;
        std::function<void()> save;
    } saves[] = {
        {"crop", false,
         [&] {
             edits.enterCropMode();
             settle();
             QTest::keyClick(viewer->cropOverlay(), Qt::Key_Down);
             QTest::keyClick(viewer->cropOverlay(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
         },
         [&] { QTest::keyClick(viewer->cropOverlay(), Qt::Key_Return); }},
        {"crop, through the question", true,
         [&] {
             edits.enterCropMode();
             settle();
             QTest::keyClick(viewer->cropOverlay(), Qt::Key_Down);
             QTest::keyClick(viewer->cropOverlay(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
         },
         [&] { QTest::keyClick(viewer->cropOverlay(), Qt::Key_Return); }},
        {"adjust", false,
         [&] {
             edits.enterAdjustMode();
             ImageAdjustments a = canvas.adjustments();
             a.brightness = 0.2;
             canvas.setAdjustments(a);
         },
         [&] { edits.applyAdjustments(); }},
        {"markup", false,
         [&] {
             edits.enterMarkupMode();
             settle();
             QTest::keyClick(viewer->markupOverlay(), Qt::Key_Space);
         },
         [&] { edits.applyMarkup(); }},
    };
    qsizetype copies = 0;
    for (const auto& s : saves) {
        SCOPED_TRACE(s.what);
        settings->setEditSaveBehavior(s.asked ? SettingsManager::EditSaveBehavior::ask
                                              : SettingsManager::EditSaveBehavior::copy);
        s.edit();
        settle();
        ASSERT_TRUE(edits.isEditing());
        // The question as a reader answers it: "Save a Copy" with Space.
        QSet<const QObject*> question;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible())
                return;
            question << box;
            for (QObject* part : box->findChildren<QObject*>())
                question << part;
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
                if (b->text() != Localization::text("另存副本"))
                    continue;
                b->setFocus(Qt::TabFocusReason);
                QTest::keyClick(b, Qt::Key_Space);
                // The window manager gives the window its keys back on a later turn.
                QTimer::singleShot(0, window, [this] { QApplication::setActiveWindow(window); });
                return;
            }
        });
        if (s.asked)
            answer.start();
        listener.clear();
        s.save();
        ++copies;
        ASSERT_TRUE(waitUntil([&] {
            return !canvas.isSaving() && !edits.isEditing() && !QApplication::activeModalWidget()
                   && state->displayedImages().size() == 2 + copies;
        }));
        answer.stop();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning(); }));
        settle();

        const QString place = ViewerTexts::positionText(copies, 2 + copies);
        QStringList trail;
        std::optional<AccessibilityTest::Listener::Heard> first;
        int landings = 0;
        for (const AccessibilityTest::Listener::Heard& h : listener.heard()) {
            if (question.contains(h.object))
                continue;
            const bool onPicture = h.object == viewer->canvas();
            const bool told = h.type == QAccessible::Focus
                              || (onPicture
                                  && (h.type == QAccessible::NameChanged || h.type == QAccessible::DescriptionChanged));
            if (!told)
                continue;
            trail << QStringLiteral("0x%1 %2 \"%3\" \"%4\"%5")
                         .arg(int(h.type), 0, 16)
                         .arg(QString::fromLatin1(h.object ? h.object->metaObject()->className() : "?"), h.name,
                              h.description, h.shown ? QString() : QStringLiteral(" hidden"));
            if (!first)
                first = h;
            if (h.type == QAccessible::Focus) {
                landings += onPicture ? 1 : 0;
                EXPECT_TRUE(h.shown) << trail.join(QStringLiteral("; ")).toStdString();
            }
        }
        const std::string heard = trail.join(QStringLiteral("; ")).toStdString();
        ASSERT_TRUE(first) << "nothing heard";
        EXPECT_EQ(first->object, viewer->canvas()) << heard;
        EXPECT_EQ(first->name, QStringLiteral("a.jpg")) << heard;
        EXPECT_EQ(first->description, place) << heard;
        EXPECT_EQ(landings, 1) << heard;
        EXPECT_EQ(QApplication::focusWidget(), viewer->canvas()) << heard;
        EXPECT_EQ(of(viewer->canvas())->text(QAccessible::Description), place);
        EXPECT_EQ(viewer->shownPosition(), place);
    }
}

// A crop saved over the picture gives it the newest time, and its undo
// (Ctrl+Z on the picture) puts back the original with its own. Sorted by
// date either way, or by name where nothing moves, whatever is heard of
// where the keys are is the picture with its place after the change, never
// the place before; the save lands the keys once, the undo leaves them where
// they are (heard when the place moves); and the folder's listing after each
// lists the picture once and moves it no more.
TEST_F(ReaderHearsEditTest, AfterASaveOverThePictureOrItsUndoThePlaceHeardFirstIsTheNewOne)
{
    AccessibilityTest::Listener listener;
    startIn(SettingsManager::AppLanguage::en);
    writePicture(folder + QStringLiteral("/b.jpg"));
    settings->setEditSaveBehavior(SettingsManager::EditSaveBehavior::overwrite);
    const struct {
        const char* what;
        AppState::SortKey key;
        bool ascending;
        qsizetype before; // the picture's page before the save, and after its undo
        qsizetype saved;  // after the save
    } orders[] = {
        {"newest first", AppState::SortKey::ModifiedAt, false, 1, 0},
        {"oldest first", AppState::SortKey::ModifiedAt, true, 1, 2},
        {"by name", AppState::SortKey::Filename, true, 0, 0},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.what);
        for (const auto& [name, seconds] :
             {std::pair{"clip.mp4", 1000}, std::pair{"a.jpg", 2000}, std::pair{"b.jpg", 3000}}) {
            QFile file(folder + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds), QFileDevice::FileModificationTime));
        }
        state->setSortKey(order.key);
        state->setSortAscending(order.ascending);
        state->reload();
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning() && state->displayedImages().size() == 3; }));
        ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
        ASSERT_TRUE(viewer);
        ASSERT_EQ(viewer->shownPosition(), ViewerTexts::positionText(order.before, 3));
        ImageCanvasState& canvas = viewer->canvasState();
        ViewerEditController& edits = viewer->edits();

        // What a reader hears from where the keys are (a focus anywhere, the
        // picture's name or place): heard at all or not, every word of it
        // the picture with `place`, and the keys landing `wantedLandings` times.
        auto told = [&](const QString& place, bool heardAtAll, int wantedLandings) {
            QStringList trail;
            int landings = 0;
            for (const AccessibilityTest::Listener::Heard& h : listener.heard()) {
                const bool onPicture = h.object == viewer->canvas();
                if (h.type != QAccessible::Focus
                    && !(onPicture && (h.type == QAccessible::NameChanged || h.type == QAccessible::DescriptionChanged)))
                    continue;
                trail << QStringLiteral("0x%1 %2 \"%3\" \"%4\"")
                             .arg(int(h.type), 0, 16)
                             .arg(QString::fromLatin1(h.object ? h.object->metaObject()->className() : "?"), h.name,
                                  h.description);
                EXPECT_TRUE(onPicture && h.name == QStringLiteral("a.jpg") && h.description == place) << trail.last().toStdString();
                landings += h.type == QAccessible::Focus ? 1 : 0;
            }
            const std::string heard = trail.join(QStringLiteral("; ")).toStdString();
            EXPECT_EQ(!trail.isEmpty(), heardAtAll) << heard;
            EXPECT_EQ(landings, wantedLandings) << heard;
            EXPECT_EQ(QApplication::focusWidget(), viewer->canvas()) << heard;
            EXPECT_EQ(viewer->shownPosition(), place);
            EXPECT_EQ(of(viewer->canvas())->text(QAccessible::Description), place);
        };
        auto listedOnce = [&] {
            int count = 0;
            for (const ImageRecord& r : state->displayedImages())
                count += r.filename == QStringLiteral("a.jpg") ? 1 : 0;
            return count;
        };

        edits.enterCropMode();
        settle();
        QTest::keyClick(viewer->cropOverlay(), Qt::Key_Down);
        QTest::keyClick(viewer->cropOverlay(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        listener.clear();
        QTest::keyClick(viewer->cropOverlay(), Qt::Key_Return);
        // The save's own listing, then one as the watcher's would be.
        ASSERT_TRUE(waitUntil([&] {
            return !canvas.isSaving() && !edits.isEditing() && !state->isScanning() && !canvas.isLoading();
        }));
        state->reload();
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning(); }));
        settle();
        told(ViewerTexts::positionText(order.saved, 3), true, 1);
        EXPECT_EQ(listedOnce(), 1);
        EXPECT_NE(state->viewerImage()->width.value_or(640), 640) << "the crop's width, from the listing";

        listener.clear();
        QTest::keyClick(viewer->canvas(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] {
            return state->viewerImage()->width == 640 && !state->isScanning() && !canvas.isLoading();
        }));
        state->reload();
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning(); }));
        settle();
        // Heard when its place moves back; the keys stay where they are.
        told(ViewerTexts::positionText(order.before, 3), order.saved != order.before, 0);
        EXPECT_EQ(listedOnce(), 1);

        QTest::keyClick(viewer->canvas(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !viewer->isVisible(); }));
        settle();
    }
}

// A crop saved as a copy renames nothing out of sight, in every look and in
// light and dark: the edit bars of the other modes, the browser's bars
// under the viewer and their buttons keep their words while the copy is
// written and listed; they catch up as they show.
TEST_F(ReaderHearsEditTest, ACropSavedAsACopyRenamesNothingOutOfSight)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        for (AppearanceMode look : {AppearanceMode::light, AppearanceMode::dark}) {
            SCOPED_TRACE(rawValue(theme).toStdString() + (look == AppearanceMode::dark ? " dark" : " light"));
            Appearance::apply(look);
            AccessibilityTest::Listener listener;
            startIn(SettingsManager::AppLanguage::en, theme);
            settings->setEditSaveBehavior(SettingsManager::EditSaveBehavior::copy);
            ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
            ASSERT_TRUE(viewer);
            ViewerEditController& edits = viewer->edits();
            edits.enterCropMode();
            settle();
            QTest::keyClick(viewer->cropOverlay(), Qt::Key_Down);
            QTest::keyClick(viewer->cropOverlay(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
            settle();
            listener.clear();
            QTest::keyClick(viewer->cropOverlay(), Qt::Key_Return);
            ASSERT_TRUE(waitUntil([&] {
                return !viewer->canvasState().isSaving() && !edits.isEditing() && !state->isScanning()
                       && state->displayedImages().size() == 3 && !viewer->canvasState().isLoading();
            }));
            settle();
            QStringList hidden;
            for (const QString& line : AccessibilityTest::heardFromHiddenParts(listener, window)) {
                if (line.startsWith(QStringLiteral("0x800c ")) || line.startsWith(QStringLiteral("0x800d ")))
                    hidden << line;
            }
            EXPECT_TRUE(hidden.isEmpty()) << hidden.size() << " of " << listener.heard().size()
                                          << " events from hidden parts:\n"
                                          << hidden.join(QLatin1Char('\n')).toStdString();
            app.reset();
            QDir(folder).removeRecursively();
        }
    }
}

// A label's field is named and tells its keys. Return, keypad Enter and
// Escape end the typing on the markup layer, not on the picture under it,
// with one focus event; Tab goes on to the markup bar and stays there. Each
// way the label keeps what was typed and the mode stays.
TEST_F(ReaderHearsEditTest, ALabelsFieldEndsWhereItsKeySaysHeardOnce)
{
    AccessibilityTest::Listener listener;
    startIn(SettingsManager::AppLanguage::en);
    ImageViewerView* viewer = showInViewer(QStringLiteral("a.jpg"));
    ASSERT_TRUE(viewer);
    viewer->edits().enterMarkupMode();
    settle();
    MarkupOverlayView* layer = viewer->markupOverlay();
    ASSERT_EQ(QApplication::focusWidget(), layer);
    viewer->canvasState().setMarkupTool(MarkupTool::text);
    const ImageCanvasState& canvas = viewer->canvasState();

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
        const char* lands; // the accessible name the keys land on
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, "Return", "Markup"},
        {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter", "Markup"},
        {Qt::Key_Escape, Qt::NoModifier, "Escape", "Markup"},
        {Qt::Key_Tab, Qt::NoModifier, "Tab", "Text"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab", "Markup"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layer->setFocus(Qt::TabFocusReason);
        QTest::keyClick(layer, Qt::Key_Space);
        settle();
        QLineEdit* field = layer->textField();
        ASSERT_TRUE(field);
        ASSERT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(of(field)->text(QAccessible::Name), QStringLiteral("Text label"));
        EXPECT_EQ(of(field)->text(QAccessible::Description), QStringLiteral("Enter or Esc finishes typing"));
        const QString typed = QStringLiteral("Label %1").arg(++n);
        QTest::keyClicks(field, typed);

        listener.clear();
        QTest::keyClick(field, c.key, c.modifiers);
        settle();
        QWidget* now = QApplication::focusWidget();
        ASSERT_TRUE(now);
        EXPECT_EQ(of(now)->text(QAccessible::Name), QString::fromLatin1(c.lands));
        EXPECT_TRUE(viewer->isAncestorOf(now));
        QStringList focused;
        for (const auto& h : listener.heard()) {
            if (h.type == QAccessible::Focus)
                focused << h.name;
        }
        EXPECT_EQ(focused, QStringList{QString::fromLatin1(c.lands)});
        EXPECT_TRUE(canvas.isMarkingUp());
        EXPECT_FALSE(canvas.markupEditingID());
        const QList<MarkupAnnotation>& marks = canvas.markupAnnotations();
        EXPECT_TRUE(std::any_of(marks.cbegin(), marks.cend(), [&](const MarkupAnnotation& a) { return a.text == typed; }));
    }
    viewer->edits().exitMarkupMode();
    settle();
}

// Tab from each edit mode's home goes round the controls that show in the
// order they stand on the screen, in every look, and comes back; Shift+Tab
// goes the same way back. Crop and markup have something to apply, so their
// apply buttons take part; the adjust panel's rows are walked elsewhere.
TEST_F(ReaderHearsEditTest, TabGoesRoundEachEditModeInScreenOrderInEveryLook)
{
    const QString picture = QStringLiteral("a.jpg");
    const QStringList crop{"Crop area", "Cancel", "Apply Crop"};
    const QStringList markup{"Markup", "Arrow", "Red", "Width", "Undo", "Cancel", "Done"};
    const struct {
        ThemeKind look;
        QStringList around; // after the mode's bar: the bars on top, the sidebar, the picture
    } looks[] = {
        {ThemeKind::classic, {"Hide Sidebar", "Back", "Sidebar", picture}},
        {ThemeKind::aurora, {"Close", "Minimize", "Maximize", "Back", "Sidebar", picture}},
        {ThemeKind::pop, {"Close", "Minimize", "Maximize", "Back", "Sidebar", picture}},
        // Clay's back button is named after the folder it goes back to.
        {ThemeKind::clay, {"Close", "Minimize", "Maximize", "Pictures", "Sidebar", picture}},
    };
    const auto round = [](QWidget* home, bool backwards) {
        home->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        QStringList names{of(home)->text(QAccessible::Name)};
        QStringList hidden;
        for (int step = 0; step < 60; ++step) {
            QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == home)
                break;
            if (!now->isVisible())
                hidden << of(now)->text(QAccessible::Name);
            names << of(now)->text(QAccessible::Name);
        }
        EXPECT_EQ(QApplication::focusWidget(), home) << names.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QStringLiteral(" | ")).toStdString();
        return names;
    };
    for (const auto& l : looks) {
        SCOPED_TRACE(rawValue(l.look).toStdString());
        startIn(SettingsManager::AppLanguage::en, l.look);
        ImageViewerView* viewer = showInViewer(picture);
        ASSERT_TRUE(viewer);
        for (const bool marking : {false, true}) {
            SCOPED_TRACE(marking ? "markup" : "crop");
            QWidget* home = nullptr;
            if (marking) {
                viewer->edits().enterMarkupMode();
                settle();
                home = viewer->markupOverlay();
            } else {
                viewer->edits().enterCropMode();
                settle();
                home = viewer->cropOverlay();
            }
            ASSERT_EQ(QApplication::focusWidget(), home);
            // Something to apply: a mark, or the whole picture selected.
            QTest::keyClick(home, marking ? Qt::Key_Space : Qt::Key_Right);
            settle();
            const QStringList expected = (marking ? markup : crop) + l.around;
            const QStringList forward = round(home, false);
            EXPECT_EQ(forward.join(QStringLiteral(" | ")).toStdString(), expected.join(QStringLiteral(" | ")).toStdString());
            QStringList backward = round(home, true);
            std::reverse(backward.begin() + 1, backward.end());
            EXPECT_EQ(backward, forward);
            QTest::keyClick(home, Qt::Key_Escape);
            settle();
            EXPECT_FALSE(viewer->edits().isEditing());
        }
        app.reset();
    }
}
