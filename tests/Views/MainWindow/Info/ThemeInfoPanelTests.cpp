#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/MainWindow/Info/InfoPanelTestSupport.h"
#include "Views/MainWindow/Info/PhotoLocationSection.h"

#include "App/Settings/InterfaceLanguage.h"
#include "Utilities/InfoFormatters.h"
#include "Utilities/Localization.h"
#include "Views/MainWindow/Info/InfoNameView.h"
#include "Views/MainWindow/Info/InfoPanelView.h"
#include "Views/MainWindow/Aurora/AuroraBackground.h"
#include "Views/MainWindow/Info/ThemeInfoPanel.h"
#include "Views/Viewer/ThumbnailImageView.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

using namespace TestSupport;

namespace {

class ThemeInfoPanelFixture : public ThemeShellFixture {};

ThemeInfoPanel* shownPanel(MainWindow* window)
{
    for (ThemeInfoPanel* panel : window->findChildren<ThemeInfoPanel*>()) {
        if (panel->isVisible())
            return panel;
    }
    return nullptr;
}

const ThemeKind kThemes[] = {ThemeKind::aurora, ThemeKind::clay, ThemeKind::pop};

} // namespace

// The name is elided on screen, yet what the user selects and copies is the
// name itself: all of it, or the part a selection across the "…" stands for.
TEST_F(ThemeInfoPanelFixture, CopyingTheNameGivesTheWholeName)
{
    const QString name =
        QStringLiteral("在大理洱海边骑行时拍下的日落与晚霞以及远处苍山上的积雪和湖面倒影全景照片第一张 final version.jpg");
    for (ThemeKind kind : kThemes) {
        SCOPED_TRACE(int(kind));
        const QString folder = makeFolder(QStringLiteral("f%1").arg(int(kind)), {name});
        MainWindow* window = startIn(kind, QSize(1040, 640), themeOptions());
        open(folder, 1);
        AppState& state = *app->state();
        const QString path = folder + QLatin1Char('/') + name;
        state.setSelection({path});
        state.setFocusedID(path);
        settle();
        ThemeInfoPanel* panel = shownPanel(window);
        ASSERT_TRUE(panel);
        InfoNameView* view = panel->findChild<InfoNameView*>();
        ASSERT_TRUE(view);
        const QString shown = view->lines().join(QString());
        ASSERT_TRUE(shown.contains(QChar(0x2026))) << "the name is elided at this width";
        EXPECT_TRUE(view->textInteractionFlags() & Qt::TextSelectableByMouse);

        view->selectAll();
        view->copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), name);

        // From the start to just past the "…": the beginning and the hidden middle.
        const qsizetype ellipsis = shown.indexOf(QChar(0x2026));
        QTextCursor cursor(view->document());
        cursor.setPosition(0);
        const int lineBreaks = view->lines().first().size() <= ellipsis ? 1 : 0;
        cursor.setPosition(int(ellipsis) + 1 + lineBreaks, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
        view->copy();
        const QString tail = shown.mid(ellipsis + 1);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), name.left(name.size() - tail.size()));
        app.reset();
    }
}

// With a file focused the details lie on the panel's own ground, as the
// placeholder does: no opaque page over it, no lost divider at its edge.
TEST_F(ThemeInfoPanelFixture, DetailsKeepThePanelsGround)
{
    const QString folder = makeFolder(QStringLiteral("g"), {QStringLiteral("a.jpg")});
    for (ThemeKind kind : kThemes) {
        for (bool dark : {false, true}) {
            SCOPED_TRACE(std::to_string(int(kind)) + (dark ? " dark" : " light"));
            settings->setAppearanceMode(dark ? AppearanceMode::dark : AppearanceMode::light);
            Appearance::install(*settings);
            // Within the offscreen screen, which a window past its edge is fitted back to.
            MainWindow* window = startIn(kind, QSize(800, 640), themeOptions());
            open(folder, 1);
            ThemeInfoPanel* panel = shownPanel(window);
            ASSERT_TRUE(panel);
            const QRect area(panel->mapTo(window, QPoint()), panel->size());
            // The lower part of the panel, below any content, at its leading
            // edge (where a divider runs) and in its middle.
            const QList<QPoint> spots = {area.bottomLeft() + QPoint(0, -12), area.bottomLeft() + QPoint(1, -12),
                                         QPoint(area.center().x(), area.bottom() - 12)};
            auto sample = [&] {
                // A backdrop still taking the window's first sizes paints
                // the quick way, a shade apart from its settled self.
                const auto settled = [&] {
                    const auto backdrops = window->findChildren<AuroraBackground*>();
                    return std::none_of(backdrops.cbegin(), backdrops.cend(),
                                        [](const AuroraBackground* b) { return b->isResizing(); });
                };
                EXPECT_TRUE(waitUntil(settled));
                const QImage image = window->grab().toImage();
                const qreal dpr = image.devicePixelRatio();
                QList<QRgb> out;
                for (const QPoint& p : spots)
                    out << image.pixel((QPointF(p) * dpr).toPoint());
                return out;
            };
            const QList<QRgb> placeholder = sample();
            AppState& state = *app->state();
            const QString path = folder + QStringLiteral("/a.jpg");
            state.setSelection({path});
            state.setFocusedID(path);
            settle();
            ASSERT_EQ(window->size(), QSize(800, 640));
            ASSERT_TRUE(std::holds_alternative<InfoPanelContent::Details>(*panel->shown()));
            const QList<QRgb> details = sample();
            for (qsizetype i = 0; i < spots.size(); ++i)
                EXPECT_EQ(QColor(details[i]).name().toStdString(), QColor(placeholder[i]).name().toStdString()) << "spot " << i;
            app.reset();
            settings->setAppearanceHandler({});
        }
    }
    settings->setAppearanceMode(AppearanceMode::light);
    Appearance::install(*settings);
    settings->setAppearanceHandler({});
}

