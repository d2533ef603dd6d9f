#include "Views/Common/AlertPresenter.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

TEST(AlertPresenter, BuildsTheBoxFromTheAlert)
{
    AlertTexts::Alert alert = AlertTexts::askAlbumDelete({QStringLiteral("/tmp/a.jpg")}, QStringLiteral("旅行"));
    alert.checkbox = QStringLiteral("之后都这样处理");
    auto box = AlertPresenter::build(alert);
    EXPECT_EQ(box->text(), alert.title);
    EXPECT_EQ(box->informativeText(), alert.informative);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    const QList<QAbstractButton*> buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->text(), alert.buttons[i]);
    EXPECT_EQ(box->defaultButton(), buttons[0]);
    EXPECT_EQ(box->escapeButton(), buttons[2]);
    EXPECT_TRUE(buttons[1]->property("destructive").toBool());
    ASSERT_TRUE(box->checkBox());
    EXPECT_EQ(box->checkBox()->text(), alert.checkbox);
    EXPECT_FALSE(AlertPresenter::textField(*box));
}

TEST(AlertPresenter, TextPromptsCarryAPrefilledFieldAndReportWarningsHaveOneButton)
{
    auto box = AlertPresenter::build(AlertTexts::renamePrompt(QStringLiteral("IMG_0001.JPG")));
    QLineEdit* field = AlertPresenter::textField(*box);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(field->size(), QSize(280, 24));
    // Typing replaces the name and keeps the extension, as in file managers.
    const struct {
        const char* name;
        const char* selected;
    } renames[] = {
        {"IMG_0001.JPG", "IMG_0001"},
        {"archive.tar.gz", "archive.tar"},
        {".hidden", ".hidden"},
        {"no extension", "no extension"},
        {"ends with a dot.", "ends with a dot"},
        {"旅行 2024.heic", "旅行 2024"},
    };
    for (const auto& r : renames) {
        auto renameBox = AlertPresenter::build(AlertTexts::renamePrompt(QString::fromUtf8(r.name)));
        QLineEdit* renameField = AlertPresenter::textField(*renameBox);
        ASSERT_TRUE(renameField);
        EXPECT_EQ(renameField->selectedText(), QString::fromUtf8(r.selected)) << r.name;
        EXPECT_EQ(renameField->selectionStart(), 0) << r.name;
    }
    // Other prompts select all of their proposal.
    auto folderBox = AlertPresenter::build(AlertTexts::newFolderPrompt(QStringLiteral("/tmp/f"), QStringLiteral("a.b")));
    EXPECT_EQ(AlertPresenter::textField(*folderBox)->selectedText(), QStringLiteral("a.b"));
    EXPECT_EQ(box->escapeButton(), box->buttons().last());

    auto warning = AlertPresenter::build(AlertTexts::warning(QStringLiteral("t"), QStringLiteral("m")));
    EXPECT_EQ(warning->buttons().size(), 1);
    EXPECT_EQ(warning->defaultButton(), warning->buttons()[0]);
    EXPECT_EQ(warning->icon(), QMessageBox::Warning);
}

// Prompts that ask for a name ask a question; a confirmation that cannot be
// undone leaves Return on "取消", one that can on its action.
TEST(AlertPresenter, NamePromptsAskAndIrreversibleQuestionsDefaultToCancel)
{
    const AlertTexts::Alert prompts[] = {
        AlertTexts::renamePrompt(QStringLiteral("a.jpg")),
        AlertTexts::newFolderPrompt(QStringLiteral("/tmp/f"), QStringLiteral("未命名文件夹")),
        AlertTexts::promptAlbumName(QStringLiteral("新建相册"), QStringLiteral("名称："), QString(), QStringLiteral("新建")),
    };
    for (const AlertTexts::Alert& alert : prompts) {
        auto box = AlertPresenter::build(alert);
        EXPECT_EQ(box->icon(), QMessageBox::Question) << alert.title.toStdString();
        EXPECT_EQ(box->defaultButton(), box->buttons().first()) << alert.title.toStdString();
    }

    const struct {
        AlertTexts::Alert alert;
        int defaultButton;
    } questions[] = {
        {AlertTexts::albumDelete(QStringLiteral("旅行"), 3), 1},
        {AlertTexts::irreversibleConfirmation(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("删除")), 1},
        {AlertTexts::confirmTrash({QStringLiteral("/tmp/a.jpg")}), 0},
        {AlertTexts::batchSwapQuestion(2), 0},
    };
    for (const auto& q : questions) {
        auto box = AlertPresenter::build(q.alert);
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->defaultButton(), box->buttons()[q.defaultButton]) << q.alert.title.toStdString();
        EXPECT_EQ(box->escapeButton(), box->buttons().last()) << q.alert.title.toStdString();
    }
}

// Chinese informative lines have no spaces to wrap at; each line that fits the cap
// must sit on one line rather than break mid-phrase.
TEST(AlertPresenter, InformativeLinesKeepTheirWidthUpToACap)
{
    const QList<AlertTexts::Alert> alerts = {
        AlertTexts::askEditSaveMode(EditKind::crop),
        AlertTexts::confirmTrash({QStringLiteral("/tmp/green 照片-裁剪.jpg")}),
    };
    for (const AlertTexts::Alert& alert : alerts) {
        auto box = AlertPresenter::build(alert);
        box->show();
        QCoreApplication::processEvents();
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_TRUE(label);
        const QFontMetrics metrics(label->font());
        for (const QString& line : alert.informative.split(u'\n')) {
            const int advance = metrics.horizontalAdvance(line);
            if (advance <= 440)
                EXPECT_GE(label->contentsRect().width(), advance) << line.toStdString();
        }
        EXPECT_LE(label->width(), 470);
        box->hide();
    }
}
