#include "Views/Common/AlertPresenter.h"
#include "Views/Common/PathLabel.h"
#include "Views/Common/PathWrap.h"
#include "Views/Common/RevealFallback.h"
#include "Views/Common/RevealNotice.h"
#include "Views/Common/AccessibilityTestSupport.h"
#include "Utilities/Localization.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTest>

#include <functional>
#include <memory>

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
// The album name field is named shortly for a reader; the question it
// answers, still shown as its label, is its description, for a new album and
// for a rename.
TEST(AlertPresenter, TheAlbumNameFieldHasAShortNameAndItsQuestionAsDescription)
{
    const QString message[] = {
        Localization::text("相册只记录照片在哪里，不会移动或复制文件。名称："),
        Localization::text("新的相册名称："),
    };
    for (const QString& question : message) {
        SCOPED_TRACE(question.toStdString());
        auto box = AlertPresenter::build(
            AlertTexts::promptAlbumName(QStringLiteral("t"), question, QStringLiteral("旅行"), QStringLiteral("ok")));
        QLineEdit* field = AlertPresenter::textField(*box);
        ASSERT_TRUE(field);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->text(QAccessible::Name), Localization::text("相册名称"));
        EXPECT_EQ(iface->text(QAccessible::Description), question);
        EXPECT_EQ(box->informativeText(), question);
        EXPECT_EQ(field->text(), QStringLiteral("旅行"));
    }
}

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
        QLabel* label = AlertPresenter::informativeLabel(*box);
        ASSERT_TRUE(label);
        const QFontMetrics metrics(label->font());
        for (const QString& line : alert.informative.split(u'\n')) {
            const int advance = metrics.horizontalAdvance(line);
            if (advance <= 440) {
                EXPECT_GE(label->contentsRect().width(), advance) << line.toStdString();
            }
        }
        EXPECT_LE(label->width(), 470);
        box->hide();
    }
}

namespace {

// Checks `lines`, `text` laid out at most `width` wide: read in order they
// are the text, less the spaces at breaks; a break inside `path` (found in
// the text) falls only right after a "/"; a line runs past the width only
// when it is one part that cannot break.
void expectPathBrokenAtSeparators(const QString& text, const QString& lines, const QString& path, int width,
                                  const QFontMetrics& metrics)
{
    const qsizetype pathStart = text.indexOf(path);
    ASSERT_GE(pathStart, 0);
    qsizetype at = 0;
    const QStringList parts = lines.split(u'\n');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& line = parts[i];
        SCOPED_TRACE(line.toStdString());
        ASSERT_EQ(text.mid(at, line.size()), line);
        at += line.size();
        if (i + 1 < parts.size()) {
            EXPECT_TRUE(at <= pathStart || at >= pathStart + path.size() || text.at(at - 1) == u'/')
                << "broken inside a name";
            while (at < text.size() && text.at(at) == u' ')
                ++at;
        }
        EXPECT_TRUE(metrics.horizontalAdvance(line) <= width || line.count(u'/') == (line.endsWith(u'/') ? 1 : 0))
            << "too wide, yet breakable";
    }
    EXPECT_EQ(at, text.size());
}

} // namespace

