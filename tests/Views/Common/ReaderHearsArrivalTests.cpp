#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "App/Theme/ThemeKind.h"
#include "App/Viewer/FakeMediaPlayer.h"
#include "App/Viewer/ViewerTexts.h"
#include "Utilities/Localization.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/Viewer/FakePlayerViewer.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/VideoPlayerView.h"

#include <QApplication>
#include <QTest>

#include <chrono>

using namespace TestSupport;
using Heard = AccessibilityTest::Listener::Heard;

// Named: in a batched build these helpers meet their namesakes of the other reader tests.
namespace readerArrival {

void writePhoto(const QString& path)
{
    QImage image(QSize(160, 120), QImage::Format_RGB32);
    image.fill(QColor(60, 90, 120));
    ASSERT_TRUE(image.save(path, "JPEG", 90));
}

QString describe(const Heard& h)
{
    const QString kind = h.object ? QString::fromLatin1(h.object->metaObject()->className()) : QStringLiteral("?");
    return QStringLiteral("%1 %2 \"%3\" \"%4\"%5%6")
        .arg(int(h.type), 0, 16)
        .arg(kind, h.name, h.description, h.shown ? QString() : QStringLiteral(" hidden"),
             h.hadKeys ? QStringLiteral(" keys") : QString());
}

// What a reader speaks: a focus, or a new name or description.
bool tells(const Heard& h)
{
    return h.type == QAccessible::Focus || h.type == QAccessible::NameChanged
           || h.type == QAccessible::DescriptionChanged;
}

QString trail(const AccessibilityTest::Listener& listener)
{
    QStringList out;
    for (const Heard& h : listener.heard()) {
        if (tells(h))
            out << describe(h);
    }
    return out.join(QStringLiteral("\n  "));
}

// A photo, a clip, a clip its player cannot play and another photo, in the
// real window; the viewer's stand-in player answers as each step says.
class ReaderHearsArrivalTest : public ThemeShellFixture {
protected:
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    QPointer<FakeMediaPlayer> player;
    QString folder;

    static constexpr qsizetype kFiles = 4;

    void TearDown() override
    {
        FakeMediaPlayer::readsAtOnce = true;
        ThemeShellFixture::TearDown();
    }

    void startIn(ThemeKind theme, std::chrono::milliseconds answerWait = std::chrono::hours(1))
    {
        InterfaceLanguage::apply(SettingsManager::AppLanguage::en, QLocale::c());
        folder = root.filePath(QStringLiteral("arrival"));
        QDir().mkpath(folder);
        writePhoto(file(QStringLiteral("a_photo.jpg")));
        for (const char* clip : {"b_clip.mp4", "c_broken.mp4"})
            writeFile(file(QString::fromLatin1(clip)), "not read: the stand-in player answers for it");
        writePhoto(file(QStringLiteral("d_photo.jpg")));
        LumvexApp::Options o = themeOptions();
        o.panes.viewer = viewerWithFakePlayer(player, answerWait);
        window = ThemeShellFixture::startIn(theme, QSize(1200, 800), std::move(o));
        state = app->state();
        state->setSortKey(AppState::SortKey::Filename);
        state->setSortAscending(true);
        QApplication::setActiveWindow(window);
        open(folder, kFiles);
        // The player answers each read when the step says.
        FakeMediaPlayer::readsAtOnce = false;
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    ImageViewerView* viewer() const { return qobject_cast<ImageViewerView*>(window->content()->panes().viewer); }

    static void key(int k)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key(k));
    }
};

enum class Answer { read, unplayable };
enum class When { atOnce, afterATurn };

