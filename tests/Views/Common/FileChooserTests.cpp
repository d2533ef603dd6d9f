/*
 * Runs FileChooser for real, once against a fake portal on a private bus and once with no bus to
 * reach, and checks which dialog opened and what it held. The chooser blocks until it has an
 * answer, so whatever answers it must run from the event loop meanwhile: the fake portal as a
 * D-Bus slot with a delayed signal, DialogWatch as a timer. Each test sets up its answers first,
 * makes the blocking call, then reads what was recorded. The interface language is shared state: a
 * case applies it before its chooser is built, and the fixture puts it back afterwards.
 */
#include "App/Settings/InterfaceLanguage.h"
#include "Platform/PrivateBus.h"
#include "TestSupport.h"
#include "Utilities/Localization.h"
#include "Views/Common/FileChooser.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>

// The desktop's file chooser on a private bus: records each question and
// answers it as told, the way the portal does, with a Response signal on the
// request's path.
class FakeFileChooser : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    // What one question carried. The parent window's identifier is not kept, so no test can check
    // it.
    struct Call {
        QString method;
        QString title;
        QVariantMap options;
    };
    QList<Call> calls;
    // The code sent in the Response signal. Only 0 comes with a uri; 1 and 2 go out with empty
    // results.
    uint response = 0;
    QString uri;
    bool refuse = false; // answers the call with an error, as a broken portal does

public Q_SLOTS:
    // The name and parameter types are the portal's D-Bus method itself: ExportAllSlots publishes
    // the slot as written, so renaming it or changing a parameter makes the call fail as an
    // unknown method.
    QDBusObjectPath OpenFile(const QString&, const QString& title, const QVariantMap& options)
    {
        return answer(QStringLiteral("OpenFile"), title, options);
    }

private:
    // Shared answer to a question, run on the test's thread while the chooser waits in its event
    // loop. The bus connection is copied into the delayed send, because QDBusContext knows the
    // caller only while the slot is running.
    QDBusObjectPath answer(const QString& method, const QString& title, const QVariantMap& options)
    {
        // Recorded before the refusal, so a refused question still counts as asked.
        calls.append({method, title, options});
        if (refuse) {
            // The error is the whole reply: once it is sent, Qt does not send the empty path
            // returned below.
            sendErrorReply(QDBusError::NotSupported, QStringLiteral("no chooser"));
            return {};
        }
        // The request path holds the caller's unique bus name without its colon and with dots
        // turned to underscores. A caller ":1.42" with the token "t7" gets .../request/1_42/t7, a
        // path it can work out and listen on before it calls.
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        // Targeted at the caller, so no other connection on the bus receives the answer.
        QDBusMessage signal = QDBusMessage::createTargetedSignal(message().service(), path,
                                                                 QStringLiteral("org.freedesktop.portal.Request"),
                                                                 QStringLiteral("Response"));
        QVariantMap results;
        if (response == 0)
            results.insert(QStringLiteral("uris"), QStringList{uri});
        signal << response << results;
        // After the reply, as the portal answers once the user has chosen.
        QTimer::singleShot(0, this, [bus = connection(), signal] { QDBusConnection(bus).send(signal); });
        return QDBusObjectPath(path);
    }
};

namespace {

// Answers whatever Qt dialog opens while a chooser waits: records what it
// shows, then closes it, so a chooser that falls back never blocks the test.
class DialogWatch : public QObject {
public:
    // Called once for each dialog, while it is still open. What it captures by reference must live
    // until the chooser returns.
    std::function<void(QFileDialog&)> inspect;
    int fileDialogs = 0;
    int deleteQuestions = 0;

    // An interval of 0 fires on every turn of the event loop, including the nested loop a modal
    // dialog runs, which is the only code running while the chooser blocks.
    DialogWatch()
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start();
    }

private:
    // May be entered again while inspect runs, since inspect can spin the event loop itself. The
    // message box is therefore looked for first, and a file dialog already being inspected is left
    // alone.
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* question = qobject_cast<QMessageBox*>(modal)) {
            ++deleteQuestions;
            // Yes, not No: if the dialog ever offered to delete, the file would really go and the
            // test would see it missing.
            question->button(QMessageBox::Yes)->click();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Seen dialogs are known by address alone, and a later dialog may reuse the address of a
        // destroyed one. Use a fresh watch for each chooser call.
        if (!dialog || !dialog->isVisible() || m_seen.contains(dialog))
            return;
        // Noted before inspect is called, or a timer tick inside it would count and inspect the
        // same dialog again.
        m_seen << dialog;
        ++fileDialogs;
        if (inspect)
            inspect(*dialog);
        // Reached even when an ASSERT in inspect fails, since that only returns from the callback.
        // Without it the chooser would wait forever.
        dialog->reject();
    }

    QTimer m_timer;
    QList<QFileDialog*> m_seen;
};