// A path breaks only after a "/", a name given whole never; the words and
// Chinese around them break as Qt breaks them. Each case is as wide as its
// widest unbroken part and a little (width 0), so that it wraps more than
// once, or narrower than a part.
TEST(PathWrap, BreaksPathsOnlyAfterASeparator)
{
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const int ch = metrics.averageCharWidth();
    struct Case {
        QString text;
        QString path; // the part that must not break inside a name
        QStringList whole;
        int width;
        QString unbroken; // a part that stays on one line
    };
    const QString diagnostics = QStringLiteral("/home/someone/Desktop/Lumvex-Diagnostics-20261214-171258.zip");
    const QString spaced = QStringLiteral("/home/some one/My Pictures/2026-12/Lumvex-Diagnostics final.zip");
    const QString name = QStringLiteral("Lumvex-Diagnostics-20261214-171258-final-version.zip");
    const QList<Case> cases {
        {QStringLiteral("The file is saved in ") + diagnostics + QStringLiteral("."), diagnostics, {}, 0,
         QStringLiteral("Lumvex-Diagnostics-20261214-171258.zip.")},
        {QStringLiteral("文件保存在 ") + diagnostics + QStringLiteral("。"), diagnostics, {}, 0,
         QStringLiteral("Lumvex-Diagnostics-20261214-171258.zip。")},
        {QStringLiteral("檔案儲存在 ") + spaced + QStringLiteral("。"), spaced, {spaced}, 0,
         QStringLiteral("Lumvex-Diagnostics final.zip。")},
        // A name without a "/" goes down whole, its quotes with it.
        {QStringLiteral("没有文件管理器响应，无法显示“") + name + QStringLiteral("”。"), name, {name}, 0,
         QStringLiteral("“") + name + QStringLiteral("”。")},
        // Not marked whole: a space inside a folder's name is no break.
        // Nor is one inside the file's name, when it has an extension.
        {QStringLiteral("文件保存在 ") + spaced + QStringLiteral("。"), spaced, {}, 0,
         QStringLiteral("Lumvex-Diagnostics final.zip。")},
        {QStringLiteral("Saved in ") + spaced + QStringLiteral(", as asked."), spaced, {}, 0,
         QStringLiteral("some one/")},
        // A path and the words after it: those still break.
        {QStringLiteral("Could not read /home/some one/My Pictures/ as it is gone and cannot be found"),
         QStringLiteral("/home/some one/My Pictures/"), {}, 0, QStringLiteral("some one/")},
        // In quotes, all of it up to the closing quote, the file's name too.
        {QStringLiteral("无法显示“") + spaced + QStringLiteral("”，请稍后再试。"), spaced, {}, 0,
         QStringLiteral("Lumvex-Diagnostics final.zip”，")},
        // Narrower than a part: that part alone breaks, and the rest still
        // comes out whole and in order.
        {QStringLiteral("Saved in ") + diagnostics + QStringLiteral("."), QStringLiteral("/home/someone/Desktop/"), {},
         12 * ch, QStringLiteral("Saved")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const int width = c.width > 0 ? c.width : PathWrap::widestPart(c.text, font, c.whole) + 2 * ch;
        const QString lines = PathWrap::wrapped(c.text, font, width, c.whole);
        EXPECT_GT(lines.count(u'\n'), 0);
        expectPathBrokenAtSeparators(c.text, lines, c.path, width, metrics);
        EXPECT_TRUE(lines.contains(c.unbroken)) << lines.toStdString();
    }
}

// The reveal notice grows past its usual width (520) for a long name, which
// stays on one line, and is no wider than the window.
TEST(PathWrap, TheRevealNoticeKeepsTheFilesNameWhole)
{
    QWidget window;
    window.resize(1024, 600);
    window.show();
    // Long, yet short enough to be shown unelided.
    const QString name = QStringLiteral("Lumvex-Diagnostics-20261214-171258-final-version-team.zip");
    RevealNotice* notice = RevealNotice::of(&window);
    notice->showFor({QStringLiteral("/tmp/") + name});
    QCoreApplication::processEvents();
    auto* label = notice->findChild<PathLabel*>();
    ASSERT_TRUE(label);
    EXPECT_LE(notice->geometry().right(), window.width());
    EXPECT_GE(notice->geometry().left(), 0);
    const QString lines = label->lines(label->width());
    EXPECT_TRUE(lines.contains(name)) << lines.toStdString();
    EXPECT_GT(notice->width(), 520);
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    // Still what a reader hears: the sentence as one.
    EXPECT_EQ(label->text(), RevealFallback::message({QStringLiteral("/tmp/") + name}));
}

namespace {

// Every text a reader gets from `iface` and what it holds, shown or not.
void collectReadings(QAccessibleInterface* iface, QStringList& out, int depth = 12)
{
    if (!iface || depth < 0)
        return;
    for (const QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value,
                                      QAccessible::Help}) {
        out << iface->text(t);
    }
    if (QAccessibleTextInterface* text = iface->textInterface())
        out << text->text(0, text->characterCount());
    for (int i = 0; i < iface->childCount(); ++i)
        collectReadings(iface->child(i), out, depth - 1);
}

} // namespace

