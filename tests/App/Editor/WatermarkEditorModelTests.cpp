#include "App/Editor/WatermarkEditorModel.h"

#include "App/State/AppStateTestSupport.h"
#include "App/UndoManager.h"
#include "Editing/EditSaveRunner.h"
#include "Editing/ExportLog.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <atomic>
#include <gtest/gtest.h>

using namespace TestSupport;
using KeyCommand = WatermarkEditorModel::KeyCommand;

namespace {

// Goes through updateLayer as the editor would, because a new layer starts at 35, 35. The logo's
// ratio stays unknown unless a test calls setLogo.
QUuid addAt(WatermarkEditorModel& model, double x, double y)
{
    const QUuid id = model.addLogo(QStringLiteral("/logos/a.png"));
    model.updateLayer(id, [&](WatermarkLayer& l) {
        l.offsetXPercent = x;
        l.offsetYPercent = y;
    });
    return id;
}

// Lists the positions in layer order, so comparing the result checks the order of the layers as
// well.
QList<QPointF> offsets(const WatermarkEditorModel& model)
{
    QList<QPointF> out;
    for (const WatermarkLayer& l : model.layers())
        out << QPointF(l.offsetXPercent, l.offsetYPercent);
    return out;
}

} // namespace

TEST(WatermarkEditorModel, NewLayersStartTopLeftAt35AndAreSelectedAlone)
{
    WatermarkEditorModel model(QStringLiteral("/p/a.jpg"));
    const QUuid first = model.addText();
    const QUuid second = model.addText();
    ASSERT_EQ(model.layers().size(), 2);
    // Adding the second layer replaces the selection instead of extending it.
    EXPECT_EQ(model.selection(), QSet<QUuid>{second});
    EXPECT_EQ(model.selectedIndex(), 1);
    for (const WatermarkLayer& l : model.layers()) {
        EXPECT_EQ(l.kind, WatermarkLayerKind::text);
        EXPECT_EQ(l.text, QStringLiteral("水印文字"));
        EXPECT_EQ(l.anchor, WatermarkAnchor::topLeft);
        EXPECT_EQ(QPointF(l.offsetXPercent, l.offsetYPercent), QPointF(35, 35));
        EXPECT_EQ(l.sizePercent, 8);
        EXPECT_EQ(l.opacity, 100);
        EXPECT_EQ(l.colorHex, QStringLiteral("#FFFFFF"));
    }
    EXPECT_NE(first, second);
    const QUuid logo = model.addLogo(QStringLiteral("/logos/mark.png"));
    // Logos start at 20 percent, text at 8; the first is measured against the canvas width, the
    // second against its height.
    EXPECT_EQ(model.layer(logo)->sizePercent, 20);
    EXPECT_TRUE(model.layer(logo)->text.isEmpty());
    EXPECT_EQ(model.layer(logo)->imagePath, QStringLiteral("/logos/mark.png"));
}

TEST(WatermarkEditorModel, SelectedIndexNeedsExactlyOneExistingLayer)
{
    WatermarkEditorModel model(QStringLiteral("/p/a.jpg"));
    const QUuid a = model.addText();
    const QUuid b = model.addText();
    model.setSelection({});
    EXPECT_FALSE(model.selectedIndex());
    model.setSelection({a, b});
    EXPECT_FALSE(model.selectedIndex());
    // The selection may hold an id that no layer has. The index is then empty, although exactly
    // one id is selected.
    model.setSelection({QUuid::createUuid()});
    EXPECT_FALSE(model.selectedIndex());
    model.setSelection({a});
    EXPECT_EQ(model.selectedIndex(), 0);
}

// Edits name their layer by id: one for a layer that is gone reaches no
// other, and an edit that changes nothing says nothing.
TEST(WatermarkEditorModel, EditsForAGoneLayerAreDropped)
{
    WatermarkEditorModel model(QStringLiteral("/p/a.jpg"));
    const QUuid a = model.addText();
    const QUuid b = model.addText();
    model.setSelection({a});
    model.deleteSelection();
    // The spy starts after the deletion, so it counts only signals from the edits below.
    QSignalSpy changed(&model, &WatermarkEditorModel::layersChanged);
    model.updateLayer(a, [](WatermarkLayer& l) { l.text = QStringLiteral("lost"); });
    // Writes the text the layer already has; the model must notice that nothing differs and stay
    // silent.
    model.updateLayer(b, [](WatermarkLayer& l) { l.text = QStringLiteral("水印文字"); });
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(model.layers().size(), 1);
    EXPECT_EQ(model.layers().first().text, QStringLiteral("水印文字"));
    // An edit may not change the id: it is put back, while the opacity set in the same edit is
    // kept. Otherwise the selection and a running drag would lose the layer.
    model.updateLayer(b, [](WatermarkLayer& l) { l.id = QUuid::createUuid(); l.opacity = 40; });
    EXPECT_EQ(model.layers().first().id, b);
    EXPECT_EQ(model.layers().first().opacity, 40);
}

