#include "Views/Common/UnbuiltWindowQuiet.h"

#include "Utilities/Localization.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/AlertPresenter.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace unbuiltQuiet {

using Heard = AccessibilityTest::Listener::Heard;

// A reader's listener with the filter in front of it, as the app has it in
// front of the platform's bridge.
class ReaderWithFilter {
public:
    ReaderWithFilter() { UnbuiltWindowQuiet::install(); }
    ~ReaderWithFilter() { UnbuiltWindowQuiet::uninstall(); }
    AccessibilityTest::Listener listener;
};

bool isNews(const Heard& h)
{
    return h.type != QAccessible::ObjectCreated && h.type != QAccessible::ObjectDestroyed
           && h.type != QAccessible::ObjectShow && h.type != QAccessible::ObjectHide;
}

QStringList newsHeard(const AccessibilityTest::Listener& listener)
{
    QStringList found;
    for (const Heard& h : listener.heard()) {
        if (isNews(h))
            found << QStringLiteral("0x%1 %2 '%3'")
                         .arg(int(h.type), 0, 16)
                         .arg(QString::fromLatin1(h.object ? h.object->metaObject()->className() : "-"), h.name);
    }
    return found;
}

} // namespace unbuiltQuiet

using namespace unbuiltQuiet;

// A question, a menu and a sheet of controls, each put together with its
// names, texts and states set before it first shows: a reader hears none of
// that, and once the window shows it is read as it is and its focus is told.
TEST(UnbuiltWindowQuietTest, AWindowBeingBuiltTellsNothingUntilItShows)
{
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    struct Case {
        const char* what;
        std::function<std::unique_ptr<QWidget>()> build;
    };
    const std::vector<Case> cases = {
        {"a question",
         [&] {
             AlertTexts::Alert alert = AlertTexts::askAlbumDelete({QStringLiteral("/tmp/a.jpg")},
                                                                  QStringLiteral("旅行"));
             alert.checkbox = QStringLiteral("之后都这样处理");
             return std::unique_ptr<QWidget>(AlertPresenter::build(alert, &parent).release());
         }},
        {"a menu",
         [&] {
             auto menu = std::make_unique<QMenu>(&parent);
             menu->setTitle(QStringLiteral("Sort"));
             menu->setAccessibleName(QStringLiteral("Sort by"));
             for (const char* entry : {"Name", "Date", "Size"})
                 menu->addAction(QString::fromLatin1(entry))->setCheckable(true);
             menu->actions().first()->setChecked(true);
             return std::unique_ptr<QWidget>(std::move(menu));
         }},
        {"a sheet",
         [&] {
             auto sheet = std::make_unique<QWidget>(&parent, Qt::Dialog);
             auto* layout = new QVBoxLayout(sheet.get());
             auto* label = new QLabel(QStringLiteral("Format"), sheet.get());
             auto* format = new QComboBox(sheet.get());
             format->addItems({QStringLiteral("JPEG"), QStringLiteral("WebP")});
             format->setAccessibleName(QStringLiteral("Format"));
             format->setCurrentIndex(1);
             label->setBuddy(format);
             auto* hue = new QSlider(Qt::Horizontal, sheet.get());
             hue->setAccessibleName(QStringLiteral("Hue"));
             hue->setValue(30);
             hue->setEnabled(false);
             auto* start = new QPushButton(QStringLiteral("Go"), sheet.get());
             start->setText(QStringLiteral("Start"));
             start->setAccessibleDescription(QStringLiteral("Converts 2 images"));
             for (QWidget* w : std::initializer_list<QWidget*>{label, format, hue, start})
                 layout->addWidget(w);
             format->setFocus();
             return std::unique_ptr<QWidget>(std::move(sheet));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderWithFilter reader;
        std::unique_ptr<QWidget> window = c.build();
        const QStringList heard = newsHeard(reader.listener);
        EXPECT_TRUE(heard.isEmpty()) << "heard while being built: " << heard.join(QStringLiteral("; ")).toStdString();

        if (auto* menu = qobject_cast<QMenu*>(window.get()))
            menu->popup(parent.mapToGlobal(QPoint(20, 20)));
        else
            window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(window->isActiveWindow() || qobject_cast<QMenu*>(window.get()));
        // Shown, the window tells its news again: a rename now is heard.
        auto* named = window->findChild<QPushButton*>();
        QWidget* renamed = named ? static_cast<QWidget*>(named) : window.get();
        renamed->setAccessibleName(QStringLiteral("Renamed"));
        EXPECT_TRUE(reader.listener.last(QAccessible::NameChanged, renamed).has_value());
        window->hide();
    }
}

// A window shown once and hidden again keeps telling what changes in it:
// a reader may have read it, and keeping it quiet then is for the parts that
// know how to tell their news as they show again.
TEST(UnbuiltWindowQuietTest, AWindowShownBeforeStillTellsItsChanges)
{
    QWidget window;
    auto* label = new QLabel(QStringLiteral("1 / 12"), &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.hide();

    ReaderWithFilter reader;
    label->setText(QStringLiteral("2 / 12"));
    EXPECT_TRUE(reader.listener.last(QAccessible::NameChanged, label).has_value());
}

namespace unbuiltQuiet {

// A panel that names its parts and takes the keys as it shows, as the
// viewer does for the file it opens on.
class NamingPanel : public QWidget {
public:
    explicit NamingPanel(QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        title = new QLabel(QStringLiteral("a.jpg"), this);
        button = new QPushButton(QStringLiteral("Open"), this);
        layout->addWidget(title);
        layout->addWidget(button);
    }
    QLabel* title = nullptr;
    QPushButton* button = nullptr;
    QString next;

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        title->setText(next);
        button->setAccessibleDescription(next);
        button->setFocus();
    }
};

int firstIndex(const AccessibilityTest::Listener& listener, QAccessible::Event type, const QObject* object)
{
    const auto& heard = listener.heard();
    for (int i = 0; i < int(heard.size()); ++i) {
        if (heard[i].type == type && heard[i].object == object)
            return i;
    }
    return -1;
}

} // namespace unbuiltQuiet

// What a part sets as it shows (a name, its words, the keys) is heard after
// the reader is told it shows: Qt counts it visible from its show event on,
// but tells a reader so only once that event is over, and a reader that took
// it for hidden dropped what came first. Shown again after a hide, the same.
TEST(UnbuiltWindowQuietTest, APartIsHeardShowingBeforeWhatItSetsAsItShows)
{
    QWidget window;
    window.resize(300, 200);
    auto* panel = new NamingPanel(&window);
    panel->hide();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    for (const char* name : {"b.jpg", "c.jpg"}) {
        SCOPED_TRACE(name);
        ReaderWithFilter reader;
        panel->next = QString::fromLatin1(name);
        panel->show();
        const int show = firstIndex(reader.listener, QAccessible::ObjectShow, panel);
        const int renamed = firstIndex(reader.listener, QAccessible::NameChanged, panel->title);
        const int described = firstIndex(reader.listener, QAccessible::DescriptionChanged, panel->button);
        const int focus = firstIndex(reader.listener, QAccessible::Focus, panel->button);
        ASSERT_GE(show, 0);
        ASSERT_GE(renamed, 0);
        ASSERT_GE(described, 0);
        ASSERT_GE(focus, 0);
        EXPECT_LT(show, renamed);
        EXPECT_LT(show, described);
        EXPECT_LT(show, focus);
        EXPECT_EQ(reader.listener.heard()[renamed].name, QString::fromLatin1(name));
        panel->hide();
        window.setFocus();
    }
}