// A notice breaks a path on screen only, after a "/": its text as Ctrl+C
// copies it, as a mouse selection copies it and as a reader reads it is the
// path whole, the spaces in its folders' names kept. Boxes made by build()
// (with a checkbox, which lays the box out again), and one made elsewhere
// and fitted, its text selectable, its path not marked whole.
TEST(AlertPresenter, ANoticeBreaksAPathOnScreenOnly)
{
    const QString path = QStringLiteral("/home/some one/My Pictures/2026-12 trip/Lumvex Diagnostics final.zip");
    const QString head = QStringLiteral("/home/some one/");
    AlertTexts::Alert warning = AlertTexts::warning(QStringLiteral("无法导出"),
                                                    QStringLiteral("无法写入 ") + path + QStringLiteral("。"));
    AlertTexts::Alert withCheckbox = warning;
    withCheckbox.checkbox = QStringLiteral("之后都这样处理");
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QMessageBox>()> make;
    };
    const QList<Case> cases = {
        {"built", [&] { return AlertPresenter::build(warning); }},
        {"built with a checkbox", [&] { return AlertPresenter::build(withCheckbox); }},
        {"made elsewhere, selectable",
         [&] {
             auto box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("诊断信息已导出"),
                                                      QStringLiteral("诊断信息已导出"), QMessageBox::Ok);
             box->setInformativeText(QStringLiteral("文件保存在 ") + path + QStringLiteral("。"));
             box->setTextInteractionFlags(Qt::TextSelectableByMouse);
             AlertPresenter::fit(*box);
             return box;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMessageBox> box = c.make();
        const QString text = box->informativeText();
        ASSERT_TRUE(text.contains(path));
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        PathLabel* shown = AlertPresenter::informativeLabel(*box);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->text(), text);
        EXPECT_FALSE(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))->isVisible());

        // On screen: more than one line, broken only after a "/".
        const int width = shown->contentsRect().width();
        const QString lines = shown->lines(shown->width());
        EXPECT_GT(lines.count(u'\n'), 0) << lines.toStdString();
        expectPathBrokenAtSeparators(text, lines, path, width, QFontMetrics(shown->font()));
        EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));

        // Ctrl+C on the box: its title and text as given.
        QApplication::clipboard()->clear();
        QTest::keyClick(box.get(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), box->text() + QStringLiteral("\n\n") + text);

        // A reader: every text that names the path names it whole.
        QStringList readings;
        collectReadings(AccessibilityTest::of(box.get()), readings);
        EXPECT_TRUE(readings.contains(text)) << readings.join(u'|').toStdString();
        for (const QString& reading : readings) {
            if (reading.contains(head)) {
                EXPECT_TRUE(reading.contains(path)) << reading.toStdString();
            }
        }

        // A drag of the mouse over all of it, then Ctrl+C on the label.
        if (shown->isSelectable()) {
            const QRect area = shown->contentsRect();
            QTest::mousePress(shown, Qt::LeftButton, {}, area.topLeft() + QPoint(0, 1));
            QTest::mouseMove(shown, area.bottomRight() - QPoint(0, 1));
            QTest::mouseRelease(shown, Qt::LeftButton, {}, area.bottomRight() - QPoint(0, 1));
            EXPECT_EQ(shown->selectedPart(), text);
            QApplication::clipboard()->clear();
            shown->setFocus();
            QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QApplication::clipboard()->text(), text);
            // From the start of the second line on screen to the end: the
            // rest of the text as given.
            const int second = shown->offsetAt(area.topLeft() + QPoint(0, shown->fontMetrics().lineSpacing() + 2));
            EXPECT_TRUE(second > 0 && text.at(second - 1) == u'/') << second;
            shown->selectPart(0, second + 3);
            EXPECT_EQ(shown->selectedPart(), text.left(second + 3));
        }
        if (const QByteArray dir = qgetenv("LUMVEX_RENDER_DIR"); !dir.isEmpty()) {
            box->grab().save(QDir(QString::fromLocal8Bit(dir))
                                 .filePath(QStringLiteral("notice-%1.png").arg(QString::fromLatin1(c.name).replace(u' ', u'-'))));
        }
        box->hide();
    }
}
