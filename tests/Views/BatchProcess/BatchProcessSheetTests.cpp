#include "Views/BatchProcess/BatchProcessSheet.h"

#include "App/DesktopServices.h"
#include "App/SettingsManager.h"
#include "App/Editor/WatermarkPresetStore.h"
#include "Database/DatabaseTestSupport.h"
#include "Editing/EditFixtures.h"
#include "Editing/ExportLog.h"
#include "Editing/ImageEncoder.h"
#include "TempHome.h"
#include "TestSupport.h"
#include "App/Theme/TextContrast.h"
#include "Views/Common/Appearance.h"
#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/BatchProcess/NameListLabel.h"
#include "Views/Common/ElidedLabel.h"
#include "Views/Common/FocusKeys.h"
#include "Views/Common/IndicatorTestSupport.h"
#include "Views/Common/RevealFallback.h"
#include "Views/Common/RevealReading.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/InputTestSupport.h"
#include "Utilities/Localization.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QProgressBar>
#include <QRadioButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSlider>
#include <QTableView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>

namespace {

// Returns once `stop` is asked to stop: a stand-in run's wait for its stop.
void untilSheetStopped(std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait(lock, stop, [] { return false; });
}

using Phase = BatchProcessModel::Phase;

// A desktop with nothing that shows files: every reveal reports so.
class NoDesktop : public DesktopServices {
public:
    QStringList revealed;
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }
    void openInDefaultApplication(const QString&, const std::function<void()>&) override {}
    void revealInFileManager(const QStringList& paths) override { revealed = paths; }
    void revealInFileManager(const QStringList& paths, const std::function<void()>& whenNothingOpened) override
    {
        revealed = paths;
        if (whenNothingOpened)
            whenNothingOpened();
    }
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
                      std::stop_token stop, std::stop_token, const BatchProcessor::Activity&, const BatchProcessor::LongEncode&) {
            for (int i = 0; i < done; ++i)
                progress(i + 1, images[i].filename);
            untilSheetStopped(stop);
            BatchSummary summary;
            summary.cancelled = true;
            for (int i = 0; i < done; ++i)
                summary.results << BatchItemResult{images[i].path, images[i].filename, std::nullopt,
                                                   QStringLiteral("解码失败")};
            return summary;
        };
    }
};

// From 10 % to 100 % one arrow at a time, the label, a reader and the stored
// quality (read back from the export log's parameters, as the encoder takes
// it) say the same whole percent at every stop. A quality between stops, as
// an older finer slider stored, stands where its label says.
TEST_F(BatchProcessSheetTest, TheQualitySliderShowsReadsAndStoresTheSamePercentAtEveryArrow)
{
    AccessibilityTest::Listener listener;
    BatchProcessSheet sheet({image("/p/a.jpg")}, false, {}, environment());
    sheet.model().updateSettings([](BatchSettings& s) { s.format = BatchSettings::OutputFormat::jpeg; });
    sheet.show();
    settle();
    auto* quality = find<QSlider>(sheet, "质量");
    ASSERT_TRUE(shown(quality, sheet));
    const QList<QLabel*> beside = quality->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(beside.isEmpty());
    QLabel* label = beside.last();
    QAccessibleInterface* reader = AccessibilityTest::of(quality);
    ASSERT_TRUE(reader && reader->valueInterface() && reader->textInterface());
    const auto encodedPercent = [&] {
        const std::optional<QString> json = sheet.model().settings().parametersJSON();
        const double stored = QJsonDocument::fromJson(json.value_or(QString()).toUtf8()).object().value("quality").toDouble(-1);
        return ImageEncoder::qualityPercent(stored);
    };
    const auto expectAt = [&](int percent) {
        const QString text = QStringLiteral("%1%").arg(percent);
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(reader->valueInterface()->currentValue().toDouble(), percent);
        EXPECT_EQ(reader->text(QAccessible::Value), text);
        EXPECT_EQ(encodedPercent(), percent);
    };
    EXPECT_EQ(reader->valueInterface()->minimumValue().toDouble(), 10);
    EXPECT_EQ(reader->valueInterface()->maximumValue().toDouble(), 100);
    EXPECT_EQ(reader->valueInterface()->minimumStepSize().toDouble(), 1);
    quality->setFocus(Qt::TabFocusReason);
    QTest::keyClick(quality, Qt::Key_Home);
    settle();
    expectAt(10);
    QComboBox* preset = find<QComboBox>(sheet, "预设");
    ASSERT_TRUE(preset && !shown(preset, sheet));
    for (int percent = 11; percent <= 100; ++percent) {
        SCOPED_TRACE(percent);
        listener.clear();
        QTest::keyClick(quality, Qt::Key_Right);
        settle();
        expectAt(percent);
        // Heard with its new value, and nothing from the hidden rows the
        // sheet refreshes with it.
        const auto heard = listener.last(QAccessible::ValueChanged, quality);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->number.toDouble(), percent);
        EXPECT_EQ(heard->value, QStringLiteral("%1%").arg(percent));
        for (const AccessibilityTest::Listener::Heard& h : listener.heard()) {
            EXPECT_TRUE(h.shown) << h.object->metaObject()->className() << " \"" << h.name.toStdString() << "\"";
            EXPECT_NE(h.object, preset);
        }
    }
    // A reader setting a value lands on it.
    reader->valueInterface()->setCurrentValue(58);
    settle();
    expectAt(58);

    for (auto [older, percent] : {std::pair{0.857, 85}, std::pair{0.999, 99}, std::pair{0.29, 29}}) {
        SCOPED_TRACE(older);
        sheet.model().updateSettings([older](BatchSettings& s) { s.quality = older; });
        settle();
        expectAt(percent);
        QTest::keyClick(quality, Qt::Key_Left);
        settle();
        expectAt(percent - 1);
    }
}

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
                      std::stop_token, std::stop_token, const BatchProcessor::Activity&, const BatchProcessor::LongEncode&) {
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

// The originals choice made as a reader, voice control or a switch makes
// it (the radio button's own toggle action, which clicks nothing) is the one
// the run follows, on real files with "don't ask again" chosen before: keep
// writes "img01 (1).jpg" beside an untouched original and trashes nothing;
// replace rewrites the original and trashes the old one.
TEST_F(BatchProcessSheetTest, TheOriginalsChosenThroughTheReadersToggleAreWhatTheRunDoes)
{
    TempHome home(dir.filePath(QStringLiteral("home")));
    settingsManager.setConfirmBeforeReplace(false);
    using Mode = BatchSettings::OriginalMode;
    for (const Mode chosen : {Mode::keepBoth, Mode::replace}) {
        SCOPED_TRACE(rawValue(chosen).toStdString());
        QTemporaryDir photos;
        const QString original = photos.filePath(QStringLiteral("img01.jpg"));
        EditFixtures::save(EditFixtures::markedPicture(64, 48), original);
        QFile read(original);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        const QByteArray before = read.readAll();
        read.close();
        const QStringList trashedBefore = home.trashedNames();

        BatchProcessSheet sheet({image(original, 64, 48)}, false, {}, environment());
        // The other choice stands first, as a last run left it.
        sheet.model().updateSettings([&](BatchSettings& s) {
            s.originalMode = chosen == Mode::keepBoth ? Mode::replace : Mode::keepBoth;
            s.format = BatchSettings::OutputFormat::jpeg;
            s.recompressOriginal = true;
        });
        sheet.show();
        settle();
        auto* radio = find<QRadioButton>(sheet, title(chosen));
        ASSERT_TRUE(radio);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(radio);
        ASSERT_TRUE(reader && reader->actionInterface());
        ASSERT_TRUE(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        reader->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        settle();
        EXPECT_TRUE(radio->isChecked());
        EXPECT_TRUE(reader->state().checked);
        EXPECT_EQ(sheet.model().settings().originalMode, chosen);

        find<QPushButton>(sheet, "开始处理")->click();
        EXPECT_FALSE(sheet.findChild<QMessageBox*>("replaceConfirmation")) << "not asked again";
        ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().phase() == Phase::finished; }));
        ASSERT_EQ(sheet.model().summary()->succeededCount(), 1);
        const QString beside = photos.filePath(QStringLiteral("img01 (1).jpg"));
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        const QByteArray after = read.readAll();
        read.close();
        if (chosen == Mode::keepBoth) {
            EXPECT_EQ(after, before) << "the original is untouched";
            EXPECT_TRUE(QFileInfo::exists(beside));
            EXPECT_EQ(home.trashedNames(), trashedBefore) << "nothing trashed";
        } else {
            EXPECT_NE(after, before) << "the original is replaced";
            EXPECT_FALSE(QFileInfo::exists(beside));
            EXPECT_EQ(home.trashedNames().size(), trashedBefore.size() + 1);
        }
        sheet.close();
        settle();
    }
}

