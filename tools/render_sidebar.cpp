// Renders the sidebar offscreen in a temporary home, light and dark: pinned
// folders with long Chinese names, a selected row three levels deep, a
// hovered row, a drop target, albums, a cloud folder and a USB stick; a
// folder of 10,000 subfolders expanded and scrolled half-way; nothing pinned.
//   render_sidebar [out-folder]   (default: the current folder)
#include "ProgramHome.h"

#include "App/State/AppState.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Platform/VolumeSource.h"
#include "Views/Common/Appearance.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"
#include "App/Theme/PopPalette.h"

#include <QPainter>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Fills a temporary home with folders, albums and a pretended USB stick, then photographs the
// sidebar over them. For each look a first AppState pins two folders, opens the tree by sending
// mouse presses and saves the classic view and the themed ones; a second starts with every pin
// removed and then pins the folder of 10,000. FixedVolumes answers with a list set by hand, so the
// machine's real drives do not appear. Pins outlast an AppState, which is why each block clears up
// what the next must not find.
class FixedVolumes : public VolumeSource {
public:
    QList<VolumeMount> list;
    QList<VolumeMount> mounts() const override { return list; }
};

void settle(SidebarView& view)
{
    QElapsedTimer t;
    t.start();
    // Runs for at least 100 ms, then until the view is settled, and gives up after 20 seconds.
    // Settled at 30 ms it still goes on to 100; settled at 3,000 it stops there. The minimum gives
    // work that has not yet begun the time to start.
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while ((!view.isSettled() || t.elapsed() < 100) && t.elapsed() < 20000);
}

