#include "Views/BatchProcess/BatchProcessSheet.h"

#include "App/DesktopServices.h"
#include "App/Editor/WatermarkPresetStore.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseTestSupport.h"
#include "Editing/ExportLog.h"
#include "TestSupport.h"
#include "Utilities/Localization.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/AccessibilityTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>

// Named: in a batched build these helpers meet their namesakes of the other tests.
namespace batchSheetReader {

using Phase = BatchProcessModel::Phase;
using Format = BatchSettings::OutputFormat;

// Gives the sheet a desktop that does nothing: choosing a folder answers nullopt, and the reveal
// callback is dropped without being called.
class NoDesktop : public DesktopServices {
public:
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }
    void openInDefaultApplication(const QString&, const std::function<void()>&) override {}
    void revealInFileManager(const QStringList&) override {}
    void revealInFileManager(const QStringList&, const std::function<void()>&) override {}
    void beep() override {}
};

// What a reader hears from a shown, active batch sheet over six photos.
class BatchSheetReaderTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the settings files below live in this directory, and
    // members go in reverse order.
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    SettingsManager settingsManager{dir.filePath(QStringLiteral("settings.json"))};
    DatabaseTestSupport::TempDatabase database;
    // The database is looked up when the lambda is called, through the fixture, so the fixture
    // must outlive the log's use of it.
    ExportLog log{[this]() -> DatabaseManager& { return *database.db; }};
    NoDesktop desktop;
    WatermarkPresetStore presets{defaults};

    // A run that has done two images and has two more in hand until the
    // quit cuts them off: a stop leaves it stopping.
    static BatchSummary waitingRun(const QList<ImageRecord>& images, const BatchSettings&,
                                   const BatchProcessor::Progress& progress, std::stop_token, std::stop_token abort,
                                   const BatchProcessor::Activity& activity, const BatchProcessor::LongEncode&)
    {
        activity(2);
        // Reads images 0 and 1 without a size check, so the run needs at least two images;
        // shownSheet() passes six.
        progress(1, images[0].filename);
        progress(2, images[1].filename);
        std::mutex mutex;
        std::condition_variable_any woken;
        std::unique_lock lock(mutex);
        // Nothing notifies this condition and its predicate stays false, so only a request on the
        // abort token ends the wait. The ordinary stop token is left unnamed and ignored, which is
        // what keeps the sheet in its stopping state long enough to be examined.
        woken.wait(lock, abort, [] { return false; });
        BatchSummary summary;
        summary.cancelled = true;
        return summary;
    }

    std::unique_ptr<BatchProcessSheet> shownSheet()
    {
        // The environment holds plain pointers to fixture members, so a returned sheet must be
        // destroyed before the fixture is; the tests keep it in a local variable.
        BatchProcessSheet::Environment env;
        env.defaults = &defaults;
        env.settingsManager = &settingsManager;
        env.exportLog = &log;
        env.desktop = &desktop;
        env.presets = &presets;
        env.webp = true;
        env.avif = false;
        env.runner = &BatchSheetReaderTest::waitingRun;
        QList<ImageRecord> images;
        for (int i = 0; i < 6; ++i) {
            ImageRecord r = TestSupport::recordAt(QStringLiteral("/p/img_%1.jpg").arg(i));
            r.width = 800;
            r.height = 600;
            images << r;
        }
        auto sheet = std::make_unique<BatchProcessSheet>(images, false, BatchProcessModel::ReplacedOriginals{}, env);
        sheet->show();
        QApplication::setActiveWindow(sheet.get());
        // An EXPECT because the ASSERT macros return without a value, which a function returning a
        // pointer can't do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        settle();
        return sheet;
    }

    static void settle()
    {
        // The second pass gives events queued while the first one ran a chance to be delivered.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    template <typename T>
    static T* withText(QWidget& sheet, const QString& text)
    {
        // The match is exact and takes in hidden widgets, so callers pass the text in the current
        // language and check visibility themselves. Without a match the result is null.
        for (T* w : sheet.findChildren<T*>()) {
            if (w->text() == text)
                return w;
        }
        return nullptr;
    }

    static QStringList told(const AccessibilityTest::Listener& listener, const QObject* part, QAccessible::Event type)
    {
        QStringList heard;
        for (const auto& h : listener.heard()) {
            // The prefix makes an event from a hidden part differ from the plain text a test
            // expects, so it can't pass for a visible one.
            if (h.object == part && h.type == type)
                heard << (h.shown ? h.name : QStringLiteral("(hidden) ") + h.name);
        }
        return heard;
    }
};