TEST(WatermarkEditorModel, DuplicateAppendsCopiesInListOrderFivePercentOnWithinTheImage)
{
    WatermarkEditorModel model(QStringLiteral("/p/a.jpg"));
    const QUuid a = addAt(model, 98, 10);
    const QUuid b = addAt(model, 20, -3);
    const QUuid c = addAt(model, 50, 50);
    // The selection is an unordered set, so the order of the copies has to come from the layer
    // list: a first, then b.
    model.setSelection({b, a});
    model.duplicateSelection();
    ASSERT_EQ(model.layers().size(), 5);
    // 98 + 5 is 103 and stops at 100, 10 + 5 is 15, and b goes from (20, -3) to (25, 2).
    EXPECT_EQ(offsets(model).mid(3), (QList<QPointF>{{100, 15}, {25, 2}}));
    // The copies become the selection, so a following drag moves them and leaves the originals
    // where they are.
    EXPECT_EQ(model.selection(), (QSet<QUuid>{model.layers()[3].id, model.layers()[4].id}));
    EXPECT_FALSE(model.selection().contains(a));
    EXPECT_EQ(model.layers()[3].imagePath, model.layers()[0].imagePath);
    EXPECT_NE(model.layers()[3].id, a);

    // With nothing selected, duplicating adds nothing.
    model.setSelection({});
    model.duplicateSelection();
    EXPECT_EQ(model.layers().size(), 5);

    // Delete keeps the others in order and empties the selection; the logo
    // caches stay.
    model.setLogo(QStringLiteral("/logos/a.png"), 0.5, QImage(4, 2, QImage::Format_ARGB32));
    model.setSelection({a, c});
    // Five layers less a and c leave b and the two copies.
    model.deleteSelection();
    ASSERT_EQ(model.layers().size(), 3);
    EXPECT_EQ(model.layers()[0].id, b);
    EXPECT_TRUE(model.selection().isEmpty());
    EXPECT_EQ(model.logoAspects().value(QStringLiteral("/logos/a.png")), 0.5);
    EXPECT_TRUE(model.logoImages().contains(QStringLiteral("/logos/a.png")));
}

TEST(WatermarkEditorModel, TwoPastesLieOnEachOtherFiveFromTheCopiedLayers)
{
    WatermarkEditorModel model(QStringLiteral("/p/a.jpg"));
    // Nothing selected: the clipboard keeps what it had; an empty clipboard pastes nothing.
    model.setSelection({});
    model.copySelection();
    EXPECT_TRUE(model.pasteClipboard().isEmpty());
    EXPECT_TRUE(model.layers().isEmpty());

    const QUuid text = model.addText();
    const QUuid logo = addAt(model, 60, 70);
    model.setSelection({text, logo});
    model.copySelection();
    model.setSelection({});
    // Copying with an empty selection must not clear the clipboard, so the two layers copied
    // before are still there.
    model.copySelection();
    EXPECT_EQ(model.clipboard().size(), 2);

    // The logo's ratio is unknown: the paste asks for it to be read, once.
    EXPECT_EQ(model.pasteClipboard(), QStringList{QStringLiteral("/logos/a.png")});
    // Reports the ratio but no preview image. Knowing the ratio is enough for the next paste to
    // ask for nothing.
    model.setLogo(QStringLiteral("/logos/a.png"), 2, std::nullopt);
    EXPECT_TRUE(model.pasteClipboard().isEmpty());
    ASSERT_EQ(model.layers().size(), 6);
    // Both pastes start from the unchanged clipboard positions: (35, 35) gives (40, 40) and (60,
    // 70) gives (65, 75) each time, not a further 5 on the second paste.
    EXPECT_EQ(offsets(model).mid(2), (QList<QPointF>{{40, 40}, {65, 75}, {40, 40}, {65, 75}}));
    // Only the layers of the latest paste are selected.
    EXPECT_EQ(model.selection(), (QSet<QUuid>{model.layers()[4].id, model.layers()[5].id}));
    EXPECT_EQ(model.clipboard().first().id, text); // the clipboard itself stays
    // A preview that cannot be made removes the entry; the ratio stays.
    EXPECT_FALSE(model.logoImages().contains(QStringLiteral("/logos/a.png")));
    EXPECT_EQ(model.logoAspects().value(QStringLiteral("/logos/a.png")), 2);
}

