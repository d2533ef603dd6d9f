#include "Utilities/Localization.h"

#include "Utilities/InEnglish.h"

#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include <algorithm>
#include <limits>

namespace Localization {

namespace {

constexpr char kContext[] = "Lumvex";

// "%2$@": the key's second "%@"; "%1$lld": its first "%lld".
const QRegularExpression& positional()
{
    static const QRegularExpression pattern(QStringLiteral("%(?:(\\d{1,2})\\$)?(lld|@)"));
    return pattern;
}

// Each numbered placeholder names one of the key's values of its kind, each
// at most once, and a kind is numbered throughout or not at all.
bool positionsFit(const QString& found)
{
    QList<int> seen[2];
    int plain[2] = {0, 0};
    for (auto it = positional().globalMatch(found); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int kind = m.captured(2) == QLatin1String("@") ? 1 : 0;
        if (m.captured(1).isEmpty())
            ++plain[kind];
        else
            seen[kind] << m.captured(1).toInt();
    }
    for (int kind = 0; kind < 2; ++kind) {
        if (seen[kind].isEmpty())
            continue;
        if (plain[kind] > 0)
            return false;
        std::sort(seen[kind].begin(), seen[kind].end());
        for (qsizetype i = 0; i < seen[kind].size(); ++i)
            if (seen[kind][i] != i + 1)
                return false;
    }
    return true;
}

// A catalog's sentence reaches the screen only when it fills what its key
// fills; anything else shows the built-in text.
QString checked(const char* key, const QString& found)
{
    const QString builtIn = QString::fromUtf8(key);
    if (found.isEmpty() || found == builtIn || placeholders(found) != placeholders(builtIn) || !positionsFit(found))
        return builtIn;
    return found;
}

// Qt's file dialog and colour picker in Lumvex's words: their titles,
// labels, buttons, tooltips, column headers and places say what the rest of
// the window says (资料夹, not 目录; 本机, not 电脑; the sliders' 色相, not
// 色调), in every language, English included, and without the letters in
// brackets ("基本颜色(&B)") that no other label shows. Qt's own tables answer
// what is not listed here.
struct QtWord {
    const char* context;
    const char* source;
    const char* key;
};

const QtWord kQtWords[] = {
    {"QFileDialog", "Find Directory", TEXT_NOOP("打开文件夹")},
    {"QFileDialog", "Look in:", TEXT_NOOP("位置：")},
    {"QFileDialog", "Directory:", TEXT_NOOP("文件夹：")},
    // The type filter of a folder chooser.
    {"QFileDialog", "Directories", TEXT_NOOP("文件夹")},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     TEXT_NOOP("%1\n找不到这个文件夹。\n请检查文件夹名称是否正确。")},
    {"QFileDialog", "File &name:", TEXT_NOOP("文件名：")},
    {"QFileDialog", "Files of type:", TEXT_NOOP("类型：")},
    {"QFileDialog", "Parent Directory", TEXT_NOOP("上一级文件夹")},
    {"QFileDialog", "Go to the parent directory", TEXT_NOOP("上一级文件夹")},
    {"QFileDialog", "Back", TEXT_NOOP("后退")},
    {"QFileDialog", "Go back", TEXT_NOOP("后退")},
    {"QFileDialog", "Forward", TEXT_NOOP("前进")},
    {"QFileDialog", "Go forward", TEXT_NOOP("前进")},
    {"QFileDialog", "Create New Folder", TEXT_NOOP("新建文件夹")},
    {"QFileDialog", "Create a New Folder", TEXT_NOOP("新建文件夹")},
    {"QFileDialog", "&New Folder", TEXT_NOOP("新建文件夹")},
    {"QFileDialog", "New Folder", TEXT_NOOP("新建文件夹")},
    {"QFileDialog", "List View", TEXT_NOOP("列表")},
    {"QFileDialog", "Change to list view mode", TEXT_NOOP("列表")},
    {"QFileDialog", "Detail View", TEXT_NOOP("详细信息")},
    {"QFileDialog", "Change to detail view mode", TEXT_NOOP("详细信息")},
    {"QFileDialog", "Folder", TEXT_NOOP("文件夹")},
    {"QFileDialog", "File Folder", TEXT_NOOP("文件夹")},
    {"QFileDialog", "My Computer", TEXT_NOOP("此电脑")},
    {"QFileDialog", "Sidebar", TEXT_NOOP("侧栏")},
    {"QFileDialog", "List of places and bookmarks", TEXT_NOOP("侧栏")},
    {"QFileDialog", "&Choose", TEXT_NOOP("选择")},
    {"QFileDialog", "&Open", TEXT_NOOP("打开")},
    {"QFileDialog", "Open", TEXT_NOOP("打开")},
    {"QFileDialog", "&Save", TEXT_NOOP("保存")},
    {"QFileDialog", "&Rename", TEXT_NOOP("重命名")},
    {"QFileDialog", "Show &hidden files", TEXT_NOOP("显示隐藏文件")},
    {"QFileSystemModel", "Name", TEXT_NOOP("名称")},
    {"QFileSystemModel", "Size", TEXT_NOOP("大小")},
    {"QFileSystemModel", "Type", TEXT_NOOP("类型")},
    {"QFileSystemModel", "Kind", TEXT_NOOP("类型")},
    {"QFileSystemModel", "Date Modified", TEXT_NOOP("修改日期")},
    {"QFileSystemModel", "My Computer", TEXT_NOOP("此电脑")},
    {"QFileSystemModel", "Computer", TEXT_NOOP("此电脑")},
    // Qt 6.4's tables miss the type column's word for a folder (its
    // context moved in Qt 6).
    {"QAbstractFileIconProvider", "Folder", TEXT_NOOP("文件夹")},
    {"QColorDialog", "Hu&e:", TEXT_NOOP("色相：")},
    {"QColorDialog", "&Sat:", TEXT_NOOP("饱和度：")},
    {"QColorDialog", "&Val:", TEXT_NOOP("亮度：")},
    {"QColorDialog", "&Red:", TEXT_NOOP("红：")},
    {"QColorDialog", "&Green:", TEXT_NOOP("绿：")},
    {"QColorDialog", "Bl&ue:", TEXT_NOOP("蓝：")},
    {"QColorDialog", "A&lpha channel:", TEXT_NOOP("不透明度：")},
    {"QColorDialog", "&HTML:", TEXT_NOOP("颜色代码：")},
    {"QColorDialog", "&Basic colors", TEXT_NOOP("基本颜色")},
    {"QColorDialog", "&Custom colors", TEXT_NOOP("自定颜色")},
    {"QColorDialog", "&Add to Custom Colors", TEXT_NOOP("加入自定颜色")},
    {"QColorDialog", "&Pick Screen Color", TEXT_NOOP("从屏幕取色")},
    {"QColorDialog", "Select Color", TEXT_NOOP("选择颜色")},
    {"QColorDialog", "Cursor at %1, %2\nPress ESC to cancel", TEXT_NOOP("指针位置：%1，%2\n按 Esc 取消")},
};

// The arrow keys as printed on them, the way the tooltips write them
// ("Ctrl+↑"): a menu's shortcut column would say "Ctrl+Up", or Qt's
// "Ctrl+上鍵", in its own words per language.
const QtWord kArrowKeys[] = {
    {"QShortcut", "Up", "↑"},
    {"QShortcut", "Down", "↓"},
    {"QShortcut", "Left", "←"},
    {"QShortcut", "Right", "→"},
};

// Looked up once when installed: a translator that looked up our catalog
// while Qt asks it would take the translators' lock twice.
class QtDialogWords : public QTranslator {
public:
    explicit QtDialogWords(QObject* parent)
        : QTranslator(parent)
    {
        for (const QtWord& word : kQtWords)
            m_words.insert(qMakePair(QByteArray(word.context), QByteArray(word.source)), text(word.key));
        for (const QtWord& word : kArrowKeys)
            m_words.insert(qMakePair(QByteArray(word.context), QByteArray(word.source)), QString::fromUtf8(word.key));
    }

    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return m_words.value(qMakePair(QByteArray::fromRawData(context, qstrlen(context)),
                                       QByteArray::fromRawData(source, qstrlen(source))));
    }
    bool isEmpty() const override { return false; }

private:
    QHash<QPair<QByteArray, QByteArray>, QString> m_words;
};

