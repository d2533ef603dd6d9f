#include "Views/BatchProcess/BatchProcessSheet.h"

#include "App/DesktopServices.h"
#include "App/Editor/WatermarkPresetStore.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseTestSupport.h"
#include "Editing/EditFixtures.h"
#include "Editing/ExportLog.h"
#include "TestSupport.h"
#include "Views/Common/InputTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace {

using Phase = BatchProcessModel::Phase;

class QuietDesktop : public DesktopServices {
public:
    int beeps = 0;
    int reveals = 0;
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }
    void openInDefaultApplication(const QString&, const std::function<void()>&) override {}
    void revealInFileManager(const QStringList&) override { ++reveals; }
    void revealInFileManager(const QStringList&, const std::function<void()>&) override { ++reveals; }
    void beep() override { ++beeps; }
};

class BatchSheetKeysTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    SettingsManager settingsManager{dir.filePath(QStringLiteral("settings.json"))};
    DatabaseTestSupport::TempDatabase database;
    ExportLog log{[this]() -> DatabaseManager& { return *database.db; }};
    QuietDesktop desktop;
    WatermarkPresetStore presets{defaults};
    InputTestSupport::InputRules rules;
    std::atomic<int> runs = 0;
    int foldersAsked = 0;
    int logosAsked = 0;

    std::unique_ptr<BatchProcessSheet> makeSheet(const std::function<void(BatchSettings&)>& settings)
    {
        BatchProcessSheet::Environment env;
        env.defaults = &defaults;
        env.settingsManager = &settingsManager;
        env.exportLog = &log;
        env.desktop = &desktop;
        env.presets = &presets;
        env.webp = true;
        env.avif = false;
        env.runner = [this](auto&&...) {
            ++runs;
            return BatchSummary{};
        };
        env.chooseFolder = [this](const QString&) -> std::optional<QString> {
            ++foldersAsked;
            return std::nullopt;
        };
        env.chooseLogo = [this]() -> std::optional<QString> {
            ++logosAsked;
            return std::nullopt;
        };
        ImageRecord record = TestSupport::recordAt(QStringLiteral("/p/a.jpg"));
        record.width = 800;
        record.height = 600;
        auto sheet = std::make_unique<BatchProcessSheet>(QList<ImageRecord>{record}, false,
                                                         BatchProcessModel::ReplacedOriginals{}, env);
        sheet->model().updateSettings(settings);
        sheet->show();
        QApplication::setActiveWindow(sheet.get());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return sheet;
    }

    // Every control of the form the keys stop on that is no button to press:
    // pop-ups, check boxes, radio buttons, sliders, spin boxes, line edits.
    static std::vector<QWidget*> fields(BatchProcessSheet& sheet)
    {
        std::vector<QWidget*> found;
        for (QWidget* w : sheet.findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
                continue;
            const auto* button = qobject_cast<QAbstractButton*>(w);
            if (button && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w))
                continue;
            if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractScrollArea*>(w))
                continue;
            found.push_back(w);
        }
        return found;
    }

    static QPushButton* button(BatchProcessSheet& sheet, const char* text)
    {
        for (QPushButton* b : sheet.findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text) && b->isVisible())
                return b;
        return nullptr;
    }

    static std::string nameOf(const QWidget* w)
    {
        QString name = w->accessibleName();
        if (name.isEmpty())
            if (const auto* b = qobject_cast<const QAbstractButton*>(w))
                name = b->text();
        return std::string(w->metaObject()->className()) + " " + name.toStdString();
    }

    // The settings every field shows in, each in turn: the pixel value and
    // the percent are rows of one choice.
    static void everyRow(BatchSettings& s)
    {
        s.recompressOriginal = true;
        s.renameEnabled = true;
        s.adjustmentsEnabled = true;
        s.watermark.enabled = true;
        WatermarkLayer logo;
        logo.kind = WatermarkLayerKind::image;
        logo.imagePath = QStringLiteral("/p/logo.png");
        s.watermark.layers = {logo};
    }

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    };
    static constexpr Key keys[] = {{Qt::Key_Return, Qt::NoModifier, "Return"},
                                   {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"}};
    static constexpr BatchSettings::ResizeMode modes[] = {BatchSettings::ResizeMode::longEdge,
                                                          BatchSettings::ResizeMode::percent};
};

// Return and keypad Enter in any field of the form but a text field press
// Start, the sheet's default, as in a desktop dialog: the run starts once. A
// text field keeps them (BatchProcessSheetTest.ReturnAndEscapeInAField…).
TEST_F(BatchSheetKeysTest, ReturnInAnyFieldPressesStart)
{
    int tried = 0;
    std::set<std::string> done;
    for (const auto mode : modes) {
        const auto settings = [mode](BatchSettings& s) {
            everyRow(s);
            s.resizeMode = mode;
        };
        // Each field once: the second size choice adds its own value field.
        std::vector<size_t> untried;
        size_t count = 0;
        {
            const auto sheet = makeSheet(settings);
            const std::vector<QWidget*> all = fields(*sheet);
            count = all.size();
            for (size_t i = 0; i < count; ++i)
                if (done.insert(nameOf(all[i]) + " #" + std::to_string(i)).second)
                    untried.push_back(i);
        }
        for (const size_t i : untried) {
            for (const Key& k : keys) {
                runs = 0;
                auto sheet = makeSheet(settings);
                const std::vector<QWidget*> all = fields(*sheet);
                ASSERT_EQ(all.size(), count);
                QWidget* field = all[i];
                if (TextFieldKeyGuard::isTextField(field))
                    continue;
                const std::string label = nameOf(field) + ", " + k.name;
                field->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
                ASSERT_EQ(QApplication::focusWidget(), field) << label;
                QTest::keyClick(field, k.key, k.modifiers);
                EXPECT_EQ(sheet->model().phase(), Phase::running) << label;
                // The run itself begins; the sheet going away stops it.
                ASSERT_TRUE(TestSupport::waitUntil([&] { return runs > 0; })) << label;
                EXPECT_EQ(runs, 1) << label;
                ++tried;
            }
        }
    }
    // Format, resize mode, recompress, quality; rename; adjust, four turns,
    // two flips, seven sliders; logo, preset, a layer's place and four
    // sliders; destination, keep and replace.
    EXPECT_GE(tried, 2 * 29);
    EXPECT_EQ(desktop.beeps, 0);
    EXPECT_EQ(foldersAsked + logosAsked, 0);
}

// With Start unavailable (a folder of its own to save to, none chosen yet),
// Return and keypad Enter in any field do nothing: no run, no question, no
// folder asked for, no beep, the sheet stays as it was with the keys where
// they were. A held key changes nothing either.
TEST_F(BatchSheetKeysTest, WithStartUnavailableReturnDoesNothing)
{
    const auto settings = [](BatchSettings& s) {
        everyRow(s);
        s.destination = BatchSettings::Destination::customFolder;
        s.outputFolder.reset();
    };
    auto sheet = makeSheet(settings);
    QPushButton* start = button(*sheet, "开始处理");
    ASSERT_TRUE(start && start->isVisible());
    EXPECT_TRUE(start->isDefault());
    EXPECT_FALSE(start->isEnabled());
    const BatchSettings before = sheet->model().settings();
    const std::vector<QWidget*> all = fields(*sheet);
    EXPECT_GE(all.size(), 25u);
    for (QWidget* field : all) {
        if (TextFieldKeyGuard::isTextField(field))
            continue;
        for (const Key& k : keys) {
            for (const bool held : {false, true}) {
                const std::string label = nameOf(field) + ", " + k.name + (held ? ", held" : "");
                field->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
                ASSERT_EQ(QApplication::focusWidget(), field) << label;
                if (held) {
                    for (int i = 0; i < 5; ++i) {
                        QKeyEvent repeat(QEvent::KeyPress, k.key, k.modifiers, QStringLiteral("\r"), true);
                        QApplication::sendEvent(field, &repeat);
                    }
                } else {
                    QTest::keyClick(field, k.key, k.modifiers);
                }
                QCoreApplication::processEvents();
                EXPECT_EQ(sheet->model().phase(), Phase::configure) << label;
                EXPECT_TRUE(sheet->isVisible()) << label;
                EXPECT_FALSE(QApplication::activeModalWidget() && QApplication::activeModalWidget() != sheet.get())
                    << label;
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << label;
                EXPECT_EQ(QApplication::focusWidget(), field) << label;
            }
        }
    }
    EXPECT_TRUE(sheet->model().settings().parametersJSON() == before.parametersJSON());
    EXPECT_EQ(sheet->model().settings().destination, BatchSettings::Destination::customFolder);
    EXPECT_FALSE(sheet->model().settings().outputFolder.has_value());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(desktop.beeps, 0);
    EXPECT_EQ(foldersAsked + logosAsked, 0);
}

// Where Return has a use of its own it keeps it: in an open pop-up it
// chooses the entry and leaves the sheet set up (the next Return starts);
// on a focused Cancel or reset button it presses that button, never Start
// behind it; on the outcome it is Done's, as before.
TEST_F(BatchSheetKeysTest, KeysThatAreNotTheFormsKeepTheirOwnMeaning)
{
    {
        SCOPED_TRACE("an open pop-up");
        auto sheet = makeSheet([](BatchSettings&) {});
        QComboBox* format = nullptr;
        for (QComboBox* c : sheet->findChildren<QComboBox*>())
            if (c->accessibleName() == QStringLiteral("格式"))
                format = c;
        ASSERT_TRUE(format);
        format->setFocus(Qt::TabFocusReason);
        const int was = format->currentIndex();
        format->showPopup();
        QAbstractItemView* list = format->view();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return list->isVisible(); }));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !list->isVisible(); }));
        EXPECT_EQ(format->currentIndex(), was + 1);
        EXPECT_EQ(sheet->model().phase(), Phase::configure);
        EXPECT_EQ(runs, 0);
        ASSERT_EQ(QApplication::focusWidget(), format);
        QTest::keyClick(format, Qt::Key_Return);
        EXPECT_EQ(sheet->model().phase(), Phase::running);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet->model().phase() == Phase::finished; }));
        // The outcome's Return is Done's, from its reveal button too.
        QPushButton* reveal = button(*sheet, "在文件管理器中显示");
        ASSERT_TRUE(reveal);
        reveal->setFocus(Qt::TabFocusReason);
        QTest::keyClick(reveal, Qt::Key_Return);
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(sheet->result(), QDialog::Accepted);
        EXPECT_EQ(desktop.reveals, 0);
    }
    for (const char* name : {"取消", "全部恢复默认"}) {
        SCOPED_TRACE(name);
        runs = 0;
        auto sheet = makeSheet([](BatchSettings& s) {
            s.adjustmentsEnabled = true;
            s.adjustments.rotationQuarterTurns = 2;
        });
        QPushButton* pressed = button(*sheet, name);
        ASSERT_TRUE(pressed && pressed->isVisible());
        pressed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pressed, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->model().phase(), Phase::configure);
        EXPECT_EQ(runs, 0);
        if (QByteArray(name) == "取消")
            EXPECT_FALSE(sheet->isVisible());
        else
            EXPECT_EQ(sheet->model().settings().adjustments.rotationQuarterTurns, 0);
    }
}

} // namespace