// While it runs, Escape stops the run as "取消" does and the sheet stays
// until the images in flight are done; closing does nothing; quitting ends it.
TEST_F(BatchProcessSheetTest, EscapeStopsTheRunCloseIsRefusedAndQuitEndsIt)
{
    // Finishes its image in flight only once quitting asks.
    auto runner = [](const QList<ImageRecord>&, const BatchSettings&, const BatchProcessor::Progress&,
                     std::stop_token, std::stop_token abort, const BatchProcessor::Activity& activity, const BatchProcessor::LongEncode&) {
        activity(1);
        untilSheetStopped(abort);
        BatchSummary summary;
        summary.cancelled = true;
        return summary;
    };
    BatchProcessSheet sheet({image("/p/a.jpg")}, false, {}, environment(runner));
    sheet.show();
    sheet.model().start();
    settle();
    auto* stop = sheet.findChild<QPushButton*>(QStringLiteral("stopButton"));
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->isEnabled());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&sheet, &escape);
    EXPECT_TRUE(sheet.model().isStopping());
    EXPECT_FALSE(stop->isEnabled());
    sheet.close();
    settle();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.model().phase(), Phase::running);
    sheet.reject(); // what quitting does
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(sheet.model().phase(), Phase::finished);
    EXPECT_TRUE(sheet.model().summary()->cancelled);
}