void save(SidebarView& view, const QString& file)
{
    if (!view.grab().save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char** argv)
{
    ProgramHome home;
    QApplication app(argc, argv);
    // A fixed family and a size in pixels keep row widths and line breaks from following the
    // machine's default font and screen resolution.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    // The argument arrives in the system's own encoding, so a folder name outside ASCII has to be
    // converted. mkpath also succeeds when the folder is already there.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    for (const char* f : {"Desktop", "Downloads", "Documents", "Pictures", "Videos", "Dropbox-家庭"})
        QDir().mkpath(home.path(QString::fromUtf8(f)));
    const QString trip = home.path(QStringLiteral("Pictures/2024 春节 北京旅行"));
    // Three levels below the pinned folder; mkpath makes the levels in between as well.
    const QString deep = trip + QStringLiteral("/第一天/故宫/角楼");
    QDir().mkpath(deep);
    QDir().mkpath(trip + QStringLiteral("/第二天"));
    // Sixty-two characters about 13 pixels wide come to some 800 pixels in a view of 240, so the
    // name cannot fit. In UTF-8 it takes 186 bytes, within the 255 that Linux file systems
    // commonly allow.
    const QString longName = home.path(QStringLiteral("Pictures/")
        + QStringLiteral("二零二四年夏天和家人一起在云南大理洱海边骑行拍下的照片以及后来在丽江古城和玉龙雪山附近走走停停时随手记录的风景人物与美食合集"));
    QDir().mkpath(longName);
    const QString many = home.path(QStringLiteral("一万个文件夹"));
    // Padded to five digits, from 00000 to 09999, so that sorting by name gives the same order as
    // sorting by number.
    for (int i = 0; i < 10000; ++i)
        QDir().mkpath(many + QStringLiteral("/子文件夹 %1").arg(i, 5, 10, QLatin1Char('0')));
    const QString stick = home.path(QStringLiteral("media/STICK"));
    QDir().mkpath(stick + QStringLiteral("/DCIM"));

    SettingsManager& settingsManager = home.settingsManager();
    home.database().createAlbum(QStringLiteral("春节合影"));
    home.database().createAlbum(QStringLiteral("猫"));
    FixedVolumes volumes;
    volumes.list = {{QStringLiteral("STICK"), stick, false, true, false}};
    const AppState::Dependencies deps = home.dependencies();

    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        {
            // Lives in its own block, so it is shut down and gone before the next state opens on
            // the same dependencies.
            AppState state(deps);
            state.pinFolder(trip);
            state.pinFolder(longName);
            // Shared by the classic view and the themed ones below. Declared before them, it
            // outlives each view that holds its address.
            FolderChildrenCache cache;
            SidebarView view(state, SidebarStyle::classic, settingsManager, {&volumes, &cache});
            view.resize(240, 620);
            view.show();
            settle(view);
            // A row's id is its section, a bar and the path; the rows beneath it carry the same
            // prefix with a longer path.
            const QString tripId = QStringLiteral("pinned|") + trip;
            // Parents come first: a child has no line until the row above it is open and its
            // folders have been read, hence the settle after each press. A row that is not found
            // is skipped.
            for (const QString& id : {tripId, tripId + QStringLiteral("/第一天"), tripId + QStringLiteral("/第一天/故宫")}) {
                const int line = view.lineOf(id);
                if (line >= 0) {
                    const QRect box = view.disclosureRect(line);
                    // Sent to the viewport, which receives a scroll area's mouse events; the
                    // rectangle is therefore used in the viewport's coordinates and mapped from
                    // there for the global position.
                    QMouseEvent press(QEvent::MouseButtonPress, QPointF(box.center()), view.viewport()->mapToGlobal(QPointF(box.center())),
                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(view.viewport(), &press);
                    settle(view);
                }
            }
            state.navigateTo(deep);
            settle(view);
            // No pointer or drag exists here, so the hovered row and the drop target are set by
            // their keys.
            view.setHoveredKeyForPicture(QStringLiteral("places|") + home.path());
            view.setDropTargetKeyForPicture(QStringLiteral("album:1"));
            // Undoes any scrolling caused by the selection, so each picture starts at the first
            // row.
            view.verticalScrollBar()->setValue(0);
            settle(view);
            save(view, out + QStringLiteral("/sidebar-classic-%1.png").arg(look));

            // The themed styles are transparent: drawn over their shell's panel.
            const struct {
                // The theme and the sidebar style are separate: clay is drawn in the aurora style
                // with its own colours.
                ThemeKind kind;
                SidebarStyle style;
                const char* name;
            } themed[] = {{ThemeKind::aurora, SidebarStyle::aurora, "aurora"},
                          {ThemeKind::clay, SidebarStyle::aurora, "clay"},
                          {ThemeKind::pop, SidebarStyle::pop, "pop"}};
            for (const auto& t : themed) {
                // The active theme is shared by the whole program, so it is set before the view is
                // built and put back to classic after the loop.
                LumvexTheme::setActiveKind(t.kind);
                SidebarView styled(state, t.style, settingsManager, {&volumes, &cache});
                styled.resize(240, 620);
                styled.show();
                settle(styled);
                for (const QString& id : {tripId, tripId + QStringLiteral("/第一天"), tripId + QStringLiteral("/第一天/故宫")}) {
                    const int line = styled.lineOf(id);
                    // A new view may already show these rows open, and a second press on an open
                    // row would close it.
                    if (line >= 0 && !styled.tree().isExpanded(id)) {
                        const QRect box = styled.disclosureRect(line);
                        QMouseEvent press(QEvent::MouseButtonPress, QPointF(box.center()),
                                          styled.viewport()->mapToGlobal(QPointF(box.center())), Qt::LeftButton,
                                          Qt::LeftButton, Qt::NoModifier);
                        QApplication::sendEvent(styled.viewport(), &press);
                        settle(styled);
                    }
                }
                styled.setHoveredKeyForPicture(QStringLiteral("places|") + home.path());
                styled.setDropTargetKeyForPicture(QStringLiteral("album:1"));
                styled.verticalScrollBar()->setValue(0);
                settle(styled);
                auto saveOverPanel = [&](const QString& name) {
                    // Paints the view over a filled image of the same size, so its transparent
                    // parts show the panel's colour. The pop style takes that colour from its own
                    // palette, the others from the theme's wall colour.
                    QImage image(styled.size(), QImage::Format_ARGB32_Premultiplied);
                    image.fill(t.style == SidebarStyle::pop
                                   ? PopPalette::ink(dark)
                                   : LumvexTheme::color(LumvexTheme::Token::wall, styled.palette()));
                    QPainter painter(&image);
                    painter.drawPixmap(0, 0, styled.grab());
                    // Ends the painting before the image is saved, while the painter would still
                    // be active on it.
                    painter.end();
                    const QString file = out + QStringLiteral("/sidebar-%1-%2.png").arg(name, look);
                    image.save(file);
                    std::printf("%s\n", qPrintable(file));
                };
                saveOverPanel(QString::fromLatin1(t.name));
                if (t.style == SidebarStyle::pop) {
                    // The selected row hovered and under a drag keeps its pill;
                    // a pinned row takes the drop instead.
                    const QString selected = tripId + QStringLiteral("/第一天/故宫/角楼");
                    styled.setHoveredKeyForPicture(selected);
                    styled.setDropTargetKeyForPicture(selected);
                    settle(styled);
                    saveOverPanel(QStringLiteral("pop-selected-drop"));
                    // An empty key takes the hover away, leaving the pinned row marked by the drop
                    // alone.
                    styled.setHoveredKeyForPicture(QString());
                    styled.setDropTargetKeyForPicture(tripId);
                    settle(styled);
                    saveOverPanel(QStringLiteral("pop-pinned-drop"));
                }
            }
            LumvexTheme::setActiveKind(ThemeKind::classic);
            state.shutdown();
        }
        {
            AppState state(deps);
            // Pins made through the earlier state are still there, so they are removed one by one.
            // The loop runs over its own copy of the list, which unpinning does not change.
            const QStringList pinned = state.pinnedFolders();
            for (const QString& f : pinned)
                state.unpinFolder(f);
            FolderChildrenCache cache;
            SidebarView view(state, SidebarStyle::classic, settingsManager, {&volumes, &cache});
            view.resize(240, 620);
            view.show();
            settle(view);
            save(view, out + QStringLiteral("/sidebar-nothing-pinned-%1.png").arg(look));
            state.pinFolder(many);
            settle(view);
            const int line = view.lineOf(QStringLiteral("pinned|") + many);
            const QRect box = view.disclosureRect(line);
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(box.center()), view.viewport()->mapToGlobal(QPointF(box.center())),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view.viewport(), &press);
            settle(view);
            // The maximum is right only once the subfolders have become rows, so the view is
            // settled before it is read; half of it lands around the 5,000th folder.
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
            settle(view);
            save(view, out + QStringLiteral("/sidebar-10000-%1.png").arg(look));
            // Otherwise the dark round would begin with this folder pinned above the trip.
            state.unpinFolder(many);
            state.shutdown();
        }
    }
    return 0;
}
