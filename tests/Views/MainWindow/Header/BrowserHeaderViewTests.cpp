#include "Views/MainWindow/Header/HeaderTestSupport.h"

#include "Views/MainWindow/Header/HeaderButtons.h"

#include <QTest>

using namespace TestSupport;

// With a file selected, the editing keys typed into the address field or the
// search field edit the text only: the file stays and the Trash stays empty.
// The same keys outside the fields trash the file and undo it.
TEST_F(HeaderFixture, EditingKeysInTheHeaderFieldsNeverTrashOrUndoFiles)
{
    // Both names hold every text typed below, so the filter keeps them shown
    // and a Ctrl+A that reached the files would select both.
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("旅行 photos.jpg"), QStringLiteral("旅行 photos 2.jpg")});
    const QString file = folder + QStringLiteral("/旅行 photos.jpg");
    startWithHeader();
    open(folder);

    struct Field {
        const char* name;
        std::function<QLineEdit*()> focus;
    };
    const Field fields[] = {
        {"address",
         [&] {
             header->addressBar()->beginEditing();
             settle();
             return header->addressBar()->field();
         }},
        {"search",
         [&] {
             QLineEdit* f = header->searchField()->field();
             f->setFocus(Qt::MouseFocusReason);
             return f;
         }},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        state().setSelection({file});
        window->refreshMenus();
        QLineEdit* field = f.focus();
        ASSERT_EQ(QApplication::focusWidget(), field);
        field->setText(QStringLiteral("旅行 photos"));
        field->setCursorPosition(0);

        QTest::keyClick(field, Qt::Key_Delete);
        EXPECT_EQ(field->text(), QStringLiteral("行 photos"));
        field->end(false);
        QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
        EXPECT_EQ(field->text(), QStringLiteral("行 "));
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field->text(), QStringLiteral("行 photos"));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(field->selectedText(), QStringLiteral("行 photos"));
        settle();

        EXPECT_TRUE(QFile::exists(file));
        EXPECT_TRUE(home->trashedNames().isEmpty());
        EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 0);
        EXPECT_EQ(state().selection(), QSet<QString>{file}) << "Ctrl+A selected the field, not the files";
        if (header->addressBar()->isEditing())
            header->addressBar()->endEditing();
    }

    // Outside the fields the keys are the window's again.
    state().setSearchText(QString());
    settle();
    browser()->setFocus(Qt::MouseFocusReason);
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Backspace)}) {
        SCOPED_TRACE(key.toString().toStdString());
        state().setSelection({file});
        window->refreshMenus();
        prompts.trashAnswers.push_back(true);
        QTest::keySequence(browser(), key);
        ASSERT_TRUE(waitUntil([&] { return !QFile::exists(file) && !state().isTrashing(); }));
        EXPECT_EQ(home->trashedNames(), QStringList{QStringLiteral("旅行 photos.jpg")});
        window->refreshMenus();
        QTest::keySequence(browser(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(file) && !state().isTrashing(); }));
        EXPECT_TRUE(home->trashedNames().isEmpty());
        ASSERT_TRUE(waitUntil([&] { return !state().isScanning(); }));
    }
}

// Back and forward follow the history; up and refresh are always there.
TEST_F(HeaderFixture, NavigationButtonsFollowTheHistory)
{
    const QString a = makeFolder(QStringLiteral("A"), {QStringLiteral("x.jpg")});
    const QString b = makeFolder(QStringLiteral("A/B"));
    startWithHeader();
    auto enabled = [&] {
        settle();
        QList<bool> out;
        for (int i = 0; i < 4; ++i)
            out << header->navigationButton(i)->isEnabled();
        return out;
    };
    EXPECT_EQ(enabled(), (QList<bool>{false, false, true, true}));
    EXPECT_EQ(header->navigationButton(0)->toolTip(), QStringLiteral("后退（Ctrl+[）"));

    open(a);
    open(b);
    EXPECT_EQ(enabled(), (QList<bool>{true, false, true, true}));
    QTest::mouseClick(header->navigationButton(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return state().currentFolder() == a; }));
    EXPECT_EQ(enabled(), (QList<bool>{false, true, true, true}));
    QTest::mouseClick(header->navigationButton(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return state().currentFolder() == b; }));
    QTest::mouseClick(header->navigationButton(2), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return state().currentFolder() == a; }));
    EXPECT_EQ(enabled(), (QList<bool>{true, false, true, true})) << "a new folder clears forward";

    // Refresh lists again: a file made meanwhile shows.
    writeFile(a + QStringLiteral("/y.jpg"));
    QTest::mouseClick(header->navigationButton(3), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return state().displayedImages().size() == 2; }));
}

// The search field keeps its width; the address bar gives up width first.
TEST_F(HeaderFixture, SearchFieldKeepsItsWidthWhenTheWindowNarrows)
{
    startWithHeader();
    for (int width : {1400, 1040}) {
        window->resize(width, 700);
        settle();
        EXPECT_EQ(header->searchField()->width(), BrowserHeaderView::searchWidth) << width;
    }
    EXPECT_LT(header->addressBar()->width(), 1040 - BrowserHeaderView::searchWidth - 4 * 34);
}
