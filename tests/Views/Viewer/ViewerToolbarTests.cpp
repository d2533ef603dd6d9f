#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "Utilities/Localization.h"
#include "Utilities/RawValueEnum.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/ViewerToolbar.h"

#include <QFontMetrics>
#include <QImage>
#include <QStyle>
#include <QToolButton>

using namespace TestSupport;

namespace {

// The interface language and its font as the application sets them at
// launch; Simplified Chinese and the test program's font come back after.
class LanguageScope {
public:
    explicit LanguageScope(const QLocale& language) : m_font(QApplication::font())
    {
        Localization::installCatalog(language);
        QFont font(InterfaceLanguage::fontFamily(language));
        font.setPixelSize(13);
        QApplication::setFont(font);
    }
    ~LanguageScope()
    {
        Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China));
        QApplication::setFont(m_font);
    }

private:
    QFont m_font;
};

// What the style leaves for a tool button's label: its rect inside the
// frame, as the common style draws it.
int labelWidth(const QToolButton* button)
{
    return button->width() - 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
}

// Every shown button of the bar at least at its own size, inside the bar,
// apart from its neighbours, and its words (when shown) within its label rect.
void expectWhole(const ViewerToolbar* toolbar)
{
    int lastRight = -1;
    QList<QToolButton*> buttons = toolbar->findChildren<QToolButton*>();
    std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
    for (const QToolButton* b : buttons) {
        if (b->isHidden())
            continue;
        SCOPED_TRACE(b->accessibleName().toStdString());
        EXPECT_GE(b->width(), b->sizeHint().width());
        EXPECT_TRUE(toolbar->rect().contains(b->geometry()));
        EXPECT_GT(b->x(), lastRight);
        lastRight = b->geometry().right();
        if (b->toolButtonStyle() != Qt::ToolButtonIconOnly && !b->text().isEmpty()) {
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), labelWidth(b));
        }
    }
}

} // namespace

class ViewerToolbarFixture : public ThemeShellFixture {
protected:
    QString folder;

    // The window in `kind` at the smallest size, viewing a photo with the
    // sidebar and the information panel shown.
    ImageViewerView* viewPhoto(ThemeKind kind)
    {
        folder = root.filePath(QStringLiteral("photos"));
        QDir().mkpath(folder);
        QImage photo(1200, 800, QImage::Format_RGB32);
        photo.fill(QColor(90, 140, 200));
        if (!photo.save(folder + QStringLiteral("/a.jpg"), "JPEG", 90))
            return nullptr;
        MainWindow* window = startIn(kind, QSize(1040, 640), themeOptions());
        layout->setSidebarVisible(true);
        AppState& state = *app->state();
        state.setInfoPanelVisible(true);
        open(folder, 1);
        state.openViewer(*record(state, folder + QStringLiteral("/a.jpg")));
        auto* viewer = window->findChild<ImageViewerView*>();
        if (!viewer || !waitUntil([&] { return !viewer->canvasState().isLoading(); }))
            return nullptr;
        settle();
        return viewer;
    }
};

// In every theme and language, light and dark, from the smallest window with
// the sidebar and the information panel shown up to a large one, every
// button of the viewer's bar shows whole and the zoom buttons keep their
// words.
TEST_F(ViewerToolbarFixture, EveryLabelShowsWholeInEveryThemeLanguageAndSize)
{
    const QLocale languages[] = {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::English),
                                 QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan)};
    for (const QLocale& language : languages) {
        LanguageScope scope(language);
        for (ThemeKind kind : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::clay, ThemeKind::pop}) {
            SCOPED_TRACE(language.name().toStdString() + " " + rawValue(kind).toStdString());
            ImageViewerView* viewer = viewPhoto(kind);
            ASSERT_TRUE(viewer);
            ViewerToolbar* toolbar = viewer->toolbar();
            for (const QSize size : {QSize(1040, 640), QSize(1280, 800), QSize(1600, 1000)}) {
                for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
                    SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height())
                                     .arg(mode == AppearanceMode::dark ? "dark" : "light").toStdString());
                    app->mainWindow()->resize(size);
                    Appearance::apply(mode);
                    settle();
                    ASSERT_TRUE(toolbar->isVisible());
                    EXPECT_TRUE(viewer->rect().contains(toolbar->geometry()));
                    expectWhole(toolbar);
                    EXPECT_TRUE(toolbar->showsWords());
                }
            }
            app.reset();
        }
    }
    Appearance::apply(AppearanceMode::light);
}

// Offered less room than its words need, the bar shows the zoom buttons'
// symbols, keeping their names and tooltips, and stays within the room;
// given the room again, the words come back.
TEST_F(ViewerToolbarFixture, ATooNarrowRoomTurnsTheZoomWordsIntoSymbols)
{
    LanguageScope scope(QLocale(QLocale::Chinese, QLocale::China));
    ImageViewerView* viewer = viewPhoto(ThemeKind::classic);
    ASSERT_TRUE(viewer);
    ViewerToolbar* toolbar = viewer->toolbar();
    QToolButton* fit = toolbar->button(Localization::text("适应窗口"));
    QToolButton* actual = toolbar->button(Localization::text("原始大小"));
    ASSERT_TRUE(fit && actual);
    toolbar->setAvailableWidth(4000);
    const int ideal = toolbar->sizeHint().width();
    struct Case {
        int room;
        bool words;
    } cases[] = {{ideal, true}, {ideal - 100, true}, {ideal - 200, false}, {4000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        toolbar->setAvailableWidth(c.room);
        toolbar->resize(std::min(toolbar->sizeHint().width(), c.room), toolbar->sizeHint().height());
        QApplication::processEvents();
        EXPECT_EQ(toolbar->showsWords(), c.words);
        EXPECT_LE(toolbar->sizeHint().width(), c.room);
        EXPECT_EQ(fit->toolButtonStyle(), c.words ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        EXPECT_FALSE(fit->icon().isNull());
        EXPECT_EQ(fit->accessibleName(), Localization::text("适应窗口"));
        EXPECT_EQ(fit->toolTip(), Localization::text("适应窗口（0）"));
        EXPECT_EQ(actual->accessibleName(), Localization::text("原始大小"));
        EXPECT_EQ(actual->toolTip(), Localization::text("原始大小（1）"));
        expectWhole(toolbar);
    }
    EXPECT_EQ(toolbar->sizeHint().width(), ideal);
}