// A thin picture's thumbnail shows in every themed panel as a line
// letterboxed on the frame's ground, never an empty frame or a faint blur;
// Classic's panel has no thumbnail, so it shows no empty frame either.
TEST_F(ThemeInfoPanelFixture, AThinPicturesThumbnailShowsLetterboxed)
{
    const QColor red(220, 30, 30);
    const QList<QSize> shapes = {QSize(1, 30000), QSize(3, 20000), QSize(20000, 3)};
    QStringList names;
    for (const QSize& shape : shapes)
        names << QStringLiteral("thin-%1x%2.png").arg(shape.width()).arg(shape.height());
    const QString folder = makeFolder(QStringLiteral("thin"));
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        QImage image(shapes[i], QImage::Format_RGB32);
        image.fill(red);
        ASSERT_TRUE(image.save(folder + QLatin1Char('/') + names[i], "PNG"));
    }
    struct Case {
        ThemeKind kind;
        bool showsThumbnail;
    };
    const Case cases[] = {
        {ThemeKind::classic, false},
        {ThemeKind::aurora, true},
        {ThemeKind::clay, true},
        {ThemeKind::pop, true},
    };
    for (const Case& c : cases) {
        MainWindow* window = startIn(c.kind, QSize(1040, 600), themeOptions());
        open(folder, shapes.size());
        AppState& state = *app->state();
        state.setInfoPanelVisible(true);
        for (const QString& name : names) {
            SCOPED_TRACE(rawValue(c.kind).toStdString() + " " + name.toStdString());
            const QString path = folder + QLatin1Char('/') + name;
            state.setSelection({path});
            state.setFocusedID(path);
            settle();
            ThemeInfoPanel* panel = shownPanel(window);
            if (!c.showsThumbnail) {
                auto* classic = window->findChild<InfoPanelView*>();
                ASSERT_TRUE(classic && classic->isVisible());
                for (QWidget* f : window->findChildren<QWidget*>(QStringLiteral("infoThumbnail")))
                    EXPECT_FALSE(f->isVisible()) << "no thumbnail frame";
                continue;
            }
            ASSERT_TRUE(panel);
            ThumbnailImageView* source = panel->findChild<ThumbnailImageView*>();
            ASSERT_TRUE(source);
            ASSERT_TRUE(waitUntil([&] {
                return source->record() && source->record()->path == path && !source->image().isNull();
            })) << "the thumbnail path gives a picture";
            settle();
            QWidget* frame = nullptr;
            for (QWidget* f : panel->findChildren<QWidget*>(QStringLiteral("infoThumbnail"))) {
                if (f->isVisible())
                    frame = f;
            }
            ASSERT_TRUE(frame);
            // At the panel's width and a pixel wider: a line a pixel wide
            // centred in an even or an odd width.
            const int width = frame->width();
            for (int extra : {0, 1}) {
                SCOPED_TRACE(width + extra);
                frame->resize(width + extra, frame->height());
                const QImage shot = frame->grab().toImage();
                int picture = 0, ground = 0;
                for (int y = 0; y < shot.height(); ++y) {
                    for (int x = 0; x < shot.width(); ++x) {
                        const QColor c = shot.pixelColor(x, y);
                        const bool isRed = c.red() > 150 && c.green() < 90 && c.blue() < 90;
                        (isRed ? picture : ground) += 1;
                    }
                }
                EXPECT_GT(picture, 0) << "the picture shows in its own colour";
                EXPECT_GT(ground, picture) << "on the frame's ground around it";
            }
            frame->resize(width, frame->height());
        }
        app.reset();
    }
}