// Every path onto and off a clip that cannot play: the first focus or name
// a reader hears names the file now shown with its place, and a clip that
// cannot play is never first heard as a video; the viewer that has the keys
// is never blanked before they move; nothing hidden speaks; the keys end on
// the file's home, named. In each look, whose shells lay the window out
// differently.
TEST_F(ReaderHearsArrivalTest, TheNewFileIsHeardFirstOnEveryPathOntoAndOffABrokenClip)
{
    const struct {
        const char* what;
        int key; // none: Return on the file in the browser
        const char* file;
        int place;
        Answer answer;
        When when;
    } steps[] = {
        {"grid to broken clip", 0, "c_broken.mp4", 3, Answer::unplayable, When::atOnce},
        {"broken clip to clip", Qt::Key_Left, "b_clip.mp4", 2, Answer::read, When::atOnce},
        {"clip to broken clip", Qt::Key_Right, "c_broken.mp4", 3, Answer::unplayable, When::afterATurn},
        {"broken clip to photo", Qt::Key_Right, "d_photo.jpg", 4, Answer::read, When::atOnce},
        {"photo to broken clip", Qt::Key_Left, "c_broken.mp4", 3, Answer::unplayable, When::atOnce},
        {"broken clip to clip, read a turn later", Qt::Key_Left, "b_clip.mp4", 2, Answer::read, When::afterATurn},
        {"clip to photo", Qt::Key_Left, "a_photo.jpg", 1, Answer::read, When::atOnce},
        {"photo to clip", Qt::Key_Right, "b_clip.mp4", 2, Answer::read, When::afterATurn},
        {"clip to broken clip at once", Qt::Key_Right, "c_broken.mp4", 3, Answer::unplayable, When::atOnce},
        {"broken clip to photo, a turn", Qt::Key_Right, "d_photo.jpg", 4, Answer::read, When::afterATurn},
        {"photo to broken clip, a turn later", Qt::Key_Left, "c_broken.mp4", 3, Answer::unplayable,
         When::afterATurn},
    };
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        startIn(theme);
        const QString cannotPlay = Localization::text("这个视频的编码无法在应用内播放");
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            const QString name = QString::fromLatin1(step.file);
            const bool clip = name.endsWith(QLatin1String(".mp4"));
            const bool broken = clip && step.answer == Answer::unplayable;
            const QString place = ViewerTexts::positionText(step.place - 1, kFiles);
            if (!step.key) {
                state->setSelection({file(name)});
                state->setFocusedID(file(name));
                window->content()->focusBrowser();
                settle();
            }
            listener.clear();
            key(step.key ? step.key : Qt::Key_Return);
            if (clip) {
                ASSERT_TRUE(player);
                if (step.when == When::afterATurn)
                    QCoreApplication::processEvents();
                if (broken)
                    player->answerUnplayable();
                else
                    player->answerRead();
            }
            ImageViewerView* v = viewer();
            ASSERT_TRUE(v);
            QWidget* home = !clip ? static_cast<QWidget*>(v->canvas())
                                  : broken ? static_cast<QWidget*>(v) : static_cast<QWidget*>(v->videoPlayer());
            ASSERT_TRUE(waitUntil([&] {
                return state->viewerImage() && state->viewerImage()->filename == name
                       && QApplication::focusWidget() == home && !v->canvasState().isLoading();
            })) << "the keys are on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
            settle();
            const std::string heard = trail(listener).toStdString();

            // The first focus heard, or new name of where the keys are or
            // go, is the file now shown, with its place.
            const QList<const QObject*> homes{v, v->canvas(), v->videoPlayer()};
            std::optional<Heard> first;
            for (const Heard& h : listener.heard()) {
                if (!first
                    && (h.type == QAccessible::Focus || (h.type == QAccessible::NameChanged && homes.contains(h.object))))
                    first = h;
            }
            ASSERT_TRUE(first) << "nothing heard";
            EXPECT_EQ(first->name, name) << heard;
            EXPECT_TRUE(first->description.endsWith(place)) << heard;
            if (broken) {
                EXPECT_FALSE(first->description.contains(Localization::text("视频"))) << heard;
            }
            for (const Heard& h : listener.heard()) {
                if (!tells(h) || (!homes.contains(h.object) && h.type != QAccessible::Focus))
                    continue;
                // A clip that cannot play is never told as a video.
                if (broken && h.name == name) {
                    EXPECT_FALSE(h.description.startsWith(Localization::text("视频"))) << heard;
                }
                // What has the keys keeps its words until they move.
                if (h.hadKeys && h.type != QAccessible::Focus) {
                    EXPECT_FALSE(h.type == QAccessible::NameChanged && h.name.isEmpty()) << "blanked: " << heard;
                    EXPECT_FALSE(h.type == QAccessible::DescriptionChanged && h.description.isEmpty())
                        << "blanked: " << heard;
                }
                if (h.type == QAccessible::Focus) {
                    EXPECT_TRUE(h.shown) << "the keys went to a part not on screen: " << heard;
                    EXPECT_FALSE(h.name.isEmpty()) << "the keys went to a part without a name: " << heard;
                }
            }
            const QStringList hidden = AccessibilityTest::heardFromHiddenParts(listener, v);
            EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QLatin1Char('\n')).toStdString();
            // Where the keys stay reads as the file, with why when it cannot play.
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(home);
            ASSERT_TRUE(iface);
            EXPECT_EQ(iface->text(QAccessible::Name), name);
            EXPECT_EQ(iface->text(QAccessible::Description),
                      broken ? Localization::format("%@，%@", cannotPlay, place)
                      : clip ? Localization::format("视频，%@", place)
                             : place);
        }
        app.reset();
    }
}

