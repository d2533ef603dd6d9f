#include "Views/BatchProcess/BatchProcessSheet.h"

#include "App/DesktopServices.h"
#include "App/SettingsManager.h"
#include "App/Editor/WatermarkPresetStore.h"
#include "Database/DatabaseTestSupport.h"
#include "Editing/EditFixtures.h"
#include "Editing/ExportLog.h"
#include "TestSupport.h"
#include "Views/Common/Appearance.h"
#include "Views/Common/IndicatorTestSupport.h"
#include "Views/Common/InputTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTableView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <thread>

namespace {

using Phase = BatchProcessModel::Phase;

class NoDesktop : public DesktopServices {
public:
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }
    bool openInDefaultApplication(const QString&) override { return false; }
    void revealInFileManager(const QStringList&) override {}
    void beep() override {}
};

class BatchProcessSheetTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    SettingsManager settingsManager{dir.filePath(QStringLiteral("settings.json"))};
    DatabaseTestSupport::TempDatabase database;
    ExportLog log{[this]() -> DatabaseManager& { return *database.db; }};
    NoDesktop desktop;
    WatermarkPresetStore presets{defaults};
    std::deque<std::optional<QString>> folderAnswers;

    BatchProcessSheet::Environment environment(BatchProcessModel::Runner runner = {})
    {
        BatchProcessSheet::Environment env;
        env.defaults = &defaults;
        env.settingsManager = &settingsManager;
        env.exportLog = &log;
        env.desktop = &desktop;
        env.presets = &presets;
        env.webp = true;
        env.avif = false;
        env.runner = std::move(runner);
        env.chooseFolder = [this](const QString&) {
            std::optional<QString> answer;
            if (!folderAnswers.empty()) {
                answer = folderAnswers.front();
                folderAnswers.pop_front();
            }
            return answer;
        };
        return env;
    }

    static ImageRecord image(const QString& path, int w = 800, int h = 600)
    {
        ImageRecord r = TestSupport::recordAt(path);
        r.width = w;
        r.height = h;
        return r;
    }

    static void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }

    template <typename T>
    static T* find(QWidget& sheet, const QString& text)
    {
        for (T* w : sheet.findChildren<T*>()) {
            if constexpr (std::is_base_of_v<QAbstractButton, T>) {
                if (w->text() == text)
                    return w;
            } else if constexpr (std::is_same_v<T, QLabel>) {
                if (w->text() == text)
                    return w;
            } else {
                if (w->accessibleName() == text)
                    return w;
            }
        }
        return nullptr;
    }

    // Shown as far as the dialog goes: visible to a user with the sheet open.
    static bool shown(QWidget* w, QWidget& sheet) { return w && w->isVisibleTo(&sheet); }

    // A run that waits for its cancel, then reports what was done.
    static BatchProcessModel::Runner waitingRunner(int done = 0)
    {
        return [done](const QList<ImageRecord>& images, const BatchSettings&, const BatchProcessor::Progress& progress,
                      const CancellationToken& token) {
            for (int i = 0; i < done; ++i)
                progress(i + 1, images[i].filename);
            while (!token.isCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            BatchSummary summary;
            summary.cancelled = true;
            for (int i = 0; i < done; ++i)
                summary.results << BatchItemResult{images[i].path, images[i].filename, std::nullopt,
                                                   QStringLiteral("解码失败")};
            return summary;
        };
    }
};

TEST_F(BatchProcessSheetTest, RowsFollowTheSettings)
{
    BatchProcessSheet sheet({image("/p/a.jpg")}, false, {}, environment());
    sheet.show();
    settle();
    auto* recompress = find<QCheckBox>(sheet, "重新压缩（仅对 JPG/HEIC/WebP 等可压缩原图生效）");
    auto* quality = find<QSlider>(sheet, "质量");
    EXPECT_TRUE(shown(recompress, sheet));
    EXPECT_FALSE(shown(quality, sheet));
    recompress->click();
    settle();
    EXPECT_TRUE(shown(quality, sheet));

    auto* format = find<QComboBox>(sheet, "格式");
    ASSERT_TRUE(format);
    EXPECT_EQ(format->count(), 7) << "AVIF not offered here";
    sheet.model().updateSettings([](BatchSettings& s) { s.format = BatchSettings::OutputFormat::png; });
    settle();
    EXPECT_FALSE(shown(recompress, sheet));
    EXPECT_FALSE(shown(quality, sheet));

    // One image of 800 × 600: the pixel modes take its sides.
    auto* mode = find<QComboBox>(sheet, "调整方式");
    mode->setCurrentIndex(3);
    Q_EMIT mode->activated(3); // height
    settle();
    EXPECT_EQ(sheet.model().settings().resizeValue, 600);
    Q_EMIT mode->activated(4); // percent: 600 is out of range
    settle();
    EXPECT_EQ(sheet.model().settings().resizeValue, 100);

    // A custom destination needs a folder before the run can start.
    auto* start = find<QPushButton>(sheet, "开始处理");
    EXPECT_TRUE(start->isEnabled());
    sheet.model().updateSettings([](BatchSettings& s) { s.destination = BatchSettings::Destination::customFolder; });
    settle();
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(shown(find<QLabel>(sheet, "尚未选择输出文件夹"), sheet));
    folderAnswers = {dir.path(), std::nullopt};
    find<QPushButton>(sheet, "选择…")->click();
    settle();
    EXPECT_EQ(sheet.model().settings().outputFolder, dir.path());
    EXPECT_TRUE(start->isEnabled());
    find<QPushButton>(sheet, "选择…")->click(); // cancelled: the first folder stays
    settle();
    EXPECT_EQ(sheet.model().settings().outputFolder, dir.path());
    EXPECT_EQ(defaults.value("lastBatchOutputFolder").toString(), dir.path());
}

