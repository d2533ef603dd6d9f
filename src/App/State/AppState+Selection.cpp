/*
 * Selects among the displayed items and steps the viewer through its pages. Select all needs the
 * set of displayed paths, which is cached: made ahead on a worker for long lists, or on demand if
 * it is wanted sooner. A ticket that rises with each preparation tells a running build that its
 * list is out of date. Typed text moves the focus to the next matching name, and viewer steps move
 * the focus along with the picture.
 */
#include "App/State/AppState.h"

#include "App/DesktopServices.h"
#include "Utilities/Async.h"
#include "Utilities/BackgroundRelease.h"

#include <QFileInfo>

namespace {

// Case- and diacritic-insensitive form for prefix matching.
QString folded(const QString& text)
{
    // Compatibility decomposition splits an accented letter into its base and a mark, and the loop
    // drops the marks: "É" ends as "e".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

} // namespace

void AppState::selectAll()
{
    selectAllDisplayed();
    setFocusedID(m_displayedImages.isEmpty() ? std::nullopt
                                             : std::optional<QString>(m_displayedImages.constLast().path));
}

void AppState::selectAllDisplayed()
{
    // The selection shares the cached set's data, so nothing is copied; the old set goes to
    // BackgroundRelease because freeing a large one takes time.
    BackgroundRelease::release(std::exchange(m_selection, displayedIdSet()));
    m_selectionIsAllDisplayed = true;
    Q_EMIT selectionChanged();
}

std::optional<QSet<QString>> AppState::displayedIdsOf(const ImageRows& images)
{
    // Only the same list (not merely equal records) is sure to be the one
    // the set was made from.
    if (!images.isSharedWith(m_displayedImages) || images.size() != m_displayedImages.size())
        return std::nullopt;
    return displayedIdSet();
}

// The reference holds until prepareDisplayedIdSet drops the cache.
const QSet<QString>& AppState::displayedIdSet()
{
    if (!m_displayedIdSet) {
        QSet<QString> ids;
        ids.reserve(m_displayedImages.size());
        for (const ImageRecord& r : std::as_const(m_displayedImages))
            ids.insert(r.path);
        m_displayedIdSet = std::move(ids);
    }
    return *m_displayedIdSet;
}

void AppState::prepareDisplayedIdSet()
{
    // Raised first, so a build under way stops at its next check or has its result refused.
    // Stopping and starting the timer below lets a burst of changes end in one build.
    ++*m_displayedIdTicket;
    if (m_displayedIdSet)
        BackgroundRelease::release(std::exchange(m_displayedIdSet, std::nullopt).value());
    m_displayedIdTimer.stop();
    if (m_displayedImages.size() >= kDisplayedIdSetAhead)
        m_displayedIdTimer.start();
}

void AppState::buildDisplayedIdSet()
{
    // A set of 100,000 names takes longer to build than a frame: it is made
    // off the main thread once the list has settled, for select all.
    const quint64 ticket = *m_displayedIdTicket;
    // The worker uses its own copy of the list and the shared ticket, and does not touch this
    // object.
    Async::run(this, [images = m_displayedImages, ticket, current = m_displayedIdTicket]() -> std::optional<QSet<QString>> {
        QSet<QString> ids;
        ids.reserve(images.size());
        for (qsizetype i = 0; i < images.size(); ++i) {
            if (i % 4096 == 0 && current->load() != ticket)
                return std::nullopt; // the list changed again
            ids.insert(images.at(i).path);
        }
        return ids;
    }, [this, ticket](std::optional<QSet<QString>> ids) {
        // Select all may have made the set on demand in the meantime; that one stays and this one
        // is released.
        if (ids && ticket == *m_displayedIdTicket && !m_displayedIdSet)
            m_displayedIdSet = std::move(ids);
        else if (ids)
            BackgroundRelease::release(std::move(*ids));
    });
}

// Returns a path when a folder was picked. An empty result can mean that an image was focused, as
// well as that nothing matched.
std::optional<QString> AppState::typeSelect(const QString& text, bool includeFolders)
{
    struct Candidate {
        QString name;
        bool isFolder;
        QString target;
    };
    QList<Candidate> candidates;
    if (includeFolders) {
        for (const QString& f : std::as_const(m_subfolders))
            candidates.append({QFileInfo(f).fileName(), true, f});
    }
    const qsizetype folderCount = candidates.size();
    for (const ImageRecord& r : std::as_const(m_displayedImages))
        candidates.append({r.filename, false, r.path});
    if (candidates.isEmpty() || text.isEmpty())
        return std::nullopt;

    // The same letter typed again, as in "bbb", searches for "b" and steps through its matches.
    const bool repeated = text.size() > 1 && std::all_of(text.cbegin(), text.cend(), [&](QChar c) {
        return c == text[0];
    });
    const QString prefix = repeated ? text.left(1) : text;

    std::optional<qsizetype> anchor;
    if (includeFolders && m_selection.isEmpty() && m_selectedFolders.size() == 1) {
        const qsizetype i = m_subfolders.indexOf(*m_selectedFolders.cbegin());
        if (i >= 0)
            anchor = i;
    } else if (m_focusedID) {
        for (qsizetype i = 0; i < m_displayedImages.size(); ++i) {
            if (m_displayedImages.at(i).path == *m_focusedID) {
                // Images follow the folders among the candidates: image 2 after three folders is
                // candidate 5.
                anchor = i + folderCount;
                break;
            }
        }
    }

    qsizetype start = 0;
    // With the anchor at 4, "be" starts at 4, so the current item may keep matching as the word
    // grows; "b" or "bb" starts at 5 to move on.
    if (anchor)
        start = (prefix == text && text.size() > 1) ? *anchor : *anchor + 1;

    const QString wanted = folded(prefix);
    const qsizetype n = candidates.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The modulo wraps the search, also when the anchor is the last candidate and start equals
        // n.
        const Candidate& c = candidates[(start + i) % n];
        if (!folded(c.name).startsWith(wanted))
            continue;
        if (!c.isFolder) {
            focus(c.target);
            return std::nullopt;
        }
        setSelection({});
        setSelectedFolders({c.target});
        setFocusedID(std::nullopt);
        return c.target;
    }
    m_deps.desktop->beep();
    return std::nullopt;
}

void AppState::showNextImage()
{
    stepViewerBy(1);
}

void AppState::showPreviousImage()
{
    stepViewerBy(-1);
}

void AppState::stepViewerBy(int offset)
{
    // The page tables answer in constant time: a held arrow in a folder of
    // 100,000 files never copies or searches the list.
    const std::optional<qsizetype> page = viewerPosition().index;
    if (!page)
        return;
    const qsizetype target = *page + offset;
    // Stepping stops at either end and does not wrap.
    if (target < 0 || target >= m_viewerRows.size())
        return;
    jumpTo(int(target));
}

void AppState::jumpTo(int index)
{
    const std::optional<ImageRecord> record = viewerItemAt(index);
    if (!record)
        return;
    setViewerImage(record);
    focus(record->path);
}