// The rename section's example follows the format while the section is
// closed without a word to a reader, and reads the format chosen last as
// the section opens.
TEST_F(BatchSheetReaderTest, TheRenameExampleTellsNothingWhileItsSectionIsClosed)
{
    auto sheet = shownSheet();
    auto* rename = withText<QCheckBox>(*sheet, Localization::text("按规则重命名（前缀 + 序号）"));
    ASSERT_TRUE(rename && rename->isVisible() && !rename->isChecked());
    // Looked up by its present wording, so this has to come before the format changes; the pointer
    // is then kept, as the label's text will differ.
    auto* example = withText<QLabel>(*sheet, Localization::format("示例：%@", sheet->model().renamePreview()));
    ASSERT_TRUE(example);
    ASSERT_FALSE(example->isVisible());
    AccessibilityTest::Listener listener;
    // Each format differs from the one before it, so each step changes the example's extension.
    // The last is WebP, which the ".webp" check below relies on.
    for (const Format format : {Format::png, Format::webp, Format::jpeg, Format::webp}) {
        sheet->model().updateSettings([format](BatchSettings& s) { s.format = format; });
        settle();
    }
    EXPECT_EQ(told(listener, example, QAccessible::NameChanged), QStringList());
    EXPECT_EQ(AccessibilityTest::heardFromHiddenParts(listener, sheet.get()), QStringList());

    // Drops what was heard while the section was closed, so the last check covers only its
    // opening.
    listener.clear();
    rename->click();
    settle();
    ASSERT_TRUE(example->isVisible());
    // Worked out again because the preview has followed the format since the label was looked up.
    const QString words = Localization::format("示例：%@", sheet->model().renamePreview());
    EXPECT_TRUE(words.endsWith(QStringLiteral(".webp"))) << words.toStdString();
    EXPECT_EQ(example->text(), words);
    EXPECT_EQ(AccessibilityTest::name(AccessibilityTest::of(example)), words);
    EXPECT_EQ(AccessibilityTest::heardFromHiddenParts(listener, sheet.get()), QStringList());
}

// However a run is stopped (the quit's stop, Escape, Cancel itself), Cancel
// gives up the keys as it is disabled without being heard taking them once
// more, and the note saying the run stops is told once.
TEST_F(BatchSheetReaderTest, AStopLetsGoOfCancelUnheardAndTellsItsNoteOnce)
{
    const struct {
        const char* way;
        std::function<void(BatchProcessSheet&, QPushButton*)> stop;
    } ways[] = {
        {"the quit's stop", [](BatchProcessSheet& sheet, QPushButton*) { sheet.model().cancel(); }},
        {"Escape", [](BatchProcessSheet&, QPushButton* cancel) { QTest::keyClick(cancel, Qt::Key_Escape); }},
        {"Space on Cancel", [](BatchProcessSheet&, QPushButton* cancel) { QTest::keyClick(cancel, Qt::Key_Space); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        auto sheet = shownSheet();
        sheet->model().start();
        // Once two images are counted, both progress reports have arrived and the run has only its
        // wait for the abort left.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet->model().completedCount() == 2; }));
        settle();
        auto* cancel = sheet->findChild<QPushButton*>(QStringLiteral("stopButton"));
        auto* note = sheet->findChild<QLabel*>(QStringLiteral("stoppingNote"));
        ASSERT_TRUE(cancel && note);
        // Focus is given before the listener exists. Otherwise this focus event would be recorded
        // and the empty list expected below would fail.
        cancel->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(cancel->hasFocus());

        AccessibilityTest::Listener listener;
        w.stop(*sheet, cancel);
        settle();
        ASSERT_TRUE(sheet->model().isStopping());
        EXPECT_FALSE(cancel->isEnabled());
        EXPECT_EQ(told(listener, cancel, QAccessible::Focus), QStringList());
        const QWidget* keys = QApplication::focusWidget();
        // The message is built only on failure, and failure means keys is not null, so reading its
        // class name there is valid.
        EXPECT_TRUE(!keys || keys->isVisible()) << "the keys went to a hidden " << keys->metaObject()->className();
        ASSERT_TRUE(note->isVisible());
        // One entry without the hidden prefix: a note told twice gives two entries, and one told
        // before it shows carries the prefix, so either fails.
        EXPECT_EQ(told(listener, note, QAccessible::NameChanged), QStringList{note->text()});
        EXPECT_EQ(AccessibilityTest::heardFromHiddenParts(listener, sheet.get()), QStringList());

        // The stop above doesn't wake waitingRun(), which listens to the abort alone; without this
        // the wait for the finished phase would time out.
        sheet->reject(); // the quit's end of the run
        ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet->model().phase() == Phase::finished; }));
    }
}

} // namespace batchSheetReader