// A HEIC run stopped while its first image is in the encoder: the sheet
// says it is stopping at once, with the images still in hand, and takes no
// second click; the images waiting for the encoder and those not begun start
// nothing after the click; the outcome names what was done and what was not.
TEST_F(BatchProcessSheetTest, AStopDuringASlowEncodeShowsAtOnceStartsNothingMoreAndNamesBoth)
{
    // install-deps.sh installs the HEVC encoder: the one-at-a-time encoder is HEIC's.
    ASSERT_TRUE(ImageEncoder::canWrite(ImageEncoder::Type::heic));
    const BatchSettings::OutputFormat format = BatchSettings::OutputFormat::heic;
    const QString photos = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(photos);
    QList<ImageRecord> images;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"}) {
        const QString path = photos + QLatin1Char('/') + QString::fromUtf8(name);
        EditFixtures::save(EditFixtures::markedPicture(96, 64), path);
        images << image(path, 96, 64);
    }
    // The first encode waits for the test; the others are counted as they
    // reach the encoder's queue and whenever one starts after the click.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool encoding = false;
        QString encoded; // whichever of the three reached the encoder first
        bool release = false;
        int queued = 0;
        QStringList startedAfterStop;
    };
    const auto gate = std::make_shared<Gate>();
    auto runner = [gate](const QList<ImageRecord>& list, const BatchSettings& settings,
                         const BatchProcessor::Progress& progress, std::stop_token stop,
                         std::stop_token abort, const BatchProcessor::Activity& activity,
                         const BatchProcessor::LongEncode& longEncode) {
        BatchProcessor::Options options;
        options.workers = 3;
        options.abort = abort;
        options.activity = activity;
        options.longEncode = longEncode;
        options.hook = [gate, stop](BatchProcessor::Stage stage, const QString& source) {
            std::unique_lock lock(gate->mutex);
            if (stage == BatchProcessor::Stage::decoding && stop.stop_requested())
                gate->startedAfterStop << QFileInfo(source).fileName();
            if (stage == BatchProcessor::Stage::queued)
                ++gate->queued;
            if (stage == BatchProcessor::Stage::encoding && stop.stop_requested())
                gate->startedAfterStop << QFileInfo(source).fileName() + QStringLiteral(" (encode)");
            if (stage == BatchProcessor::Stage::encoding && !gate->encoding) {
                gate->encoding = true;
                gate->encoded = QFileInfo(source).fileName();
                gate->changed.notify_all();
                gate->changed.wait(lock, [&] { return gate->release; });
            }
        };
        return BatchProcessor::run(list, settings, progress, stop, options);
    };
    BatchProcessSheet sheet(images, false, {}, environment(runner));
    sheet.model().updateSettings([format](BatchSettings& s) { s.format = format; });
    sheet.show();
    sheet.model().start();
    // Three at work: one in the encoder, two waiting for it (every one
    // passes the encoder's queue, the first on its way in).
    const bool inHand = TestSupport::waitUntil([&] {
        std::lock_guard lock(gate->mutex);
        return gate->encoding && gate->queued == 3 && sheet.model().inFlightCount() == 3
            && sheet.model().longEncodeSecondsLeft();
    });
    const auto releaseGate = qScopeGuard([gate] {
        std::lock_guard lock(gate->mutex);
        gate->release = true;
        gate->changed.notify_all();
    });
    ASSERT_TRUE(inHand);
    auto* stop = sheet.findChild<QPushButton*>(QStringLiteral("stopButton"));
    auto* stopping = sheet.findChild<QLabel*>(QStringLiteral("stoppingNote"));
    ASSERT_TRUE(stop && stopping);
    EXPECT_FALSE(stopping->isVisibleTo(&sheet));
    stop->click();
    // At once, before the run has answered anything.
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(stopping->isVisibleTo(&sheet));
    // The encode in the encoder cannot be stopped: the sheet says so and how
    // long it may take (or that it waits for its end, once past that).
    const QString waitsForTheEncoder = QStringLiteral("。正在编码的 HEIC/AVIF 图片无法中断，");
    EXPECT_TRUE(stopping->text().startsWith(QStringLiteral("正在停止…等待 3 张处理完") + waitsForTheEncoder))
        << stopping->text().toStdString();
    // The two waiting for the encoder let go while the first still encodes.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().inFlightCount() == 1; }));
    EXPECT_TRUE(stopping->text().startsWith(QStringLiteral("正在停止…等待 1 张处理完") + waitsForTheEncoder))
        << stopping->text().toStdString();
    {
        std::lock_guard lock(gate->mutex);
        gate->release = true;
    }
    gate->changed.notify_all();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().phase() == Phase::finished; }));
    settle();
    EXPECT_TRUE(gate->startedAfterStop.isEmpty()) << gate->startedAfterStop.join(QLatin1Char(' ')).toStdString();
    const BatchSummary& summary = *sheet.model().summary();
    EXPECT_TRUE(summary.cancelled);
    const QString encoded = gate->encoded;
    const QString stem = QFileInfo(encoded).completeBaseName();
    QStringList rest {"a.png", "b.png", "c.png", "d.png", "e.png"};
    ASSERT_TRUE(rest.removeOne(encoded)) << encoded.toStdString();
    ASSERT_EQ(summary.results.size(), 1);
    EXPECT_EQ(summary.results.front().filename, encoded);
    ASSERT_TRUE(summary.results.front().outputPath);
    EXPECT_EQ(summary.notStarted, rest);
    const QString extension = format == BatchSettings::OutputFormat::heic ? QStringLiteral("heic") : QStringLiteral("avif");
    QStringList files {"a.png", "b.png", "c.png", "d.png", "e.png", stem + QLatin1Char('.') + extension};
    files.sort();
    EXPECT_EQ(QDir(photos).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    auto* done = sheet.findChild<NameListLabel*>(QStringLiteral("finishedNamesLine"));
    auto* left = sheet.findChild<NameListLabel*>(QStringLiteral("notStartedNamesLine"));
    ASSERT_TRUE(done && left);
    EXPECT_EQ(done->wholeText(), QStringLiteral("已完成 1 张：") + encoded);
    EXPECT_EQ(left->wholeText(), QStringLiteral("未处理 4 张：") + rest.join(QStringLiteral("、")));
    EXPECT_TRUE(find<QLabel>(sheet, "已取消，剩余未处理"));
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
                     std::stop_token, std::stop_token, const BatchProcessor::Activity&, const BatchProcessor::LongEncode&) {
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

// A stopped run names what was done and what was not: each list holds as
// many whole names as the sheet's width, then "…", the count in its
// sentence, never a name cut at the sheet's edge; the whole list is in the
// tooltip and what a screen reader hears.
TEST_F(BatchProcessSheetTest, AStoppedRunsNameListsEndWithTheirLastNameOrAnEllipsis)
{
    auto runner = [](const QList<ImageRecord>& images, const BatchSettings&, const BatchProcessor::Progress&,
                     std::stop_token, std::stop_token, const BatchProcessor::Activity&, const BatchProcessor::LongEncode&) {
        BatchSummary summary;
        summary.cancelled = true;
        for (int i = 0; i < images.size(); ++i) {
            if (i < 18)
                summary.results << BatchItemResult{images[i].path, images[i].filename, images[i].path};
            else
                summary.notStarted << images[i].filename;
        }
        return summary;
    };
    QList<ImageRecord> images;
    for (int i = 0; i < 20; ++i)
        images << image(QStringLiteral("/p/cp-%1 orientation test.jpg").arg(i, 3, 10, QLatin1Char('0')));
    BatchProcessSheet::Environment env = environment(runner);
    env.screenHeight = 600;
    BatchProcessSheet sheet(images, false, {}, env);
    sheet.show();
    sheet.model().start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().phase() == Phase::finished; }));
    settle();
    auto* done = sheet.findChild<NameListLabel*>(QStringLiteral("finishedNamesLine"));
    auto* left = sheet.findChild<NameListLabel*>(QStringLiteral("notStartedNamesLine"));
    ASSERT_TRUE(done && left);
    EXPECT_TRUE(done->wholeText().startsWith(QStringLiteral("已完成 18 张：cp-000 orientation test.jpg、")));
    EXPECT_TRUE(done->wholeText().endsWith(QStringLiteral("cp-017 orientation test.jpg")));
    for (const int width : {sheet.width(), sheet.minimumWidth()}) {
        sheet.resize(width, sheet.height());
        settle();
        for (NameListLabel* line : {done, left}) {
            SCOPED_TRACE(line->wholeText().toStdString());
            const QString shown = line->text();
            EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->contentsRect().width()) << shown.toStdString();
            EXPECT_LE(line->mapTo(&sheet, QPoint(line->width(), 0)).x(), sheet.width());
            EXPECT_TRUE(shown == line->wholeText() || shown.endsWith(QStringLiteral("、…"))) << shown.toStdString();
            EXPECT_EQ(line->toolTip(), line->wholeText());
            EXPECT_EQ(line->accessibleName(), line->wholeText());
        }
        // Eighteen long names never fit a sheet's width.
        EXPECT_TRUE(done->text().endsWith(QStringLiteral("…")));
        EXPECT_TRUE(done->text().startsWith(QStringLiteral("已完成 18 张：cp-000 orientation test.jpg")));
    }
}