// Opening the viewer from the grid on a photo and on a clip: a reader is
// told the viewer shows before the keys land in it, never after (it would
// hear them land on a part it still holds hidden), and every focus is on a
// part then shown and named.
TEST_F(ReaderHearsArrivalTest, TheViewerIsToldShownBeforeTheKeysLandInIt)
{
    AccessibilityTest::Listener listener;
    startIn(ThemeKind::classic);
    for (const char* opened : {"a_photo.jpg", "b_clip.mp4", "a_photo.jpg"}) {
        SCOPED_TRACE(opened);
        const QString name = QString::fromLatin1(opened);
        state->setSelection({file(name)});
        state->setFocusedID(file(name));
        window->content()->focusBrowser();
        settle();
        listener.clear();
        key(Qt::Key_Return);
        if (name.endsWith(QLatin1String(".mp4"))) {
            ASSERT_TRUE(player);
            player->answerRead();
        }
        ImageViewerView* v = viewer();
        ASSERT_TRUE(v);
        QWidget* home = name.endsWith(QLatin1String(".mp4")) ? static_cast<QWidget*>(v->videoPlayer())
                                                              : static_cast<QWidget*>(v->canvas());
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == home && !v->canvasState().isLoading(); }));
        settle();
        qsizetype shown = -1;
        qsizetype landed = -1;
        const QList<Heard>& heard = listener.heard();
        for (qsizetype i = 0; i < heard.size(); ++i) {
            if (shown < 0 && heard[i].type == QAccessible::ObjectShow && heard[i].object == v)
                shown = i;
            const auto* part = qobject_cast<const QWidget*>(heard[i].object);
            if (landed < 0 && heard[i].type == QAccessible::Focus && part && (part == v || v->isAncestorOf(part)))
                landed = i;
        }
        ASSERT_GE(landed, 0) << trail(listener).toStdString();
        ASSERT_GE(shown, 0);
        EXPECT_LT(shown, landed) << "the keys landed in the viewer before it was told shown";
        for (const Heard& h : heard) {
            if (h.type == QAccessible::Focus) {
                EXPECT_TRUE(h.shown) << trail(listener).toStdString();
                EXPECT_FALSE(h.name.isEmpty()) << trail(listener).toStdString();
            }
        }
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !state->viewerImage(); }));
        settle();
    }
}

