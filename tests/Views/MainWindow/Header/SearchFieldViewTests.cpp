#include "Views/MainWindow/Header/HeaderTestSupport.h"

#include <QAbstractButton>
#include <QInputMethodEvent>
#include <QTest>

using namespace TestSupport;

// Typing filters as it goes; the state's own text comes back only when it
// differs, so the cursor stays; clearing and another folder empty the field.
TEST_F(HeaderFixture, SearchFieldFiltersAsTheUserTypes)
{
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("Cat.jpg"), QStringLiteral("dog.jpg"),
                                                                QStringLiteral("cart.png")});
    const QString other = makeFolder(QStringLiteral("Other"), {QStringLiteral("x.jpg")});
    startWithHeader();
    open(folder);
    QLineEdit* field = header->searchField()->field();
    QAbstractButton* clear = header->searchField()->clearButton();
    field->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(clear->isVisible());

    QTest::keyClicks(field, QStringLiteral("CA"));
    EXPECT_EQ(state().searchText(), QStringLiteral("CA"));
    EXPECT_EQ(state().displayedImages().size(), 2) << "case is ignored";
    settle();
    EXPECT_TRUE(clear->isVisible());

    // An edit in the middle keeps the cursor there.
    field->setCursorPosition(1);
    QTest::keyClick(field, 'R');
    settle();
    EXPECT_EQ(field->text(), QStringLiteral("CRA"));
    EXPECT_EQ(field->cursorPosition(), 2);
    EXPECT_EQ(state().displayedImages().size(), 0);

    // Text set elsewhere shows in the field.
    state().setSearchText(QStringLiteral("dog"));
    settle();
    EXPECT_EQ(field->text(), QStringLiteral("dog"));

    QTest::mouseClick(clear, Qt::LeftButton);
    settle();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(state().displayedImages().size(), 3);
    EXPECT_FALSE(clear->isVisible());

    QTest::keyClicks(field, QStringLiteral("cat"));
    open(other);
    EXPECT_TRUE(state().searchText().isEmpty());
    EXPECT_TRUE(field->text().isEmpty()) << "another folder empties the field";
}

// An input method's pre-edit is not text yet: it does not filter; the
// committed text does.
TEST_F(HeaderFixture, SearchFieldFiltersOnCommittedTextOnly)
{
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("猫.jpg"), QStringLiteral("狗.jpg")});
    startWithHeader();
    open(folder);
    QLineEdit* field = header->searchField()->field();
    field->setFocus(Qt::MouseFocusReason);

    QInputMethodEvent preedit(QStringLiteral("mao"), {});
    QApplication::sendEvent(field, &preedit);
    settle();
    EXPECT_TRUE(state().searchText().isEmpty());
    EXPECT_EQ(state().displayedImages().size(), 2);

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("猫"));
    QApplication::sendEvent(field, &commit);
    settle();
    EXPECT_EQ(state().searchText(), QStringLiteral("猫"));
    ASSERT_EQ(state().displayedImages().size(), 1);
    EXPECT_EQ(state().displayedImages().first().filename, QStringLiteral("猫.jpg"));
}

// Escape empties the filter and keeps the keys in the field; a second Escape
// gives them back to the browser, so the next letters select files.
TEST_F(HeaderFixture, SearchFieldEscapeClearsThenLeaves)
{
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("Cat.jpg"), QStringLiteral("dog.jpg")});
    startWithHeader();
    open(folder);
    QLineEdit* field = header->searchField()->field();
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, QStringLiteral("cat"));
    ASSERT_EQ(state().displayedImages().size(), 1);

    QTest::keyClick(field, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(state().searchText().isEmpty());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(state().displayedImages().size(), 2);
    EXPECT_TRUE(field->hasFocus());

    QTest::keyClick(field, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(browser()->hasFocus());
}
