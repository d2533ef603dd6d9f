/*
 * Exercises a WatermarkPresetStore over a settings file in a temporary directory: naming, order,
 * removal by id, unreadable lists and refused changes. The fixture holds the current settings
 * object, and reopen() waits for pending saves before reading the file anew, so checks made after
 * it see what reached the disk and not what a store keeps in memory. storeRaw() plants text the
 * store did not write, and a store constructed afterwards has to load it. stored() and
 * asideFiles() then show what the store left behind.
 */
#include "App/Editor/WatermarkPresetStore.h"

#include "Utilities/JsonSettingsFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Layers differ in kind, text and size, so a comparison notices a lost or swapped one.
// settingsWith(2, 33.5) gives an image layer at 33.5 and a text layer at 34.5; zero layers gives
// enabled settings with an empty list.
WatermarkSettings settingsWith(int layers, double size = 8)
{
    WatermarkSettings s;
    s.enabled = true;
    for (int i = 0; i < layers; ++i) {
        WatermarkLayer l;
        l.kind = i % 2 ? WatermarkLayerKind::text : WatermarkLayerKind::image;
        l.text = QStringLiteral("层 %1").arg(i);
        l.sizePercent = size + i;
        s.layers.append(l);
    }
    return s;
}

// Encodes without going through a store, so a list can be longer than a store accepts. The
// arguments must be encodable, as the result is dereferenced at once. Names run P0, P1 and so on,
// and the oversized case below searches for "P0".
QByteArray presetsText(int count, int layersEach = 0)
{
    QList<WatermarkPreset> presets;
    for (int i = 0; i < count; ++i)
        presets.append(WatermarkPreset{QUuid::createUuid(), QStringLiteral("P%1").arg(i), settingsWith(layersEach)});
    return *WatermarkJson::encodePresets(presets);
}

class WatermarkPresetStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = open();
    }
    // Runs before the members are destroyed, so pending saves finish while the temporary directory
    // still exists.
    void TearDown() override { JsonSettingsFormat::waitForSaves(); }

    std::unique_ptr<QSettings> open() const
    {
        return JsonSettingsFormat::open(dir.filePath(QStringLiteral("settings.json")));
    }

    // Stores `value` under the key and reads the settings file anew.
    void storeRaw(const QVariant& value)
    {
        JsonSettingsFormat::setValue(*settings, WatermarkPresetStore::settingsKey, value);
        reopen();
    }

    // Stores made earlier keep their settings object.
    void reopen()
    {
        JsonSettingsFormat::waitForSaves();
        // Moving the pointer leaves the old object at its address, so a reference to it stays
        // valid however much the vector grows.
        earlier.push_back(std::exchange(settings, open()));
    }

    QString stored() const { return settings->value(WatermarkPresetStore::settingsKey).toString(); }

    QStringList asideFiles() const
    {
        // The wildcard also catches further files set aside under a longer name than the usual
        // one.
        return QDir(dir.path()).entryList({QStringLiteral("watermarkPresets.unreadable*")}, QDir::Files, QDir::Name);
    }

    QByteArray contents(const QString& name) const
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Declared first and so destroyed last: the settings objects are gone before their directory
    // is deleted.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::vector<std::unique_ptr<QSettings>> earlier;
};