TEST_F(BatchProcessSheetTest, ReplaceConfirmationCanTurnItselfOff)
{
    int runs = 0;
    auto runner = [&](const QList<ImageRecord>&, const BatchSettings&, const BatchProcessor::Progress&,
                      const CancellationToken&) {
        ++runs;
        return BatchSummary{};
    };
    BatchProcessSheet sheet({image("/p/a.jpg"), image("/p/b.jpg")}, false, {}, environment(runner));
    sheet.model().updateSettings([](BatchSettings& s) { s.originalMode = BatchSettings::OriginalMode::replace; });
    sheet.show();
    settle();
    find<QPushButton>(sheet, "开始处理")->click();
    auto* ask = sheet.findChild<QMessageBox*>("replaceConfirmation");
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->text(), QStringLiteral("替换 2 张原图？"));
    find<QPushButton>(*ask, "替换，以后不再提醒")->click();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().phase() == Phase::finished; }));
    EXPECT_FALSE(settingsManager.confirmBeforeReplace());
    EXPECT_EQ(runs, 1);
}

TEST_F(BatchProcessSheetTest, RunningSheetRefusesEscapeAndCloseButQuitEndsIt)
{
    BatchProcessSheet sheet({image("/p/a.jpg")}, false, {}, environment(waitingRunner()));
    sheet.show();
    sheet.model().start();
    settle();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&sheet, &escape);
    sheet.close();
    settle();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.model().phase(), Phase::running);
    sheet.reject(); // what quitting does
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(sheet.model().phase(), Phase::finished);
    EXPECT_TRUE(sheet.model().summary()->cancelled);
}

// Return, keypad Enter and Escape in any field of the sheet stay there:
// nothing starts, nothing is asked, the sheet stays; the keys are then the
// sheet's, so the next Escape closes it.
TEST_F(BatchProcessSheetTest, ReturnAndEscapeInAFieldStayThereAndTheNextEscapeCloses)
{
    using namespace InputTestSupport;
    InputRules rules;
    int runs = 0;
    BatchProcessSheet sheet({image("/p/a.jpg")}, false, {}, environment([&runs](auto&&...) {
                                ++runs;
                                return BatchSummary{};
                            }));
    sheet.model().updateSettings([](BatchSettings& s) { s.renameEnabled = true; });
    int rows = 0;
    for (const auto resize : {BatchSettings::ResizeMode::longEdge, BatchSettings::ResizeMode::percent}) {
        sheet.model().updateSettings([resize](BatchSettings& s) { s.resizeMode = resize; });
        sheet.show();
        settle();
        const std::vector<QWidget*> fields = textFields(&sheet);
        for (QWidget* field : fields) {
            for (const CommitKey& k : commitKeys) {
                const std::string label = field->accessibleName().toStdString() + ", " + k.name;
                sheet.show();
                QApplication::setActiveWindow(&sheet);
                field->setFocus();
                settle();
                ASSERT_EQ(QApplication::focusWidget(), field) << label;
                QTest::keyClicks(field, QStringLiteral("7"));
                QTest::keyClick(field, k.key, k.modifiers);
                settle();
                EXPECT_TRUE(sheet.isVisible()) << label;
                EXPECT_EQ(sheet.model().phase(), Phase::configure) << label;
                EXPECT_EQ(runs, 0) << label;
                EXPECT_FALSE(QApplication::activeModalWidget() && QApplication::activeModalWidget() != &sheet) << label;
                QWidget* focus = QApplication::focusWidget();
                EXPECT_FALSE(TextFieldKeyGuard::isTextField(focus)) << label << ": the focus stayed in a field";
                QTest::keyClick(focus ? focus : &sheet, Qt::Key_Escape);
                settle();
                EXPECT_FALSE(sheet.isVisible()) << label << ": the next Escape is the sheet's";
                ++rows;
            }
        }
    }
    EXPECT_GE(rows, 3 * 4) << "pixel value, percent, prefix, start number and digits";
    EXPECT_EQ(runs, 0);
}

