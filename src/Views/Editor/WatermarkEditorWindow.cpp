/*
 * Builds the watermark editor's window around one model and connects buttons, keys, background
 * reads and saving to it. User actions call the model, and its signals switch the visible page,
 * refresh the footer, report a failed save or close the window after a successful one. The picture
 * and the logos are read by background tasks whose results are handed to the model. Keys pass
 * through a filter on the whole application, which handles closing and layer commands before the
 * focused widget sees them. Closing with layers that were not saved asks first, unless a save is
 * running.
 */
#include "Views/Editor/WatermarkEditorWindow.h"

#include "App/AppNotifications.h"
#include "App/Editor/WatermarkEditorModel.h"
#include "App/State/AppState.h"
#include "Editing/EditSaveRunner.h"
#include "Editing/ExportLog.h"
#include "Editing/FontCatalog.h"
#include "Services/ImageLoader.h"
#include "Utilities/Async.h"
#include "Utilities/DisplayName.h"
#include "Utilities/ImageMetadata.h"
#include "Utilities/Localization.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/AlertPresenter.h"
#include "Views/Common/ProminentButton.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Editor/EditorDivider.h"
#include "Views/Editor/WatermarkCanvasView.h"
#include "Views/Editor/WatermarkSidePanel.h"
#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"
#include "Views/Common/FileChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kWorkingImageSide = 1600;
constexpr int kLogoPreviewSide = 800;
constexpr int kPadding = 12;

// The values are stack indexes, so they must match the order in which the constructor adds the
// pages.
enum Page { loadingPage = 0, editorPage = 1, failurePage = 2 };

// A turning ring while the picture loads or a save runs.
class EditorSpinner : public QWidget {
public:
    EditorSpinner(int side, QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(side, side);
        // Twelve steps of 80 ms make one turn in 960 ms.
        m_turn.setInterval(80);
        connect(&m_turn, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % 12;
            update();
        });
    }

protected:
    // The timer runs just while the ring is visible, so a hidden page or an idle footer causes no
    // repaints.
    void showEvent(QShowEvent*) override { m_turn.start(); }
    void hideEvent(QHideEvent*) override { m_turn.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = ThemeColor::color(LumvexTheme::Token::textSecondary, this);
        const QPointF centre = QRectF(rect()).center();
        const double outer = width() / 2.0 - 1;
        for (int i = 0; i < 12; ++i) {
            // Ticks stand 30 degrees apart. The -90 puts tick 0 at the top, and since y grows
            // downwards, higher numbers run clockwise.
            const double angle = (i * 30 - 90) * M_PI / 180;
            QColor tick = ink;
            // Opacity climbs from 15 % to 100 % of the ink around the ring. With m_step 3, tick 3
            // is the faintest (0 / 11) and tick 2 the strongest (11 / 11), so the bright end moves
            // clockwise as the step grows. Adding 12 keeps the remainder from going negative.
            tick.setAlphaF(float(ink.alphaF() * (0.15 + 0.85 * ((i - m_step + 12) % 12) / 11.0)));
            // The floor matters for the small ring: 16 / 11 is about 1.45 and becomes 1.5, while
            // the 28 px ring gets about 2.5.
            painter.setPen(QPen(tick, std::max(1.5, width() / 11.0), Qt::SolidLine, Qt::RoundCap));
            const QPointF dir(std::cos(angle), std::sin(angle));
            painter.drawLine(centre + dir * outer * 0.55, centre + dir * outer);
        }
    }

private:
    QTimer m_turn;
    int m_step = 0;
};

// The image's file name on one line, shortened in the middle to fit.
class ElidedLayerName : public QWidget {
public:
    ElidedLayerName(QString text, QWidget* parent) : QWidget(parent), m_text(std::move(text))
    {
        setFont(TextStyle::font(TextStyle::Style::headline, font()));
        // The layout ignores the text's width, so a long file name is shortened instead of
        // widening the window; the tool tip and accessible name keep it in full.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAccessibleName(m_text);
        setToolTip(m_text);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return {40, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(ThemeColor::color(LumvexTheme::Token::textPrimary, this));
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()));
    }

