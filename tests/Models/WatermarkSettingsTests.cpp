/*
 * Checks how watermark layers, settings and presets turn into JSON and back, and how colour texts
 * are read and written. Small helpers parse literal JSON and pass it to WatermarkJson, whose
 * optional result is empty when the input is refused. Reading is strict about types and spelling,
 * while a layer's missing keys take defaults. A failure spreads outward: one bad layer spoils its
 * settings, and with them the whole preset list. Colours behave differently, since an unreadable
 * text gives white instead of a failure.
 */
#include "Models/WatermarkColor.h"
#include "Models/WatermarkSettings.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The check on the document guards the cases themselves: mistyped JSON would parse to an empty
// object, which reads as a layer full of defaults and could pass unnoticed.
std::optional<WatermarkLayer> layerOf(const char* json)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json));
    EXPECT_TRUE(document.isObject()) << json;
    return WatermarkJson::layerFrom(document.object());
}

// Needs no such check for accepted cases, as broken JSON becomes an empty object and that is
// refused for lack of "enabled".
std::optional<WatermarkSettings> settingsOf(const char* json)
{
    return WatermarkJson::settingsFrom(QJsonDocument::fromJson(QByteArray(json)).object());
}

// Picks values that a tidy-up on the way through would alter: leading spaces, a colour that is no
// colour, an opacity of 150, an offset of 1e-9, and an image path on a text layer.
WatermarkLayer sampleText()
{
    WatermarkLayer l;
    l.kind = WatermarkLayerKind::text;
    l.text = QStringLiteral("  版权所有 ©");
    l.imagePath = QStringLiteral("/unused");
    l.fontName = QStringLiteral("NotoSansCJKsc-Bold");
    l.colorHex = QStringLiteral("not a colour");
    l.anchor = WatermarkAnchor::centerLeft;
    l.offsetXPercent = -12.5;
    l.offsetYPercent = 1e-9;
    l.sizePercent = 8;
    l.opacity = 150;
    l.rotation = 330.25;
    return l;
}

TEST(WatermarkJsonTest, EmptyLayerObjectTakesEveryDefault)
{
    // Read twice because the id is the one default that must differ between two equal inputs.
    const auto a = layerOf("{}");
    const auto b = layerOf("{}");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->id, b->id) << "each gets a new id";
    EXPECT_FALSE(a->id.isNull());
    EXPECT_EQ(a->kind, WatermarkLayerKind::image);
    EXPECT_EQ(a->imagePath, QString());
    EXPECT_EQ(a->text, QString());
    EXPECT_EQ(a->fontName, QStringLiteral("PingFangSC-Semibold"));
    EXPECT_EQ(a->colorHex, QStringLiteral("#FFFFFF"));
    EXPECT_EQ(a->anchor, WatermarkAnchor::bottomRight);
    EXPECT_EQ(a->offsetXPercent, 5);
    EXPECT_EQ(a->offsetYPercent, 5);
    EXPECT_EQ(a->sizePercent, 20);
    EXPECT_EQ(a->opacity, 100);
    EXPECT_EQ(a->rotation, 0);
}

