#include "Views/Common/FileChooser.h"

#include "App/Settings/InterfaceLanguage.h"
#include "Platform/FileChooserPortal.h"
#include "Platform/OpenUriPortal.h"
#include "Utilities/InfoFormatters.h"
#include "Utilities/Localization.h"

#include <QAction>
#include <QDialog>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLayout>
#include <QListView>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <QWindow>

#include <algorithm>

namespace {

// The date and size columns in the interface's form: Qt's file model writes
// them with the system's locale, Qt's short formats ("B8:15" in Taiwan's)
// and binary units in English words ("86.5 KiB", "0 bytes"), where every
// other place in Lumvex writes "86.5 kB" and "0 位元組".
class ChooserColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && (index.column() == 1 || index.column() == 3)) {
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                if (index.column() == 3)
                    return InfoFormatters::shortDateTime(files->lastModified(source));
                // A folder has no size in Qt's model either.
                if (files->isDir(source))
                    return QString();
                return InfoFormatters::fileSize(files->size(source));
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The places list as wide as its widest place: Qt gives it a fixed share
// that cuts "This Computer" and a long home folder's name.
void fitPlaces(QFileDialog* dialog)
{
    auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!places || !places->model() || !splitter || splitter->count() < 2 || splitter->widget(0) != places)
        return;
    int widest = 0;
    const QFontMetrics metrics(places->font());
    for (int row = 0; row < places->model()->rowCount(); ++row) {
        const QModelIndex index = places->model()->index(row, 0);
        widest = std::max(widest, places->sizeHintForIndex(index).width());
        widest = std::max(widest, metrics.horizontalAdvance(index.data().toString()) + places->iconSize().width()
                                      + 4 * (places->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, places) + 1));
    }
    const int wanted = widest + 2 * places->frameWidth()
        + places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places);
    QList<int> sizes = splitter->sizes();
    if (sizes.size() < 2 || sizes.at(0) >= wanted)
        return;
    // The dialog grows by what the places lack, within its screen, so the
    // list keeps its width.
    const QScreen* screen = dialog->screen();
    const int room = screen ? screen->availableGeometry().width() - dialog->frameGeometry().width() : 0;
    const int grow = std::min(wanted - sizes.at(0), std::max(0, room));
    if (grow > 0) {
        dialog->resize(dialog->width() + grow, dialog->height());
        if (QLayout* layout = dialog->layout())
            layout->activate();
    }
    sizes = splitter->sizes();
    const int total = sizes.at(0) + sizes.at(1);
    splitter->setSizes({wanted, std::max(0, total - wanted)});
}

