#pragma once

#include "App/Theme/ClayFolderPreviews.h"
#include "Views/MainWindow/Browser/FolderDecoration.h"

#include <QImage>
#include <QPixmap>
#include <QList>

#include <memory>
#include <optional>
#include <set>

class ClayFolderTile;

// The live tiles of one Clay window, so a reset of the previews asks each
// again. Tiles keep it alive while they live.
struct ClayFolderTiles {
    std::set<ClayFolderTile*> live;
    void reload();
};

// The drawn folder of a Clay folder cell: a tinted back with a tab, up to
// three prints of the folder's newest photos, a glossy front with the photo
// count. No widget and no input; the grid's cell owns it.
class ClayFolderTile : public FolderDecoration {
public:
    ClayFolderTile(ClayFolderPreviews& previews, std::function<void()> repaint,
                   std::shared_ptr<ClayFolderTiles> tiles);
    ~ClayFolderTile() override;

    void setFolder(const QString& path) override;
    void paint(QPainter& painter, const QRectF& square, bool isDark) override;
    // The previews were reset: ask again.
    void reload();

    const QString& folder() const { return m_folder; }
    const std::optional<ClayFolderPreviews::Preview>& preview() const { return m_preview; }
    bool hasPendingRequest() const { return m_token != 0; }

    // A factory for the browser: each cell's tile, registered in `tiles`.
    static FolderDecorationFactory factory(ClayFolderPreviews& previews, std::shared_ptr<ClayFolderTiles> tiles);
    // Paints a tile of `name` with `preview` (tools and tests).
    static void paintTile(QPainter& painter, const QRectF& square, bool isDark, const QString& name,
                          const std::optional<ClayFolderPreviews::Preview>& preview);

private:
    void request();
    void cancel();

    ClayFolderPreviews& m_previews;
    std::function<void()> m_repaint;
    std::shared_ptr<ClayFolderTiles> m_tiles;
    QString m_folder;
    bool m_hasFolder = false;
    std::optional<ClayFolderPreviews::Preview> m_preview;
    ClayFolderPreviews::Token m_token = 0;
    // The tile as last drawn: scrolling repaints it with one blit.
    QPixmap m_drawn;
    QSizeF m_drawnSize;
    bool m_drawnDark = false;
};
