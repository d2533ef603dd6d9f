#include "Views/Common/AlertPresenter.h"

#include <gtest/gtest.h>

#include <QCheckBox>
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
    EXPECT_EQ(box->escapeButton(), box->buttons().last());

    auto warning = AlertPresenter::build(AlertTexts::warning(QStringLiteral("t"), QStringLiteral("m")));
    EXPECT_EQ(warning->buttons().size(), 1);
    EXPECT_EQ(warning->defaultButton(), warning->buttons()[0]);
}
