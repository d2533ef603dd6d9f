/*
 * Checks the observable state behind the image view: its starting values, and the rule that a
 * published property signals once for a real change and otherwise stays silent. The tests write
 * through the setters or through the meta-object and then ask Spies, which listens to the notify
 * signal of each property the class declares, for what fired. Spies are built after any preparing
 * setter calls, and take() empties them, so an expectation covers just the writes since the
 * previous take().
 */
#include "App/Viewer/ImageCanvasState.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

// NaN compares unequal to itself, so a setter that guards with a plain != would take each repeated
// write of it for a change.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One spy on every notify signal, so a test sees exactly which fired.
struct Spies {
    explicit Spies(const ImageCanvasState& state)
    {
        const QMetaObject* meta = state.metaObject();
        // Starting at propertyOffset skips what the base classes declare, such as objectName of
        // QObject, so only the properties of ImageCanvasState itself are watched.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            names.push_back(property.name());
            // The string constructor of QSignalSpy wants the form the SIGNAL macro produces, which
            // is the signature with "2" in front of it.
            spies.push_back(std::make_unique<QSignalSpy>(
                &state, QByteArray("2" + property.notifySignal().methodSignature()).constData()));
        }
    }

    // Property name → signals since the last call.
    std::map<QByteArray, int> take()
    {
        std::map<QByteArray, int> fired;
        for (size_t i = 0; i < spies.size(); ++i) {
            // Silent properties are left out of the map. An empty map therefore means that nothing
            // fired, and equality with {{name, 1}} also proves that no other property fired.
            if (spies[i]->count() > 0)
                fired[names[i]] = int(spies[i]->count());
            spies[i]->clear();
        }
        return fired;
    }

    // Runs parallel to spies: the name at index i belongs to the spy at index i, so both must be
    // filled together.
    std::vector<QByteArray> names;
    // Held by pointer because a QSignalSpy is a QObject and can be neither copied nor moved when
    // the vector grows.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

MarkupAnnotation arrow()
{
    MarkupAnnotation a;
    a.id = QUuid::createUuid();
    a.startPoint = {1, 2};
    a.endPoint = {30, 40};
    a.colorHex = QStringLiteral("#00FF00");
    a.lineWidth = 4;
    return a;
}

} // namespace

TEST(ImageCanvasState, StartsIdleWithTheDefaultMarkupSettings)
{
    const ImageCanvasState state;
    EXPECT_FALSE(state.isLoading());
    EXPECT_FALSE(state.loadFailed());
    EXPECT_FALSE(state.isCropping());
    EXPECT_FALSE(state.hasCropSelection());
    EXPECT_FALSE(state.isAdjusting());
    EXPECT_EQ(state.adjustments(), ImageAdjustments());
    EXPECT_FALSE(state.hasChosenRotationMode());
    EXPECT_FALSE(state.isMarkingUp());
    EXPECT_TRUE(state.markupAnnotations().isEmpty());
    EXPECT_EQ(state.markupSelectedID(), std::nullopt);
    EXPECT_EQ(state.markupEditingID(), std::nullopt);
    EXPECT_EQ(state.markupTool(), MarkupTool::arrow);
    EXPECT_EQ(state.markupColorHex(), QStringLiteral("#FF3B30"));
    EXPECT_EQ(state.markupLineWidth(), 4);
    EXPECT_EQ(state.markupFontSize(), 28);
    EXPECT_FALSE(state.performCrop || state.performAdjustmentExport || state.performMarkupExport ||
                 state.suggestEnhancement || state.reloadCurrentImage);
}