private:
    QString m_text;
};

// The warning triangle over "无法加载图片", in the secondary colour.
class LoadFailure : public QWidget {
public:
    explicit LoadFailure(QWidget* parent) : QWidget(parent)
    {
        setAccessibleName(Localization::text("无法加载图片"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor ink = ThemeColor::color(LumvexTheme::Token::textSecondary, this);
        constexpr int side = 34;
        const QFont text = TextStyle::font(TextStyle::Style::body, font());
        const int textHeight = QFontMetrics(text).height();
        // Centres icon, 8 px gap and text as one block. With a height of 200 and text 16 high, the
        // icon starts at 71 and the text at 113.
        const int top = (height() - side - 8 - textHeight) / 2;
        const QIcon icon = Symbols::icon(QStringLiteral("exclamationmark.triangle"), LumvexTheme::Token::textSecondary);
        icon.paint(&painter, QRect((width() - side) / 2, top, side, side));
        painter.setFont(text);
        painter.setPen(ink);
        painter.drawText(QRect(0, top + side + 8, width(), textHeight), Qt::AlignHCenter | Qt::AlignTop,
                         Localization::text("无法加载图片"));
    }
};

QPushButton* barButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    // A click leaves the focus where it was, so the canvas keeps its arrow keys after a button is
    // used; Tab still reaches the button.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

std::optional<QString> chooseLogoFile(QWidget* parent)
{
    return FileChooser(parent).chooseFile(
        Localization::text("选择要作为水印的图片（建议透明背景 PNG）"), Localization::text("添加"), QString(),
        {Localization::format("图片 (%@)", QStringLiteral("*.png *.jpg *.jpeg *.webp *.heic *.heif *.tif *.tiff *.gif "
                                                          "*.bmp *.avif"))});
}

// The ratio is height over width, so a 400 x 100 logo gives 0.25. It stays 1, a square, when the
// size cannot be read.
struct LogoRead {
    double aspect = 1;
    std::optional<QImage> preview;
};

// Off the main thread: a logo on a hung share must not freeze the editor.
LogoRead readLogo(const QString& path)
{
    LogoRead read;
    // Both sides must be above zero before the division. A failed size read does not stop the
    // preview read below; the two results are independent.
    if (const std::optional<QSizeF> size = ImageMetadata::orientedPixelSizeOf(path);
        size && size->width() > 0 && size->height() > 0)
        read.aspect = size->height() / size->width();
    read.preview = ImageLoader::loadFullImage(path, kLogoPreviewSide);
    return read;
}

} // namespace

WatermarkEditorWindow::WatermarkEditorWindow(AppState& state, const QString& imagePath, Services services,
                                             QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_state(state)
    , m_imagePath(imagePath)
    , m_services(std::move(services))
{
    setWindowTitle(Localization::text("水印编辑"));
    // A window to a screen reader, named by its title, not an unnamed filler.
    Accessibility::setRole(this, QAccessible::Window);
    setAccessibleName(windowTitle());
    setMinimumSize(smallestSize);
    resize(1000, 700);
    // The canvas and the side panel are built with a reference to this one model, so it has to
    // exist before them.
    m_model = new WatermarkEditorModel(imagePath, this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    headerRow->addWidget(new ElidedLayerName(DisplayName::oneLine(QFileInfo(imagePath).fileName()), header), 1);
    m_addText = barButton(Localization::text("添加文字"), header);
    m_addLogo = barButton(Localization::text("添加图片…"), header);
    headerRow->addWidget(m_addText);
    headerRow->addWidget(m_addLogo);
    stack->addWidget(header);
    stack->addWidget(new EditorDivider(Qt::Horizontal, this));

    m_content = new QStackedWidget(this);
    auto* loading = new QWidget(m_content);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new EditorSpinner(28, loading), 0, Qt::AlignCenter);
    m_content->addWidget(loading);

    auto* editor = new QWidget(m_content);
    auto* editorRow = new QHBoxLayout(editor);
    editorRow->setContentsMargins(0, 0, 0, 0);
    editorRow->setSpacing(0);
    m_canvas = new WatermarkCanvasView(*m_model, editor);
    TextFieldKeyGuard::setKeyHome(this, m_canvas);
    m_sidePanel = new WatermarkSidePanel(*m_model, editor);
    editorRow->addWidget(m_canvas, 1);
    editorRow->addWidget(new EditorDivider(Qt::Vertical, editor));
    editorRow->addWidget(m_sidePanel);
    m_content->addWidget(editor);
    m_content->addWidget(new LoadFailure(m_content));
    stack->addWidget(m_content, 1);

    stack->addWidget(new EditorDivider(Qt::Horizontal, this));
    auto* footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_savingSpinner = new EditorSpinner(16, footer);
    m_savingLabel = new QLabel(Localization::text("正在保存…"), footer);
    footerRow->addWidget(m_savingSpinner);
    footerRow->addWidget(m_savingLabel);
    footerRow->addStretch(1);
    m_cancel = barButton(Localization::text("取消"), footer);
    m_saveCopy = barButton(Localization::text("另存副本"), footer);
    // The prominent one by its look; Return does not press it.
    m_overwrite = new ProminentButton(Localization::text("覆盖原图"), footer);
    m_overwrite->setFocusPolicy(Qt::TabFocus);
    footerRow->addWidget(m_cancel);
    footerRow->addWidget(m_saveCopy);
    footerRow->addWidget(m_overwrite);
    stack->addWidget(footer);

    connect(m_addText, &QPushButton::clicked, this, &WatermarkEditorWindow::addText);
    connect(m_addLogo, &QPushButton::clicked, this, &WatermarkEditorWindow::addLogo);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_saveCopy, &QPushButton::clicked, this, [this] { save(EditSaveMode::copy); });
    connect(m_overwrite, &QPushButton::clicked, this, [this] { save(EditSaveMode::overwrite); });

    connect(m_model, &WatermarkEditorModel::loadingChanged, this, &WatermarkEditorWindow::syncLoading);
    connect(m_model, &WatermarkEditorModel::layersChanged, this, &WatermarkEditorWindow::syncFooter);
    connect(m_model, &WatermarkEditorModel::savingChanged, this, &WatermarkEditorWindow::syncFooter);
    // A failure leaves m_saved false and the window open with its layers, so the user can try
    // again. An alert callback in the services takes the place of the dialog.
    connect(m_model, &WatermarkEditorModel::saveFailed, this, [this](const QString& message) {
        const QString title = Localization::text("水印保存失败");
        if (m_services.alert) {
            m_services.alert(title, message);
            return;
        }
        AlertPresenter alerts(this);
        alerts.setParentWindow(this);
        alerts.showWarning(title, message);
    });
    connect(m_model, &WatermarkEditorModel::saveFinished, this, [this] {
        // Set before close(), because closeEvent would otherwise ask about discarding layers that
        // have just been saved.
        m_saved = true;
        close();
    });

    // Built once per process on a worker; the picker fills when it is ready.
    Async::whenReady(this, FontCatalog::shared(), [this](const QList<FontCatalog::Font>& fonts) {
        QList<QPair<QString, QString>> entries;
        entries.reserve(fonts.size());
        for (const FontCatalog::Font& f : fonts)
            entries.append({f.name, f.displayName});
        m_sidePanel->setFonts(entries);
    });

    // Theme colours (lines, secondary text) follow a theme switch.
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] {
        restyle();
        // Posted, so the panel handles it once control is back in the event loop. Qt takes
        // ownership of a posted event, which is why it is allocated with new.
        QCoreApplication::postEvent(m_sidePanel, new QEvent(QEvent::PaletteChange));
        update();
    });

    // From here on, events for other windows of the application pass through eventFilter too, so
    // it has to sort out its own.
    qApp->installEventFilter(this);
    restyle();
    // The signals report changes only, so the first state is set by hand. Both calls need the
    // finished widgets, and load() comes last so that its result finds the connections in place.
    syncLoading();
    syncFooter();
    load();
}