class FileChooserTest : public ::testing::Test {
protected:
    // The language applied by a test would otherwise carry over into the next one.
    void TearDown() override { InterfaceLanguage::apply(SettingsManager::AppLanguage::zhHans, QLocale::c()); }
};

} // namespace

// The desktop's chooser is asked first, for a folder or a file, with the
// title, the button and the folder to show; its answer is the chooser's,
// whichever way it was closed (Cancel answers 1, Escape and the window's
// close 2). Only where no chooser answers the call, or the desktop speaks
// another language than the interface, does Qt's dialog open: never both.
TEST_F(FileChooserTest, TheDesktopsChooserAnswersWhereThereIsOne)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    using Language = SettingsManager::AppLanguage;
    const QString start = QDir::tempPath();
    const struct {
        const char* name;
        bool portal;
        uint response;
        bool file;
        // The path the chooser must return, also what the fake portal answers with; nullopt where
        // nothing is chosen.
        std::optional<QString> chosen;
        // Whether Qt's dialog must open. The count is compared exactly, so false also proves that
        // it stayed shut.
        bool qtDialog;
        bool refuse = false;
        Language language = Language::zhHans;
        // The locale name given to the chooser as the desktop's language. The default matches the
        // default interface language; a row that differs in one usually has to set both.
        const char* desktop = "zh_CN.UTF-8";
    } cases[] = {
        {"folder chosen", true, 0, false, QStringLiteral("/photos/2024 旅行"), false},
        {"file chosen", true, 0, true, QStringLiteral("/photos/logo.png"), false},
        {"cancelled", true, 1, false, std::nullopt, false},
        {"closed with Escape", true, 2, false, std::nullopt, false},
        {"a file chooser closed with Escape", true, 2, true, std::nullopt, false},
        {"English on an English desktop, closed with Escape", true, 2, false, std::nullopt, false, false,
         Language::en, "en_US.UTF-8"},
        {"the portal refused the call", true, 0, false, std::nullopt, true, true},
        {"no portal", false, 0, false, std::nullopt, true},
        {"Traditional on an English desktop", true, 0, false, std::nullopt, true, false, Language::zhHant,
         "en_US.UTF-8"},
    };
    // Numbers the connections, as Qt keeps them by name for the whole process: a reused name would
    // return the old connection to the previous case's bus. The first case uses fake-chooser-1 and
    // fake-chooser-1-client.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InterfaceLanguage::apply(c.language, QLocale::c());
        PrivateBus bus;
        ASSERT_TRUE(bus.start());
        const QString serviceName = QStringLiteral("fake-chooser-%1").arg(++n);
        QDBusConnection service = QDBusConnection::connectToBus(bus.address, serviceName);
        FakeFileChooser portal;
        portal.response = c.response;
        portal.refuse = c.refuse;
        // Rows without a choice still get a path, "/x". If the portal were wrongly asked in the
        // Traditional row, its response 0 would return "/x" instead of nullopt and the row would
        // fail.
        portal.uri = QUrl::fromLocalFile(c.chosen.value_or(QStringLiteral("/x"))).toString();
        if (c.portal) {
            // The object goes up before the service name, so whoever finds the name finds the
            // object behind it too.
            ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                               QDBusConnection::ExportAllSlots));
            ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        }
        const QString clientName = serviceName + QStringLiteral("-client");
        // A portal that refuses was asked; otherwise Qt's dialog means it was not.
        const bool asked = c.portal && (c.refuse || !c.qtDialog);
        {
            // Must exist before the chooser is asked, even in rows where no Qt dialog is expected:
            // if one opened anyway, nothing else would close it.
            DialogWatch watch;
            FileChooser chooser(nullptr, QDBusConnection::connectToBus(bus.address, clientName),
                                {QString::fromLatin1(c.desktop)});
            const std::optional<QString> got =
                c.file ? chooser.chooseFile(QStringLiteral("Pick a logo"), QStringLiteral("Add"), start,
                                            {QStringLiteral("Images (*.png *.jpg)")})
                       : chooser.chooseFolder(QStringLiteral("Open Folder"), QStringLiteral("Open"), start);
            EXPECT_EQ(got, c.chosen);
            EXPECT_EQ(watch.fileDialogs, c.qtDialog ? 1 : 0);
            // Stops here on a mismatch, because first() below needs a recorded call.
            ASSERT_EQ(portal.calls.size(), asked ? 1 : 0);
            if (asked) {
                const FakeFileChooser::Call& call = portal.calls.first();
                EXPECT_EQ(call.method, QStringLiteral("OpenFile"));
                EXPECT_EQ(call.title, c.file ? QStringLiteral("Pick a logo") : QStringLiteral("Open Folder"));
                EXPECT_EQ(call.options.value(QStringLiteral("accept_label")).toString(),
                          c.file ? QStringLiteral("Add") : QStringLiteral("Open"));
                EXPECT_EQ(call.options.value(QStringLiteral("directory")).toBool(), !c.file);
                // The portal takes the folder as bytes ending in a zero, not as a string: "/tmp"
                // travels as five bytes.
                EXPECT_EQ(call.options.value(QStringLiteral("current_folder")).toByteArray(),
                          QFile::encodeName(start) + '\0');
                EXPECT_EQ(call.options.value(QStringLiteral("modal")).toBool(), true);
                EXPECT_EQ(call.options.contains(QStringLiteral("filters")), c.file);
            }
        }
        // Dropped by name only after the chooser is gone, and before the private bus ends with
        // this pass of the loop.
        QDBusConnection::disconnectFromBus(clientName);
        QDBusConnection::disconnectFromBus(serviceName);
    }
}

