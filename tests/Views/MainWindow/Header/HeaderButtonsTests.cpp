#include "Views/MainWindow/Header/HeaderButtons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

// Pressing wins over hovering; a disabled button is never shaded.
TEST(HeaderButtons, ShadeByPressHoverAndEnabling)
{
    struct Case {
        bool pressed, hovered, enabled;
        double shade;
    };
    for (const Case& c : {Case{false, false, true, 0}, Case{false, true, true, 0.07}, Case{true, false, true, 0.14},
                          Case{true, true, true, 0.14}, Case{false, true, false, 0}, Case{true, true, false, 0}})
        EXPECT_EQ(CommandButtonStyle::shadeOpacity(c.pressed, c.hovered, c.enabled), c.shade)
            << c.pressed << c.hovered << c.enabled;
}

// The tooltip is the help, else the title, else nothing; a button without a
// title is the symbol frame plus its margins; the icon buttons and dividers
// keep their sizes in any row.
TEST(HeaderButtons, TooltipsAndSizes)
{
    struct Case {
        QString title, help, tip;
    };
    for (const Case& c : {Case{"剪切", "剪切（Ctrl+X）", "剪切（Ctrl+X）"}, Case{"打开", "", "打开"}, Case{"", "", ""}}) {
        CommandButton button(c.title, QStringLiteral("scissors"), c.help);
        EXPECT_EQ(button.toolTip(), c.tip) << c.title.toStdString();
    }
    CommandButton iconOnly(QString(), QStringLiteral("gearshape"));
    EXPECT_EQ(iconOnly.sizeHint().width(), 16 + 2 * 8);
    CommandButton titled(QStringLiteral("剪切"), QStringLiteral("scissors"));
    EXPECT_GT(titled.sizeHint().width(), iconOnly.sizeHint().width() + 5);

    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* icon = new HeaderIconButton(QStringLiteral("arrow.left"), QStringLiteral("后退"), &row);
    auto* divider = new CommandDivider(&row);
    layout->addWidget(icon);
    layout->addWidget(divider);
    row.resize(300, 80);
    row.show();
    QApplication::processEvents();
    EXPECT_EQ(icon->size(), QSize(34, 28));
    EXPECT_EQ(divider->height(), 18);
    EXPECT_EQ(icon->toolTip(), QStringLiteral("后退"));
}

// A disabled button does not react to clicks.
TEST(HeaderButtons, DisabledButtonIgnoresClicks)
{
    CommandButton button(QStringLiteral("删除"), QStringLiteral("trash"));
    button.resize(button.sizeHint());
    button.show();
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    button.setEnabled(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}