WatermarkEditorWindow::~WatermarkEditorWindow()
{
    // Taken out while the window is still whole, ahead of the base destructor that deletes the
    // child widgets.
    qApp->removeEventFilter(this);
}

// Fills in just the save service and the log. The callbacks for alerts, the discard question and
// choosing a logo stay unset, so the real dialogs appear. The window is created without a parent,
// so its lifetime is up to the caller.
ShellPanes::WindowFactory WatermarkEditorWindow::paneFactory()
{
    return [](const PaneContext& c, const QString& imagePath) -> QWidget* {
        Services services;
        services.editSaves = c.editSaves;
        services.exportLog = c.exportLog;
        return new WatermarkEditorWindow(c.state, imagePath, services);
    };
}

int WatermarkEditorWindow::contentPage() const
{
    return m_content->currentIndex();
}

// The worker gets its own copy of the path and does not touch the window. A missing picture is
// passed on like a loaded one; the model then decides whether syncLoading shows the editor or the
// failure page.
void WatermarkEditorWindow::load()
{
    const QString path = m_imagePath;
    Async::run(
        this, [path] { return ImageLoader::loadFullImage(path, kWorkingImageSide); },
        [this](const std::optional<QImage>& picture) { m_model->finishLoading(picture); });
}

void WatermarkEditorWindow::syncLoading()
{
    // Loading is tested first, so the failure flag counts only once the read is over.
    m_content->setCurrentIndex(m_model->isLoading()    ? loadingPage
                               : m_model->loadFailed() ? failurePage
                                                       : editorPage);
}

