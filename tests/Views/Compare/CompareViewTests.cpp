#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include "Views/Compare/CompareCanvasView.h"
#include "Views/Compare/CompareView.h"

#include <QDialog>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

using namespace TestSupport;

namespace {

using Side = CompareView::Side;

void writePhoto(const QString& path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 40));
    QPainter(&image).fillRect(QRect(0, 0, size.width() / 2, size.height() / 2), QColor(40, 60, 200));
    ASSERT_TRUE(image.save(path, "JPEG", 90));
}

// The real compare pane in the real window over real files: a wide photo, a
// tall one and a file that only looks like a JPEG.
class CompareFixture : public ShellFixture {
protected:
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    CompareView* compare = nullptr;
    QString folder;

    void SetUp() override
    {
        ShellFixture::SetUp();
        folder = root.filePath(QStringLiteral("photos"));
        QDir().mkpath(folder);
        writePhoto(file(QStringLiteral("wide.jpg")), {2400, 1200});
        writePhoto(file(QStringLiteral("tall.jpg")), {300, 600});
        writeFile(file(QStringLiteral("broken.jpg")), "\xff\xd8\xff\xe0 not a picture");
        LumvexApp::Options o = options();
        ShellPanes panes = allPanes();
        panes.compare = CompareView::paneFactory();
        o.panes = panes;
        window = start(std::move(o));
        window->resize(1300, 800);
        state = app->state();
        state->navigateTo(folder);
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning() && state->displayedImages().size() == 3; }));
        compare = window->findChild<CompareView*>();
        ASSERT_TRUE(compare);
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    void open(const QString& left, const QString& right)
    {
        state->openCompare({file(left), file(right)});
        ASSERT_TRUE(state->compareImages());
        settle();
        ASSERT_TRUE(waitUntil([&] { return compare->isLoaded(); }));
        settle();
    }

    CompareCanvasView* side(Side s) const { return compare->canvas(s); }

    // Multiples of each side's fit, and the relative centres.
    static double multiple(const CompareCanvasView* c) { return c->zoom().magnification() / c->zoom().fitMagnification(); }
    static QPointF relative(const CompareCanvasView* c)
    {
        const QRectF v = c->zoom().visibleRect();
        const QSizeF d = c->zoom().documentSize();
        return {v.center().x() / d.width(), v.center().y() / d.height()};
    }

    static void wheel(CompareCanvasView* c, int dy, Qt::KeyboardModifiers modifiers)
    {
        const QPointF at(c->viewport()->width() / 3.0, c->viewport()->height() / 3.0);
        QWheelEvent event(at, c->viewport()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(c->viewport(), &event);
    }

    static void drag(CompareCanvasView* c, QPointF from, QPointF to)
    {
        auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, c->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(c->viewport(), &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
};

} // namespace

TEST_F(CompareFixture, BothSidesFitAndZoomTogether)
{
    // The pair comes in display order: tall.jpg left, wide.jpg right.
    open(QStringLiteral("wide.jpg"), QStringLiteral("tall.jpg"));
    CompareCanvasView* left = side(Side::left);
    CompareCanvasView* right = side(Side::right);
    ASSERT_EQ(left->phase(), ImageCanvasView::Phase::picture);
    ASSERT_EQ(right->phase(), ImageCanvasView::Phase::picture);
    EXPECT_EQ(left->pictureSize(), QSizeF(300, 600));
    EXPECT_TRUE(left->zoom().isFitMode());
    EXPECT_TRUE(right->zoom().isFitMode());
    // The small tall picture is enlarged to fill its side's height.
    EXPECT_GT(left->zoom().magnification(), 1.0);
    EXPECT_NEAR(left->zoom().contentSize().height(), left->viewport()->height(), 1);
    EXPECT_NEAR(right->zoom().contentSize().width(), right->viewport()->width(), 1);

    // Ctrl+wheel on the left: the right takes the same multiple of its fit,
    // far enough that both overflow their sides.
    for (int i = 0; i < 16; ++i)
        wheel(left, 120, Qt::ControlModifier);
    EXPECT_NEAR(multiple(left), std::pow(1.1, 16), 1e-6);
    EXPECT_NEAR(multiple(right), multiple(left), 1e-6);
    EXPECT_NEAR(relative(right).x(), relative(left).x(), 1e-3);
    EXPECT_NEAR(relative(right).y(), relative(left).y(), 1e-3);

    // A drag on the left carries the place over.
    drag(left, {300, 300}, {200, 250});
    EXPECT_NEAR(relative(right).x(), relative(left).x(), 1e-3);
    EXPECT_NEAR(relative(right).y(), relative(left).y(), 1e-3);

    // The plain wheel moves one side only; Ctrl without a delta does nothing.
    const QPointF rightBefore = right->zoom().offset();
    const QPointF leftBefore = left->zoom().offset();
    wheel(left, -120, Qt::NoModifier);
    EXPECT_NE(left->zoom().offset(), leftBefore);
    EXPECT_EQ(right->zoom().offset(), rightBefore);
    const double magnification = left->zoom().magnification();
    wheel(left, 0, Qt::ControlModifier);
    EXPECT_EQ(left->zoom().magnification(), magnification);

    // The toolbar's fit applies to each side on its own.
    compare->applyZoom(ZoomAction::fit);
    EXPECT_TRUE(left->zoom().isFitMode());
    EXPECT_TRUE(right->zoom().isFitMode());
}

TEST_F(CompareFixture, EscClosesOnlyFromTheHostWindowWithoutADialog)
{
    open(QStringLiteral("wide.jpg"), QStringLiteral("tall.jpg"));
    side(Side::left)->setFocus();

    // A window-modal dialog over the window keeps the key.
    {
        QDialog dialog(window);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.show();
        settle();
        QTest::keyClick(side(Side::left), Qt::Key_Escape);
        EXPECT_TRUE(state->compareImages());
    }
    settle();

    // Another window's Esc is its own.
    QWidget other;
    auto* button = new QPushButton(QStringLiteral("x"), &other);
    other.show();
    QTest::keyClick(button, Qt::Key_Escape);
    EXPECT_TRUE(state->compareImages());

    // A held Esc does not close it either.
    QTest::keyPress(side(Side::left), Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(side(Side::left), &repeat);
    EXPECT_FALSE(state->compareImages());
}

TEST_F(CompareFixture, ACorruptSideShowsTheMessageAndTheOtherWorks)
{
    open(QStringLiteral("broken.jpg"), QStringLiteral("wide.jpg"));
    CompareCanvasView* left = side(Side::left);
    CompareCanvasView* right = side(Side::right);
    EXPECT_TRUE(left->isShowingFailure());
    EXPECT_EQ(left->phase(), ImageCanvasView::Phase::empty);
    EXPECT_FALSE(right->isShowingFailure());
    ASSERT_EQ(right->phase(), ImageCanvasView::Phase::picture);

    // The working side zooms; the empty side neither moves nor disturbs it.
    wheel(right, 120, Qt::ControlModifier);
    EXPECT_NEAR(multiple(right), 1.1, 1e-6);
    const QPointF offset = right->zoom().offset();
    drag(left, {100, 100}, {50, 50});
    wheel(left, 120, Qt::ControlModifier);
    EXPECT_EQ(right->zoom().offset(), offset);
    EXPECT_NEAR(multiple(right), 1.1, 1e-6);
}

TEST_F(CompareFixture, AnotherFolderClosesIt)
{
    open(QStringLiteral("wide.jpg"), QStringLiteral("tall.jpg"));
    EXPECT_TRUE(compare->isVisible());
    state->navigateTo(makeFolder(QStringLiteral("elsewhere"), {QStringLiteral("x.jpg")}));
    settle();
    EXPECT_FALSE(state->compareImages());
    EXPECT_FALSE(compare->isVisible());
    EXPECT_EQ(side(Side::left)->phase(), ImageCanvasView::Phase::empty);
}
