// Renders the viewer's crop mode offscreen for looking at, light and dark:
// the selection with its size label above, and below when it touches the
// top; the crop bar while saving; the save and rotation prompts; a long
// Chinese name after leaving the mode; markup's layer focused after Space.
// Usage: render_editmodes OUTPUT_FOLDER [en|zh_Hant]

#include "ToolSupport.h"

#include "App/Editor/ViewerEditController.h"
#include "App/Theme/LumvexTheme.h"
#include "Views/Common/AlertPresenter.h"
#include "Views/MainWindow/Shell/MainWindow.h"
#include "Views/Viewer/CropOverlayView.h"
#include "Views/Viewer/AdjustPanelView.h"
#include "Views/Viewer/MarkupOverlayView.h"
#include "Views/Viewer/MarkupToolbarView.h"
#include <QLineEdit>
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"
#include "App/Settings/InterfaceLanguage.h"
#include "Utilities/Localization.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

namespace {

// Runs the whole application on one painted photo and takes its viewer through cropping, adjusting
// and marking up, once per look. The edit controller enters and leaves each mode, the canvas state
// holds what a mode works with, and the overlays receive made-up mouse and key events as if from a
// user. Each mode is left before the next is entered, and the viewer is closed at the end of a
// pass. Drag positions build on the rectangle the picture has on the canvas, which is read only
// after the mode has settled.
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(120, 170, 235));
    sky.setColorAt(1, QColor(235, 150, 90));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 70, 60));
    p.drawRect(QRectF(0, height * 0.65, width, height * 0.35));
    return image;
}