// Runs on layer changes and on saving changes. Without a save service both save buttons stay
// disabled, whatever the model allows. Showing or hiding the spinner also starts or stops its
// timer.
void WatermarkEditorWindow::syncFooter()
{
    const bool saving = m_model->isSaving();
    m_savingSpinner->setVisible(saving);
    m_savingLabel->setVisible(saving);
    m_saveCopy->setEnabled(m_model->canSave() && m_services.editSaves);
    m_overwrite->setEnabled(m_model->canSave() && m_services.editSaves);
}

void WatermarkEditorWindow::addText()
{
    m_model->addText();
}

void WatermarkEditorWindow::addLogo()
{
    const std::optional<QString> path
        = m_services.chooseLogo ? m_services.chooseLogo(this) : chooseLogoFile(this);
    // No path and an empty path are treated alike: no layer is added.
    if (!path || path->isEmpty())
        return;
    // The layer shows at once as a square; its ratio and preview follow.
    m_model->addLogo(*path);
    readLogos({*path});
}

// Starts one background read per path. Results may arrive in a different order from the requests,
// so each callback carries its own path, and the model files the ratio and preview under that path
// rather than under a layer.
void WatermarkEditorWindow::readLogos(const QStringList& paths)
{
    for (const QString& path : paths) {
        Async::run(this, [path] { return readLogo(path); },
                   [this, path](const LogoRead& read) { m_model->setLogo(path, read.aspect, read.preview); });
    }
}

void WatermarkEditorWindow::save(EditSaveMode mode)
{
    if (!m_services.editSaves)
        return;
    // A log given in the services wins; the shared one is the fallback. The outcome of the save is
    // not returned here but arrives through saveFailed or saveFinished.
    ExportLog& log = m_services.exportLog ? *m_services.exportLog : ExportLog::shared();
    m_model->save(mode, *m_services.editSaves, m_state, log);
}

