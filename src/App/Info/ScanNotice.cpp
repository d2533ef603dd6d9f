/*
 * Combines the state's scanning flag, the place last listed and a one-shot timer into the answer.
 * A scan's start arms the timer; its end records the place and resets the timer. No changed() is
 * emitted at either point, so a listener needs isScanningChanged as well.
 */
#include "App/Info/ScanNotice.h"

#include "App/State/AppState.h"

ScanNotice::ScanNotice(AppState& state)
    : QObject(&state)
    , m_state(state)
{
    setObjectName(QStringLiteral("lumvexScanNotice"));
    // Made during a scan, the notice has no listed place, so shows() is true at once.
    if (!state.isScanning())
        m_listedPlace = placeNow();
    m_long.setSingleShot(true);
    m_long.setInterval(refreshSaysSoMilliseconds);
    connect(&m_long, &QTimer::timeout, this, [this] {
        m_isLong = true;
        Q_EMIT changed();
    });
    connect(&state, &AppState::isScanningChanged, this, &ScanNotice::scanningChanged);
    // Shown anew while listing: said at once.
    connect(&state, &AppState::placeSerialChanged, this, [this] {
        m_long.stop();
        m_isLong = false;
        Q_EMIT changed();
    });
}

ScanNotice& ScanNotice::of(AppState& state)
{
    if (auto* notice = state.findChild<ScanNotice*>(QStringLiteral("lumvexScanNotice"), Qt::FindDirectChildrenOnly))
        return *notice;
    // The state owns the new notice as its child, and later calls find it by name.
    return *new ScanNotice(state);
}

ScanNotice::Place ScanNotice::placeNow() const
{
    const std::optional<Album>& album = m_state.currentAlbum();
    return {m_state.placeSerial(), m_state.currentFolder(), album ? album->id : std::nullopt};
}

bool ScanNotice::shows() const
{
    if (!m_state.isScanning())
        return false;
    return m_listedPlace != placeNow() || !m_state.listingKeepsCounts() || m_isLong;
}

bool ScanNotice::isLong() const
{
    return m_state.isScanning() && m_isLong;
}

void ScanNotice::scanningChanged()
{
    if (!m_state.isScanning()) {
        m_listedPlace = placeNow();
        m_long.stop();
        m_isLong = false;
        return;
    }
    // A listing that replaces one in flight goes on counting from the first.
    if (!m_long.isActive() && !m_isLong)
        m_long.start();
}