// Every failure reads whole: on screen by scrolling the list sideways, and
// to a screen reader; an image whose size could not be changed is named.
TEST_F(BatchProcessSheetTest, FailuresAndKeptSizesReadWhole)
{
    const QString longReason = QStringLiteral("写入文件失败：") + QString(120, QChar(0x957f)) + QStringLiteral("（末尾）");
    auto runner = [&](const QList<ImageRecord>& images, const BatchSettings&, const BatchProcessor::Progress&,
                      std::stop_token, std::stop_token, const BatchProcessor::Activity&, const BatchProcessor::LongEncode&) {
        BatchSummary summary;
        BatchItemResult kept{images[0].path, images[0].filename, images[0].path};
        kept.resizeSkipped = true;
        summary.results << kept;
        summary.results << BatchItemResult{images[1].path, images[1].filename, std::nullopt, longReason};
        summary.results << BatchItemResult{images[2].path, images[2].filename, std::nullopt, QStringLiteral("解码失败")};
        return summary;
    };
    BatchProcessSheet sheet({image("/p/anim.gif"), image("/p/b.png"), image("/p/c.png")}, false, {}, environment(runner));
    sheet.show();
    sheet.model().start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().phase() == Phase::finished; }));
    settle();

    auto* list = sheet.findChild<QTableView*>("failureList");
    ASSERT_TRUE(list);
    // The reason column is as wide as the longest reason: scrolling shows it all.
    EXPECT_GE(list->columnWidth(1), list->fontMetrics().horizontalAdvance(longReason));
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
    // A screen reader gets the name with the whole reason.
    QAccessibleInterface* cell = AccessibilityTest::find(AccessibilityTest::of(list), [&](QAccessibleInterface* i) {
        return i->text(QAccessible::Name).contains(longReason);
    });
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->text(QAccessible::Name).startsWith(QStringLiteral("b.png")));
    // The reason opens as text to select and copy.
    list->setCurrentIndex(list->model()->index(0, 1));
    list->edit(list->model()->index(0, 1));
    auto* editor = list->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), longReason);
    EXPECT_TRUE(editor->isReadOnly());

    auto* kept = sheet.findChild<NameListLabel*>("resizeSkippedLine");
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->wholeText().endsWith(QStringLiteral("anim.gif"))) << kept->wholeText().toStdString();
    // The counts read in their colours: red, deep enough to read.
    QLabel* failed = find<QLabel>(sheet, "失败 2 张");
    ASSERT_TRUE(failed);
    const QColor red = failed->palette().color(QPalette::WindowText);
    EXPECT_NEAR(red.hslHue(), ThemeColor::color(LumvexTheme::Token::systemRed, &sheet).hslHue(), 12);
    EXPECT_GE(TextContrast::ratio(red, failed->palette().color(QPalette::Window)), TextContrast::kSmallText);
}