// A move is caused by no button but happens with the left one held; a release is caused by the
// left one, which is then no longer held. Mixing up the two arguments would make a drag look like
// plain pointing. sendEvent delivers at once, so the event may live on the stack.
void mouse(QWidget* widget, QEvent::Type type, QPointF at)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    ToolSupport::useTemporaryDesktop(home);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // Only en and zh_Hant change the interface; another value merely ends up in the file names.
    const QString language = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    const QString trip = home.filePath(QStringLiteral("trip"));
    QDir().mkpath(trip);
    const QString name = QStringLiteral("IMG_0042 这是一张在西湖边上拍的很长很长很长很长名字的照片（最终版）.jpg");
    photo(3000, 2000).save(trip + QLatin1Char('/') + name, "JPEG", 90);

    ToolSupport::AppStores stores(home);
    // The stores apply the stored (system) language, so the one asked for
    // comes after them, before any window looks a text up; its font with it.
    if (language == QLatin1String("en") || language == QLatin1String("zh_Hant")) {
        const QLocale interface = InterfaceLanguage::apply(language == QLatin1String("en")
                                                               ? SettingsManager::AppLanguage::en
                                                               : SettingsManager::AppLanguage::zhHant);
        QFont font(InterfaceLanguage::fontFamily(interface));
        font.setPixelSize(13);
        QApplication::setFont(font);
    }
    LumvexApp lumvex(stores.options(trip));
    MainWindow* window = lumvex.showMainWindow();
    window->resize(1280, 800);
    AppState& state = *lumvex.state();
    auto* viewer = window->findChild<ImageViewerView*>();
    if (!viewer)
        return 1;
    state.navigateTo(trip);
    ToolSupport::waitScan(state);

    // With en as the language, crop-empty-light becomes en-crop-empty-light.png, so runs in
    // several languages can share a folder.
    auto save = [&](QWidget* widget, const QString& file) {
        const QString path = out + QLatin1Char('/') + (language.isEmpty() ? QString() : language + QLatin1Char('-'))
                             + file + QStringLiteral(".png");
        widget->grab().save(path);
        std::printf("%s\n", qPrintable(path));
    };

    for (bool dark : {false, true}) {
        QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        LumvexTheme::setActiveKind(ThemeKind::classic);
        // first() needs a list that is not empty, so this relies on the scan above having found
        // the photo.
        state.openViewer(state.displayedImages().first());
        QElapsedTimer t;
        t.start();
        while (viewer->canvasState().isLoading() && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ToolSupport::settle(300);

        viewer->edits().enterCropMode();
        ToolSupport::settle();
        save(window, QStringLiteral("crop-empty-") + look);
        CropOverlayView* overlay = viewer->cropOverlay();
        const QRectF image = viewer->canvas()->zoom().imageRect();
        auto draw = [&](QPointF a, QPointF b) {
            mouse(overlay, QEvent::MouseButtonPress, a);
            mouse(overlay, QEvent::MouseMove, b);
            mouse(overlay, QEvent::MouseButtonRelease, b);
            ToolSupport::settle();
        };
        // From 20 to 70 percent across and 25 to 80 percent down: on the 3000 × 2000 photo that is
        // about 1500 × 1100 pixels, with room left above for the label.
        draw(image.topLeft() + QPointF(image.width() * 0.2, image.height() * 0.25),
             image.topLeft() + QPointF(image.width() * 0.7, image.height() * 0.8));
        save(window, QStringLiteral("crop-label-above-") + look);
        // These heights count from the overlay's top edge, not the picture's, so the drag starts
        // two pixels below that edge and leaves no room for a label above.
        draw(QPointF(image.left() + 40, 2), QPointF(image.right() - 40, image.height() * 0.5));
        save(window, QStringLiteral("crop-label-below-") + look);
        // The flag is set by hand to show the saving look without starting a save, and is taken
        // back before the mode is left.
        viewer->canvasState().setSaving(true);
        ToolSupport::settle();
        save(window, QStringLiteral("crop-saving-") + look);
        viewer->canvasState().setSaving(false);
        viewer->edits().cancelCrop();
        ToolSupport::settle();
        save(window, QStringLiteral("crop-left-long-name-") + look);

        // Adjust mode: the panel, a turned and brightened preview.
        viewer->edits().enterAdjustMode();
        ToolSupport::settle();
        save(window, QStringLiteral("adjust-panel-") + look);
        viewer->edits().chooseCanvasMode(RotationCanvasMode::fullCanvas);
        // Read, changed and written back as a whole, so the adjustments not named here keep their
        // values.
        ImageAdjustments a = viewer->canvasState().adjustments();
        a.rotationDegrees = 15;
        a.brightness = 0.2;
        a.saturation = 1.6;
        a.flipHorizontal = true;
        viewer->canvasState().setAdjustments(a);
        QElapsedTimer previewTimer;
        previewTimer.start();
        // A fixed second and a half for the preview, since no condition is polled here.
        while (previewTimer.elapsed() < 1500)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        save(window, QStringLiteral("adjust-preview-") + look);
        viewer->edits().exitAdjustMode();
        ToolSupport::settle();

        // Markup mode: shapes, a Chinese label being typed, both toolbar layouts.
        viewer->edits().enterMarkupMode();
        ToolSupport::settle();
        auto* markup = viewer->markupOverlay();
        // Measured again and not taken from `image`, which was read in crop mode and may no longer
        // match the layout.
        const QRectF picture = viewer->canvas()->zoom().imageRect();
        // The tool must be chosen before the press. The move through the midpoint gives the drag
        // two steps: from 80, 80 to 260, 200 it passes 170, 140.
        auto stroke = [&](MarkupTool tool, QPointF a, QPointF b) {
            viewer->canvasState().setMarkupTool(tool);
            mouse(markup, QEvent::MouseButtonPress, a);
            mouse(markup, QEvent::MouseMove, (a + b) / 2);
            mouse(markup, QEvent::MouseMove, b);
            mouse(markup, QEvent::MouseButtonRelease, b);
        };
        const QPointF o = picture.topLeft();
        stroke(MarkupTool::arrow, o + QPointF(80, 80), o + QPointF(260, 200));
        viewer->canvasState().setMarkupColorHex(QStringLiteral("#34C759"));
        stroke(MarkupTool::rectangle, o + QPointF(320, 120), o + QPointF(520, 260));
        stroke(MarkupTool::ellipse, o + QPointF(560, 140), o + QPointF(720, 300));
        viewer->canvasState().setMarkupTool(MarkupTool::text);
        viewer->canvasState().setMarkupColorHex(QStringLiteral("#FF3B30"));
        // Press and release at one point, with no move between, make a click that places the text.
        mouse(markup, QEvent::MouseButtonPress, o + QPointF(120, 420));
        mouse(markup, QEvent::MouseButtonRelease, o + QPointF(120, 420));
        if (QLineEdit* field = markup->textField()) {
            field->setText(QStringLiteral("西湖日落"));
            // setText does not emit textEdited, which Qt keeps for typing by the user, so the
            // signal is sent by hand.
            Q_EMIT field->textEdited(field->text());
        }
        ToolSupport::settle();
        save(window, QStringLiteral("markup-typing-") + look);
        markup->commitText();
        ToolSupport::settle();
        save(window, QStringLiteral("markup-wide-") + look);
        // The compact layout, as a narrow window would offer it.
        auto* bar = viewer->markupBar();
        // The width is only a limit told to the bar; the resize then gives it the size its layout
        // asks for.
        bar->setAvailableWidth(480);
        bar->resize(bar->sizeHint());
        ToolSupport::settle();
        save(bar, QStringLiteral("markup-compact-") + look);
        // Lifts the limit again before the window is photographed.
        bar->setAvailableWidth(viewer->width());
        // The keys on the layer: Space places the arrow in the middle.
        viewer->canvasState().setMarkupTool(MarkupTool::arrow);
        markup->setFocus(Qt::TabFocusReason);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(markup, &space);
        ToolSupport::settle();
        save(window, QStringLiteral("markup-space-") + look);
        std::printf("  markup layer says: %s\n", qPrintable(markup->accessibleDescription()));
        viewer->edits().exitMarkupMode();
        ToolSupport::settle();

        for (const auto& [alert, file] :
             {std::pair{AlertTexts::askEditSaveMode(EditKind::crop), QStringLiteral("prompt-save-mode-")},
              std::pair{AlertTexts::askRotationMode(), QStringLiteral("prompt-rotation-")}}) {
            std::unique_ptr<QMessageBox> box = AlertPresenter::build(alert, window);
            // show() and not exec(), which would wait in its own event loop for an answer nobody
            // gives. The box is deleted at the end of each turn.
            box->show();
            ToolSupport::settle();
            save(box.get(), file + look);
        }
        // Closes the viewer, so the next pass opens the same picture afresh.
        state.setViewerImage(std::nullopt);
        ToolSupport::settle();
    }
    lumvex.quit(0);
    return 0;
}