// Return on a clip in the grid is one landing: the keys are first heard on
// the video's area, named as the clip with its place, whether its player
// answers at once or a turn later; a clip that cannot play lands once on the
// viewer, read as why.
TEST_F(ReaderHearsArrivalTest, AClipOpenedFromTheGridIsHeardOnce)
{
    AccessibilityTest::Listener listener;
    startIn(ThemeKind::classic);
    const struct {
        const char* what;
        const char* file;
        int place;
        Answer answer;
        When when;
    } opens[] = {
        {"answered at once", "b_clip.mp4", 2, Answer::read, When::atOnce},
        {"answered a turn later", "b_clip.mp4", 2, Answer::read, When::afterATurn},
        {"cannot play, a turn later", "c_broken.mp4", 3, Answer::unplayable, When::afterATurn},
    };
    for (const auto& o : opens) {
        SCOPED_TRACE(o.what);
        const QString name = QString::fromLatin1(o.file);
        state->setSelection({file(name)});
        state->setFocusedID(file(name));
        window->content()->focusBrowser();
        settle();
        listener.clear();
        key(Qt::Key_Return);
        if (o.when == When::afterATurn)
            QCoreApplication::processEvents();
        ASSERT_TRUE(player);
        if (o.answer == Answer::read)
            player->answerRead();
        else
            player->answerUnplayable();
        ImageViewerView* v = viewer();
        ASSERT_TRUE(v);
        QWidget* home = o.answer == Answer::read ? static_cast<QWidget*>(v->videoPlayer()) : static_cast<QWidget*>(v);
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == home; }));
        settle();
        QList<Heard> landings;
        for (const Heard& h : listener.heard()) {
            if (h.type == QAccessible::Focus)
                landings << h;
        }
        const std::string heard = trail(listener).toStdString();
        ASSERT_EQ(landings.size(), 1) << heard;
        EXPECT_EQ(landings.first().object, home) << heard;
        EXPECT_EQ(landings.first().name, name) << heard;
        const QString place = ViewerTexts::positionText(o.place - 1, kFiles);
        EXPECT_EQ(landings.first().description,
                  o.answer == Answer::read
                      ? Localization::format("视频，%@", place)
                      : Localization::format("%@，%@", Localization::text("这个视频的编码无法在应用内播放"), place))
            << heard;
        EXPECT_TRUE(landings.first().shown) << heard;
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !state->viewerImage(); }));
        settle();
    }
}

// A player that never says whether it can play the clip (its file on a
// mount that hangs) still has the keys land on it after a short wait, read
// as the video with its place, never left on the picture stepped from.
TEST_F(ReaderHearsArrivalTest, AClipWhosePlayerNeverAnswersStillTakesTheKeys)
{
    AccessibilityTest::Listener listener;
    startIn(ThemeKind::classic, std::chrono::milliseconds(0));
    state->setSelection({file(QStringLiteral("a_photo.jpg"))});
    state->setFocusedID(file(QStringLiteral("a_photo.jpg")));
    window->content()->focusBrowser();
    settle();
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return viewer() && QApplication::focusWidget() == viewer()->canvas() && !viewer()->canvasState().isLoading();
    }));
    settle();
    listener.clear();
    key(Qt::Key_Right);
    ImageViewerView* v = viewer();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == v->videoPlayer(); }));
    settle();
    std::optional<Heard> first;
    for (const Heard& h : listener.heard()) {
        if (!first && h.type == QAccessible::Focus)
            first = h;
    }
    ASSERT_TRUE(first) << trail(listener).toStdString();
    EXPECT_EQ(first->object, v->videoPlayer()) << trail(listener).toStdString();
    EXPECT_EQ(first->name, QStringLiteral("b_clip.mp4")) << trail(listener).toStdString();
    EXPECT_EQ(first->description, Localization::format("视频，%@", ViewerTexts::positionText(1, kFiles)))
        << trail(listener).toStdString();
    EXPECT_FALSE(v->canvas()->isVisible());
}

} // namespace readerArrival
