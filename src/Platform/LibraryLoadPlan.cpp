/*
 * Works out, without opening the library, which files the dynamic loader would take for it and in
 * what order they can be opened one by one. LoaderView::current() gathers what the running loader
 * searches and already holds; LibraryLoadPlan::make() gives that to a Walk, which resolves the
 * name, then the needs of each node, and at last sorts the nodes deepest first. A search the walk
 * cannot follow exactly sets m_stopped, which must be tested before a result is used. Paths looked
 * at are kept with their identity for unchanged() to compare later.
 */
#include "Platform/LibraryLoadPlan.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <sys/platform/x86.h>
#endif

namespace {

bool isFolderAt(const QByteArray& path)
{
    struct stat status{};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QByteArray inFolder(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The folder of a file the loader opened under `path` ($ORIGIN), made
// absolute against the working folder as the loader does.
QByteArray originOf(const QByteArray& path)
{
    QByteArray absolute = path;
    if (!absolute.startsWith('/')) {
        // getcwd() allocates the buffer here, and free() must release it. When it fails the origin
        // stays empty, and searchList() gives up on a part that holds $ORIGIN.
        char* working = ::getcwd(nullptr, 0);
        if (!working)
            return {};
        absolute = QByteArray(working) + '/' + absolute;
        std::free(working);
    }
    const qsizetype slash = absolute.lastIndexOf('/');
    // /usr/lib/a.so gives /usr/lib. For /a.so the slash is at 0 and a plain cut would leave
    // nothing, so the root is returned by itself.
    return slash == 0 ? QByteArray("/") : absolute.left(slash);
}

bool identifierCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The length of the token `ref` at `at` ("$" already passed), braced or
// not, or 0.
qsizetype tokenLength(const QByteArray& text, qsizetype at, const QByteArray& ref)
{
    // For $ORIGIN/lib with `at` 1, `start` is 1, `after` is 7 and the result 6. For ${ORIGIN} it
    // is 8, both braces counted; an open brace that is never closed gives 0.
    const bool braced = at < text.size() && text[at] == '{';
    const qsizetype start = at + (braced ? 1 : 0);
    if (text.mid(start, ref.size()) != ref)
        return 0;
    const qsizetype after = start + ref.size();
    if (braced)
        return after < text.size() && text[after] == '}' ? after + 1 - at : 0;
    // A longer word is another token: $ORIGINAL is no match for ORIGIN, because an identifier
    // character follows.
    return after < text.size() && identifierCharacter(text[after]) ? 0 : after - at;
}

// A search list as the loader makes it from a run path or LD_LIBRARY_PATH:
// split at `separators`, an empty part the working folder, $ORIGIN the
// folder of the object, trailing slashes dropped, each folder once. Empty
// when a part holds a token the walk cannot expand ($LIB, $PLATFORM).
std::optional<QList<QByteArray>> searchList(const QByteArray& paths, const char* separators,
                                            const QByteArray& origin)
{
    QList<QByteArray> folders;
    QByteArray part;
    const auto take = [&]() -> bool {
        QByteArray folder;
        for (qsizetype i = 0; i < part.size(); ++i) {
            if (part[i] != '$') {
                folder += part[i];
                continue;
            }
            if (const qsizetype length = tokenLength(part, i + 1, "ORIGIN")) {
                if (origin.isEmpty())
                    return false;
                folder += origin;
                // This puts i on the token's last character, and the loop's own ++i steps past it.
                i += length;
            } else if (tokenLength(part, i + 1, "LIB") || tokenLength(part, i + 1, "PLATFORM")) {
                return false;
            } else {
                // An unknown token stays as written: the $ is kept here and its letters follow as
                // ordinary characters.
                folder += '$';
            }
        }
        // An empty part becomes ./ and the loop below cuts that to a single dot, so a::b gives a,
        // . and b. The root folder survives the loop, which stops at one character.
        if (folder.isEmpty())
            folder = "./";
        while (folder.size() > 1 && folder.endsWith('/'))
            folder.chop(1);
        // The first place of a repeated folder counts, since the search takes the first match.
        if (!folders.contains(folder))
            folders << folder;
        part.clear();
        return true;
    };
    for (const char c : paths) {
        if (std::strchr(separators, c)) {
            if (!take())
                return std::nullopt;
        } else {
            part += c;
        }
    }
    // The last part has no separator behind it and is taken here. A list that ends in a separator
    // therefore ends with the working folder.
    if (!take())
        return std::nullopt;
    return folders;
}

// A library file the plan would open. Nodes refer to each other by their index in m_nodes, because
// the vector moves them as it grows.
struct Node {
    QByteArray path;
    ElfLibraryFile file;
    // The names it was asked for by, which can differ from its soname and path when links lead to
    // it.
    QList<QByteArray> names;
    // The node that first needed it; -1 for the program.
    int loader = -1;
    QList<int> needs;
    QByteArray origin;
};

// Serves one run(): the nodes, the paths looked at and the stop are not reset, so a second name
// needs a new Walk.
class Walk {
public:
    explicit Walk(const LoaderView& view)
        : m_view(view)
    {
    }

    LibraryLoadPlan run(const QByteArray& name);
    const QList<LibraryLoadPlan::Looked>& looked() const { return m_looked; }

private:
    // What a name came to. File is a fresh find that resolve() turns into Loaded or Node, so run()
    // can take any other kind for not found.
    struct Found {
        enum class Kind { File, Loaded, Node, None, EndsList };
        Kind kind = Kind::None;
        QByteArray path;
        ElfLibraryFile file;
        int node = -1;
        // Matched by the name asked for, as the loader matches what it has
        // before it searches.
        bool byName = false;
    };

    // A reason to stop: the plan is refused or left to the loader.
    LibraryLoadPlan m_stop;
    bool m_stopped = false;
    // Held by reference: the view must outlive the walk.
    const LoaderView& m_view;
    std::vector<Node> m_nodes;
    // Whether a folder holds one of the old subfolders, asked of the file system once for each
    // folder, as many names are searched in the same ones.
    QHash<QByteArray, bool> m_legacyFolders;
    QList<LibraryLoadPlan::Looked> m_looked;
    QSet<QByteArray> m_lookedPaths;
    quint64 m_nameBytes = 0;

    // The first identity recorded for a path is kept. If the file changes during the walk,
    // unchanged() still compares with what was seen first.
    void look(const QByteArray& path, const std::optional<ElfLibraryFile::Identity>& identity)
    {
        if (!m_lookedPaths.contains(path)) {
            m_lookedPaths.insert(path);
            m_looked << LibraryLoadPlan::Looked{path, identity};
        }
    }
    void look(const QByteArray& path)
    {
        if (!m_lookedPaths.contains(path))
            look(path, ElfLibraryFile::identityOf(path));
    }

    // Stops the walk over a file whose reading was refused, or once the names read pass their
    // total. leave() is for searches the walk cannot reproduce, where the loader is to do the
    // opening itself.
    void refuse(const QByteArray& path, const QString& reason)
    {
        m_stopped = true;
        m_stop.outcome = LibraryLoadPlan::Outcome::Refused;
        m_stop.reason = QStringLiteral("%1 %2").arg(QFile::decodeName(path), reason);
    }
    void leave(const QString& reason)
    {
        m_stopped = true;
        m_stop.outcome = LibraryLoadPlan::Outcome::LeftToLoader;
        m_stop.reason = reason;
    }

    // Device and inode tell a file whatever path leads to it. An entry with inode 0 has no
    // identity to compare and matches nothing.
    bool isLoaded(const ElfLibraryFile::Identity& identity) const
    {
        for (const LoaderView::Loaded& loaded : m_view.loaded)
            if (loaded.identity.inode != 0 && loaded.identity.device == identity.device
                && loaded.identity.inode == identity.inode)
                return true;
        return false;
    }

    // Reads the file at `path` and records the path whether or not a file is there: one that
    // appears later in an earlier folder would change the plan.
    Found candidate(const QByteArray& path)
    {
        Found found;
        found.file = ElfLibraryFile::read(path);
        found.path = path;
        // The identity that came with the read is preferred, as a second look at the path could
        // meet another file.
        if (found.file.identity.inode != 0)
            look(path, found.file.identity);
        else
            look(path);
        switch (found.file.verdict) {
        case ElfLibraryFile::Verdict::Usable:
            // Each file's names are bounded by the file's reading, their
            // total here: a folder of files each just within theirs
            // would otherwise fill memory.
            m_nameBytes += found.file.nameBytes;
            if (m_nameBytes > LibraryLoadPlan::kMostNameBytes) {
                refuse(path, QStringLiteral("takes what the walk reads of library names past %1 MiB, far more than any "
                                            "library's tree holds")
                                 .arg(LibraryLoadPlan::kMostNameBytes >> 20));
                break;
            }
            found.kind = Found::Kind::File;
            break;
        case ElfLibraryFile::Verdict::Refused:
            refuse(path, found.file.reason);
            break;
        // The kind stays None, and the search goes on to the next folder.
        case ElfLibraryFile::Verdict::PassedOver:
            break;
        case ElfLibraryFile::Verdict::EndsList:
            found.kind = Found::Kind::EndsList;
            break;
        }
        return found;
    }

    // One search list: each folder's hwcaps subfolders, then the folder; a
    // file that cannot be opened for another reason than its absence ends
    // the list, as the loader's search does.
    Found inFolders(const QByteArray& name, const QList<QByteArray>& folders)
    {
        for (const QByteArray& folder : folders) {
            look(folder);
            auto legacy = m_legacyFolders.find(folder);
            if (legacy == m_legacyFolders.end()) {
                bool holds = false;
                for (const QByteArray& sub : m_view.legacySubfolders)
                    holds = holds || isFolderAt(inFolder(folder, sub));
                legacy = m_legacyFolders.insert(folder, holds);
            }
            // The walk does not search these subfolders, so the loader could find a file there
            // that this search would miss.
            if (*legacy) {
                leave(QStringLiteral("%1 holds an old hwcap subfolder").arg(QFile::decodeName(folder)));
                return {};
            }
            Found last;
            QByteArray lastFolder;
            for (const QByteArray& sub : m_view.hwcapsSubfolders) {
                const QByteArray subfolder = inFolder(folder, sub);
                if (!isFolderAt(subfolder))
                    continue;
                look(subfolder);
                last = candidate(inFolder(subfolder, name));
                lastFolder = subfolder;
                // The first usable file wins, so the order of hwcapsSubfolders, best level first,
                // is what picks the best build of a library.
                if (m_stopped || last.kind == Found::Kind::File)
                    return last;
            }
            // Replaces whatever the subfolders gave: an EndsList from one of them does not end the
            // list, only one from the folder itself.
            last = candidate(inFolder(folder, name));
            lastFolder = folder;
            if (m_stopped || last.kind == Found::Kind::File)
                return last;
            // If the folder itself is not there, that counts as plain absence and the next folder
            // is tried.
            if (last.kind == Found::Kind::EndsList && isFolderAt(lastFolder))
                return last;
        }
        return {};
    }

    std::optional<QList<QByteArray>> runPathFolders(const QByteArray& paths, const QByteArray& origin)
    {
        std::optional<QList<QByteArray>> folders = searchList(paths, ":", origin);
        if (!folders)
            leave(QStringLiteral("a run path holds a token the walk cannot expand: %1").arg(QFile::decodeName(paths)));
        return folders;
    }

    // Where the loader finds `name` asked for by `requester`.
    Found search(const QByteArray& name, int requester)
    {
        // A name with a slash is a path. It is opened as it stands, no folder is searched, and
        // anything but a usable file counts as not found.
        if (name.contains('/')) {
            if (name.contains('$')) {
                leave(QStringLiteral("%1 holds a token").arg(QFile::decodeName(name)));
                return {};
            }
            Found found = candidate(name);
            return found.kind == Found::Kind::File ? found : Found{};
        }
        // Null for the program's own request. The pointer holds through this method, since
        // search() adds no nodes.
        const Node* asking = requester >= 0 ? &m_nodes[size_t(requester)] : nullptr;
        // A RUNPATH on the asking library switches off RPATH for this request, both its own and
        // those further up the chain.
        const bool hasRunPath = asking ? asking->file.runPath.has_value() : !m_view.programRunPath.isEmpty();
        QList<QList<QByteArray>> lists;
        if (!hasRunPath) {
            // If c needs the name, b first needed c and a first needed b, this takes the RPATH of
            // c, then b, then a; the program's follows after the loop.
            for (int l = requester; l >= 0; l = m_nodes[size_t(l)].loader) {
                const Node& link = m_nodes[size_t(l)];
                if (!link.file.rPath)
                    continue;
                const std::optional<QList<QByteArray>> folders = runPathFolders(*link.file.rPath, link.origin);
                if (!folders)
                    return {};
                lists << *folders;
            }
            lists << m_view.programRPath;
        }
        // Between the two kinds of run path: LD_LIBRARY_PATH yields to RPATH but goes before
        // RUNPATH. The order of `lists` decides which of two files with the same name is taken.
        lists << m_view.environmentFolders;
        if (hasRunPath) {
            if (asking) {
                const std::optional<QList<QByteArray>> folders = runPathFolders(*asking->file.runPath, asking->origin);
                if (!folders)
                    return {};
                lists << *folders;
            } else {
                lists << m_view.programRunPath;
            }
        }
        for (const QList<QByteArray>& folders : std::as_const(lists)) {
            const Found found = inFolders(name, folders);
            // An EndsList ends just the list it came from; the next list is still searched.
            if (m_stopped || found.kind == Found::Kind::File)
                return found;
        }
        // Tested after the lists: if one of them holds the file, the default folders do not matter
        // and the walk can go on.
        if (asking ? asking->file.noDefaultFolders : m_view.programNoDefaultFolders) {
            leave(QStringLiteral("a library asks the loader not to search its default folders"));
            return {};
        }
        if (m_view.cache) {
            // The answer depends on the cache, so its file joins the paths that unchanged()
            // compares.
            if (!m_view.cacheFile.isEmpty())
                look(m_view.cacheFile);
            const LoaderCache::Answer cached = m_view.cache(name);
            if (cached.kind == LoaderCache::Answer::Kind::Undecided) {
                leave(cached.why);
                return {};
            }
            if (cached.kind == LoaderCache::Answer::Kind::Path) {
                const Found found = candidate(cached.path);
                // A cached path without a usable file is not the end: the default folders are
                // searched next.
                if (m_stopped || found.kind == Found::Kind::File)
                    return found;
            }
        }
        return inFolders(name, m_view.systemFolders);
    }

    // What `name` is when `requester` needs it: loaded already, planned
    // already, or a file to add.
    Found resolve(const QByteArray& name, int requester)
    {
        Found found;
        // Names are compared before any search, so a library already loaded is taken even where
        // the search would come to another file of that name.
        for (const LoaderView::Loaded& loaded : m_view.loaded)
            if (loaded.path == name || (!loaded.soname.isEmpty() && loaded.soname == name)) {
                found.kind = Found::Kind::Loaded;
                found.byName = true;
                return found;
            }
        for (size_t i = 0; i < m_nodes.size(); ++i)
            if (m_nodes[i].names.contains(name) || m_nodes[i].path == name || m_nodes[i].file.soname == name) {
                found.kind = Found::Kind::Node;
                found.node = int(i);
                found.byName = true;
                return found;
            }
        found = search(name, requester);
        if (m_stopped || found.kind != Found::Kind::File)
            return found;
        // The same file under another name: the loader takes the object
        // it has.
        if (isLoaded(found.file.identity)) {
            found.kind = Found::Kind::Loaded;
            return found;
        }
        for (size_t i = 0; i < m_nodes.size(); ++i)
            if (m_nodes[i].file.identity.device == found.file.identity.device
                && m_nodes[i].file.identity.inode == found.file.identity.inode) {
                // With the new name noted, the next request by it matches in the loop above and
                // needs no search.
                m_nodes[i].names << name;
                found.kind = Found::Kind::Node;
                found.node = int(i);
                return found;
            }
        // The loader brings in further libraries for a filter, and this walk does not follow
        // those.
        if (found.file.filters) {
            leave(QStringLiteral("%1 is a filter library").arg(QFile::decodeName(found.path)));
            return {};
        }
        Node node;
        node.path = found.path;
        node.file = found.file;
        node.names << name;
        // The first library to need it fixes the RPATH chain for its own needs. That is why run()
        // must visit the nodes in the loader's order.
        node.loader = requester;
        node.origin = originOf(found.path);
        m_nodes.push_back(std::move(node));
        found.kind = Found::Kind::Node;
        found.node = int(m_nodes.size() - 1);
        return found;
    }

    // Whether the loader, opening the library that needs `name` by its
    // path once all it needs is loaded, takes `found` by that name without
    // a search: the object answers to it by its soname or its path.
    bool answersTo(const Found& found, const QByteArray& name) const
    {
        // A match by name needs no second search. One by device and inode alone does, because the
        // loaded object may not know this name.
        if (found.kind == Found::Kind::Loaded)
            return found.byName;
        const Node& node = m_nodes[size_t(found.node)];
        return node.file.soname == name || node.path == name;
    }

    // Otherwise the loader searches for `name` again, from the library
    // alone (opened by its path, it has no loading chain): that search,
    // read too, must come to the same file.
    bool foundAgain(const QByteArray& name, int requester, const Found& found)
    {
        // A Loaded result gets here only from a search, as a match by name already passes
        // answersTo(); found.file therefore holds what was read.
        const ElfLibraryFile::Identity identity =
            found.kind == Found::Kind::Node ? m_nodes[size_t(found.node)].file.identity : found.file.identity;
        // With -1 the chain in search() ends at the library's own RPATH. The value is put back
        // before any return, since this library's other needs are still resolved through the
        // chain.
        const int loader = m_nodes[size_t(requester)].loader;
        m_nodes[size_t(requester)].loader = -1;
        const Found again = search(name, requester);
        m_nodes[size_t(requester)].loader = loader;
        if (m_stopped)
            return false;
        // Compared by device and inode, so another path to the same file is accepted.
        if (again.kind != Found::Kind::File || again.file.identity.device != identity.device
            || again.file.identity.inode != identity.inode) {
            leave(QStringLiteral("%1, needed by %2, would be found elsewhere once that opens alone")
                      .arg(QString::fromLocal8Bit(name), QFile::decodeName(m_nodes[size_t(requester)].path)));
            return false;
        }
        return true;
    }

    // Deepest first; a cycle leaves the opening to the loader.
    bool order(int node, std::vector<int>& state, QList<LibraryLoadPlan::Step>& steps)
    {
        // The states are 0 for not visited, 1 while the node's needs are being visited and 2 once
        // it stands in `steps`. Meeting a 1 means a need leads back to a library still open, or a
        // library needs itself.
        state[size_t(node)] = 1;
        for (const int need : m_nodes[size_t(node)].needs) {
            if (state[size_t(need)] == 1) {
                leave(QStringLiteral("%1 and %2 need each other")
                          .arg(QFile::decodeName(m_nodes[size_t(node)].path), QFile::decodeName(m_nodes[size_t(need)].path)));
                return false;
            }
            if (state[size_t(need)] == 0 && !order(need, state, steps))
                return false;
        }
        state[size_t(node)] = 2;
        // Added after its needs: if a needs b and c, and b needs c, the steps become c, b, a. The
        // 2 on c keeps it from being listed again for a.
        steps << LibraryLoadPlan::Step{m_nodes[size_t(node)].path, m_nodes[size_t(node)].file.identity};
        return true;
    }
};

LibraryLoadPlan Walk::run(const QByteArray& name)
{
    LibraryLoadPlan plan;
    const Found root = resolve(name, -1);
    if (m_stopped)
        return m_stop;
    if (root.kind == Found::Kind::Loaded) {
        plan.outcome = LibraryLoadPlan::Outcome::Ready;
        // Nothing has to be opened ahead, so the name is passed on as it was given, with no steps.
        plan.library.path = name;
        return plan;
    }
    if (root.kind != Found::Kind::Node) {
        plan.reason = QStringLiteral("%1 is not found").arg(QString::fromLocal8Bit(name));
        return plan;
    }
    // Breadth first, as the loader maps a library's needs.
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        // A copy, because resolve() may add a node, and the vector then moves the one this list
        // belongs to.
        const QList<QByteArray> needed = m_nodes[i].file.needed;
        for (const QByteArray& need : needed) {
            const Found found = resolve(need, int(i));
            if (m_stopped)
                return m_stop;
            // When foundAgain() returns false the stop is already set, either by its own search or
            // because that search came to another file.
            if ((found.kind == Found::Kind::Node || found.kind == Found::Kind::Loaded) && !answersTo(found, need)
                && !foundAgain(need, int(i), found))
                return m_stop;
            // An index, used later by order(). A need that is already loaded gets no entry, as
            // there is nothing to open for it.
            if (found.kind == Found::Kind::Node)
                m_nodes[i].needs << found.node;
            else if (found.kind != Found::Kind::Loaded) {
                plan.reason = QStringLiteral("%1, needed by %2, is not found")
                                  .arg(QString::fromLocal8Bit(need), QFile::decodeName(m_nodes[i].path));
                return plan;
            }
        }
    }
    std::vector<int> state(m_nodes.size(), 0);
    QList<LibraryLoadPlan::Step> steps;
    if (!order(root.node, state, steps))
        return m_stop;
    plan.outcome = LibraryLoadPlan::Outcome::Ready;
    // order() adds the root last, so taking that step off leaves its needs alone in `steps`.
    plan.library = steps.takeLast();
    plan.steps = steps;
    return plan;
}

} // namespace

LibraryLoadPlan LibraryLoadPlan::make(const QByteArray& name, const LoaderView& view)
{
    Walk walk(view);
    LibraryLoadPlan plan = walk.run(name);
    // Also set on a plan that stopped or found nothing, so that unchanged() can be asked about
    // those outcomes as well.
    plan.looked = walk.looked();
    return plan;
}

// Compares the paths with the file system as it is now, up to the first difference. An empty list
// gives true.
bool LibraryLoadPlan::unchanged(const QList<Looked>& looked)
{
    for (const Looked& entry : looked)
        if (ElfLibraryFile::identityOf(entry.path) != entry.identity)
            return false;
    return true;
}

QList<QByteArray> LoaderView::nativeHwcapsSubfolders()
{
    // Best level first. Each level includes the one below it: a processor with all of v3 but no
    // AVX-512 gives v3 and then v2. On other machines the list stays empty.
    QList<QByteArray> subfolders;
#if defined(__x86_64__) && !defined(__ILP32__)
    // The x86-64 psABI levels, as glibc tells them from the features it
    // found usable.
    const bool v2 = CPU_FEATURE_ACTIVE(CMPXCHG16B) && CPU_FEATURE_ACTIVE(LAHF64_SAHF64) && CPU_FEATURE_ACTIVE(POPCNT)
        && CPU_FEATURE_ACTIVE(SSE3) && CPU_FEATURE_ACTIVE(SSSE3) && CPU_FEATURE_ACTIVE(SSE4_1) && CPU_FEATURE_ACTIVE(SSE4_2);
    const bool v3 = v2 && CPU_FEATURE_ACTIVE(AVX) && CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(BMI1)
        && CPU_FEATURE_ACTIVE(BMI2) && CPU_FEATURE_ACTIVE(F16C) && CPU_FEATURE_ACTIVE(FMA) && CPU_FEATURE_ACTIVE(LZCNT)
        && CPU_FEATURE_ACTIVE(MOVBE);
    const bool v4 = v3 && CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512CD)
        && CPU_FEATURE_ACTIVE(AVX512DQ) && CPU_FEATURE_ACTIVE(AVX512VL);
    if (v4)
        subfolders << "glibc-hwcaps/x86-64-v4";
    if (v3)
        subfolders << "glibc-hwcaps/x86-64-v3";
    if (v2)
        subfolders << "glibc-hwcaps/x86-64-v2";
#endif
    return subfolders;
}