TEST(ImageCanvasState, EveryPublishedFieldNotifiesOnlyOnARealChange)
{
    ImageAdjustments turned;
    turned.rotationQuarterTurns = 1;
    turned.flipHorizontal = true;
    // A value here has to differ from what a fresh state holds, such as 8 against the default line
    // width of 4. Otherwise the write below is no change and the expected signal never comes. A
    // newly published property needs a row of its own.
    const std::map<QByteArray, QVariant> changes{
        {"isLoading", true},
        {"loadFailed", true},
        {"isCropping", true},
        {"hasCropSelection", true},
        {"isSaving", true},
        {"isAdjusting", true},
        {"adjustments", QVariant::fromValue(turned)},
        {"isMarkingUp", true},
        {"markupAnnotations", QVariant::fromValue(QList<MarkupAnnotation>{arrow()})},
        {"markupSelectedID", QVariant::fromValue(std::optional<QUuid>(QUuid::createUuid()))},
        {"markupEditingID", QVariant::fromValue(std::optional<QUuid>(QUuid::createUuid()))},
        {"markupTool", QVariant::fromValue(MarkupTool::ellipse)},
        {"markupColorHex", QStringLiteral("#0A84FF")},
        {"markupLineWidth", 8.0},
        {"markupFontSize", 40.0},
    };
    ImageCanvasState state;
    Spies spies(state);
    ASSERT_EQ(spies.names.size(), changes.size()); // every published field is covered
    for (const QByteArray& name : spies.names) {
        ASSERT_TRUE(changes.count(name)) << name.constData();
        const QMetaProperty property = state.metaObject()->property(state.metaObject()->indexOfProperty(name));
        // Read before the first write to this property, so it holds the default. It serves twice:
        // as the write that changes nothing, and to put the state back for the next round.
        const QVariant before = property.read(&state);

        // write() returns false when the variant cannot be converted to the property's type.
        // Asserting on it keeps a write that never happened from passing as silence.
        ASSERT_TRUE(property.write(&state, before)) << name.constData();
        EXPECT_TRUE(spies.take().empty()) << name.constData() << " notified without a change";

        ASSERT_TRUE(property.write(&state, changes.at(name))) << name.constData();
        EXPECT_EQ(spies.take(), (std::map<QByteArray, int>{{name, 1}})) << name.constData();
        property.write(&state, changes.at(name));
        EXPECT_TRUE(spies.take().empty()) << name.constData() << " notified the same value again";

        // Going back to the default is a real change too, so it must signal exactly once.
        property.write(&state, before);
        EXPECT_EQ(spies.take(), (std::map<QByteArray, int>{{name, 1}})) << name.constData();
    }
}

// Whether the rotation mode was chosen is the controller's note, not a
// published field: no view hears of it, either way. (The export and enhance
// hooks are exercised through the controller in ViewerEditControllerTests.)
TEST(ImageCanvasState, TheChosenRotationModeIsANoteNoViewHears)
{
    ImageCanvasState state;
    Spies spies(state);
    state.setHasChosenRotationMode(true);
    EXPECT_TRUE(state.hasChosenRotationMode());
    state.setHasChosenRotationMode(false);
    EXPECT_FALSE(state.hasChosenRotationMode());
    EXPECT_TRUE(spies.take().empty());
    // The note survives what a new mode resets.
    state.setHasChosenRotationMode(true);
    state.resetMarkupSettings();
    state.setAdjustments(ImageAdjustments{});
    EXPECT_TRUE(state.hasChosenRotationMode());
}

TEST(ImageCanvasState, NotANumberWrittenBackDoesNotNotifyAgain)
{
    ImageCanvasState state;
    Spies spies(state);
    // The first write goes from 4 to NaN and signals, the second from NaN to NaN and must not.
    // That is why the map below holds 1 for each name and not 2.
    state.setMarkupLineWidth(kNaN);
    state.setMarkupLineWidth(kNaN);
    state.setMarkupFontSize(kNaN);
    state.setMarkupFontSize(kNaN);
    ImageAdjustments odd;
    odd.rotationDegrees = kNaN;
    odd.gamma = kNaN;
    state.setAdjustments(odd);
    state.setAdjustments(odd);
    EXPECT_EQ(spies.take(), (std::map<QByteArray, int>{{"markupLineWidth", 1}, {"markupFontSize", 1}, {"adjustments", 1}}));
    // rotationDegrees is still NaN while gamma goes from NaN to 2. One field that really differs
    // must be enough to signal, whatever the NaN beside it does.
    odd.gamma = 2;
    state.setAdjustments(odd);
    EXPECT_EQ(spies.take(), (std::map<QByteArray, int>{{"adjustments", 1}}));
}

TEST(ImageCanvasState, ResettingTheMarkupSettingsNotifiesWhatChanged)
{
    ImageCanvasState state;
    state.setMarkupTool(MarkupTool::text);
    state.setMarkupLineWidth(9);
    // Built after the two setters so that their signals are not counted. Colour and font size
    // still hold their defaults, so the reset must not signal them.
    Spies spies(state);
    state.resetMarkupSettings();
    EXPECT_EQ(state.markupTool(), MarkupTool::arrow);
    EXPECT_EQ(state.markupLineWidth(), 4);
    EXPECT_EQ(spies.take(), (std::map<QByteArray, int>{{"markupTool", 1}, {"markupLineWidth", 1}}));
}