namespace {

// The lines a text field shows, each with its joiners gone and its no-break
// spaces read as spaces.
QStringList shownLines(const QTextEdit* field)
{
    QStringList out;
    for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            out << InfoFormatters::withoutJoiners(block.text().mid(line.textStart(), line.textLength()))
                       .replace(QChar(QChar::Nbsp), QLatin1Char(' '))
                       .trimmed();
        }
    }
    return out;
}

} // namespace

// A date-time in a narrow panel stays on one line or breaks between the
// date and the time, never inside the time ("下午 / 11:59"), in every theme
// and language in the font the application gives it; copying it gives the
// plain text.
TEST_F(ThemeInfoPanelFixture, ADateTimeBreaksOnlyBetweenTheDateAndTheTime)
{
    const QString folder = makeFolder(QStringLiteral("late"), {QStringLiteral("a.jpg")});
    const QString path = folder + QStringLiteral("/a.jpg");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(23, 59)), QFileDevice::FileModificationTime));
    }
    const struct {
        SettingsManager::AppLanguage language;
        const char* date;
        const char* time;
    } languages[] = {
        {SettingsManager::AppLanguage::zhHant, "2026年12月14日", "下午11:59"},
        {SettingsManager::AppLanguage::en, "Dec 14, 2026,", "11:59\u202FPM"},
    };
    const QFont original = QApplication::font();
    for (const auto& language : languages) {
        const QLocale interface = InterfaceLanguage::apply(language.language, QLocale::c());
        // The font the application sets for the language.
        QFont font(InterfaceLanguage::fontFamily(interface));
        font.setPixelSize(13);
        QApplication::setFont(font);
        const QString date = QString::fromUtf8(language.date), time = QString::fromUtf8(language.time);
        for (ThemeKind kind : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::clay, ThemeKind::pop}) {
            SCOPED_TRACE(std::to_string(int(kind)) + " " + language.time);
            MainWindow* window = startIn(kind, QSize(1040, 640), themeOptions());
            open(folder, 1);
            AppState& state = *app->state();
            state.setSelection({path});
            state.setFocusedID(path);
            settle();
            int seen = 0;
            for (QTextEdit* field : window->findChildren<QTextEdit*>()) {
                if (!field->isVisible() || !InfoFormatters::withoutJoiners(field->toPlainText()).contains(QStringLiteral("11:59")))
                    continue;
                ++seen;
                const QStringList lines = shownLines(field);
                const QString whole = date + QLatin1Char(' ') + time;
                if (lines.size() == 1)
                    EXPECT_EQ(lines.first(), whole);
                else
                    EXPECT_EQ(lines, (QStringList{date, time})) << lines.join(u'|').toStdString();
                field->selectAll();
                field->copy();
                EXPECT_EQ(QGuiApplication::clipboard()->text(), whole);
            }
            EXPECT_GE(seen, 1) << "the panel shows the modification time";
            app.reset();
        }
    }
    QApplication::setFont(original);
    InterfaceLanguage::apply(SettingsManager::AppLanguage::zhHans, QLocale::c());
}