// A line that names files shows at least one of them whole, in each
// language and look, at the sheet's width and its narrowest: where the
// sentence is longer than the sheet is wide (the English depth note) it
// wraps onto the lines its one file name needs instead of showing "…" alone.
TEST_F(BatchProcessSheetTest, AResultLineShowsTheFileItNames)
{
    const QString name = QStringLiteral("harbour at dusk 16-bit.png");
    auto runner = [](const QList<ImageRecord>& images, const BatchSettings&, const BatchProcessor::Progress&,
                     std::stop_token, std::stop_token, const BatchProcessor::Activity&, const BatchProcessor::LongEncode&) {
        BatchSummary summary;
        BatchItemResult reduced{images[0].path, images[0].filename, images[0].path};
        reduced.reducedToBits = 8;
        summary.results << reduced;
        return summary;
    };
    const QString shots = qEnvironmentVariable("LUMVEX_SHOTS");
    const auto restore = qScopeGuard([] {
        Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China));
        Appearance::apply(AppearanceMode::light);
    });
    const struct {
        QLocale locale;
        const char* tag;
    } languages[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "en"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), "zh_Hant"},
        {QLocale(QLocale::Chinese, QLocale::China), "zh_Hans"},
    };
    for (const auto& language : languages) {
        for (const auto mode : {AppearanceMode::light, AppearanceMode::dark}) {
            const bool dark = mode == AppearanceMode::dark;
            SCOPED_TRACE(std::string(language.tag) + (dark ? " dark" : " light"));
            Localization::installCatalog(language.locale);
            Appearance::apply(mode);
            BatchProcessSheet sheet({image(QStringLiteral("/p/") + name)}, false, {}, environment(runner));
            sheet.show();
            sheet.model().start();
            ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().phase() == Phase::finished; }));
            settle();
            auto* line = sheet.findChild<NameListLabel*>(QStringLiteral("depthReducedLine"));
            ASSERT_TRUE(line);
            for (const int width : {sheet.width(), sheet.minimumWidth()}) {
                sheet.resize(width, sheet.height());
                settle();
                EXPECT_EQ(line->text(), line->wholeText()) << line->text().toStdString();
                EXPECT_TRUE(line->text().contains(name));
                // Every line it wraps to is shown, within the sheet.
                EXPECT_GE(line->height(), line->heightForWidth(line->width()));
                EXPECT_LE(line->mapTo(&sheet, QPoint(line->width(), 0)).x(), sheet.width());
                if (!shots.isEmpty() && width == sheet.minimumWidth())
                    sheet.grab().save(shots + "/batch-result-" + language.tag + (dark ? "-dark" : "-light") + ".png");
            }
        }
    }
}

// While it runs the sheet is a compact stack, named for a screen reader, and
// shows work going on before the first image is done. Its count is told once.
TEST_F(BatchProcessSheetTest, RunningIsACompactStackThatMovesFromTheStart)
{
    BatchProcessSheet sheet({image("/p/a.jpg"), image("/p/b.jpg")}, false, {}, environment(waitingRunner()));
    sheet.show();
    settle();
    const int configureHeight = sheet.height();
    AccessibilityTest::Listener listener;
    sheet.model().start();
    settle();
    auto* bar = sheet.findChild<QProgressBar*>("batchProgress");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("处理进度"));
    EXPECT_EQ(bar->accessibleDescription(), QStringLiteral("0 / 2"));
    const auto told = std::count_if(listener.heard().begin(), listener.heard().end(), [&](const auto& h) {
        return h.object == bar && h.type == QAccessible::DescriptionChanged;
    });
    EXPECT_EQ(told, 1) << "the count was told as it changed, or told again unchanged";
    EXPECT_EQ(bar->maximum(), 0) << "busy until the first image is done";
    EXPECT_TRUE(find<QLabel>(sheet, "0 / 2"));
    EXPECT_LT(sheet.height(), configureHeight / 2);
    EXPECT_LE(sheet.height(), sheet.sizeHint().height());
    sheet.model().cancel();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().phase() == Phase::finished; }));
}

// On a screen shorter than the whole form (600 pixels high, as a
// 1024 × 600 netbook's), the sheet fits it: the form scrolls,
// Cancel and Start stay on the screen, and the sheet may be made taller or
// shorter with the buttons in view.
TEST_F(BatchProcessSheetTest, FitsAShortScreenWithItsButtonsInViewAndMayBeResized)
{
    BatchProcessSheet::Environment env = environment();
    env.screenHeight = 600;
    BatchProcessSheet sheet({image("/p/a.jpg")}, true, {}, env);
    sheet.show();
    settle();
    // A 600-pixel-high screen where the sheet was placed.
    const QRect screen(sheet.screen()->availableGeometry().left(), sheet.frameGeometry().top(),
                       sheet.screen()->availableGeometry().width(), 600);
    auto* form = sheet.findChild<QScrollArea*>();
    ASSERT_TRUE(form);
    QPushButton* cancel = find<QPushButton>(sheet, "取消");
    QPushButton* start = find<QPushButton>(sheet, "开始处理");
    ASSERT_TRUE(cancel && start);
    const auto onScreen = [&](QWidget* w) {
        const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
        return screen.contains(r) && QRect(QPoint(0, 0), sheet.size()).contains(QRect(w->mapTo(&sheet, QPoint(0, 0)), w->size()));
    };
    EXPECT_TRUE(screen.contains(sheet.frameGeometry())) << sheet.frameGeometry().height();
    EXPECT_TRUE(onScreen(cancel));
    EXPECT_TRUE(onScreen(start));
    EXPECT_GT(form->verticalScrollBar()->maximum(), 0) << "the rest of the form scrolls";

    // Resized by the person: shorter and back, the buttons in view each time.
    for (const int height : {360, sheet.maximumHeight()}) {
        SCOPED_TRACE(height);
        sheet.resize(sheet.width(), height);
        settle();
        EXPECT_EQ(sheet.height(), height);
        EXPECT_TRUE(onScreen(start));
        EXPECT_TRUE(onScreen(cancel));
        EXPECT_GE(form->height(), 160);
    }
    EXPECT_LE(sheet.maximumHeight(), screen.height());
}