// Without a desktop chooser, Qt's dialog speaks the interface's language in
// Lumvex's words, writes its dates and sizes in the language's own form in
// columns that hold them whole, shows its places whole, and cannot delete a
// file for good.
TEST_F(FileChooserTest, QtsDialogSpeaksLumvexsWordsAndDeletesNothing)
{
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("a.jpg"));
    TestSupport::writeFile(photo);
    {
        QFile empty(folder.filePath(QStringLiteral("empty.jpg")));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        QFile big(folder.filePath(QStringLiteral("big.jpg")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // 86,500 bytes read as 86.5 kB in units of 1000; units of 1024 would give about 84.5. Both
        // files close at the end of this block, so their sizes are on disk before a dialog lists
        // them.
        ASSERT_EQ(big.write(QByteArray(86'500, 'x')), 86'500);
    }
    {
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A two-digit month and day make a long date for the column to hold, and a morning hour
        // shows how each language marks the half of the day, if it does.
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(8, 15)), QFileDevice::FileModificationTime));
    }
    const struct {
        SettingsManager::AppLanguage language;
        const char* lookIn;
        const char* parent;
        const char* dateHeader;
        const char* typeHeader;
        // Only the time's part of the date cell, so the date around it is free to vary. English
        // puts a narrow no-break space, U+202F, before AM, written as an escape because it looks
        // like a plain space.
        const char* time;
        const char* empty;
        const char* big;
    } cases[] = {
        {SettingsManager::AppLanguage::en, "Location:", "Parent Folder", "Date Modified", "Type", "8:15\u202FAM",
         "0 bytes", "86.5 kB"},
        {SettingsManager::AppLanguage::zhHant, "位置：", "上一層資料夾", "修改日期", "類型", "上午8:15", "0 位元組",
         "86.5 kB"},
        {SettingsManager::AppLanguage::zhHans, "位置：", "上一级文件夹", "修改日期", "类型", "08:15", "0 字节",
         "86.5 kB"},
    };
    // The socket does not exist, so this connection never opens and no portal can answer. Every
    // language below shares it, so it is dropped only after the loop.
    const QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                  QStringLiteral("chooser-nowhere"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lookIn);
        InterfaceLanguage::apply(c.language, QLocale::c());
        DialogWatch watch;
        QString shownDate;
        // Finds the dialog's parts by the object names Qt's own widget dialog gives them. A failed
        // ASSERT leaves only this callback, and the dialog is still closed afterwards.
        watch.inspect = [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.labelText(QFileDialog::LookIn), QString::fromUtf8(c.lookIn));
            auto* up = dialog.findChild<QToolButton*>(QStringLiteral("toParentButton"));
            ASSERT_NE(up, nullptr);
            EXPECT_EQ(up->toolTip(), QString::fromUtf8(c.parent));
            auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(tree, nullptr);
            QAbstractItemModel* model = tree->model();
            // The file model's columns are 0 name, 1 size, 2 type and 3 date modified.
            EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QString::fromUtf8(c.dateHeader));
            EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QString::fromUtf8(c.typeHeader));
            // The folder lists on Qt's own thread: its row comes as an event.
            const QModelIndex root = tree->rootIndex();
            ASSERT_TRUE(TestSupport::waitUntil([&] { return model->rowCount(root) > 0; }));
            // Keyed by file name, so the checks do not depend on the order in which the rows
            // arrive.
            QHash<QString, QString> sizes;
            for (int row = 0; row < model->rowCount(root); ++row) {
                const QString name = model->index(row, 0, root).data().toString();
                if (name == QLatin1String("a.jpg"))
                    shownDate = model->index(row, 3, root).data().toString();
                sizes.insert(name, model->index(row, 1, root).data().toString());
            }
            EXPECT_EQ(sizes.value(QStringLiteral("empty.jpg")), QString::fromUtf8(c.empty));
            EXPECT_EQ(sizes.value(QStringLiteral("big.jpg")), QString::fromUtf8(c.big));
            // The date column holds its dates and its title whole: a cell
            // needs its text and the style's margin on either side.
            QHeaderView* header = tree->header();
            // The gap an item view leaves beside a cell's text. With a style margin of 2 this is
            // 3, so a text 100 pixels wide needs a column of 106.
            const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
            const int needed = tree->fontMetrics().horizontalAdvance(shownDate) + 2 * margin;
            EXPECT_GE(header->sectionSize(3), needed) << shownDate.toStdString();
            // The size hint covers the header's own title, which may be wider than the dates.
            EXPECT_GE(header->sectionSize(3), header->sectionSizeHint(3));
            // Each place shows its name whole ("This Computer", the home folder's).
            auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
            ASSERT_NE(places, nullptr);
            ASSERT_GT(places->model()->rowCount(), 0);
            for (int row = 0; row < places->model()->rowCount(); ++row) {
                const QModelIndex place = places->model()->index(row, 0);
                EXPECT_LE(places->visualRect(place).left() + places->iconSize().width()
                              + places->fontMetrics().horizontalAdvance(place.data().toString()),
                          places->viewport()->width())
                    << place.data().toString().toStdString();
            }
            const int sizeNeeded = tree->fontMetrics().horizontalAdvance(sizes.value(QStringLiteral("big.jpg")))
                + 2 * margin;
            EXPECT_GE(header->sectionSize(1), sizeNeeded);
            // Every type whole, once the listing is in.
            int widestType = 0;
            for (int row = 0; row < model->rowCount(root); ++row)
                widestType = std::max(widestType,
                                      tree->fontMetrics().horizontalAdvance(model->index(row, 2, root).data().toString()));
            // Waited for, not read at once, as the column may widen only after the rows are in.
            EXPECT_TRUE(TestSupport::waitUntil([&] { return header->sectionSize(2) >= widestType + 2 * margin; }))
                << header->sectionSize(2) << " < " << widestType;
            // And the list shows every column whole, without scrolling.
            int total = 0;
            for (int i = 0; i < header->count(); ++i)
                total += header->isSectionHidden(i) ? 0 : header->sectionSize(i);
            EXPECT_LE(total, tree->viewport()->width());
            // Delete, as a user would press it on the selected file, and
            // the context menu's item.
            QAction* remove = dialog.findChild<QAction*>(QStringLiteral("qt_delete_action"));
            ASSERT_NE(remove, nullptr);
            EXPECT_FALSE(remove->isVisible());
            QAbstractItemView* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
            ASSERT_NE(list, nullptr);
            dialog.activateWindow();
            // A file must be selected, or Delete would have nothing to act on and the checks after
            // the dialog would pass without proving anything.
            dialog.selectFile(photo);
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Delete);
            // If either the key or the action raised a question, DialogWatch would count it and
            // press Yes, which the checks after the call would catch.
            remove->trigger();
        };
        // The filter matches all three files, so each of them is listed. The result is not used:
        // the watch rejects the dialog.
        FileChooser(nullptr, nowhere, {}).chooseFile(QStringLiteral("a"), QString(), folder.path(),
                                                 {QStringLiteral("Images (*.jpg)")});
        // Also proves that the checks in inspect ran at all; with no dialog they would be skipped
        // in silence.
        EXPECT_EQ(watch.fileDialogs, 1);
        EXPECT_TRUE(shownDate.contains(QString::fromUtf8(c.time))) << shownDate.toStdString();
        EXPECT_FALSE(shownDate.contains(QLatin1Char('B'))) << shownDate.toStdString();
        EXPECT_EQ(watch.deleteQuestions, 0);
        EXPECT_TRUE(QFile::exists(photo));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("chooser-nowhere"));
}

#include "FileChooserTests.moc"