// Qt offers a key first as ShortcutOverride and, if that is accepted, delivers it as KeyPress
// instead of running a shortcut. The filter therefore claims a key in the first round and acts in
// the second. Acting in both would run a command twice. Returning true keeps the event from the
// watched widget.
bool WatermarkEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // This test comes first because the filter sees the application's whole event traffic. It also
    // makes the casts below valid: a widget as receiver and a key event as event.
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto* receiver = static_cast<QWidget*>(watched);
    // Keys for other windows pass untouched, and an open dialog or pop-up keeps its own keys.
    if (receiver->window() != this || !isActiveWindow() || QApplication::activeModalWidget()
        || QApplication::activePopupWidget())
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Escape (not one a text field is handling) and Ctrl+W close the window.
    if (!TextFieldKeyGuard::isFieldKey(event) && closesWindow(*key)
        && (key->key() != Qt::Key_Escape || !TextFieldKeyGuard::isTextField(QApplication::focusWidget()))) {
        // Accepted in both rounds and for repeats too, so a held Ctrl+W does not leak to a
        // shortcut or the focused widget even when it closes nothing.
        event->accept();
        // A held key closes nothing; the question runs after the key.
        if (type == QEvent::KeyPress && !key->isAutoRepeat())
            QTimer::singleShot(0, this, &QWidget::close);
        return true;
    }
    const WatermarkEditorModel::KeyInput input{key->key(), key->modifiers(), key->isAutoRepeat()};
    QWidget* focus = QApplication::focusWidget();
    // A text field keeps its editing keys (the key guard claims them).
    if (TextFieldKeyGuard::isTextField(focus))
        return QWidget::eventFilter(watched, event);
    // A pop-up such as the font picker is no text: the layer keys act.
    const WatermarkEditorModel::KeyCommand command = WatermarkEditorModel::decide(input, false);
    if (type == QEvent::ShortcutOverride) {
        // The editor's keys never reach the main window's menu shortcuts, also
        // while a combo box has them.
        if (WatermarkEditorModel::decide(input, false) == WatermarkEditorModel::KeyCommand::none)
            return QWidget::eventFilter(watched, event);
        event->accept();
        return true;
    }
    // Keys that are no layer command go on to the focused widget, among them the nudge keys the
    // canvas handles itself.
    if (command == WatermarkEditorModel::KeyCommand::none)
        return QWidget::eventFilter(watched, event);
    // The command runs in the model, which returns the logo paths that now need reading; an empty
    // list starts no read.
    readLogos(m_model->perform(command));
    return true;
}

bool WatermarkEditorWindow::closesWindow(const QKeyEvent& key) const
{
    // The keypad flag only tells where a key sits, so it is dropped before the comparison. The
    // rest must match exactly: Ctrl+W closes, Ctrl+Shift+W does not.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Escape && mods == Qt::NoModifier)
           || (key.key() == Qt::Key_W && mods == Qt::ControlModifier);
}

// The close button, Escape, Ctrl+W and the close after a save all end up here, so the question is
// asked in one place.
void WatermarkEditorWindow::closeEvent(QCloseEvent* event)
{
    // A save in flight keeps the layers; an unsaved set is asked about.
    if (!m_saved && !m_model->isSaving() && !m_model->layers().isEmpty()) {
        const AlertTexts::Alert question = AlertTexts::discardAddedWatermarks(m_model->layers().size());
        bool discard = false;
        if (m_services.confirmDiscard) {
            // The callback gets the title, the text and the first button's caption; value(0) gives
            // an empty string if there are no buttons.
            discard = m_services.confirmDiscard(question.title, question.informative, question.buttons.value(0));
        } else {
            AlertPresenter alerts(this);
            alerts.setParentWindow(this);
            discard = alerts.accepts(question);
        }
        if (!discard) {
            // Ignoring the event keeps the window open with its layers, and the base class is not
            // called.
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

// Changes one colour in a copy of the label's palette and keeps the rest. The new palette is set
// on the label, not on the window, so the window's changeEvent is not triggered again.
void WatermarkEditorWindow::restyle()
{
    QPalette p = m_savingLabel->palette();
    p.setColor(QPalette::WindowText, ThemeColor::color(LumvexTheme::Token::textSecondary, m_savingLabel));
    m_savingLabel->setPalette(p);
}

void WatermarkEditorWindow::changeEvent(QEvent* event)
{
    // A palette change can arrive before the constructor has made the label, hence the null test.
    if (event->type() == QEvent::PaletteChange && m_savingLabel)
        restyle();
    QWidget::changeEvent(event);
}