// Over a window low on a small screen, the sheet is brought inside the
// screen, its title bar included, once it is framed.
TEST_F(BatchProcessSheetTest, ASheetOverAWindowLowOnTheScreenIsBroughtInside)
{
    QWidget opener;
    const QRect room = opener.screen()->availableGeometry();
    opener.setGeometry(room.left(), room.top() + room.height() / 2, room.width(), room.height());
    opener.show();
    BatchProcessSheet sheet({image("/p/a.jpg")}, false, {}, environment(), &opener);
    sheet.show();
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        QCoreApplication::processEvents();
        return room.contains(sheet.frameGeometry());
    })) << "frame at " << sheet.frameGeometry().top() << " of " << room.bottom();
}

TEST_F(BatchProcessSheetTest, RevealWithNothingToShowSaysSoAndCopiesThePaths)
{
    auto runner = [](const QList<ImageRecord>& images, const BatchSettings&, const BatchProcessor::Progress&,
                     std::stop_token, std::stop_token, const BatchProcessor::Activity&, const BatchProcessor::LongEncode&) {
        BatchSummary summary;
        summary.results << BatchItemResult{images[0].path, images[0].filename, QStringLiteral("/p/a (1).jpg")};
        return summary;
    };
    BatchProcessSheet sheet({image("/p/a.jpg")}, false, {}, environment(runner));
    sheet.show();
    sheet.model().start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().phase() == Phase::finished; }));
    settle();
    auto* fallback = sheet.findChild<RevealFallback*>();
    ASSERT_TRUE(fallback);
    EXPECT_FALSE(fallback->isVisibleTo(&sheet));
    find<QPushButton>(sheet, "在文件管理器中显示")->click();
    settle();
    EXPECT_EQ(desktop.revealed, QStringList{QStringLiteral("/p/a (1).jpg")});
    EXPECT_TRUE(fallback->isVisibleTo(&sheet));
    EXPECT_TRUE(find<QLabel>(sheet, "没有文件管理器响应，无法显示“a (1).jpg”。")) << "it names the file";
    find<QPushButton>(sheet, "拷贝路径")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("/p/a (1).jpg"));
}

// The finished sheet's word that nothing showed the output reads at 4.5 : 1
// in every theme, light and dark; Tab reaches it, Escape there closes it and
// gives the keys back (the sheet stays), and the next Escape closes the sheet.
TEST_F(BatchProcessSheetTest, ARevealNobodyAnsweredReadsEverywhereAndClosesWithEscape)
{
    auto runner = [](const QList<ImageRecord>& images, const BatchSettings&, const BatchProcessor::Progress&,
                     std::stop_token, std::stop_token, const BatchProcessor::Activity&, const BatchProcessor::LongEncode&) {
        BatchSummary summary;
        summary.results << BatchItemResult{images[0].path, images[0].filename, QStringLiteral("/p/out/a.jpg")};
        summary.results << BatchItemResult{images[1].path, images[1].filename, QStringLiteral("/p/out/b.jpg")};
        return summary;
    };
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&] {
        LumvexTheme::setActiveKind(ThemeKind::classic);
        QApplication::setPalette(before);
    });
    for (const RevealReading::Look& look : RevealReading::kLooks) {
        SCOPED_TRACE(RevealReading::describe(look));
        RevealReading::apply(look);
        BatchProcessSheet sheet({image("/p/a.jpg"), image("/p/b.jpg")}, false, {}, environment(runner));
        sheet.show();
        sheet.model().start();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().phase() == Phase::finished; }));
        settle();
        QPushButton* reveal = find<QPushButton>(sheet, "在文件管理器中显示");
        ASSERT_TRUE(reveal);
        reveal->click();
        settle();
        auto* fallback = sheet.findChild<RevealFallback*>();
        ASSERT_TRUE(fallback && fallback->isVisibleTo(&sheet));
        EXPECT_EQ(RevealReading::message(fallback)->text(), RevealFallback::message(desktop.revealed));
        EXPECT_TRUE(RevealReading::message(fallback)->text().contains(QStringLiteral("a.jpg")));
        EXPECT_GE(RevealReading::contrast(&sheet, fallback), TextContrast::kSmallText);
        if (look.dark || look.kind != ThemeKind::classic)
            continue;
        QApplication::setActiveWindow(&sheet);
        QWidget* from = RevealReading::tabInto(reveal, fallback);
        ASSERT_TRUE(from) << "Tab reaches it";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(fallback->isVisibleTo(&sheet));
        EXPECT_TRUE(sheet.isVisible()) << "the sheet stays";
        EXPECT_EQ(QApplication::focusWidget(), from);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(sheet.isVisible());
    }
}

// The outcome's counts and warnings read in every theme, light and dark:
// green, red and orange move toward the text colour until they do.
TEST_F(BatchProcessSheetTest, OutcomeCountsAndWarningsReadInEveryThemeLightAndDark)
{
    auto runner = [](const QList<ImageRecord>& images, const BatchSettings&, const BatchProcessor::Progress&,
                     std::stop_token, std::stop_token, const BatchProcessor::Activity&, const BatchProcessor::LongEncode&) {
        BatchSummary summary;
        summary.cancelled = true;
        summary.results << BatchItemResult{images[0].path, images[0].filename, QStringLiteral("/p/out/a.jpg")};
        summary.results << BatchItemResult{images[1].path, images[1].filename, std::nullopt, QStringLiteral("解码失败")};
        summary.notStarted << images[2].filename;
        return summary;
    };
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&] {
        LumvexTheme::setActiveKind(ThemeKind::classic);
        QApplication::setPalette(before);
    });
    for (const RevealReading::Look& look : RevealReading::kLooks) {
        SCOPED_TRACE(RevealReading::describe(look));
        RevealReading::apply(look);
        BatchProcessSheet sheet({image("/p/a.jpg"), image("/p/b.jpg"), image("/p/c.jpg")}, false, {},
                                environment(runner));
        sheet.show();
        sheet.model().start();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().phase() == Phase::finished; }));
        settle();
        for (const char* text : {"成功 1 张", "失败 1 张", "已取消，剩余未处理"}) {
            QLabel* label = find<QLabel>(sheet, text);
            ASSERT_TRUE(label) << text;
            EXPECT_GE(RevealReading::labelContrast(&sheet, label, 0), TextContrast::kSmallText) << text;
        }
    }
}

