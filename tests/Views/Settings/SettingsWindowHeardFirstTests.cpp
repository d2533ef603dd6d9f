#include "Views/MainWindow/Shell/ShellTestSupport.h"
#include "Views/Settings/FakeMimeDefaults.h"

#include "App/Shell/MenuCommands.h"
#include "Services/DefaultViewer.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Settings/DefaultViewerSection.h"
#include "Views/Settings/SettingsWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace TestSupport;
using Heard = AccessibilityTest::Listener::Heard;

// Named: in a batched build these helpers meet their namesakes of the other tests.
namespace settingsHeardFirst {

// The default-viewer lookup answers once the window shows, before it is
// active: as on a desktop, where the window manager activates a new window
// a moment after it is shown, and the lookup is quicker than that.
class AnswerAsItShows : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* settings = qobject_cast<SettingsWindow*>(watched);
        if (settings && event->type() == QEvent::Show) {
            shown = settings;
            activeWhenAnswered = settings->isActiveWindow();
            settings->defaultViewer()->waitForWork();
        }
        return false;
    }

    QPointer<SettingsWindow> shown;
    bool activeWhenAnswered = true;
};

QString trail(const QList<Heard>& heard)
{
    QStringList out;
    for (const Heard& h : heard) {
        const QString kind = h.object ? QString::fromLatin1(h.object->metaObject()->className()) : QStringLiteral("?");
        out << kind + QStringLiteral(" ") + QString::number(int(h.type), 16) + QStringLiteral(" \"") + h.name
                   + QStringLiteral("\"");
    }
    return out.join(QStringLiteral(" → "));
}

bool isChange(QAccessible::Event type)
{
    return type == QAccessible::NameChanged || type == QAccessible::DescriptionChanged
           || type == QAccessible::ValueChanged || type == QAccessible::StateChanged;
}


class SettingsWindowHeardFirstTest : public ShellFixture {};

// Settings opens heard as its window and its focused control: the default
// viewer's answer (its words, and the button it makes available) comes from
// a lookup that finished before the window was active, and is told after
// that, never as the first thing a reader hears of the window.
TEST_F(SettingsWindowHeardFirstTest, TheDefaultViewersAnswerIsToldAfterTheWindowIsActive)
{
    auto table = std::make_shared<MimeTable>();
    table->installed = true; // none of the types is Lumvex's: the button can act
    LumvexApp::Options o = options();
    o.panes = allPanes();
    o.panes.settingsWindow =
        SettingsWindow::paneFactory([table] { return std::make_unique<FakeMimeDefaults>(table); });
    AccessibilityTest::Listener listener;
    MainWindow* window = start(std::move(o));
    settle();

    AnswerAsItShows answer;
    qApp->installEventFilter(&answer);
    listener.clear();
    window->commands().trigger(QStringLiteral("edit.settings"));
    ASSERT_TRUE(waitUntil([&] { return answer.shown != nullptr; })) << "no settings window showed";
    qApp->removeEventFilter(&answer);
    QPointer<SettingsWindow> settings = answer.shown;
    EXPECT_FALSE(answer.activeWhenAnswered);
    // The window manager's activation.
    QApplication::setActiveWindow(settings);
    DefaultViewerSection* section = settings->defaultViewer();
    ASSERT_TRUE(section->status().has_value());
    const QString words = DefaultViewer::statusText(*section->status());
    ASSERT_TRUE(waitUntil([&] {
        return settings->isActiveWindow() && section->statusLabel()->text() == words
               && section->makeDefaultButton()->isEnabled();
    })) << "the answer never showed: " << section->statusLabel()->text().toStdString();
    settle();

    // The window's focused control is its first news (offscreen, the window's
    // own activation is not told); nothing of its other controls changes in
    // a reader's ears before it, the answer comes after.
    const QList<Heard>& heard = listener.heard();
    qsizetype focusAt = -1;
    for (qsizetype i = 0; i < heard.size() && focusAt < 0; ++i) {
        auto* widget = qobject_cast<QWidget*>(heard[i].object);
        if (heard[i].type == QAccessible::Focus && widget && widget->window() == settings.data())
            focusAt = i;
    }
    ASSERT_GE(focusAt, 0) << "no control of the window was told: " << trail(heard).toStdString();
    for (qsizetype i = 0; i < focusAt; ++i) {
        auto* widget = qobject_cast<QWidget*>(heard[i].object);
        const bool control = widget && !widget->isWindow() && widget->window() == settings.data();
        EXPECT_FALSE(control && isChange(heard[i].type))
            << "heard before the window's focused control: " << trail(heard.mid(i, focusAt - i + 1)).toStdString();
    }
    const std::optional<Heard> renamed = listener.last(QAccessible::NameChanged, section->statusLabel());
    ASSERT_TRUE(renamed.has_value()) << "the answer's words were never told";
    EXPECT_EQ(renamed->name, words);
    settings->close();
    settle();
}

} // namespace settingsHeardFirst
