// Renders the sidebar offscreen in a temporary home, light and dark: pinned
// folders with long Chinese names, a selected row three levels deep, a
// hovered row, a drop target, albums, a cloud folder and a USB stick; a
// folder of 10,000 subfolders expanded and scrolled half-way; nothing pinned.
//   render_sidebar [out-folder]   (default: the current folder)
#include "App/AppState.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Platform/VolumeSource.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Views/AlertPresenter.h"
#include "Views/Appearance.h"
#include "Views/MainWindow/SidebarView.h"
#include "Views/WidgetDesktopServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

namespace {

class FixedVolumes : public VolumeSource {
public:
    QList<VolumeMount> list;
    QList<VolumeMount> mounts() const override { return list; }
};

void settle(SidebarView& view)
{
    QElapsedTimer t;
    t.start();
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
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    for (const char* f : {"Desktop", "Downloads", "Documents", "Pictures", "Videos", "Dropbox-家庭"})
        QDir().mkpath(home.filePath(QString::fromUtf8(f)));
    const QString trip = home.filePath(QStringLiteral("Pictures/2024 春节 北京旅行"));
    const QString deep = trip + QStringLiteral("/第一天/故宫/角楼");
    QDir().mkpath(deep);
    QDir().mkpath(trip + QStringLiteral("/第二天"));
    const QString longName = home.filePath(QStringLiteral("Pictures/")
        + QStringLiteral("二零二四年夏天和家人一起在云南大理洱海边骑行拍下的照片以及后来在丽江古城和玉龙雪山附近走走停停时随手记录的风景人物与美食合集"));
    QDir().mkpath(longName);
    const QString many = home.filePath(QStringLiteral("一万个文件夹"));
    for (int i = 0; i < 10000; ++i)
        QDir().mkpath(many + QStringLiteral("/子文件夹 %1").arg(i, 5, 10, QLatin1Char('0')));
    const QString stick = home.filePath(QStringLiteral("media/STICK"));
    QDir().mkpath(stick + QStringLiteral("/DCIM"));

    const QString settingsFile = home.filePath(QStringLiteral("config/Lumvex/settings.json"));
    std::unique_ptr<QSettings> settings = JsonSettingsFormat::open(settingsFile);
    SettingsManager settingsManager(settingsFile);
    QDir().mkpath(home.filePath(QStringLiteral("data/Lumvex")));
    DatabaseManager database(home.filePath(QStringLiteral("data/Lumvex/lumvex.sqlite")));
    database.createAlbum(QStringLiteral("春节合影"));
    database.createAlbum(QStringLiteral("猫"));
    WidgetDesktopServices desktop;
    AlertPresenter prompts;
    FixedVolumes volumes;
    volumes.list = {{QStringLiteral("STICK"), stick, false, true, false}};

    AppState::Dependencies deps;
    deps.settings = settings.get();
    deps.settingsManager = &settingsManager;
    deps.database = &database;
    deps.desktop = &desktop;
    deps.prompts = &prompts;
    deps.restoreLastFolder = false;
    deps.picturesFolder = home.filePath(QStringLiteral("none"));

    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        {
            AppState state(deps);
            state.pinFolder(trip);
            state.pinFolder(longName);
            FolderChildrenCache cache;
            SidebarView view(state, SidebarStyle::classic, settingsManager, {&volumes, &cache});
            view.resize(240, 620);
            view.show();
            settle(view);
            const QString tripId = QStringLiteral("pinned|") + trip;
            for (const QString& id : {tripId, tripId + QStringLiteral("/第一天"), tripId + QStringLiteral("/第一天/故宫")}) {
                const int line = view.lineOf(id);
                if (line >= 0) {
                    const QRect box = view.disclosureRect(line);
                    QMouseEvent press(QEvent::MouseButtonPress, QPointF(box.center()), view.viewport()->mapToGlobal(QPointF(box.center())),
                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(view.viewport(), &press);
                    settle(view);
                }
            }
            state.navigateTo(deep);
            settle(view);
            view.setHoveredKeyForPicture(QStringLiteral("places|") + home.path());
            view.setDropTargetKeyForPicture(QStringLiteral("album:1"));
            view.verticalScrollBar()->setValue(0);
            settle(view);
            save(view, out + QStringLiteral("/sidebar-classic-%1.png").arg(look));
            state.shutdown();
        }
        {
            AppState state(deps);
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
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
            settle(view);
            save(view, out + QStringLiteral("/sidebar-10000-%1.png").arg(look));
            state.unpinFolder(many);
            state.shutdown();
        }
    }
    return 0;
}