TEST(WatermarkEditorModel, ClicksSelectAndExtendingTogglesAndTheBandSelects)
{
    WatermarkEditorModel model(QStringLiteral("/p/a.jpg"));
    const QUuid a = addAt(model, 10, 10);
    const QUuid b = addAt(model, 60, 60);
    model.clickLayer(a, false);
    EXPECT_EQ(model.selection(), QSet<QUuid>{a});
    model.clickLayer(b, true);
    EXPECT_EQ(model.selection(), (QSet<QUuid>{a, b}));
    // Extending with a layer that is already selected takes it out and leaves the others alone.
    model.clickLayer(a, true);
    EXPECT_EQ(model.selection(), QSet<QUuid>{b});
    model.clickLayer(a, false);
    EXPECT_EQ(model.selection(), QSet<QUuid>{a});

    const QSizeF canvas(600, 400);
    struct Case {
        QPointF start, end;
        bool extend;
        QSet<QUuid> before, after;
    };
    // A band that is too small leaves the selection alone, while a real band that meets nothing
    // clears it unless extending. When extending, the hits are added to what was selected. In the
    // last case b's corner at (360, 240) lies inside the band from (300, 200) to (590, 390).
    const Case cases[] = {
        {{300, 5}, {302, 7}, false, {a}, {a}},           // 2 × 2: no band
        {{300, 5}, {303, 6}, false, {a}, {}},            // 3 × 1 meeting nothing
        {{300, 5}, {303, 6}, true, {a}, {a}},            // the same, extending
        {{0, 0}, {100, 100}, false, {b}, {a}},           // meets a (60, 40)
        {{0, 0}, {100, 100}, true, {b}, {a, b}},
        {{590, 390}, {300, 200}, false, {}, {b}},        // drawn backwards
    };
    for (const Case& c : cases) {
        model.setSelection(c.before);
        model.updateMarquee(c.start, c.start + QPointF(1, 1));
        // A different start is passed on purpose. If the model took it, the rectangle checked
        // below would begin at (-50, -50).
        model.updateMarquee(QPointF(-50, -50), c.end); // the start is kept from the first change
        ASSERT_TRUE(model.marquee());
        EXPECT_EQ(*model.marquee(), WatermarkCanvasGeometry::marqueeRect(c.start, c.end));
        model.endMarquee(c.end, c.extend, canvas);
        EXPECT_EQ(model.selection(), c.after) << c.start.x() << "," << c.end.x();
        // Ending the band must clear it, or the next pass would keep the old start.
        EXPECT_FALSE(model.marquee());
    }
}