// For a layer, null means the same as a missing key. A wrong type, or an enum name in the wrong
// case, refuses the whole layer instead of falling back to the default.
TEST(WatermarkJsonTest, LayerKeysAreReadStrictly)
{
    struct Case {
        const char* json;
        bool reads;
    };
    // Unknown keys are passed over, and "#GGGGGG" is accepted because the colour is kept as text
    // here. Ids must have the dashed form without braces, which is narrower than what QUuid parses
    // by itself.
    const Case cases[] = {
        {R"({"anchor":null,"kind":null,"text":null,"opacity":null})", true},
        {R"({"anchor":"center","kind":"text"})", true},
        {R"({"opacity":40,"rotation":-90,"sizePercent":1})", true}, // integers are numbers
        {R"({"colorHex":"#GGGGGG","somethingElse":[1,{"x":2}]})", true},
        {R"({"id":"8c1f0b4e-1d2a-4b3c-9d8e-0123456789ab"})", true},
        {R"({"id":"00000000-0000-0000-0000-000000000000"})", true},
        {R"({"anchor":"middle"})", false},
        {R"({"anchor":"TopLeft"})", false},
        {R"({"kind":"Text"})", false},
        {R"({"kind":3})", false},
        {R"({"opacity":"40"})", false},
        {R"({"opacity":true})", false},
        {R"({"offsetXPercent":[5]})", false},
        {R"({"text":5})", false},
        {R"({"fontName":{}})", false},
        {R"({"colorHex":16777215})", false},
        {R"({"id":"not-a-uuid"})", false},
        {R"({"id":"{8c1f0b4e-1d2a-4b3c-9d8e-0123456789ab}"})", false},
        {R"({"id":"8c1f0b4e1d2a4b3c9d8e0123456789ab"})", false},
        {R"({"id":42})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layerOf(c.json).has_value(), c.reads) << c.json;
    // A JSON string that happens to contain "{}" is still a string, not an object.
    EXPECT_FALSE(WatermarkJson::layerFrom(QJsonValue(QStringLiteral("{}"))));
    // JSON text has no spelling for infinity or NaN, so these objects are built in memory to reach
    // the check.
    EXPECT_FALSE(WatermarkJson::layerFrom(QJsonObject{{QStringLiteral("sizePercent"), double(INFINITY)}}));
    EXPECT_FALSE(WatermarkJson::layerFrom(QJsonObject{{QStringLiteral("rotation"), double(NAN)}}));
    EXPECT_EQ(layerOf(R"({"anchor":null})")->anchor, WatermarkAnchor::bottomRight);
}

// Settings have no defaults to fall back on: "enabled" must be a real boolean and "layers" an
// array, so null, 1 and {} are refused.
TEST(WatermarkJsonTest, SettingsAndPresetsNeedTheirKeysAndOneBadLayerFailsTheList)
{
    EXPECT_TRUE(settingsOf(R"({"enabled":false,"layers":[]})"));
    EXPECT_TRUE(settingsOf(R"({"enabled":true,"layers":[{}, {"kind":"text"}]})"));
    EXPECT_FALSE(settingsOf(R"({"layers":[]})"));
    EXPECT_FALSE(settingsOf(R"({"enabled":null,"layers":[]})"));
    EXPECT_FALSE(settingsOf(R"({"enabled":1,"layers":[]})"));
    EXPECT_FALSE(settingsOf(R"({"enabled":true})"));
    EXPECT_FALSE(settingsOf(R"({"enabled":true,"layers":{}})"));
    // A bad layer is not dropped from the list; the good one before it is lost too. The same goes
    // for an element that is not an object.
    EXPECT_FALSE(settingsOf(R"({"enabled":true,"layers":[{}, {"kind":"Text"}]})"));
    EXPECT_FALSE(settingsOf(R"({"enabled":true,"layers":[{}, 7]})"));

    const char* id = R"("id":"8C1F0B4E-1D2A-4B3C-9D8E-0123456789AB")";
    // Wraps the given keys with a valid id into a list of one preset, so that each case differs
    // only in what it adds or leaves out.
    const auto list = [&](const char* rest) {
        return WatermarkJson::decodePresets(QByteArray("[{") + id + "," + rest + "}]");
    };
    const auto good = list(R"("name":"Logo","settings":{"enabled":true,"layers":[{}]})");
    ASSERT_TRUE(good);
    ASSERT_EQ(good->size(), 1);
    // uuidText gives the upper-case form without the braces QUuid would add.
    EXPECT_EQ(WatermarkJson::uuidText(good->at(0).id), QStringLiteral("8C1F0B4E-1D2A-4B3C-9D8E-0123456789AB"));
    EXPECT_EQ(good->at(0).name, QStringLiteral("Logo"));
    EXPECT_FALSE(list(R"("settings":{"enabled":true,"layers":[]})")) << "no name";
    EXPECT_FALSE(list(R"("name":null,"settings":{"enabled":true,"layers":[]})"));
    EXPECT_FALSE(list(R"("name":"Logo")")) << "no settings";
    EXPECT_FALSE(list(R"("name":"Logo","settings":{"enabled":true,"layers":[{"anchor":"middle"}]})"));
    // Unlike a layer, which gets a new id when it has none, a preset without one is refused.
    EXPECT_FALSE(WatermarkJson::decodePresets(R"([{"name":"x","settings":{"enabled":true,"layers":[]}}])"))
        << "a preset's id is required";
    EXPECT_FALSE(WatermarkJson::decodePresets("{}"));
    EXPECT_FALSE(WatermarkJson::decodePresets("[1]"));
    EXPECT_FALSE(WatermarkJson::decodePresets("[{"));
    // An empty array is a success with no presets, which callers can tell apart from the empty
    // optional of a failure.
    EXPECT_EQ(WatermarkJson::decodePresets("[]")->size(), 0);
}

TEST(WatermarkJsonTest, RoundTripKeepsEveryFieldAndWritesUpperCaseIds)
{
    WatermarkPreset preset;
    preset.name = QStringLiteral("角标 Logo");
    preset.settings.enabled = true;
    // One layer with its fields set and one left at its defaults, so both kinds make the trip.
    preset.settings.layers = {sampleText(), WatermarkLayer{}};
    preset.settings.layers[1].imagePath = QStringLiteral("/a/b/logo.png");

    const auto bytes = WatermarkJson::encodePresets({preset, WatermarkPreset{}});
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(bytes->contains('\n')) << "compact";
    const QJsonArray stored = QJsonDocument::fromJson(*bytes).array();
    // Looks at the raw JSON for the preset's id and its first layer's id, since decoding would
    // hide the case they were written in. 36 is 32 hex digits and 4 dashes.
    for (const QString& written : {stored[0][QStringLiteral("id")].toString(),
                                   stored[0][QStringLiteral("settings")][QStringLiteral("layers")][0][QStringLiteral("id")].toString()}) {
        EXPECT_EQ(written.size(), 36);
        EXPECT_EQ(written, written.toUpper());
    }
    const auto back = WatermarkJson::decodePresets(*bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2);
    EXPECT_EQ(back->at(0), preset);
    // The id comes back as the same value, although its text was written in upper case.
    EXPECT_EQ(back->at(0).settings.layers[0].id, preset.settings.layers[0].id);
}

TEST(WatermarkJsonTest, NonFiniteNumbersAreNeverWritten)
{
    // JSON cannot hold these three values, so writing has to fail instead of storing something
    // that reads back differently.
    for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
        WatermarkLayer l = sampleText();
        l.rotation = bad;
        EXPECT_FALSE(WatermarkJson::toJson(l)) << bad;
        WatermarkPreset p;
        // The bad layer is the second one of the second preset, so a check that stopped at the
        // first of either would miss it.
        p.settings.layers = {WatermarkLayer{}, l};
        EXPECT_FALSE(WatermarkJson::encodePresets({WatermarkPreset{}, p})) << bad;
    }
    WatermarkLayer nan;
    nan.opacity = NAN;
    // NaN is unequal to itself, so a layer holding one differs even from itself. Code that looks
    // for changes with == would see one every time.
    EXPECT_FALSE(nan == nan) << "numbers compare as floating point";
}

TEST(WatermarkLayerTest, DisplayNameAndAnchorOrder)
{
    WatermarkLayer text;
    text.kind = WatermarkLayerKind::text;
    // The general title stands in only for an empty text. Two spaces count as text and are shown
    // untrimmed.
    EXPECT_EQ(text.displayName(), QStringLiteral("文字水印"));
    text.text = QStringLiteral("  ");
    EXPECT_EQ(text.displayName(), QStringLiteral("  "));
    WatermarkLayer logo;
    logo.imagePath = QStringLiteral("/a/b/logo.png");
    // An image layer is named after the last part of its path.
    EXPECT_EQ(logo.displayName(), QStringLiteral("logo.png"));

    // The order runs row by row from the top, left to right, so anything built from this list
    // depends on it.
    const auto& all = EnumCases<WatermarkAnchor>::all;
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all.front(), WatermarkAnchor::topLeft);
    EXPECT_EQ(all.back(), WatermarkAnchor::bottomRight);
    QStringList titles;
    for (WatermarkAnchor a : all) {
        // Each anchor must survive the trip through its raw value, which fails if two share one.
        EXPECT_EQ(fromRawValue<WatermarkAnchor>(rawValue(a)), a);
        titles << WatermarkAnchors::title(a);
    }
    EXPECT_EQ(titles.join(QLatin1Char(' ')), QStringLiteral("左上 上中 右上 左中 居中 右中 左下 下中 右下"));
}

TEST(WatermarkColorTest, HexTextsReadByTheScanRules)
{
    struct Case {
        const char* text;
        QColor colour;
    };
    // The colour given for texts that cannot be read.
    const QColor white(255, 255, 255);
    // Spaces and leading # signs are stripped, then exactly six characters must remain. The scan
    // takes hex digits until the first other character: "12GG00" yields 0x12, which lands in blue,
    // and "0x1234" skips its prefix and yields 0x1234, so green is 0x12 and blue 0x34.
    const Case cases[] = {
        {"#ff0000", QColor(255, 0, 0)},
        {"ff0000", QColor(255, 0, 0)},
        {"  #FF0000 \n", QColor(255, 0, 0)},
        {"##FF8800", QColor(255, 136, 0)},
        {" FF8800 ", QColor(255, 136, 0)},
        {"#F00", white},
        {"#FF00000", white},
        {"FF8800AA", white},
        {"", white},
        {"######", white},
        {"12GG00", QColor(0, 0, 0x12)},
        {"0x1234", QColor(0, 0x12, 0x34)},
        {"GG0000", white}, // no digit at all
        {"#0０0000", QColor(0, 0, 0)}, // a full-width digit stops the scan
    };
    // Comparing rgba() checks the four channels, alpha included, without regard to how each QColor
    // stores them.
    for (const Case& c : cases)
        EXPECT_EQ(WatermarkColor::fromHex(QString::fromUtf8(c.text)).rgba(), c.colour.rgba()) << c.text;
}

TEST(WatermarkColorTest, WritingRoundsAndDropsAlpha)
{
    EXPECT_EQ(WatermarkColor::toHex(QColor(255, 136, 0)), QStringLiteral("#FF8800"));
    EXPECT_EQ(WatermarkColor::toHex(QColor(1, 2, 3, 10)), QStringLiteral("#010203"));
    // Half of 255 is 127.5, which must round up to 128, or 80 in hex; cutting it off would give
    // 7F.
    EXPECT_EQ(WatermarkColor::toHex(QColor::fromRgbF(0.5f, 0.0f, 1.0f)), QStringLiteral("#8000FF"));
    // A colour held as HSV has to be converted before its channels are written.
    EXPECT_EQ(WatermarkColor::toHex(QColor::fromHsv(0, 255, 255)), QStringLiteral("#FF0000"));
    // Six upper-case digits after one # is the form toHex writes, so such texts come back
    // unchanged.
    for (const char* text : {"#00AAFF", "#123456", "#FFFFFF", "#000000"})
        EXPECT_EQ(WatermarkColor::toHex(WatermarkColor::fromHex(QString::fromLatin1(text))), QString::fromLatin1(text));
}

} // namespace
