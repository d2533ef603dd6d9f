#pragma once

#include <QDBusConnection>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QFileDialog;

// Folder and file choosers that speak the interface's language: the
// desktop's own through the FileChooser portal where one answers and the
// desktop speaks the interface's language, else Qt's dialog in Lumvex's
// words, with dates and sizes in the interface's form and no permanent
// delete. Closing the desktop's chooser, however, is the person's answer:
// Qt's dialog never follows it. Each question waits in a window-modal loop,
// as a dialog's exec() does.
class FileChooser {
public:
    explicit FileChooser(QWidget* parent);
    FileChooser(QWidget* parent, const QDBusConnection& bus);
    // Tests: another bus, and the desktop's languages as
    // InterfaceLanguage::systemLanguages() gives them.
    FileChooser(QWidget* parent, const QDBusConnection& bus, const QStringList& desktopLanguages);

    std::optional<QString> chooseFolder(const QString& title, const QString& acceptLabel, const QString& startFolder);
    // `nameFilters` as Qt writes them ("图片 (*.png *.jpg)").
    std::optional<QString> chooseFile(const QString& title, const QString& acceptLabel, const QString& startFolder,
                                      const QStringList& nameFilters);

    // Qt's own dialog as every chooser shows it: non-native, its date and
    // size columns in the interface's form and language, its places and
    // columns whole, and no way to delete a file for good (its Delete would
    // pass the Trash by).
    static void prepare(QFileDialog& dialog);

private:
    enum class Asked { chosen, cancelled, unavailable };
    Asked askPortal(int kind, const QString& title, const QString& acceptLabel, const QString& folder,
                    const QStringList& nameFilters, QString* path);

    QPointer<QWidget> m_parent;
    QDBusConnection m_bus;
    QStringList m_desktopLanguages;
};