// The wheel over a pop-up, slider or spin box the user has not clicked
// scrolls the sheet and changes nothing; once the control has the focus, the
// wheel changes it.
TEST_F(BatchProcessSheetTest, TheWheelChangesOnlyAFocusedControlAndOtherwiseScrollsTheSheet)
{
    using namespace InputTestSupport;
    InputRules rules;
    BatchProcessSheet sheet({image("/p/a.jpg")}, false, {}, environment());
    sheet.model().updateSettings([](BatchSettings& s) {
        s.renameEnabled = true;
        s.resizeMode = BatchSettings::ResizeMode::percent;
        s.recompressOriginal = true;
        s.adjustmentsEnabled = true;
        s.watermark.enabled = true;
    });
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    settle();
    QScrollBar* bar = sheet.findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_GE(expectTheWheelPassesUnfocusedControls(&sheet, bar, &sheet), 8);
    expectTheWheelChangesFocusedControls(&sheet);
}

TEST_F(BatchProcessSheetTest, OutcomeShowsTheSharedReasonAndTheClampAlertOnce)
{
    auto runner = [](const QList<ImageRecord>& images, const BatchSettings&, const BatchProcessor::Progress&,
                     const CancellationToken&) {
        BatchSummary summary;
        BatchItemResult ok{images[0].path, images[0].filename, images[0].path};
        ok.resizeClamped = true;
        summary.results << ok;
        for (int i = 1; i < 4; ++i)
            summary.results << BatchItemResult{images[i].path, images[i].filename, std::nullopt, QStringLiteral("解码失败")};
        return summary;
    };
    QList<ImageRecord> images;
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        images << image(QStringLiteral("/p/") + QString::fromUtf8(n));
    BatchProcessSheet sheet(images, false, {}, environment(runner));
    sheet.show();
    sheet.model().start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().phase() == Phase::finished; }));
    settle();
    EXPECT_EQ(sheet.findChildren<QMessageBox*>("resizeClampAlert").size(), 1);
    EXPECT_TRUE(find<QLabel>(sheet, "成功 1 张"));
    EXPECT_TRUE(find<QLabel>(sheet, "失败 3 张"));
    bool shared = false;
    for (QLineEdit* line : sheet.findChildren<QLineEdit*>())
        shared = shared || line->text() == QStringLiteral("3 张失败：解码失败");
    EXPECT_TRUE(shared);
    auto* list = sheet.findChild<QTableView*>("failureList");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model()->rowCount(), 3);
}

TEST_F(BatchProcessSheetTest, LogoLayersAndPresetsCarryToANewSheet)
{
    const QString logo = dir.filePath("logo.png");
    EditFixtures::save(EditFixtures::markedPicture(60, 30), logo);
    auto env = environment();
    int asked = 0;
    env.chooseLogo = [&]() -> std::optional<QString> {
        ++asked;
        return asked == 3 ? std::nullopt : std::optional<QString>(logo);
    };
    {
        BatchProcessSheet sheet({image("/p/a.jpg")}, true, {}, env);
        sheet.show();
        settle();
        EXPECT_TRUE(shown(find<QLabel>(sheet, "还没有添加 Logo 图层，建议使用透明背景的 PNG。"), sheet));
        EXPECT_FALSE(find<QPushButton>(sheet, "保存为预设…")->isEnabled());
        EXPECT_FALSE(find<QPushButton>(sheet, "应用")->isEnabled());
        for (int i = 0; i < 3; ++i) // the third panel is cancelled
            find<QPushButton>(sheet, "添加 Logo…")->click();
        settle();
        const auto& layers = sheet.model().settings().watermark.layers;
        ASSERT_EQ(layers.size(), 2);
        EXPECT_NE(layers[0].id, layers[1].id);
        EXPECT_EQ(layers[0].anchor, WatermarkAnchor::bottomRight);
        EXPECT_EQ(layers[0].sizePercent, 20);

        find<QPushButton>(sheet, "保存为预设…")->click();
        auto* ask = sheet.findChild<QDialog*>("savePresetAlert");
        ASSERT_TRUE(ask);
        ask->findChild<QLineEdit*>()->setText(QStringLiteral("  店铺  "));
        find<QPushButton>(*ask, "保存")->click();
        settle();
        ASSERT_EQ(presets.presets().size(), 1);
        EXPECT_EQ(presets.presets().front().name, QStringLiteral("店铺"));
    }
    BatchProcessSheet next({image("/p/b.jpg")}, false, {}, env);
    next.show();
    settle();
    EXPECT_FALSE(next.model().settings().watermark.enabled);
    next.model().updateSettings([](BatchSettings& s) { s.watermark.enabled = true; });
    settle();
    auto* picker = find<QComboBox>(next, "预设");
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(1), QStringLiteral("店铺"));
    Q_EMIT picker->activated(1);
    find<QPushButton>(next, "应用")->click();
    settle();
    EXPECT_EQ(next.model().settings().watermark.layers.size(), 2);
    find<QPushButton>(next, "删除")->click();
    settle();
    EXPECT_TRUE(presets.presets().isEmpty());
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(next.model().settings().watermark.layers.size(), 2) << "deleting keeps the layers";
}