TEST_F(WatermarkPresetStoreTest, NamesAreTrimmedAndNumberedFromThemselves)
{
    WatermarkPresetStore store(*settings);
    EXPECT_TRUE(store.presets().isEmpty());
    EXPECT_FALSE(settings->contains(WatermarkPresetStore::settingsKey)) << "absent until the first save";
    struct Case {
        const char* name;
        const char* stored;
    };
    // All rows go into one store, so their order matters. A taken name gets the lowest free number
    // from 2 after the whole name: "Logo 2" exists by row five, which therefore gives "Logo 2 2"
    // and not "Logo 4". Case counts, and a name of nothing but white space, U+3000 included,
    // becomes the default name, which is numbered in the same way.
    const Case cases[] = {
        {"  Logo \n", "Logo"},
        {"Logo", "Logo 2"},
        {"Logo", "Logo 3"},
        {"logo", "logo"},
        {"Logo 2", "Logo 2 2"},
        {"", "未命名方案"},
        {" \t\u3000", "未命名方案 2"},
        {"未命名方案", "未命名方案 3"},
    };
    QStringList expected;
    for (const Case& c : cases) {
        ASSERT_TRUE(store.add(QString::fromUtf8(c.name), settingsWith(1))) << c.name;
        EXPECT_EQ(store.presets().last().name, QString::fromUtf8(c.stored)) << c.name;
        expected << QString::fromUtf8(c.stored);
    }
    QStringList names;
    for (const WatermarkPreset& p : store.presets())
        names << p.name;
    EXPECT_EQ(names, expected);
}

TEST_F(WatermarkPresetStoreTest, ListComesBackInOrderAfterRelaunch)
{
    QList<WatermarkPreset> before;
    {
        WatermarkPresetStore store(*settings);
        ASSERT_TRUE(store.add(QStringLiteral("B"), settingsWith(3)));
        ASSERT_TRUE(store.add(QStringLiteral("A"), settingsWith(0)));
        ASSERT_TRUE(store.add(QStringLiteral("C"), settingsWith(2, 33.5)));
        // Copied out because the store ends with this block.
        before = store.presets();
    }
    reopen();
    WatermarkPresetStore again(*settings);
    EXPECT_EQ(again.presets(), before);
    EXPECT_FALSE(again.loadNotice());
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(WatermarkPresetStoreTest, RemovalIsByIdAndTakesEveryCopy)
{
    // Two stored presets share an id; removing it removes both and keeps the
    // others in order.
    const QString shared = QStringLiteral("8C1F0B4E-1D2A-4B3C-9D8E-0123456789AB");
    // Both %1 markers receive the shared id, so "one" and "three" are the twins. The empty layer
    // object in "two" must load as well, or the count of 4 fails.
    const QString text = QStringLiteral(R"([
        {"id":"%1","name":"one","settings":{"enabled":true,"layers":[]}},
        {"id":"%2","name":"two","settings":{"enabled":false,"layers":[{}]}},
        {"id":"%1","name":"three","settings":{"enabled":true,"layers":[]}},
        {"id":"%3","name":"four","settings":{"enabled":true,"layers":[]}}])")
                             .arg(shared, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                  QUuid::createUuid().toString(QUuid::WithoutBraces));
    storeRaw(text);
    WatermarkPresetStore store(*settings);
    ASSERT_EQ(store.presets().size(), 4);
    // A copy, since remove() changes the list a reference would point into.
    const WatermarkPreset two = store.presets()[1];
    EXPECT_TRUE(store.remove(QUuid::fromString(shared)));
    ASSERT_EQ(store.presets().size(), 2);
    EXPECT_EQ(store.presets()[0], two);
    EXPECT_EQ(store.presets()[1].name, QStringLiteral("four"));
    EXPECT_FALSE(store.remove(QUuid::fromString(shared))) << "nothing left with that id";
    reopen();
    EXPECT_EQ(WatermarkPresetStore(*settings).presets().size(), 2);
}