// Once the dialog is first shown, makes its list show every column whole:
// the dialog grows by what the columns lack, within its screen, and the name
// column gives back what is still missing, down to a usual name's width.
class ColumnsShownWhole : public QObject {
public:
    ColumnsShownWhole(QFileDialog* dialog, QTreeView* tree, int leastName)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_tree(tree)
        , m_leastName(leastName)
    {
        dialog->installEventFilter(this);
        // The type column as wide as the types a folder shows ("Zip 壓縮存檔"),
        // once its listing is in; the name column gives back what it takes.
        if (auto* files = dialog->findChild<QFileSystemModel*>()) {
            connect(files, &QFileSystemModel::directoryLoaded, this, [this] {
                if (m_shown)
                    fitTypes();
            });
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show) {
            m_dialog->removeEventFilter(this);
            // After the show's layout, when the list has its width.
            QMetaObject::invokeMethod(this, [this] {
                m_shown = true;
                fitPlaces(m_dialog);
                fitTypes();
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void fitTypes()
    {
        const QAbstractItemModel* model = m_tree->model();
        QHeaderView* header = m_tree->header();
        if (!model || header->count() < 3)
            return;
        const QModelIndex root = m_tree->rootIndex();
        const QFontMetrics metrics(m_tree->font());
        int widest = 0;
        for (int row = 0; row < model->rowCount(root); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(model->index(row, 2, root).data().toString()));
        const int margin = m_tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_tree) + 1;
        if (widest + 2 * margin + 4 > header->sectionSize(2))
            header->resizeSection(2, widest + 2 * margin + 4);
        fit();
    }

    int missing() const
    {
        const QHeaderView* header = m_tree->header();
        int total = 0;
        for (int i = 0; i < header->count(); ++i) {
            if (!header->isSectionHidden(i))
                total += header->sectionSize(i);
        }
        return total - m_tree->viewport()->width();
    }

    void fit()
    {
        int lack = missing();
        if (lack <= 0)
            return;
        const QScreen* screen = m_dialog->screen();
        const int room = screen ? screen->availableGeometry().width() - m_dialog->frameGeometry().width() : 0;
        const int grow = std::min(lack, std::max(0, room));
        if (grow > 0) {
            m_dialog->resize(m_dialog->width() + grow, m_dialog->height());
            // The list takes the new width with the dialog's layout.
            if (QLayout* layout = m_dialog->layout())
                layout->activate();
            lack = missing();
        }
        if (lack > 0) {
            QHeaderView* header = m_tree->header();
            header->resizeSection(0, std::max(std::min(m_leastName, header->sectionSize(0)), header->sectionSize(0) - lack));
        }
    }

    QFileDialog* m_dialog;
    QTreeView* m_tree;
    int m_leastName;
    bool m_shown = false;
};

// The date column as wide as the widest date in the interface's form and its
// title: Qt sizes it for "10/29/81 02:02PM", which cuts Taiwan's
// "2026/12/28 晚上11:58"; the size column as wide as the widest size. The
// list then shows its columns whole.
void fitColumns(QFileDialog& dialog)
{
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree)
        return;
    QHeaderView* header = tree->header();
    if (header->count() < 4)
        return;
    const QFontMetrics metrics(tree->font());
    // Two-digit months, days, hours and minutes, and every part of the day.
    int widest = 0;
    for (int hour : {0, 5, 8, 11, 12, 14, 18, 20, 23}) {
        const QDateTime moment(QDate(2026, 12, 28), QTime(hour, 58));
        widest = std::max(widest, metrics.horizontalAdvance(InfoFormatters::shortDateTime(moment)));
    }
    // The style's text margin, on either side of a cell.
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    const int wanted = std::max(widest + 2 * margin + 4, header->sectionSizeHint(3));
    if (wanted > header->sectionSize(3))
        header->resizeSection(3, wanted);
    // Sizes up to three digits and a decimal in every unit, and the bytes.
    int widestSize = 0;
    for (qint64 bytes : {qint64(999), qint64(999'949), qint64(999'949'999), qint64(999'949'999'999)})
        widestSize = std::max(widestSize, metrics.horizontalAdvance(InfoFormatters::fileSize(bytes)));
    const int wantedSize = std::max(widestSize + 2 * margin + 4, header->sectionSizeHint(1));
    if (wantedSize > header->sectionSize(1))
        header->resizeSection(1, wantedSize);
    new ColumnsShownWhole(&dialog, tree,
                          metrics.horizontalAdvance(QStringLiteral("IMG_20261228_235800.jpg")) + 2 * margin);
}

// "图片 (*.png *.jpg)" → ("图片", ["*.png", "*.jpg"]).
QList<QPair<QString, QStringList>> portalFilters(const QStringList& nameFilters)
{
    static const QRegularExpression filter(QStringLiteral("^(.*?)\\s*\\(([^()]*)\\)\\s*$"));
    QList<QPair<QString, QStringList>> out;
    for (const QString& f : nameFilters) {
        const QRegularExpressionMatch m = filter.match(f);
        if (m.hasMatch())
            out.append({m.captured(1), m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)});
    }
    return out;
}

QString parentHandle(QWidget* parent)
{
    QWidget* window = parent ? parent->window() : nullptr;
    if (!window || !window->windowHandle())
        return {};
    return OpenUriPortal::parentWindowHandle(QGuiApplication::platformName(), window->winId());
}

} // namespace

FileChooser::FileChooser(QWidget* parent)
    : FileChooser(parent, QDBusConnection::sessionBus(), InterfaceLanguage::systemLanguages())
{
}