// How many inEnglish() calls this thread is inside.
thread_local int englishDepth = 0;

// The English catalog, apart from the installed one: log lines speak it
// whatever the interface speaks. Made once; lookups only read it.
const QTranslator& englishCatalog()
{
    static const QTranslator* const catalog = [] {
        auto* translator = new QTranslator;
        if (!translator->load(QStringLiteral(":/i18n/lumvex_en.qm")))
            qWarning("Lumvex: the English catalog is missing; log lines keep their keys");
        return translator;
    }();
    return *catalog;
}

// The sentence for `key` in the language this thread speaks now.
QString lookUp(const char* key, const char* disambiguation = nullptr, int n = -1)
{
    if (englishDepth > 0) {
        const QString found = englishCatalog().translate(kContext, key, disambiguation, n);
        return found.isEmpty() ? QString::fromUtf8(key) : found;
    }
    return QCoreApplication::translate(kContext, key, disambiguation, n);
}

} // namespace

QString text(const char* key)
{
    return checked(key, lookUp(key));
}

QString text(const char* key, const char* disambiguation)
{
    return checked(key, lookUp(key, disambiguation));
}

QString text(const char* key, qlonglong count)
{
    const int n = int(std::clamp<qlonglong>(count, 0, std::numeric_limits<int>::max()));
    QString found = lookUp(key, nullptr, n);
    // A sentence without plural forms answers only the plain lookup.
    if (found == QString::fromUtf8(key))
        found = lookUp(key);
    return checked(key, found);
}