// Whether AVIF can be written is found by an AV1 encode: never on the main
// thread while the sheet opens. The format joins the picker once known, the
// choice a reader hears unchanged: the box with the keys tells nothing.
TEST_F(BatchProcessSheetTest, AvifJoinsThePickerWhenItsProbeAnswers)
{
    BatchProcessSheet::Environment env = environment();
    env.avif.reset();
    const bool knownBefore = BatchProcessor::knownAVIFEncoding().has_value();
    BatchProcessSheet sheet({image("/p/a.jpg")}, false, {}, env);
    auto* formats = find<QComboBox>(sheet, "格式");
    ASSERT_TRUE(formats);
    const QString chosen = formats->currentText();
    AccessibilityTest::Listener listener;
    auto offered = [&] {
        QStringList items;
        for (int i = 0; i < formats->count(); ++i)
            items << formats->itemText(i);
        return items;
    };
    if (!knownBefore) {
        EXPECT_FALSE(offered().contains(QStringLiteral("AVIF"))) << "nothing waited for";
    }
    ASSERT_TRUE(TestSupport::waitUntil([] { return BatchProcessor::knownAVIFEncoding().has_value(); },
                                       std::chrono::seconds(20)));
    const bool avif = *BatchProcessor::knownAVIFEncoding();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return offered().contains(QStringLiteral("AVIF")) == avif; }));
    EXPECT_EQ(offered().size(), avif ? 8 : 7);
    EXPECT_EQ(formats->currentText(), chosen);
    for (const AccessibilityTest::Listener::Heard& h : listener.heard())
        EXPECT_FALSE(h.object == formats && (h.type == QAccessible::ValueChanged || h.type == QAccessible::NameChanged))
            << "the format box told " << int(h.type) << " '" << h.value.toStdString() << "'";
}

// The rotation reads as one choice of four and follows the arrow keys; the
// folder row shows a path whole when there is room for it.
TEST_F(BatchProcessSheetTest, RotationIsOneChoiceAndTheFolderShowsWhole)
{
    BatchProcessSheet sheet({image("/p/a.jpg")}, false, {}, environment());
    sheet.model().updateSettings([](BatchSettings& s) {
        s.adjustmentsEnabled = true;
        s.destination = BatchSettings::Destination::customFolder;
        s.outputFolder = QStringLiteral("/home/user/Pictures/导出");
    });
    sheet.show();
    settle();
    QWidget* segments = sheet.findChild<QWidget*>("rotationSegments");
    ASSERT_TRUE(segments);
    QAccessibleInterface* group = AccessibilityTest::of(segments);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(AccessibilityTest::name(group), QStringLiteral("旋转"));
    ASSERT_EQ(group->childCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(group->child(i)->role(), QAccessible::RadioButton) << i;
    auto* none = segments->findChildren<QRadioButton*>().front();
    EXPECT_TRUE(none->isChecked());
    none->setFocus();
    QTest::keyClick(none, Qt::Key_Right);
    settle();
    EXPECT_EQ(sheet.model().settings().adjustments.rotationQuarterTurns, 1);

    auto* folder = sheet.findChild<ElidedLabel*>("outputFolderText");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->text(), QStringLiteral("/home/user/Pictures/导出"));
    EXPECT_EQ(folder->accessibleName(), QStringLiteral("/home/user/Pictures/导出"));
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
    // Every theme when the pictures are kept; light and dark of one otherwise.
    const QList<ThemeKind> kinds = shots.isEmpty()
        ? QList<ThemeKind>{ThemeKind::classic}
        : QList<ThemeKind>{ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay};
    for (const ThemeKind kind : kinds)
    for (const auto mode : {AppearanceMode::light, AppearanceMode::dark}) {
        LumvexTheme::setActiveKind(kind);
        Appearance::apply(mode);
        const QString tag = rawValue(kind) + QLatin1Char('-') + (mode == AppearanceMode::dark ? "dark" : "light");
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
    LumvexTheme::setActiveKind(ThemeKind::classic);
    Appearance::apply(AppearanceMode::light);
}

} // namespace

// Tab wrapping round from Start to the form's first control, scrolled away,
// shows that control whole with its section's title above it; so does each
// control Tab reaches after it.
TEST_F(BatchProcessSheetTest, TabShowsTheFocusedControlWithItsSectionTitle)
{
    FocusKeys keys;
    qApp->installEventFilter(&keys);
    BatchProcessSheet sheet({image("/p/a.jpg")}, false, {}, environment());
    sheet.model().updateSettings([](BatchSettings& s) {
        s.renameEnabled = true;
        s.adjustmentsEnabled = true;
        s.watermark.enabled = true;
    });
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    settle();
    auto* scroll = sheet.findChild<QScrollArea*>();
    QWidget* form = scroll->widget();
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    QPushButton* start = find<QPushButton>(sheet, QStringLiteral("开始处理"));
    ASSERT_TRUE(start);
    start->setFocus(Qt::TabFocusReason);

    auto inView = [&](const QWidget* w) {
        const QRect r(w->mapTo(scroll->viewport(), QPoint()), w->size());
        return scroll->viewport()->rect().contains(r);
    };
    int inForm = 0;
    for (int i = 0; i < 60 && inForm < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QWidget* now = QApplication::focusWidget();
        if (!now || !form->isAncestorOf(now))
            continue;
        ++inForm;
        QWidget* box = now;
        while (box->parentWidget() != form)
            box = box->parentWidget();
        const QLabel* title = box->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(title);
        EXPECT_TRUE(inView(now)) << now->metaObject()->className() << " in " << title->text().toStdString();
        const int top = title->mapTo(form, QPoint()).y();
        const int bottom = now->mapTo(form, QPoint()).y() + now->height();
        if (bottom - top + 8 <= scroll->viewport()->height()) {
            EXPECT_TRUE(inView(title)) << "the title " << title->text().toStdString() << " is scrolled away";
        }
    }
    EXPECT_GE(inForm, 6);
    qApp->removeEventFilter(&keys);
}

