#include "Views/Common/WhenShown.h"

#include "TestSupport.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/UnbuiltWindowQuiet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace whenShown {

using Heard = AccessibilityTest::Listener::Heard;

QList<Heard> heardOf(const AccessibilityTest::Listener& listener, const QObject* object, QAccessible::Event type)
{
    QList<Heard> found;
    for (const Heard& h : listener.heard()) {
        if (h.object == object && h.type == type)
            found << h;
    }
    return found;
}

} // namespace whenShown

using namespace whenShown;

// A control out of sight in a window that shows is renamed unheard: it takes
// the last name and description it was told as it shows, each heard once
// from the control on screen. One on screen, or in a window not yet shown
// (a view being made), takes them at once.
TEST(WhenShownTest, AHiddenControlTakesItsLastWordsAsItShowsAndIsHeardOnlyThen)
{
    QWidget window;
    window.resize(200, 100);
    auto* shown = new QPushButton(QStringLiteral("shown"), &window);
    auto* twin = new QPushButton(QStringLiteral("twin"), &window);
    twin->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    AccessibilityTest::Listener listener;
    WhenShown::setName(shown, QStringLiteral("Show panel"));
    EXPECT_EQ(shown->accessibleName(), QStringLiteral("Show panel"));
    EXPECT_EQ(heardOf(listener, shown, QAccessible::NameChanged).size(), 1);

    for (const char* name : {"Hide panel", "Show panel", "Hide panel"})
        WhenShown::setName(twin, QString::fromLatin1(name));
    WhenShown::setDescription(twin, QStringLiteral("Editing closes the panel"));
    EXPECT_TRUE(twin->accessibleName().isEmpty());
    EXPECT_TRUE(twin->accessibleDescription().isEmpty());
    EXPECT_TRUE(WhenShown::isPending(twin));
    const QStringList hidden = AccessibilityTest::heardFromHiddenParts(listener, &window);
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QLatin1Char('\n')).toStdString();

    listener.clear();
    twin->show();
    EXPECT_FALSE(WhenShown::isPending(twin));
    EXPECT_EQ(twin->accessibleName(), QStringLiteral("Hide panel"));
    EXPECT_EQ(twin->accessibleDescription(), QStringLiteral("Editing closes the panel"));
    const QList<Heard> names = heardOf(listener, twin, QAccessible::NameChanged);
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(names.first().shown);
    EXPECT_EQ(names.first().name, QStringLiteral("Hide panel"));
    EXPECT_EQ(heardOf(listener, twin, QAccessible::DescriptionChanged).size(), 1);

    // Hidden again and told its current name, it has nothing left to tell.
    twin->hide();
    WhenShown::setName(twin, QStringLiteral("Hide panel"));
    listener.clear();
    twin->show();
    EXPECT_TRUE(heardOf(listener, twin, QAccessible::NameChanged).isEmpty());

    QWidget unshown;
    auto* made = new QPushButton(&unshown);
    WhenShown::setName(made, QStringLiteral("Back"));
    EXPECT_EQ(made->accessibleName(), QStringLiteral("Back"));
    EXPECT_FALSE(WhenShown::isPending(made));
}

// A change told to a part out of sight runs as the part shows, once, with
// what is true then; a later change of the same kind replaces it, another
// kind keeps its own.
TEST(WhenShownTest, AChangeKeptForAHiddenPartRunsOnceAsItShows)
{
    QWidget window;
    auto* part = new QWidget(&window);
    part->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList ran;
    WhenShown::apply(part, QStringLiteral("words"), [&] { ran << QStringLiteral("words 1"); });
    WhenShown::apply(part, QStringLiteral("state"), [&] { ran << QStringLiteral("state"); });
    WhenShown::apply(part, QStringLiteral("words"), [&] { ran << QStringLiteral("words 2"); });
    EXPECT_TRUE(ran.isEmpty());
    part->show();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("state"), QStringLiteral("words 2")}));
    part->hide();
    part->show();
    EXPECT_EQ(ran.size(), 2);
    WhenShown::apply(part, QStringLiteral("words"), [&] { ran << QStringLiteral("words 3"); });
    EXPECT_EQ(ran.size(), 3) << "a part on screen changes at once";
}

// A control out of sight that a shared action switches is switched at once
// (clicks and keys follow it) but heard only as it shows, and only when it
// then differs from what a reader heard last.
TEST(WhenShownTest, AHiddenControlsEnablingIsHeardAsItShowsOnlyWhenItChanged)
{
    QWidget window;
    window.resize(200, 100);
    auto* back = new QPushButton(QStringLiteral("Back"), &window);
    WhenShown::holdEnabling(back);
    back->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    AccessibilityTest::Listener listener;
    back->setEnabled(false);
    EXPECT_FALSE(back->isEnabled());
    const QStringList hidden = AccessibilityTest::heardFromHiddenParts(listener, &window);
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QLatin1Char('\n')).toStdString();
    back->show();
    const QList<Heard> states = heardOf(listener, back, QAccessible::StateChanged);
    ASSERT_EQ(states.size(), 1);
    EXPECT_TRUE(states.first().shown);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(back)->state().disabled);

    // Switched there and back out of sight: nothing to tell.
    back->hide();
    back->setEnabled(true);
    back->setEnabled(false);
    listener.clear();
    back->show();
    EXPECT_TRUE(heardOf(listener, back, QAccessible::StateChanged).isEmpty());
    EXPECT_FALSE(back->isEnabled());

    // On screen, at once.
    back->setEnabled(true);
    EXPECT_EQ(heardOf(listener, back, QAccessible::StateChanged).size(), 1);
}