TEST_F(WatermarkPresetStoreTest, UnreadableListIsSetAsideBeforeAnythingReplacesIt)
{
    // One layer is needed so that the text has a "kind" key to replace.
    QByteArray deep = presetsText(1, 1);
    deep.replace("\"kind\"", "\"extra\":[[[]]],\"kind\""); // decodable, but deeper than any preset list
    QByteArray oversized = presetsText(1);
    // The name alone takes 1,048,576 bytes, so the JSON around it pushes the text over 1 MiB.
    oversized.replace("\"P0\"", "\"" + QByteArray(1024 * 1024, 'x') + "\"");
    struct Case {
        const char* what;
        QByteArray text;
    };
    const Case cases[] = {
        {"not JSON", "[{\"id\":"},
        {"an unknown anchor", R"([{"id":"8C1F0B4E-1D2A-4B3C-9D8E-0123456789AB","name":"x",)"
                              R"("settings":{"enabled":true,"layers":[{"anchor":"middle"}]}}])"},
        {"not a list", "{}"},
        {"too deep", deep},
        {"over 1 MiB", oversized},
        {"over 1000 presets", presetsText(1001)},
        {"over 100 layers", presetsText(2, 101)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frees the usual name for this row; with an older file in place the store would pick
        // another.
        for (const QString& name : asideFiles())
            QFile::remove(dir.filePath(name));
        storeRaw(QString::fromUtf8(c.text));
        WatermarkPresetStore store(*settings);
        EXPECT_TRUE(store.presets().isEmpty());
        ASSERT_EQ(asideFiles(), QStringList{WatermarkPresetStore::asideFileName});
        EXPECT_EQ(contents(WatermarkPresetStore::asideFileName), c.text);
        const auto notice = store.loadNotice();
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->startsWith(QStringLiteral("水印方案无法读取，原内容已另存为“")));
        EXPECT_TRUE(notice->contains(dir.filePath(WatermarkPresetStore::asideFileName)));
        EXPECT_EQ(store.takeLoadNotice(), notice);
        EXPECT_FALSE(store.takeLoadNotice()) << "told once";

        // The add starts from an empty list and overwrites the unreadable text in the settings,
        // leaving the set-aside file as its only copy.
        ASSERT_TRUE(store.add(QStringLiteral("new"), settingsWith(1)));
        EXPECT_EQ(WatermarkJson::decodePresets(stored().toUtf8())->size(), 1);
        EXPECT_EQ(contents(WatermarkPresetStore::asideFileName), c.text) << "kept by the next add";
    }
    // A later unreadable list never replaces an earlier one set aside.
    storeRaw(QStringLiteral("[1]"));
    // Nothing was cleaned up after the last row, so its file still has the usual name and "[1]"
    // must go to a second one.
    WatermarkPresetStore later(*settings);
    EXPECT_EQ(asideFiles().size(), 2);
    EXPECT_EQ(contents(WatermarkPresetStore::asideFileName), cases[std::size(cases) - 1].text);
}

TEST_F(WatermarkPresetStoreTest, UnstorableChangesAreRefused)
{
    WatermarkPresetStore store(*settings);
    ASSERT_TRUE(store.add(QStringLiteral("kept"), settingsWith(2)));
    reopen();
    const QString before = stored();
    // JSON has no number for either value. It sits in the second layer, so checking only the first
    // would not be enough.
    for (double bad : {double(NAN), double(INFINITY)}) {
        WatermarkSettings s = settingsWith(2);
        s.layers[1].opacity = bad;
        EXPECT_FALSE(store.add(QStringLiteral("bad"), s)) << bad;
    }
    EXPECT_FALSE(store.add(QStringLiteral("too many layers"), settingsWith(101)));
    EXPECT_EQ(store.presets().size(), 1);
    reopen();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(WatermarkPresetStore(*settings).presets().size(), 1);

    // A full list takes no more: it would not load again.
    storeRaw(QString::fromUtf8(presetsText(1000)));
    WatermarkPresetStore full(*settings);
    ASSERT_EQ(full.presets().size(), 1000);
    EXPECT_FALSE(full.add(QStringLiteral("one more"), settingsWith(1)));
    // Down to 999, so one more brings the list back to exactly 1000.
    EXPECT_TRUE(full.remove(full.presets().first().id));
    EXPECT_TRUE(full.add(QStringLiteral("one more"), settingsWith(1)));
}

} // namespace