TEST(WatermarkEditorModel, DraggingMovesTheSelectionOrTheDraggedLayerAlone)
{
    const QSizeF canvas(600, 400);
    WatermarkEditorModel model(QStringLiteral("/p/a.jpg"));
    const QUuid a = addAt(model, 95, 10);
    const QUuid b = addAt(model, 20, 10);
    const QUuid c = addAt(model, 50, 50);

    model.setSelection({a, b});
    // b is part of the selection, so dragging it moves a as well.
    model.moveLayers(b, {30, 0}, canvas);
    model.moveLayers(b, {60, 20}, canvas); // from the origins, not cumulative
    // 60 of 600 is 10 percent and 20 of 400 is 5, so b goes from (20, 10) to (30, 15). Adding up
    // both calls would have given 35 for x. a is stopped at 100 by itself and does not hold b
    // back.
    EXPECT_EQ(offsets(model), (QList<QPointF>{{100, 15}, {30, 15}, {50, 50}}));
    model.endMove();
    EXPECT_FALSE(model.isMoving());

    // An unselected layer moves alone and becomes the selection.
    model.moveLayers(c, {-60, -40}, canvas);
    EXPECT_EQ(model.selection(), QSet<QUuid>{c});
    EXPECT_EQ(offsets(model), (QList<QPointF>{{100, 15}, {30, 15}, {40, 40}}));
    // A layer deleted mid-drag is skipped.
    model.deleteSelection();
    model.moveLayers(c, {-120, -80}, canvas);
    EXPECT_EQ(model.layers().size(), 2);
    model.endMove();

    // An empty canvas moves nothing.
    model.setSelection({a});
    // A width of 0 would mean dividing by zero when points are turned into percent.
    model.moveLayers(a, {-60, 0}, {0, 400});
    EXPECT_EQ(model.layers()[0].offsetXPercent, 100);

    // Resize and rotate select their layer, even one that is gone.
    const QUuid gone = QUuid::createUuid();
    model.rotateLayer(gone, {0, 0}, canvas);
    EXPECT_EQ(model.selection(), QSet<QUuid>{gone});
    // b stands at (180, 60) and is 120 wide, so the pointer is 820 along its axis. 20 × 820 / 120
    // is about 137, cut to the limit of 100.
    model.resizeLayer(b, {1000, 0}, canvas);
    EXPECT_EQ(model.selection(), QSet<QUuid>{b});
    EXPECT_EQ(model.layer(b)->sizePercent, 100);
    model.rotateLayer(a, {0, 0}, canvas);
    // a begins at (600, 60), so the canvas corner lies to the left of its centre and a little
    // above it, which is between 270 and 360 degrees.
    EXPECT_GT(model.layer(a)->rotation, 270);
}

TEST(WatermarkEditorModel, KeyTable)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool repeat, textFocused;
        KeyCommand expected;
    };
    // Copy and paste need Ctrl or Meta, and extra Shift or Alt does not matter. Backspace and
    // Delete work with any of the listed modifiers, but a repeat from a held key is swallowed, so
    // holding it deletes once. While a text field has the focus the keys belong to it, and the
    // answer is none.
    const Case cases[] = {
        {Qt::Key_C, Qt::ControlModifier, false, false, KeyCommand::copy},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, false, false, KeyCommand::copy},
        {Qt::Key_C, Qt::MetaModifier, false, false, KeyCommand::copy},
        {Qt::Key_V, Qt::ControlModifier, false, false, KeyCommand::paste},
        {Qt::Key_V, Qt::MetaModifier | Qt::AltModifier, false, false, KeyCommand::paste},
        {Qt::Key_C, Qt::NoModifier, false, false, KeyCommand::none},
        {Qt::Key_C, Qt::AltModifier, false, false, KeyCommand::none},
        {Qt::Key_X, Qt::ControlModifier, false, false, KeyCommand::none},
        {Qt::Key_Backspace, Qt::NoModifier, false, false, KeyCommand::deleteSelection},
        {Qt::Key_Delete, Qt::ShiftModifier, false, false, KeyCommand::deleteSelection},
        {Qt::Key_Backspace, Qt::ControlModifier | Qt::AltModifier, false, false, KeyCommand::deleteSelection},
        {Qt::Key_Delete, Qt::NoModifier, true, false, KeyCommand::swallow},
        {Qt::Key_C, Qt::ControlModifier, false, true, KeyCommand::none},
        {Qt::Key_Delete, Qt::NoModifier, false, true, KeyCommand::none},
        {Qt::Key_Return, Qt::NoModifier, false, false, KeyCommand::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WatermarkEditorModel::decide({c.key, c.modifiers, c.repeat}, c.textFocused), c.expected)
            << c.key << " " << int(c.modifiers);
}

namespace {

// A save whose exporter waits until the test lets it finish.
class ModelSaveTest : public TrashHomeFixture {
protected:
    // Set by the test while the exporter polls it on another thread, hence atomic.
    std::atomic_bool release{false};
    // Adds up the layers handed to the exporter, not the number of saves.
    std::atomic_int exports{0};
    EditSaveRunner runner;
    // The lambda looks the database up when it is called; the log member itself is constructed
    // before SetUp runs.
    ExportLog log{[this]() -> DatabaseManager& { return *database; }};
    std::unique_ptr<AppState> state;
    QString folder;