// What a quiet part tells out of sight (a field's text, a label's words, a
// table's rows as its model changes) is kept back, and told once as the part shows: a reader then
// reads the part as it is.
TEST(WhenShownTest, AQuietPartOutOfSightTellsItsNewsOnceAsItShows)
{
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
        std::function<void(QWidget*)> change;
        QAccessible::Event told;
        std::function<QString(QWidget*)> read;
        QString expected;
    };
    const QList<Case> cases = {
        {"a field's text", [](QWidget* w) -> QWidget* { return new QLineEdit(QStringLiteral("/photos"), w); },
         [](QWidget* part) {
             WhenShown::Quiet quiet(part);
             static_cast<QLineEdit*>(part)->setText(QStringLiteral("/photos/trip"));
         },
         QAccessible::TextUpdated,
         [](QWidget* part) {
             QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(part)->textInterface();
             return text->text(0, text->characterCount());
         },
         QStringLiteral("/photos/trip")},
        {"a label's words", [](QWidget* w) -> QWidget* { return new QLabel(w); },
         [](QWidget* part) {
             WhenShown::Quiet quiet(part);
             static_cast<QLabel*>(part)->setText(QStringLiteral("1 item selected"));
         },
         QAccessible::NameChanged,
         [](QWidget* part) { return QAccessible::queryAccessibleInterface(part)->text(QAccessible::Name); },
         QStringLiteral("1 item selected")},
        {"a table's rows",
         [](QWidget* w) -> QWidget* {
             auto* table = new QTableView(w);
             table->setModel(new QStandardItemModel(1, 2, table));
             WhenShown::quietWhileHidden(table);
             return table;
         },
         [](QWidget* part) {
             auto* model = static_cast<QStandardItemModel*>(static_cast<QTableView*>(part)->model());
             model->appendRow({new QStandardItem(QStringLiteral("b.jpg")), new QStandardItem(QStringLiteral("Disk full"))});
             model->insertRow(0, {new QStandardItem(QStringLiteral("a.jpg")), new QStandardItem(QStringLiteral("Bad"))});
             model->removeRow(1);
         },
         QAccessible::TableModelChanged,
         [](QWidget* part) {
             QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(part)->tableInterface();
             QStringList names;
             for (int row = 0; row < table->rowCount(); ++row)
                 names << table->cellAt(row, 0)->text(QAccessible::Name);
             return names.join(QLatin1Char(','));
         },
         QStringLiteral("a.jpg,b.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 200);
        QWidget* part = c.make(&window);
        part->hide();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        AccessibilityTest::Listener listener;
        // A reader that read the part before it changed.
        c.read(part);
        c.change(part);
        const QStringList hidden = AccessibilityTest::heardFromHiddenParts(listener, &window);
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(WhenShown::isPending(part));

        listener.clear();
        part->show();
        const QList<Heard> told = heardOf(listener, part, c.told);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().shown);
        EXPECT_EQ(c.read(part), c.expected);
        EXPECT_FALSE(WhenShown::isPending(part));
    }
}

// Qt sends a part its Show before it tells a reader the part shows: what the
// part kept (a name, a quiet label's words, its enabling) is told only after
// a reader heard it show, whether the part itself shows or the group around
// it does. A reader hearing it earlier would find it still hidden.
TEST(WhenShownTest, WhatAPartKeptIsToldOnlyAfterAReaderHeardItShow)
{
    struct Case {
        const char* name;
        std::function<void(QPushButton*)> change;
        QAccessible::Event told;
    };
    const QList<Case> cases = {
        {"a name", [](QPushButton* part) { WhenShown::setName(part, QStringLiteral("1 item selected")); },
         QAccessible::NameChanged},
        {"a quiet part's words",
         [](QPushButton* part) {
             WhenShown::Quiet quiet(part);
             part->setAccessibleName(QStringLiteral("2 items selected"));
         },
         QAccessible::NameChanged},
        {"its enabling",
         [](QPushButton* part) {
             WhenShown::holdEnabling(part);
             part->setEnabled(false);
         },
         QAccessible::StateChanged},
    };
    for (const Case& c : cases) {
        for (const bool byGroup : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byGroup ? ", its group shown" : ", itself shown"));
            QWidget window;
            window.resize(300, 200);
            auto* group = new QWidget(&window);
            auto* part = new QPushButton(QStringLiteral("Open"), group);
            (byGroup ? static_cast<QWidget*>(group) : part)->hide();
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            AccessibilityTest::Listener listener;
            // In front of the listener, as the app has it in front of the
            // platform's bridge.
            struct Filter {
                Filter() { UnbuiltWindowQuiet::install(); }
                ~Filter() { UnbuiltWindowQuiet::uninstall(); }
            } filter;
            c.change(part);
            (byGroup ? static_cast<QWidget*>(group) : part)->show();
            qsizetype shownAt = -1;
            qsizetype toldAt = -1;
            for (qsizetype i = 0; i < listener.heard().size(); ++i) {
                const Heard& h = listener.heard().at(i);
                if (h.object == part && h.type == QAccessible::ObjectShow && shownAt < 0)
                    shownAt = i;
                if (h.object == part && h.type == c.told && toldAt < 0)
                    toldAt = i;
            }
            ASSERT_GE(shownAt, 0) << "never heard showing";
            ASSERT_GE(toldAt, 0) << "its change was never told";
            EXPECT_LT(shownAt, toldAt) << "told before a reader heard it show";
            EXPECT_FALSE(WhenShown::isPending(part));
        }
    }
}