namespace {

QString readerName(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The shown panel's field named `name` (a row's caption, the file's name).
QTextEdit* panelField(MainWindow* window, const QString& name)
{
    for (QTextEdit* field : window->findChildren<QTextEdit*>()) {
        if (field->isVisible() && readerName(field) == name)
            return field;
    }
    return nullptr;
}

// The last row value above the path: a date, the row a file without a
// creation time or a pixel size lacks first.
QTextEdit* lastRowField(MainWindow* window, const QString& path)
{
    QTextEdit* last = nullptr;
    for (QTextEdit* field : window->findChildren<QTextEdit*>()) {
        if (field->isVisible() && dynamic_cast<InfoNameView*>(field) == nullptr && field->toPlainText() != path
            && (readerName(field) == Localization::text("修改时间") || readerName(field) == Localization::text("创建时间")))
            last = field;
    }
    return last;
}

// The shown panel's location section once it offers the maps (Classic's
// panel, kept hidden under a themed shell, has one too).
PhotoLocationSection* shownMapsButtonSection(MainWindow* window)
{
    for (PhotoLocationSection* section : window->findChildren<PhotoLocationSection*>()) {
        if (section->isVisible() && section->mapsButton()->isVisible())
            return section;
    }
    return nullptr;
}

} // namespace

// When another file takes away the part of the panel that has the keys (the
// maps button of a photo with a place, a row the new file has no value for),
// they go straight to the panel's first field, the new file's name: every
// focus a reader hears is a named one. A part that stays keeps them.
TEST_F(ThemeInfoPanelFixture, AnotherFileTakingTheFocusedPartAwayGivesTheKeysToTheName)
{
    for (ThemeKind kind : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::clay, ThemeKind::pop}) {
        SCOPED_TRACE(int(kind));
        const QString folder = makeFolder(QStringLiteral("keys%1").arg(int(kind)));
        ASSERT_TRUE(InfoFixtures::writeJpeg(folder + QStringLiteral("/located.jpg"), std::make_pair(48.8584, 2.2945)));
        ASSERT_TRUE(InfoFixtures::writeJpeg(folder + QStringLiteral("/plain.jpg")));
        TestSupport::writeFile(folder + QStringLiteral("/README"), QByteArray("hello"));
        MainWindow* window = startIn(kind, QSize(1100, 760), themeOptions());
        open(folder, 3);
        AppState& state = *app->state();
        AccessibilityTest::Listener listener;

        // Aurora and Clay sum the pixel size up apart: their rows are the dates alone.
        const bool rowGoes = kind == ThemeKind::classic || kind == ThemeKind::pop;
        const struct {
            const char* part;
            const char* to;
            bool goes;
        } cases[] = {
            {"maps", "plain.jpg", true},  // the section stays, its button hides
            {"maps", "README", true},     // the section goes
            {"row", "README", rowGoes},   // no pixel size: one row fewer
            {"row", "plain.jpg", false},  // the same rows
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.part) + " to " + c.to);
            const QString from = folder + QStringLiteral("/located.jpg");
            state.setSelection({from});
            state.setFocusedID(from);
            settle();
            QPointer<QWidget> part;
            if (QString::fromLatin1(c.part) == QLatin1String("maps")) {
                PhotoLocationSection* section = nullptr;
                ASSERT_TRUE(waitUntil([&] { return (section = shownMapsButtonSection(window)); }));
                part = section->mapsButton();
            } else {
                part = lastRowField(window, from);
            }
            ASSERT_TRUE(part);
            part->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_EQ(QApplication::focusWidget(), part.data());

            listener.clear();
            const QString to = folder + QLatin1Char('/') + QString::fromLatin1(c.to);
            state.setSelection({to});
            state.setFocusedID(to);
            settle();
            QList<AccessibilityTest::Listener::Heard> focused;
            for (const AccessibilityTest::Listener::Heard& h : listener.heard()) {
                if (h.type == QAccessible::Focus)
                    focused << h;
            }
            for (const AccessibilityTest::Listener::Heard& h : focused)
                EXPECT_FALSE(h.name.isEmpty()) << "a nameless focus among " << focused.size();
            if (!c.goes) {
                EXPECT_EQ(QApplication::focusWidget(), part.data());
                EXPECT_TRUE(focused.isEmpty());
                continue;
            }
            QTextEdit* name = panelField(window, QString::fromLatin1(c.to));
            ASSERT_TRUE(name);
            EXPECT_TRUE(dynamic_cast<InfoNameView*>(name));
            EXPECT_EQ(QApplication::focusWidget(), name);
            ASSERT_EQ(focused.size(), 1);
            EXPECT_EQ(focused.first().object, name);
            EXPECT_EQ(focused.first().name, QString::fromLatin1(c.to));
        }

        // What can take the keys in the panel is named, with every part shown.
        state.setSelection({folder + QStringLiteral("/located.jpg")});
        state.setFocusedID(folder + QStringLiteral("/located.jpg"));
        PhotoLocationSection* section = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (section = shownMapsButtonSection(window)); }));
        QWidget* panel = section->parentWidget();
        while (panel && !qobject_cast<ThemeInfoPanel*>(panel) && !qobject_cast<InfoPanelView*>(panel))
            panel = panel->parentWidget();
        ASSERT_TRUE(panel);
        int stops = 0;
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus || w->focusProxy())
                continue;
            ++stops;
            EXPECT_FALSE(readerName(w).isEmpty()) << w->metaObject()->className();
        }
        EXPECT_GE(stops, 5); // the details, the name, the rows, the maps button, the path
        app.reset();
    }
}