namespace {

// The folders the loader lists for the program (its run paths,
// LD_LIBRARY_PATH and its default folders), as it prints them.
QList<QByteArray> listedFolders()
{
    QList<QByteArray> list;
    // A null name gives the handle of the program itself, whose search list is the one wanted.
    void* self = dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size{};
    if (self && dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        // Made of max_align_t so that a Dl_serinfo can lie at its start; the + 1 covers the
        // remainder the division drops.
        std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
        auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
        *info = size;
        // This request expects the size and count from the first one in its buffer, which is why
        // they were copied in. The names point into that buffer, so they are copied out before it
        // goes.
        if (dlinfo(self, RTLD_DI_SERINFO, info) == 0)
            for (unsigned i = 0; i < info->dls_cnt; ++i)
                list << QByteArray(info->dls_serpath[i].dls_name);
    }
    return list;
}

QByteArray asListed(const QByteArray& folder)
{
    return folder == "./" ? QByteArray(".") : folder;
}

} // namespace

// Describes the loader's search as the running program has it. The caller must look at `undecided`
// first: when it holds a text, parts of the view may be empty or differ from what the loader does.
LoaderView LoaderView::current(QString* undecided)
{
    LoaderView view;
    undecided->clear();
#if !(defined(__x86_64__) && !defined(__ILP32__))
    *undecided = QStringLiteral("the loader's subfolders of this machine are not known");
    return view;
#endif
    char exe[4096];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe);
    // readlink() writes no terminating null and cuts a long path without an error. A length equal
    // to the buffer may be such a cut, so it counts as not read.
    const QByteArray program = length > 0 && size_t(length) < sizeof exe ? QByteArray(exe, length) : QByteArray();
    const ElfLibraryFile programFile = ElfLibraryFile::read("/proc/self/exe");
    if (program.isEmpty() || programFile.verdict != ElfLibraryFile::Verdict::Usable) {
        *undecided = QStringLiteral("the program's own file cannot be read");
        return view;
    }
    // Taken from the link's target, since /proc/self/exe itself would give /proc/self as the
    // origin.
    const QByteArray origin = originOf(program);
    // A path that cannot be expanded gives an empty list and sets `undecided`; the rest of the
    // view is still filled in.
    const auto runPath = [&](const std::optional<QByteArray>& paths) -> QList<QByteArray> {
        if (!paths)
            return {};
        const std::optional<QList<QByteArray>> folders = searchList(*paths, ":", origin);
        if (!folders)
            *undecided = QStringLiteral("the program's run path holds a token the walk cannot expand");
        return folders.value_or(QList<QByteArray>());
    };
    view.programRPath = runPath(programFile.rPath);
    view.programRunPath = runPath(programFile.runPath);
    view.programNoDefaultFolders = programFile.noDefaultFolders;
    // Split at semicolons as well, unlike a run path. An empty value must not reach searchList(),
    // which would make the working folder of it.
    if (const char* environment = std::getenv("LD_LIBRARY_PATH"); environment && *environment) {
        const std::optional<QList<QByteArray>> folders = searchList(environment, ":;", origin);
        if (!folders)
            *undecided = QStringLiteral("LD_LIBRARY_PATH holds a token the walk cannot expand");
        view.environmentFolders = folders.value_or(QList<QByteArray>());
    }
    // The loader's own list must begin with what was read here; the rest
    // is its default folders.
    QList<QByteArray> read;
    for (const QList<QByteArray>* list : {&view.programRPath, &view.environmentFolders, &view.programRunPath})
        for (const QByteArray& folder : *list)
            read << asListed(folder);
    const QList<QByteArray> listed = listedFolders();
    // With /opt/a read here and /opt/a, /lib64, /usr/lib64 listed, the first entry agrees and the
    // other two become systemFolders. A list shorter than what was read differs too.
    if (listed.mid(0, read.size()) != read)
        *undecided = QStringLiteral("the loader searches other folders than LD_LIBRARY_PATH and the program name");
    view.systemFolders = listed.mid(read.size());

    view.hwcapsSubfolders = nativeHwcapsSubfolders();
    view.legacySubfolders = {"tls", "x86_64", "haswell", "xeon_phi", "avx512_1"};
    QList<QByteArray> hwcapsNames;
    // The cache is asked with the bare level: glibc-hwcaps/x86-64-v3 becomes x86-64-v3.
    for (const QByteArray& sub : std::as_const(view.hwcapsSubfolders))
        hwcapsNames << sub.mid(sub.lastIndexOf('/') + 1);
    view.cacheFile = "/etc/ld.so.cache";
    // Shared, because the function stored in the view outlives this call; copies of it use the
    // same cache, read once.
    auto cache = std::make_shared<const LoaderCache>(LoaderCache::read(view.cacheFile, LoaderCache::nativeFlags()));
    view.cache = [cache, hwcapsNames](const QByteArray& name) { return cache->find(name, hwcapsNames); };

    // Named under the loader's lock, read after it.
    QList<QByteArray> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* into) {
            // The program itself is reported with an empty name and is passed over. The name is
            // copied, as the loader owns the text.
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<QList<QByteArray>*>(into)->append(QByteArray(info->dlpi_name));
            // Any other value would end the iteration before the remaining libraries.
            return 0;
        },
        &names);
    for (const QByteArray& name : std::as_const(names)) {
        Loaded loaded;
        loaded.path = name;
        if (name.contains('/')) {
            // The loader gives just a path here, so the soname and identity that resolve() and
            // isLoaded() compare are read from the file.
            const ElfLibraryFile file = ElfLibraryFile::read(name);
            loaded.soname = file.soname;
            loaded.identity = file.identity;
        } else {
            // The vDSO, which has no file.
            loaded.soname = name;
        }
        view.loaded << loaded;
    }
    return view;
}
