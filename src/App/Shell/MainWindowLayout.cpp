/*
 * Holds the frame's state in memory, announces changes by signal and writes the sidebar's part to
 * the settings. Stored values are read once, in the constructor. The shown theme is not stored.
 */
#include "App/Shell/MainWindowLayout.h"

#include "Utilities/JsonSettingsFormat.h"
#include "Utilities/VariantTypes.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {
const QString kSidebarVisible = QStringLiteral("sidebarVisible");
const QString kSidebarWidth = QStringLiteral("sidebarWidth");
} // namespace

MainWindowLayout& MainWindowLayout::shared()
{
    // Released and not deleted, because the instance made next keeps the bare pointer until the
    // process ends.
    static QSettings* defaults = JsonSettingsFormat::open().release();
    static MainWindowLayout* instance = new MainWindowLayout(defaults);
    return *instance;
}

MainWindowLayout::MainWindowLayout(QSettings* defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    if (!m_defaults)
        return;
    const QVariant visible = m_defaults->value(kSidebarVisible);
    // A missing key gives an invalid QVariant, which fails this test and leaves the default.
    if (visible.typeId() == QMetaType::Bool)
        m_isSidebarVisible = visible.toBool();
    const QVariant width = m_defaults->value(kSidebarWidth);
    if (VariantTypes::isNumber(width)) {
        const double w = width.toDouble();
        // NaN fails both comparisons and so gives the default.
        if (w >= minSidebarWidth && w <= maxSidebarWidth)
            m_sidebarWidth = w;
    }
}

void MainWindowLayout::setSidebarVisible(bool visible)
{
    if (m_isSidebarVisible != visible) {
        m_isSidebarVisible = visible;
        Q_EMIT isSidebarVisibleChanged();
    }
    if (m_defaults)
        JsonSettingsFormat::setValue(*m_defaults, kSidebarVisible, visible);
}

void MainWindowLayout::setSidebarWidth(double width)
{
    // NaN equals nothing, so the finite test is what stops it. The range is not applied here;
    // callers use clampedWidth().
    if (m_sidebarWidth == width || !std::isfinite(width))
        return;
    m_sidebarWidth = width;
    Q_EMIT sidebarWidthChanged();
}

void MainWindowLayout::storeSidebarWidth()
{
    if (m_defaults)
        JsonSettingsFormat::setValue(*m_defaults, kSidebarWidth, m_sidebarWidth);
}

double MainWindowLayout::clampedWidth(double width)
{
    // Written as a negation so that NaN also gives the minimum: 100 becomes 160, 250 stays, 400
    // becomes 320.
    if (!(width > minSidebarWidth))
        return minSidebarWidth;
    return std::min(width, maxSidebarWidth);
}

void MainWindowLayout::setShownTheme(std::optional<ThemeKind> theme)
{
    if (m_shownTheme == theme)
        return;
    m_shownTheme = theme;
    Q_EMIT shownThemeChanged();
}