QString inEnglish(const std::function<QString()>& make)
{
    struct Depth {
        Depth() { ++englishDepth; }
        ~Depth() { --englishDepth; }
    } depth;
    return make();
}

QStringList placeholders(const QString& sentence)
{
    static const QRegularExpression pattern(QStringLiteral("%(?:(?:\\d{1,2}\\$)?(lld|@)|n|\\d{1,2})"));
    QStringList out;
    for (auto it = pattern.globalMatch(sentence); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A numbered value is still a value of its kind.
        out << (m.captured(1).isEmpty() ? m.captured() : QLatin1Char('%') + m.captured(1));
    }
    out.sort();
    return out;
}

QString catalogName(const QLocale& interface)
{
    if (interface.language() == QLocale::English)
        return QStringLiteral("en");
    if (interface.language() == QLocale::Chinese && interface.script() == QLocale::TraditionalHanScript)
        return QStringLiteral("zh_Hant");
    return {};
}

static QString& currentLanguage()
{
    static QString language = QStringLiteral("zh-Hans");
    return language;
}

bool installCatalog(const QLocale& interface)
{
    static QTranslator* installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const QString name = catalogName(interface);
    currentLanguage() = QStringLiteral("zh-Hans");
    if (name.isEmpty())
        return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/i18n/lumvex_%1.qm").arg(name))) {
        delete translator;
        return false;
    }
    installed = translator;
    QCoreApplication::installTranslator(translator);
    currentLanguage() = name == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("zh-Hant");
    return true;
}

QString interfaceLanguage()
{
    return currentLanguage();
}

bool installQtTranslations(const QLocale& locale)
{
    // One set of translators for the process, replaced when asked again.
    static QList<QTranslator*> installed;
    for (QTranslator* old : std::as_const(installed)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    installed.clear();
    auto* translator = new QTranslator(QCoreApplication::instance());
    const bool found = translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (found) {
        installed << translator;
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
    // Installed last, so asked first: Lumvex's words before Qt's.
    auto* words = new QtDialogWords(QCoreApplication::instance());
    installed << words;
    QCoreApplication::installTranslator(words);
    return found;
}

QString grouped(qint64 n)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(n);
}

QString fill(const QString& pattern, const QList<qlonglong>& integers, const QStringList& texts)
{
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype nextInt = 0;
    qsizetype nextText = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        const QRegularExpressionMatch numbered = pattern[i] == QLatin1Char('%') && i + 1 < pattern.size()
                && pattern[i + 1].isDigit()
            ? positional().match(pattern, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
            : QRegularExpressionMatch();
        if (numbered.hasMatch() && !numbered.captured(1).isEmpty()) {
            const qsizetype at = numbered.captured(1).toInt() - 1;
            const bool text = numbered.captured(2) == QLatin1String("@");
            if (text && at >= 0 && at < texts.size()) {
                out += texts[at];
                i += numbered.capturedLength();
                continue;
            }
            if (!text && at >= 0 && at < integers.size()) {
                out += QString::number(integers[at]);
                i += numbered.capturedLength();
                continue;
            }
        }
        if (pattern.mid(i, 4) == QLatin1String("%lld") && nextInt < integers.size()) {
            out += QString::number(integers[nextInt++]);
            i += 4;
        } else if (pattern.mid(i, 2) == QLatin1String("%@") && nextText < texts.size()) {
            out += texts[nextText++];
            i += 2;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

} // namespace Localization
