#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Browser/DetailsRows.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ImageListView.h"

#include <QHeaderView>
#include <QImage>

using namespace TestSupport;

namespace {

enum class Arrow { none, up, down, unclear };

const char* arrowName(Arrow arrow)
{
    switch (arrow) {
    case Arrow::none: return "none";
    case Arrow::up: return "up";
    case Arrow::down: return "down";
    case Arrow::unclear: return "unclear";
    }
    return "?";
}

bool inked(const QImage& a, const QImage& b, int x, int y)
{
    const QColor p = a.pixelColor(x, y);
    const QColor q = b.pixelColor(x, y);
    return std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60;
}

QRect differing(const QImage& a, const QImage& b)
{
    QRect out;
    if (a.size() != b.size())
        return out;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (inked(a, b, x, y))
                out |= QRect(x, y, 1, 1);
        }
    }
    return out;
}

// The arrow drawn in `place` of `with`, from the pixels that differ from the
// same header without one: an upward arrow is wide at its foot, a downward
// one at its top.
Arrow arrowDrawn(const QImage& with, const QImage& without, const QRect& place)
{
    if (with.size() != without.size())
        return Arrow::unclear;
    const QRect ink = differing(with.copy(place), without.copy(place));
    if (ink.isEmpty())
        return Arrow::none;
    const QImage a = with.copy(place);
    const QImage b = without.copy(place);
    const auto row = [&](int y) {
        int n = 0;
        for (int x = ink.left(); x <= ink.right(); ++x)
            n += inked(a, b, x, y) ? 1 : 0;
        return n;
    };
    int upper = 0;
    int lower = 0;
    for (int i = 0; i < ink.height() / 2; ++i) {
        upper += row(ink.top() + i);
        lower += row(ink.bottom() - i);
    }
    return lower > upper ? Arrow::up : upper > lower ? Arrow::down : Arrow::unclear;
}

} // namespace

// The details header's arrow points the way its list runs, as the sort
// control's does ("Size ↓": largest first): up while ascending, down while
// descending, over the sorted column, in every theme.
TEST_F(ThemeShellFixture, TheDetailsHeaderArrowPointsTheWayTheListRuns)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        MainWindow* window = startIn(kind, QSize(1200, 760), themeOptions());
        open(folder, 2);
        AppState& state = *app->state();
        state.setViewMode(AppState::ViewMode::Details);
        auto* browser = window->findChild<BrowserCoreView*>();
        ASSERT_TRUE(browser);
        QHeaderView* header = browser->listView()->table()->horizontalHeader();
        ASSERT_TRUE(waitUntil([&] { return header->isVisible(); }));

        // No column for the creation date: no arrow anywhere.
        state.setSortKey(AppState::SortKey::CreatedAt);
        ASSERT_TRUE(waitUntil([&] { return !header->isSortIndicatorShown(); }));
        const QImage plain = header->grab().toImage();

        for (AppState::SortKey key : {AppState::SortKey::FileSize, AppState::SortKey::Filename}) {
            const int column = int(*DetailsRows::sortColumn(key));
            SCOPED_TRACE("column " + std::to_string(column));
            QImage shots[2];
            for (bool ascending : {true, false}) {
                state.setSortKey(key);
                state.setSortAscending(ascending);
                const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
                ASSERT_TRUE(waitUntil([&] {
                    return header->isSortIndicatorShown() && header->sortIndicatorSection() == column
                        && header->sortIndicatorOrder() == order;
                }));
                shots[ascending ? 0 : 1] = header->grab().toImage();
            }
            // The arrow is where the two directions differ; the label beside
            // it moves over to make room in both alike.
            const QRect place = differing(shots[0], shots[1]);
            const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                                header->height());
            EXPECT_FALSE(place.isEmpty());
            EXPECT_TRUE(section.contains(place)) << "drawn at " << place.x() << "," << place.y() << " "
                                                 << place.width() << "x" << place.height();
            EXPECT_STREQ(arrowName(arrowDrawn(shots[0], plain, place)), arrowName(Arrow::up)) << "ascending";
            EXPECT_STREQ(arrowName(arrowDrawn(shots[1], plain, place)), arrowName(Arrow::down)) << "descending";
        }
        app.reset();
    }
}