FileChooser::FileChooser(QWidget* parent, const QDBusConnection& bus)
    : FileChooser(parent, bus, InterfaceLanguage::systemLanguages())
{
}

FileChooser::FileChooser(QWidget* parent, const QDBusConnection& bus, const QStringList& desktopLanguages)
    : m_parent(parent)
    , m_bus(bus)
    , m_desktopLanguages(desktopLanguages)
{
}

void FileChooser::prepare(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new ChooserColumns(&dialog));
    fitColumns(dialog);
    // The dialog's Delete (its menu item and its key) removes files for
    // good, past the Trash through which every removal in Lumvex goes: its
    // model refuses, and the menu shows neither Delete nor Rename, which a
    // refusing model cannot do. New Folder stays.
    if (auto* files = dialog.findChild<QFileSystemModel*>())
        files->setReadOnly(true);
    for (const char* name : {"qt_delete_action", "qt_rename_action"}) {
        if (auto* action = dialog.findChild<QAction*>(QString::fromLatin1(name)))
            action->setVisible(false);
    }
}

FileChooser::Asked FileChooser::askPortal(int kind, const QString& title, const QString& acceptLabel,
                                          const QString& folder, const QStringList& nameFilters, QString* path)
{
    // The desktop's chooser titles itself in our words but names its places,
    // columns and times in the desktop's: in another language than the
    // desktop's, Qt's dialog speaks one language throughout.
    if (!InterfaceLanguage::desktopSpeaks(QLocale(Localization::interfaceLanguage()), m_desktopLanguages))
        return Asked::unavailable;
    FileChooserPortal::Question question;
    question.kind = FileChooserPortal::Kind(kind);
    question.parentWindow = parentHandle(m_parent);
    question.title = title;
    question.acceptLabel = acceptLabel;
    question.folder = folder;
    question.filters = portalFilters(nameFilters);

    // An invisible window-modal dialog holds the window while the desktop's
    // chooser is open, as Qt's dialog would; the application's quit rejects
    // it like any other.
    QDialog holder(m_parent);
    holder.setAttribute(Qt::WA_DontShowOnScreen);
    holder.setWindowModality(m_parent ? Qt::WindowModal : Qt::ApplicationModal);
    FileChooserPortal portal(m_bus);
    std::optional<FileChooserPortal::Answer> answer;
    portal.ask(question, [&](const FileChooserPortal::Answer& a) {
        answer = a;
        holder.accept();
    });
    if (!answer)
        holder.exec();
    if (!answer) {
        portal.withdraw();
        return Asked::cancelled;
    }
    switch (answer->outcome) {
    case FileChooserPortal::Outcome::chosen:
        *path = answer->path;
        return Asked::chosen;
    case FileChooserPortal::Outcome::cancelled:
        return Asked::cancelled;
    case FileChooserPortal::Outcome::unavailable:
        break;
    }
    return Asked::unavailable;
}

std::optional<QString> FileChooser::chooseFolder(const QString& title, const QString& acceptLabel,
                                                 const QString& startFolder)
{
    const QString start = startFolder.isEmpty() ? QDir::homePath() : startFolder;
    QString path;
    switch (askPortal(int(FileChooserPortal::Kind::openFolder), title, acceptLabel, start, {}, &path)) {
    case Asked::chosen: return path;
    case Asked::cancelled: return std::nullopt;
    case Asked::unavailable: break;
    }
    QFileDialog dialog(m_parent, title);
    prepare(dialog);
    dialog.setDirectory(start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> FileChooser::chooseFile(const QString& title, const QString& acceptLabel,
                                               const QString& startFolder, const QStringList& nameFilters)
{
    QString path;
    switch (askPortal(int(FileChooserPortal::Kind::openFile), title, acceptLabel, startFolder, nameFilters, &path)) {
    case Asked::chosen: return path;
    case Asked::cancelled: return std::nullopt;
    case Asked::unavailable: break;
    }
    QFileDialog dialog(m_parent, title);
    prepare(dialog);
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters);
    if (!acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
