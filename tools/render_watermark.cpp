// Renders the watermark editor offscreen for looking at, light and dark: the
// empty editor with its hint; three layers, one selected, one turned, with a
// rubber band; a Chinese text layer being edited; a long Chinese file name
// in the header; a picture that cannot be loaded.
// Usage: render_watermark OUTPUT_FOLDER

#include "ToolSupport.h"

#include "App/Editor/WatermarkEditorModel.h"
#include "App/Theme/LumvexTheme.h"
#include "App/WindowRegistry.h"
#include "Views/Editor/WatermarkCanvasView.h"
#include "Views/Editor/WatermarkEditorWindow.h"
#include "Views/Editor/WatermarkSidePanel.h"
#include "Views/MainWindow/Shell/MainWindow.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

namespace {

// Paints a yellow disc and a slightly see-through white bar on a clear ground. The bar runs from y
// 90 to 210, so it shares the disc's middle line at 150 and the free space shows how a logo's
// transparency is drawn.
QImage logoPicture()
{
    QImage logo(600, 300, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 204, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(10, 10, 280, 280));
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(320, 90, 270, 120), 30, 30);
    return logo;
}

// Sends one left-button event straight to the widget, handled before the call returns. Qt
// separates the button that changed from the buttons held: a press has Left in both, a move has
// none changed but Left held, and a release has Left changed and none held. A move without the
// held button would not read as a drag.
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
    const QString out = ToolSupport::outputFolder(argc, argv);

    const QString trip = home.filePath(QStringLiteral("trip"));
    QDir().mkpath(trip);
    const QString plain = QStringLiteral("西湖.jpg");
    const QString longName = QStringLiteral("IMG_0042 这是一张在西湖边上拍的很长很长很长很长很长很长很长很长很长很长很长很长名字的照片（最终版）.jpg");
    const QString broken = QStringLiteral("坏掉的照片.jpg");
    ToolSupport::photo(3000, 2000, 3).save(trip + QLatin1Char('/') + plain, "JPEG", 90);
    ToolSupport::photo(2000, 3000, 5, ToolSupport::Sun::middle).save(trip + QLatin1Char('/') + longName, "JPEG", 90);
    ToolSupport::writeBrokenJpeg(trip + QLatin1Char('/') + broken);
    const QString logoPath = home.filePath(QStringLiteral("logo.png"));
    logoPicture().save(logoPath);

    ToolSupport::AppStores stores(home);
    LumvexApp::Options options = stores.options(trip);
    // classicPanes replaces the whole set of panes, so the watermark editor's factory has to be
    // assigned after it. Both must be set before the options are moved into the application.
    options.panes = LumvexApp::classicPanes();
    options.panes.watermarkEditor = WatermarkEditorWindow::paneFactory();
    LumvexApp lumvex(std::move(options));
    MainWindow* window = lumvex.showMainWindow();
    AppState& state = *lumvex.state();
    state.navigateTo(trip);
    ToolSupport::waitScan(state);

    auto save = [&](QWidget* widget, const QString& file) {
        const QString path = out + QLatin1Char('/') + file + QStringLiteral(".png");
        widget->grab().save(path);
        std::printf("%s\n", qPrintable(path));
    };
    // Opens the editor for a file name and returns its window. Opening hands back no pointer, so
    // the window is looked up in the registry by the picture's full path. A name that is not
    // displayed, or a window of another type, gives null.
    auto editorFor = [&](const QString& name) -> WatermarkEditorWindow* {
        for (const ImageRecord& r : state.displayedImages()) {
            if (r.filename == name)
                state.openWatermarkEditor(r);
        }
        ToolSupport::settle();
        auto* editor = qobject_cast<WatermarkEditorWindow*>(
            lumvex.windows().window(WindowRegistry::watermarkEditorKey(trip + QLatin1Char('/') + name)));
        if (!editor)
            return nullptr;
        editor->resize(1000, 700);
        QElapsedTimer t;
        t.start();
        // Events are processed while waiting so that loading can finish, for at most 10000
        // milliseconds. The editor is returned even if the limit passes or the picture fails to
        // load.
        while (editor->model().isLoading() && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ToolSupport::settle(300);
        return editor;
    };

    for (bool dark : {false, true}) {
        QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        LumvexTheme::setActiveKind(ThemeKind::classic);

        WatermarkEditorWindow* editor = editorFor(plain);
        if (!editor)
            return 1;
        // Taken before any layer is added, since the hint belongs to the empty editor.
        save(editor, QStringLiteral("watermark-empty-") + look);

        // Three layers: a logo, a turned text, a selected text; a band being drawn.
        WatermarkEditorModel& model = editor->model();
        const QUuid logo = model.addLogo(logoPath);
        model.setLogo(logoPath, 0.5, logoPicture());
        // The function edits the layer found by its id, and fields it does not name keep their
        // values. The three layers are placed at 6/8, 30/40 and 62/84 percent, running from the
        // top left to the bottom right.
        model.updateLayer(logo, [](WatermarkLayer& l) {
            l.offsetXPercent = 6;
            l.offsetYPercent = 8;
            l.sizePercent = 18;
            l.opacity = 85;
        });
        const QUuid turned = model.addText();
        model.updateLayer(turned, [](WatermarkLayer& l) {
            l.text = QStringLiteral("SAMPLE 样张");
            l.offsetXPercent = 30;
            l.offsetYPercent = 40;
            l.sizePercent = 12;
            l.rotation = 330;
            l.opacity = 45;
        });
        // No selection is set here, so the one in the picture is whatever the model leaves after
        // adding this last layer.
        const QUuid signature = model.addText();
        model.updateLayer(signature, [](WatermarkLayer& l) {
            l.text = QStringLiteral("© 2026 Lumvex");
            l.offsetXPercent = 62;
            l.offsetYPercent = 84;
            l.sizePercent = 5;
            l.colorHex = QStringLiteral("#FFCC00");
        });
        WatermarkCanvasView* canvas = editor->canvas();
        ToolSupport::settle();
        // The corners are fractions of the canvas, turned into widget coordinates because mouse
        // events need those. On a canvas of 800 × 600 they would be (416, 30) and (760, 180). The
        // window is settled first so that the conversion uses its final layout.
        const QPointF a = canvas->toWidget(QPointF(canvas->canvasSize().width() * 0.52, canvas->canvasSize().height() * 0.05));
        const QPointF b = canvas->toWidget(QPointF(canvas->canvasSize().width() * 0.95, canvas->canvasSize().height() * 0.3));
        mouse(canvas, QEvent::MouseButtonPress, a);
        mouse(canvas, QEvent::MouseMove, (a + b) / 2);
        mouse(canvas, QEvent::MouseMove, b);
        ToolSupport::settle();
        // The picture is taken between the last move and the release, because a rubber band exists
        // only while the button is held.
        save(editor, QStringLiteral("watermark-layers-") + look);
        mouse(canvas, QEvent::MouseButtonRelease, b);
        // Releasing the band can change the selection, so it is set outright to make the next step
        // start from a known state.
        model.setSelection({signature});

        // A Chinese text layer selected, its text field focused.
        const QUuid chinese = model.addText();
        model.updateLayer(chinese, [](WatermarkLayer& l) {
            l.text = QStringLiteral("西湖边的黄昏 · 摄影");
            l.offsetXPercent = 8;
            l.offsetYPercent = 62;
            l.sizePercent = 7;
        });
        ToolSupport::settle();
        // The row is found by its visible label. If there is none, the picture is still saved,
        // only without the focus.
        if (QWidget* field = editor->sidePanel()->row(QStringLiteral("文字内容")))
            field->setFocus();
        ToolSupport::settle();
        save(editor, QStringLiteral("watermark-chinese-") + look);
        model.setSelection({chinese, turned});
        ToolSupport::settle();
        save(editor, QStringLiteral("watermark-two-selected-") + look);
        // The dark pass opens the same file again and needs an empty editor for its first picture,
        // so closing must not carry these layers over. The model reference is not used after this
        // point.
        editor->close();
        ToolSupport::settle();

        WatermarkEditorWindow* tall = editorFor(longName);
        if (!tall)
            return 1;
        tall->model().addText();
        // Smaller than the 1000 × 700 that editorFor sets, which leaves the header less room for
        // the long name.
        tall->resize(760, 560);
        ToolSupport::settle();
        save(tall, QStringLiteral("watermark-long-name-") + look);
        tall->close();

        // A picture that cannot be loaded still gets a window, and that window shows the failure.
        // Only a missing window ends the run.
        WatermarkEditorWindow* failed = editorFor(broken);
        if (!failed)
            return 1;
        save(failed, QStringLiteral("watermark-load-failure-") + look);
        failed->close();
        ToolSupport::settle();
    }
    Q_UNUSED(window);
    lumvex.quit(0);
    return 0;
}
