#include "Views/Common/Symbols.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <memory>

// Resources of a static library are registered by hand.
static void registerSymbolResources()
{
    Q_INIT_RESOURCE(symbols);
}

static void ensureSymbolResources()
{
    static const bool registered = (registerSymbolResources(), true);
    Q_UNUSED(registered);
}

namespace {

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

// Each drawing is parsed once: a new shell asks for dozens of icons, and
// parsing the SVG cost more than the rest of making them. Icons are made and
// painted on the main thread, as every widget.
std::shared_ptr<QSvgRenderer> rendererFor(const QString& name)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    std::shared_ptr<QSvgRenderer>& renderer = renderers[name];
    if (!renderer)
        renderer = std::make_shared<QSvgRenderer>(resourcePath(name));
    return renderer;
}

class SymbolEngine : public QIconEngine {
public:
    SymbolEngine(QString name, std::optional<LumvexTheme::Token> tint)
        : m_name(std::move(name))
        , m_tint(tint)
        , m_renderer(rendererFor(m_name))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, render(rect.size(), dpr, mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return render(size, 1.0, mode);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return render(size, scale, mode);
    }

    QIconEngine* clone() const override { return new SymbolEngine(*this); }
    QString key() const override { return QStringLiteral("LumvexSymbol"); }
    QString iconName() override { return m_name; }
    bool isNull() override { return !m_renderer->isValid(); }

private:
    QColor tintFor(QIcon::Mode mode) const
    {
        const QPalette palette = QApplication::palette();
        if (mode == QIcon::Disabled)
            return palette.color(QPalette::Disabled, QPalette::ButtonText);
        if (m_tint)
            return LumvexTheme::color(*m_tint, palette);
        return palette.color(mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::ButtonText);
    }

    QPixmap render(const QSize& size, qreal scale, QIcon::Mode mode) const
    {
        const QSize device = (QSizeF(size) * scale).toSize();
        const QColor tint = tintFor(mode);
        // A view paints one icon on many rows: the last picture is at hand
        // without building the shared cache's key.
        if (m_last.device == device && m_last.scale == scale && m_last.tint == tint.rgba() && !m_last.pixmap.isNull())
            return m_last.pixmap;
        // Views repaint their symbols often (the header on every selection
        // change); rendering the drawing costs more than the rest of such a
        // repaint, so each size, scale and tint is rendered once.
        const QString key = QStringLiteral("lumvex-symbol/%1/%2x%3/%4/%5")
                                .arg(m_name)
                                .arg(device.width())
                                .arg(device.height())
                                .arg(scale)
                                .arg(tint.rgba());
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap)) {
            m_last = {device, scale, tint.rgba(), pixmap};
            return pixmap;
        }
        pixmap = QPixmap(device.expandedTo(QSize(1, 1)));
        pixmap.fill(Qt::transparent);
        if (!m_renderer->isValid())
            return pixmap;
        {
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            // Keep the drawing's aspect ratio, centred.
            QSizeF drawn = m_renderer->defaultSize();
            drawn.scale(QSizeF(device), Qt::KeepAspectRatio);
            const QRectF target((device.width() - drawn.width()) / 2, (device.height() - drawn.height()) / 2,
                                drawn.width(), drawn.height());
            m_renderer->render(&p, target);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(pixmap.rect(), tint);
        }
        pixmap.setDevicePixelRatio(scale);
        QPixmapCache::insert(key, pixmap);
        m_last = {device, scale, tint.rgba(), pixmap};
        return pixmap;
    }

    struct Last {
        QSize device;
        qreal scale = 0;
        QRgb tint = 0;
        QPixmap pixmap;
    };

    QString m_name;
    std::optional<LumvexTheme::Token> m_tint;
    std::shared_ptr<QSvgRenderer> m_renderer;
    mutable Last m_last;
};

} // namespace

namespace Symbols {

QIcon icon(const QString& name, std::optional<LumvexTheme::Token> tint)
{
    if (!exists(name))
        return {};
    return QIcon(new SymbolEngine(name, tint));
}

bool exists(const QString& name)
{
    ensureSymbolResources();
    return QFile::exists(resourcePath(name));
}

QIcon appIcon()
{
    ensureSymbolResources();
    return QIcon(QStringLiteral(":/app/lumvex.svg"));
}

} // namespace Symbols
