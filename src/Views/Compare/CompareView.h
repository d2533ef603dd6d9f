#pragma once

#include "App/State/AppState.h"
#include "App/Theme/ThemeKind.h"
#include "App/Viewer/ZoomAction.h"
#include "Views/MainWindow/Shell/ShellPanes.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class CompareCanvasView;
class QLabel;
class QToolButton;
class ViewerImageLoader;

// Two pictures side by side, shown while the state's `compareImages` holds
// a pair: a header with both names, the two canvases, and a toolbar whose
// zoom actions apply to each side on its own. A drag, Ctrl with the wheel or
// a pinch on one side brings the other to the same relative place and the
// same multiple of its fit. Esc (in this window, with no dialog up) and
// "退出对比（ESC）" close it.
//
// Each side decodes on its own lane of the viewer's decoder, so neither
// cancels the other nor the viewer's; a picture the decoder kept shows at once.
class CompareView : public QWidget {
    Q_OBJECT
public:
    enum class Side { left, right };

    CompareView(AppState& state, ViewerImageLoader* sharedImages, QWidget* parent = nullptr);
    ~CompareView() override;

    static ShellPanes::PaneFactory paneFactory();

    CompareCanvasView* canvas(Side side) const;
    void applyZoom(ZoomAction action);
    // Both decodes have answered (for tests and the renderer).
    bool isLoaded() const;

    // A theme that shows the comparison on a ground of its own (a dark stage,
    // say) names it here. While `kind` is the active theme the view takes
    // that ground, for the light or dark look around it, and the palette of
    // the ground's lightness, so a dark ground gets light text and controls;
    // under any other theme it keeps the window's ground.
    using Ground = std::function<QColor(bool isDark)>;
    void setThemeGround(ThemeKind kind, Ground ground);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Lane;
    void follow();
    void load(Side side, const ImageRecord& record);
    void mirror(Side from);
    void applyGround();
    void tintSymbols();

    AppState& m_state;
    QPointer<ViewerImageLoader> m_shared;
    std::unique_ptr<ViewerImageLoader> m_ownImages;
    std::array<std::unique_ptr<Lane>, 2> m_lanes;
    std::array<CompareCanvasView*, 2> m_canvases{};
    std::array<QWidget*, 2> m_names{};
    std::array<QToolButton*, 2> m_symbolButtons{};
    bool m_filterInstalled = false;
    ThemeKind m_groundKind = ThemeKind::classic;
    Ground m_ground;
    QPointer<QWidget> m_groundParent;
    bool m_applyingGround = false;
};
