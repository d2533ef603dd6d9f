/*
 * Works out the palette for an appearance mode and sets it on the whole application. apply records
 * the mode, and setPalette then sends the captured platform palette through paletteFor, which
 * keeps it or swaps in one built here. A single State is shared by apply and by the handler that
 * reacts when the desktop changes its preference. The platform palette must be read before the
 * first palette is set here, because QApplication::palette() returns that one from then on.
 */
#include "Views/Common/Appearance.h"

#include "App/SettingsManager.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Theme/TextContrast.h"
#include "Views/Common/AppStyle.h"
#include "Platform/ColorSchemePreference.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

namespace {

struct State {
    AppearanceMode mode = AppearanceMode::system;
    // Owned by qApp; the QPointer turns null when the application deletes it, so a later call
    // makes a new one instead of using a dangling pointer.
    QPointer<ColorSchemePreference> desktop;
    std::optional<QPalette> platform;
};

State& state()
{
    static State s;
    return s;
}

// Reads the palette once and answers from the copy afterwards, so switching modes back and forth
// still compares against the platform's colours and not against a palette set here.
const QPalette& platformPalette()
{
    State& s = state();
    if (!s.platform)
        s.platform = QApplication::palette();
    return *s.platform;
}

void setPalette(bool dark)
{
    QApplication::setPalette(Appearance::paletteFor(dark, platformPalette()));
}

// Declared ahead because the handler below calls it while it calls desktopPreference itself.
bool systemDark();

ColorSchemePreference* desktopPreference()
{
    State& s = state();
    if (!s.desktop) {
        s.desktop = new ColorSchemePreference(qApp);
        // Connected once, when the object is made. The handler looks at the mode on each change,
        // so nothing has to be disconnected when a fixed light or dark mode is applied.
        QObject::connect(s.desktop, &ColorSchemePreference::statedDarkChanged, qApp, [] {
            if (state().mode == AppearanceMode::system)
                setPalette(systemDark());
        });
    }
    return s.desktop;
}

bool systemDark()
{
    return Appearance::systemIsDark(desktopPreference()->statedDark(), platformPalette());
}

} // namespace

namespace Appearance {

// A stated false is an answer too: it gives light even on a dark platform palette. Only an empty
// optional falls through to the palette.
bool systemIsDark(std::optional<bool> desktopStated, const QPalette& platform)
{
    return desktopStated ? *desktopStated : LumvexTheme::isDark(platform);
}

QPalette withReadableSelection(QPalette palette)
{
    // The disabled group keeps its colours in this pass and in the placeholder pass.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        const QColor highlight = palette.color(group, QPalette::Highlight);
        const QColor readable = TextContrast::groundFor(palette.color(group, QPalette::HighlightedText), highlight);
        if (readable != highlight)
            palette.setColor(group, QPalette::Highlight, readable);
    }
    return palette;
}

QPalette withReadablePlaceholder(QPalette palette)
{
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        const QColor hint = palette.color(group, QPalette::PlaceholderText);
        const QColor readable = TextContrast::textFor(hint, palette.color(group, QPalette::Base),
                                                      palette.color(group, QPalette::Text));
        if (readable != hint)
            palette.setColor(group, QPalette::PlaceholderText, readable);
    }
    return palette;
}

// With a light platform and dark wanted, the result is darkPalette carrying the platform's
// selection colours. When the two already agree, only the readability passes touch the platform's
// palette.
QPalette paletteFor(bool dark, const QPalette& platform)
{
    if (LumvexTheme::isDark(platform) == dark)
        return withReadablePlaceholder(withReadableSelection(platform));
    QPalette p = dark ? darkPalette() : lightPalette();
    // Highlight and its text are copied as a pair, as either one alone could clash with the other
    // palette's. The new pair has not been checked yet, hence the second pass on return.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, platform.color(group, QPalette::Highlight));
        p.setColor(group, QPalette::HighlightedText, platform.color(group, QPalette::HighlightedText));
    }
    return withReadablePlaceholder(withReadableSelection(p));
}

QPalette lightPalette()
{
    // Fusion's own light palette, its selection deep enough for small white
    // text.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // The factory hands over ownership and returns null for a style it cannot make; a default
    // QPalette then stands in.
    return withReadablePlaceholder(withReadableSelection(fusion ? fusion->standardPalette() : QPalette()));
}

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2B, 0x2B, 0x2B), base(0x1E, 0x1E, 0x1E), text(0xE8, 0xE8, 0xE8);
    // Both are starting values: white on this highlight reads at about 4.2:1 and this grey on Base
    // at about 3.9:1, so the passes at the end adjust them for active and inactive.
    const QColor disabledText(0x7A, 0x7A, 0x7A), highlight(0x2F, 0x7C, 0xD6);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    p.setColor(QPalette::ToolTipBase, QColor(0x3A, 0x3A, 0x3A));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xFF, 0x6B, 0x6B));
    p.setColor(QPalette::Light, QColor(0x4A, 0x4A, 0x4A));
    p.setColor(QPalette::Midlight, QColor(0x3E, 0x3E, 0x3E));
    p.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    p.setColor(QPalette::Dark, QColor(0x1A, 0x1A, 0x1A));
    p.setColor(QPalette::Shadow, QColor(0x0A, 0x0A, 0x0A));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x5A, 0xA9, 0xF2));
    p.setColor(QPalette::LinkVisited, QColor(0xA0, 0x8C, 0xF0));
    // setColor without a group writes all three groups, so the disabled overrides have to follow
    // the general colours.
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
    return withReadablePlaceholder(withReadableSelection(p));
}

void apply(AppearanceMode mode)
{
    // Without a QApplication nothing happens, and the mode is not recorded either.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    platformPalette(); // before the first palette of ours
    if (!qobject_cast<AppStyle*>(QApplication::style()))
        QApplication::setStyle(new AppStyle);
    state().mode = mode;
    // A fixed mode never reaches systemDark, so the desktop preference object is first made when
    // "system" is applied.
    setPalette(mode == AppearanceMode::system ? systemDark() : mode == AppearanceMode::dark);
}

void install(SettingsManager& settings)
{
    settings.setAppearanceHandler([](AppearanceMode mode) { apply(mode); });
    apply(settings.appearanceMode());
}

} // namespace Appearance