// The adjustment sliders are named in the interface's language, with the
// viewer's words: 伽瑪 among 色相、紅、綠、藍 in Traditional Chinese, never
// the English "Gamma".
TEST_F(BatchProcessSheetTest, AdjustmentSlidersAreNamedInTheInterfacesLanguage)
{
    const QString shots = qEnvironmentVariable("LUMVEX_SHOTS");
    const auto simplified = qScopeGuard([] { Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China)); });
    const struct {
        QLocale locale;
        const char* tag;
        QStringList names;
    } languages[] = {
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), "zh_Hant",
         {QStringLiteral("色相"), QStringLiteral("紅"), QStringLiteral("綠"), QStringLiteral("藍"), QStringLiteral("伽瑪"),
          QStringLiteral("銳利化"), QStringLiteral("模糊")}},
        {QLocale(QLocale::English, QLocale::UnitedStates), "en",
         {QStringLiteral("Hue"), QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"),
          QStringLiteral("Gamma"), QStringLiteral("Sharpen"), QStringLiteral("Blur")}},
        {QLocale(QLocale::Chinese, QLocale::China), "zh_Hans",
         {QStringLiteral("色相"), QStringLiteral("红"), QStringLiteral("绿"), QStringLiteral("蓝"), QStringLiteral("伽马"),
          QStringLiteral("锐化"), QStringLiteral("模糊")}},
    };
    const QList<ImageRecord> images{image(QStringLiteral("/p/a.jpg"))};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.tag);
        Localization::installCatalog(language.locale);
        BatchProcessSheet sheet(images, true, {}, environment());
        sheet.model().updateSettings([](BatchSettings& s) { s.adjustmentsEnabled = true; });
        settle();
        QStringList names;
        for (const QSlider* slider : sheet.findChildren<QSlider*>()) {
            if (language.names.contains(slider->accessibleName()))
                names << slider->accessibleName();
        }
        EXPECT_EQ(names, language.names);
        if (QString::fromLatin1(language.tag).startsWith(QLatin1String("zh"))) {
            EXPECT_FALSE(find<QSlider>(sheet, QStringLiteral("Gamma")));
        }
        if (!shots.isEmpty()) {
            sheet.show();
            settle();
            sheet.findChild<QScrollArea*>()->widget()->grab().save(shots + "/batch-form-" + language.tag + ".png");
        }
    }
}

// A run, from Start to its outcome, is heard only from the page that shows:
// the settings page it leaves and the running page it ends on keep their
// controls' names, values and states still while out of sight (the bar's
// progress, Start given up as the default, the stopping note worded before
// it shows), whether the run ends by itself or is stopped.
TEST_F(BatchProcessSheetTest, ARunIsHeardOnlyFromThePageThatShows)
{
    auto whole = [](const QList<ImageRecord>& images, const BatchSettings&, const BatchProcessor::Progress& progress,
                    std::stop_token, std::stop_token, const BatchProcessor::Activity& activity,
                    const BatchProcessor::LongEncode&) {
        BatchSummary summary;
        for (int i = 0; i < images.size(); ++i) {
            activity(1);
            progress(i + 1, images[i].filename);
            summary.results << BatchItemResult{images[i].path, images[i].filename, images[i].path};
        }
        activity(0);
        return summary;
    };
    const struct {
        const char* run;
        BatchProcessModel::Runner runner;
        bool stopped;
    } runs[] = {{"to its end", whole, false}, {"stopped", waitingRunner(3), true}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.run);
        QList<ImageRecord> images;
        for (int i = 0; i < 6; ++i)
            images << image(QStringLiteral("/p/run-%1.jpg").arg(i));
        BatchProcessSheet sheet(images, false, {}, environment(r.runner));
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        settle();
        auto* start = find<QPushButton>(sheet, Localization::text("开始处理"));
        ASSERT_TRUE(start && start->isVisible() && start->isEnabled());
        AccessibilityTest::Listener listener;
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, Qt::Key_Space);
        ASSERT_NE(sheet.model().phase(), Phase::configure) << "Start asked something first";
        if (r.stopped) {
            ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().completedCount() == 3; }));
            settle();
            QTest::keyClick(&sheet, Qt::Key_Escape);
            EXPECT_TRUE(sheet.model().isStopping());
        }
        ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.model().phase() == Phase::finished; }));
        settle();
        // Renamed, switched, or moved on: state 0x800a, name 0x800c, description 0x800d, value 0x800e.
        QStringList hidden;
        for (const QString& line : AccessibilityTest::heardFromHiddenParts(listener, &sheet)) {
            for (const char* told : {"0x800a ", "0x800c ", "0x800d ", "0x800e "})
                hidden << (line.startsWith(QLatin1String(told)) ? line : QString());
        }
        hidden.removeAll(QString());
        EXPECT_TRUE(hidden.isEmpty()) << hidden.size() << " of " << listener.heard().size()
                                      << " events from hidden parts:\n"
                                      << hidden.join(QLatin1Char('\n')).toStdString();
    }
}
