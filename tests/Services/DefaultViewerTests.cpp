/*
 * Runs the default-viewer logic against file associations held in memory. The fake answers queries
 * from its maps and writes each successful change back to them, so a status read after a change
 * shows its effect. Tests preset the maps, the failing types or a refusal, then compare the status
 * text, whether a change is offered, the error returned and the list of types that were attempted.
 */
#include "Services/DefaultViewer.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

class FakeDefaults final : public MimeDefaults {
public:
    bool installed = true;
    QMap<QString, QString> handlers; // type → desktop id
    QMap<QString, QString> names;
    QStringList failing;
    std::optional<QString> refusal;
    QStringList changed;

    bool isInstalled() override { return installed; }
    std::optional<QString> defaultFor(const QString& type) override
    {
        // An unknown type has to be nullopt; value() alone would return an empty string as if a
        // handler were set.
        if (!handlers.contains(type))
            return std::nullopt;
        return handlers.value(type);
    }
    std::optional<QString> displayName(const QString& id) override
    {
        if (!names.contains(id))
            return std::nullopt;
        return names.value(id);
    }
    std::optional<QString> refusalToChange() override { return refusal; }
    std::optional<QString> makeDefault(const QString& type) override
    {
        // Recorded before the failure check, so the list holds attempts, including those that
        // fail.
        changed << type;
        if (failing.contains(type))
            return QStringLiteral("cannot %1").arg(type);
        // Goes into the map that defaultFor() reads, which is how current() counts the type as
        // ours afterwards.
        handlers[type] = DefaultViewer::kDesktopId;
        return std::nullopt;
    }
};

const QStringList kNine = DefaultViewer::imageTypes(true);

} // namespace

TEST(DefaultViewer, StatusLineByState)
{
    struct Case {
        const char* name;
        int ours;
        bool installed;
        QString jpegHandler;
        int total;
        QString text;
        bool canChange;
    };
    const QList<Case> cases {
        {"all", 9, true, {}, 9, QStringLiteral("已是默认看图软件"), false},
        {"some", 3, true, {}, 9, QStringLiteral("部分格式已用 Lumvex 打开（3 / 9）"), true},
        {"jpeg elsewhere", 0, true, QStringLiteral("org.gnome.eog.desktop"), 9,
         QStringLiteral("JPEG 当前用“Image Viewer”打开"), true},
        {"none", 0, true, {}, 9, QStringLiteral("还不是默认看图软件"), true},
        {"no avif", 2, true, {}, 8, QStringLiteral("部分格式已用 Lumvex 打开（2 / 8）"), true},
        // Nothing found for us and nothing for the type must not read as ours.
        {"not installed", 0, false, {}, 9,
         QStringLiteral("Lumvex 还没有安装到系统（找不到 lumvex.desktop），不能设为默认看图软件。"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDefaults fake;
        fake.installed = c.installed;
        fake.names[QStringLiteral("org.gnome.eog.desktop")] = QStringLiteral("Image Viewer");
        // A total of 9 asks for the list with AVIF, a total of 8 for the one without.
        const QStringList types = DefaultViewer::imageTypes(c.total == 9);
        for (int i = 0; i < c.ours; ++i)
            fake.handlers[types.at(i)] = DefaultViewer::kDesktopId;
        // The row that uses this presets no type as ours, so no handler set by the loop is
        // replaced.
        if (!c.jpegHandler.isEmpty())
            fake.handlers[QStringLiteral("image/jpeg")] = c.jpegHandler;
        const DefaultViewer::Status status = DefaultViewer::current(fake, types);
        EXPECT_EQ(status.total, c.total);
        EXPECT_EQ(DefaultViewer::statusText(status), c.text);
        EXPECT_EQ(DefaultViewer::canMakeDefault(status), c.canChange);
    }
}

TEST(DefaultViewer, MakeDefaultSkipsOwnedTypesGoesOnAfterFailuresAndReportsTheFirst)
{
    FakeDefaults fake;
    fake.handlers[QStringLiteral("image/png")] = DefaultViewer::kDesktopId;
    fake.failing = {QStringLiteral("image/heic"), QStringLiteral("image/gif")};
    // PNG is already ours, so 8 of the 9 types are attempted. HEIC and GIF fail, which leaves 6
    // new ones plus PNG, 7 in all. HEIC comes before GIF in the list, so its error is the one
    // returned.
    EXPECT_EQ(DefaultViewer::makeDefault(fake, kNine), QStringLiteral("cannot image/heic"));
    EXPECT_FALSE(fake.changed.contains(QStringLiteral("image/png")));
    EXPECT_EQ(fake.changed.size(), 8);
    EXPECT_EQ(DefaultViewer::current(fake, kNine).defaultCount, 7);

    // A second click retries only what is still missing.
    fake.changed.clear();
    fake.failing.clear();
    EXPECT_FALSE(DefaultViewer::makeDefault(fake, kNine));
    EXPECT_EQ(fake.changed, (QStringList{QStringLiteral("image/heic"), QStringLiteral("image/gif")}));
    EXPECT_EQ(DefaultViewer::current(fake, kNine).defaultCount, 9);
}

TEST(DefaultViewer, NothingIsChangedWhenTheAssociationsCannotBeKeptOrWeAreNotInstalled)
{
    FakeDefaults unreadable;
    unreadable.refusal = QStringLiteral("mimeapps.list 无法读取，未改动");
    // The refusal comes back word for word, and the empty list below shows that it was asked for
    // before any type was changed.
    EXPECT_EQ(DefaultViewer::makeDefault(unreadable, kNine), unreadable.refusal);
    EXPECT_TRUE(unreadable.changed.isEmpty());
    EXPECT_EQ(DefaultViewer::failureText(*unreadable.refusal),
              QStringLiteral("没有全部改成功：mimeapps.list 无法读取，未改动"));

    FakeDefaults absent;
    absent.installed = false;
    EXPECT_TRUE(DefaultViewer::makeDefault(absent, kNine));
    EXPECT_TRUE(absent.changed.isEmpty());
}