// Every check box and radio button of the form, unchecked, stands out from
// its ground in the dark look (Fusion's own ring and fill all but vanish
// there); the light look is drawn exactly as Fusion draws it.
TEST_F(BatchProcessSheetTest, IndicatorsStandOutInDarkAndDrawAsFusionInLight)
{
    BatchProcessSheet sheet({image(QStringLiteral("/p/a.jpg"))}, true, {}, environment());
    sheet.model().updateSettings([](BatchSettings& s) {
        s.format = BatchSettings::OutputFormat::jpeg;
        s.renameEnabled = true;
        s.adjustmentsEnabled = true;
        s.originalMode = BatchSettings::OriginalMode::replace;
    });
    sheet.show();
    settle();
    QWidget* form = sheet.findChild<QScrollArea*>()->widget();
    for (const auto mode : {AppearanceMode::light, AppearanceMode::dark}) {
        Appearance::apply(mode);
        const bool dark = mode == AppearanceMode::dark;
        IndicatorTestSupport::expectFusionInLightAndVisibleInDark(
            form, dark, dark ? "indicators-batch-dark" : "indicators-batch-light", settle);
    }
    Appearance::apply(AppearanceMode::light);
}

// Renders the sheet in its phases, light and dark, for a look.
TEST_F(BatchProcessSheetTest, RendersEveryPhase)
{
    const QString shots = qEnvironmentVariable("LUMVEX_SHOTS");
    QList<ImageRecord> images;
    const QString photo = dir.filePath("照片.jpg");
    EditFixtures::save(EditFixtures::markedPicture(800, 500), photo);
    images << image(photo);
    for (int i = 0; i < 9999; ++i)
        images << image(QStringLiteral("/p/一个很长很长的中文文件名用来检查截断是否正常显示_%1.jpg").arg(i));
    const QString logo = dir.filePath("logo.png");
    EditFixtures::save(EditFixtures::markedPicture(60, 30), logo);
    for (const auto mode : {AppearanceMode::light, AppearanceMode::dark}) {
        Appearance::apply(mode);
        const QString tag = mode == AppearanceMode::dark ? "dark" : "light";
        BatchProcessSheet sheet(images, true, {}, environment(waitingRunner(3)));
        sheet.model().updateSettings([&](BatchSettings& s) {
            s.format = BatchSettings::OutputFormat::jpeg;
            s.resizeMode = BatchSettings::ResizeMode::longEdge;
            s.renameEnabled = true;
            s.adjustmentsEnabled = true;
            s.originalMode = BatchSettings::OriginalMode::replace;
            for (int i = 0; i < 2; ++i) {
                WatermarkLayer l;
                l.imagePath = logo;
                s.watermark.layers << l;
            }
        });
        sheet.show();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !sheet.model().watermarkPreview().isNull(); }));
        settle();
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200)); // layouts settle
        if (!shots.isEmpty()) {
            // The whole form, not only what the scroll area shows.
            QWidget* form = sheet.findChild<QScrollArea*>()->widget();
            form->grab().save(shots + "/batch-form-" + tag + ".png");
            sheet.grab().save(shots + "/batch-configure-" + tag + ".png");
        }
        sheet.model().start();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().completedCount() == 3; }));
        settle();
        if (!shots.isEmpty())
            sheet.grab().save(shots + "/batch-running-" + tag + ".png");
        sheet.model().cancel();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().phase() == Phase::finished; }));
        settle();
        if (!shots.isEmpty())
            sheet.grab().save(shots + "/batch-finished-" + tag + ".png");
        EXPECT_EQ(sheet.width(), 540);
    }
    Appearance::apply(AppearanceMode::light);
}

} // namespace