    void SetUp() override
    {
        TrashHomeFixture::SetUp();
        folder = makeFolder(QStringLiteral("photos"), {QStringLiteral("a.jpg")});
        state = std::make_unique<AppState>(dependencies());
        state->setUndoManager(&undo);
        // The state must be showing the folder, so that the reload after a save can bring the new
        // file into the displayed images.
        navigateAndWait(*state, folder);
    }
    void TearDown() override
    {
        // The order matters. An exporter still waiting would never return without the flag, and
        // the runner and the log must be done before the state that a save reports to is
        // destroyed.
        release = true;
        runner.shutdown();
        log.waitForDone();
        state.reset();
        TrashHomeFixture::TearDown();
    }

    WatermarkEditorModel::Exporter exporter(EditSaveResult result)
    {
        // Captures the result by value, so it stays valid for as long as the exporter is kept. The
        // fixture is captured by pointer and has to outlive the save, which TearDown sees to.
        return [this, result](const QString&, const QList<WatermarkLayer>& layers, EditSaveMode,
                              const CancellationToken&, ExportLog&) {
            exports += int(layers.size());
            while (!release)
                QThread::msleep(2);
            // The file is really written, so that the folder reload can find it. A result without
            // an output path leaves the disk alone.
            if (result.outputPath)
                TestSupport::writeFile(*result.outputPath);
            return result;
        };
    }
};

} // namespace

// A save that outlives its window still registers its undo, reports and
// reloads; the window's own signals go with the window.
TEST_F(ModelSaveTest, ASaveOutlivingItsModelStillRegistersTheUndo)
{
    // Held by pointer so that the test can destroy the model in the middle of the save.
    auto model = std::make_unique<WatermarkEditorModel>(folder + QStringLiteral("/a.jpg"));
    const QString output = folder + QStringLiteral("/a-水印.jpg");
    model->setExporter(exporter(EditSaveResult::written(output)));
    EXPECT_FALSE(model->save(EditSaveMode::copy, runner, *state, log)); // no layers
    model->addText();
    model->addText();
    ASSERT_TRUE(model->save(EditSaveMode::copy, runner, *state, log));
    EXPECT_TRUE(model->isSaving());
    EXPECT_FALSE(model->canSave());
    // A second save is refused while the first is running, even though there are layers to save.
    EXPECT_FALSE(model->save(EditSaveMode::copy, runner, *state, log));
    model->addText(); // not part of the running save
    // The exporter is still waiting at this point, so the model is certain to be gone before the
    // save finishes.
    model.reset();
    release = true;
    ASSERT_TRUE(waitUntil([&] { return state->statusMessage().has_value(); }));
    // Two layers, not three: save took its own copy of the list, and the one added afterwards did
    // not reach the exporter.
    EXPECT_EQ(exports.load(), 2);
    EXPECT_EQ(*state->statusMessage(), QStringLiteral("已另存副本：a-水印.jpg，Ctrl+Z 撤销"));
    EXPECT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("添加水印"));
    // The reload finishes at a time of its own after the status message, so the new file is waited
    // for separately.
    ASSERT_TRUE(waitUntil([&] {
        for (const ImageRecord& r : state->displayedImages()) {
            if (r.filename == QStringLiteral("a-水印.jpg"))
                return true;
        }
        return false;
    }));
}

TEST_F(ModelSaveTest, AFailureIsReportedToTheWindowWithoutUndoOrReload)
{
    WatermarkEditorModel model(folder + QStringLiteral("/a.jpg"));
    model.setExporter(exporter(EditSaveResult::failure(QStringLiteral("解码失败"))));
    model.addText();
    QSignalSpy failed(&model, &WatermarkEditorModel::saveFailed);
    QSignalSpy finished(&model, &WatermarkEditorModel::saveFinished);
    // Released in advance, because this test needs nothing to happen during the save and the
    // exporter can return at once.
    release = true;
    ASSERT_TRUE(model.save(EditSaveMode::overwrite, runner, *state, log));
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.first().first().toString(), QStringLiteral("解码失败"));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(model.isSaving());
    // The layers are still there after the failure, so the user can try again.
    EXPECT_TRUE(model.canSave());
    // Nothing was written, so there must be nothing to undo and no message of success in the app
    // state.
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(state->statusMessage().has_value());
}
