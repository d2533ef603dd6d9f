#include "Views/MainWindow/Pop/PopTestSupport.h"

#include <QAccessible>
#include <QTextEdit>

using namespace TestSupport;

// The notice for two or more files, "未选择文件" without a symbol, else the
// focused file's sheet: rows in the panel's order, "文件" for no extension,
// no pixel size without one, the path wrapping and selectable; a row goes
// to two lines when label and value no longer fit side by side.
TEST_F(PopFixture, InfoPanelStates)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                            QStringLiteral("noext")});
    MainWindow* window = startPop();
    PopShell* shell = pop(window);
    ASSERT_TRUE(shell);
    open(folder, 3);
    AppState& state = *app->state();
    PopInfoPanel* panel = shell->infoPanel();
    const QString a = folder + QStringLiteral("/a.jpg");
    const QString b = folder + QStringLiteral("/b.jpg");
    const QString noext = folder + QStringLiteral("/noext");

    state.setSelection({a, b});
    state.setFocusedID(a);
    panel->refreshNow();
    EXPECT_EQ(panel->placeholderText(), QStringLiteral("已选 2 项"));
    EXPECT_TRUE(panel->placeholderShowsSymbol());

    state.setSelection({});
    state.setFocusedID(std::nullopt);
    panel->refreshNow();
    EXPECT_EQ(panel->placeholderText(), QStringLiteral("未选择文件"));
    EXPECT_FALSE(panel->placeholderShowsSymbol());

    state.setFocusedID(noext);
    panel->refreshNow();
    settle();
    EXPECT_TRUE(panel->placeholderText().isEmpty());
    QStringList labels;
    for (const auto& row : panel->rows())
        labels << row.first;
    ASSERT_GE(labels.size(), 3);
    // Without a pixel size there is no 尺寸; the order is the panel's own.
    EXPECT_EQ(labels.mid(0, 3), (QStringList{QStringLiteral("大小"), QStringLiteral("格式"), QStringLiteral("修改时间")}));
    EXPECT_EQ(panel->rows().at(1).second, QStringLiteral("文件"));
    // A reader finds every value by its label, the path too.
    QList<QPair<QString, QString>> read;
    for (QTextEdit* field : panel->findChildren<QTextEdit*>()) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(field);
        if (field->isVisibleTo(panel) && a)
            read << qMakePair(a->text(QAccessible::Name), field->toPlainText());
    }
    for (const auto& row : panel->rows())
        EXPECT_TRUE(read.contains(row)) << row.first.toStdString();
    EXPECT_TRUE(read.contains(qMakePair(QStringLiteral("路径"), noext)));
    EXPECT_FALSE(panel->locationSection());
    EXPECT_EQ(panel->pathText(), noext);
    EXPECT_TRUE(panel->pathField()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(panel->nameLines(), QStringList{QStringLiteral("noext")});

    // The modification date goes under its label at the narrowest width and comes back at the widest.
    const int date = int(labels.indexOf(QStringLiteral("修改时间")));
    struct Case {
        int width;
        bool oneLine;
    } cases[] = {{236, true}, {180, false}, {236, true}};
    for (const Case& c : cases) {
        panel->resize(c.width, panel->height());
        settle();
        EXPECT_EQ(panel->rowsOnOneLine().at(date), c.oneLine) << c.width;
        // A short value keeps one line at any width.
        EXPECT_TRUE(panel->rowsOnOneLine().at(1)) << c.width;
    }

    // An image shows the location section.
    state.setFocusedID(a);
    panel->refreshNow();
    EXPECT_TRUE(panel->locationSection());
}

// A long name takes two lines, keeping its start and its extension.
TEST_F(PopFixture, InfoPanelNameKeepsItsExtension)
{
    const QString name = QStringLiteral("在大理洱海边骑行时拍下的日落与晚霞以及远处苍山上的积雪和湖面倒影全景照片第一张.jpg");
    const QString folder = makeFolder(QStringLiteral("f"), {name});
    MainWindow* window = startPop();
    PopShell* shell = pop(window);
    ASSERT_TRUE(shell);
    open(folder, 1);
    AppState& state = *app->state();
    state.setFocusedID(folder + QLatin1Char('/') + name);
    PopInfoPanel* panel = shell->infoPanel();
    panel->refreshNow();
    settle();
    const QStringList lines = panel->nameLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("在大理")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(".jpg")));
    EXPECT_TRUE(lines.join(QString()).contains(QChar(0x2026)));
}
