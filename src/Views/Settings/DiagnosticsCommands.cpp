/*
 * Carries out the two help commands: exporting a diagnostics archive and reporting a problem by
 * mail. Each starts on the object's thread, does its slow reading on a one-thread pool, and posts
 * the outcome back for messages and a finished signal. Hooks in the environment can replace the
 * dialogs, alerts, reveal step and mail handler check; where one is unset, the built-in way is
 * used. shutdown() stops and discards work under way and leaves the object ready for another
 * export.
 */
#include "Views/Settings/DiagnosticsCommands.h"

#include "App/Settings/BuildInfo.h"
#include "Platform/GioMimeDefaults.h"
#include "Platform/MailComposer.h"
#include "Services/DiagnosticsCollector.h"
#include "Services/DiagnosticsExporter.h"
#include "Services/FeedbackMail.h"
#include "Services/LogStore.h"
#include "Utilities/Localization.h"
#include "Views/Common/AlertPresenter.h"
#include "Views/Common/FileChooser.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <array>

namespace {

Q_LOGGING_CATEGORY(lcDiagnostics, "com.corvan.lumvex.Diagnostics")

} // namespace

DiagnosticsCommands::DiagnosticsCommands(Environment environment, QObject* parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    // Only an unset value is filled in; one set to an empty string stays empty and means there is
    // no address. After this both values are present, so the other methods dereference them
    // without a check.
    if (!m_env.feedbackAddress)
        m_env.feedbackAddress = BuildInfo::feedbackAddress();
    if (!m_env.homePage)
        m_env.homePage = BuildInfo::homePage();
    m_pool.setMaxThreadCount(1);
}

DiagnosticsCommands::~DiagnosticsCommands()
{
    shutdown();
}

// Returns the chosen path, or an empty string when the user cancels.
QString DiagnosticsCommands::askDestination(QWidget* parent)
{
    QFileDialog dialog(parent, Localization::text("导出诊断信息"));
    // Qt's own dialog, so the message can sit in it.
    FileChooser::prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(Localization::text("Zip 压缩文件 (*.zip)"));
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The desktop folder may be unknown or not exist on disk; the home folder stands in.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    dialog.setDirectory(folder);
    dialog.selectFile(DiagnosticsExporter::suggestedFileName(QDateTime::currentDateTime()));
    auto* message = new QLabel(
        Localization::text("包括 Lumvex 版本、系统版本、机型、最近的运行日志和崩溃记录，不包括你的图片。只保存到你选的位置，不会自动上传。"),
        &dialog);
    message->setWordWrap(true);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // Above everything else, across the dialog.
        auto* holder = new QWidget(&dialog);
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 6);
        box->addWidget(message);
        // A grid layout cannot insert a row, so its items are taken out and put back one row
        // lower, which frees row 0 for the message.
        const int columns = grid->columnCount();
        QList<QPair<QLayoutItem*, std::array<int, 4>>> items;
        while (grid->count() > 0) {
            int row, column, rowSpan, columnSpan;
            // The position is read before takeAt(0), which removes the item; the next one then
            // moves up to index 0 until none are left.
            grid->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
            items.append({grid->takeAt(0), {row, column, rowSpan, columnSpan}});
        }
        grid->addWidget(holder, 0, 0, 1, columns);
        // An item from row 2, column 1 returns to row 3, column 1 with its spans unchanged.
        for (const auto& [item, at] : items)
            grid->addItem(item, at[0] + 1, at[1], at[2], at[3]);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void DiagnosticsCommands::exportInteractively(QWidget* parent)
{
    // Kept as the parent for message boxes that appear after the worker is done.
    m_parent = parent;
    const QString destination = m_env.chooseDestination ? m_env.chooseDestination(parent) : askDestination(parent);
    if (destination.isEmpty())
        return;
    startExport(destination);
}

void DiagnosticsCommands::startExport(const QString& destination)
{
    ++m_running;
    // The ring is copied here; the files are read on the worker.
    const QList<LogStore::Entry> memory = LogStore::shared().memoryEntries();
    const QString logs = LogStore::shared().directory();
    const QDateTime now = QDateTime::currentDateTime();
    // The job holds the token it was started with, so the fresh one that shutdown() puts into
    // m_cancel does not take its place.
    const CancellationToken token = m_cancel;
    m_pool.start([this, destination, memory, logs, now, token] {
        const DiagnosticsExporter::Result result = DiagnosticsExporter::writeArchive(
            destination, DiagnosticsCollector::directory(), logs, memory, now, token);
        // Message boxes and the counter belong to this object's thread, so the outcome is handled
        // there.
        QMetaObject::invokeMethod(this, [this, result] {
            --m_running;
            // Checked before the error: a cancelled export shows no message and reports an empty
            // path and an empty error.
            if (result.cancelled) {
                Q_EMIT exportFinished({}, {});
                return;
            }
            if (!result.error.isEmpty()) {
                // The log gets the English reason, the user the localized one.
                qCWarning(lcDiagnostics).noquote() << QStringLiteral("Export Diagnostics failed: ") + result.englishError;
                // The system's reason is a bare lower-case phrase: said as a sentence.
                showAlert(Localization::text("没能导出诊断信息"), Localization::format("原因：%@。", result.error));
            } else {
                qCInfo(lcDiagnostics).noquote() << QStringLiteral("Export Diagnostics done, log source: ") + result.source;
                // The hook also receives a callback that offers the path in a message, for use in
                // place of showing the file.
                if (m_env.reveal)
                    m_env.reveal(result.path, [this, path = result.path] { offerPath(path); });
                else
                    offerPath(result.path);
            }
            // On failure the built-in alert blocks, so this signal comes only after the user has
            // closed it.
            Q_EMIT exportFinished(result.path, result.error);
        }, Qt::QueuedConnection);
    });
}

// Either one is enough: without an address, sendFeedback() points the user to the home page.
bool DiagnosticsCommands::canSendFeedback() const
{
    return !m_env.feedbackAddress->isEmpty() || !m_env.homePage->isEmpty();
}

void DiagnosticsCommands::sendFeedback(QWidget* parent)
{
    m_parent = parent;
    const QString address = *m_env.feedbackAddress;
    if (address.isEmpty()) {
        if (!m_env.homePage->isEmpty())
            showAlert(Localization::text("反馈问题"),
                      Localization::format("请到 %@ 报告问题，可以附上用“帮助 › 导出诊断信息…”导出的 zip 文件。",
                                           *m_env.homePage));
        // Reported as false even after the home page was shown, since no mail program was opened.
        Q_EMIT feedbackFinished(false);
        return;
    }
    const QString link = FeedbackMail::link(address);
    // Only a null search path falls back to PATH; an empty one that is not null is used as given.
    const QString path = m_env.searchPath.isNull() ? qEnvironmentVariable("PATH") : m_env.searchPath;
    // GIO reads every desktop file at its first query, and the tool's
    // search stats folders: both on the worker.
    m_pool.start([this, path, link, hasHandler = m_env.hasMailHandler] {
        const bool handler = hasHandler
                                 ? hasHandler()
                                 : GioMimeDefaults().defaultFor(QStringLiteral("x-scheme-handler/mailto")).has_value();
        // Without a mail handler no tool is looked for, and the empty result leads to the alert
        // below.
        const QString tool = handler ? MailComposer::findTool(path) : QString();
        QMetaObject::invokeMethod(this, [this, tool, link] {
            // True means the tool was started, not that a mail was written or sent.
            const bool opened = !tool.isEmpty() && QProcess::startDetached(tool, {link});
            if (!opened) {
                qCWarning(lcDiagnostics).noquote() << "Report a Problem: the mail program did not open";
                showAlert(Localization::text("没能打开邮件程序"),
                          Localization::format("请把问题描述和诊断 zip 发送到 %@。", *m_env.feedbackAddress));
            }
            Q_EMIT feedbackFinished(opened);
        }, Qt::QueuedConnection);
    });
}

// The order matters. Cancelling comes first to shorten the wait, and posted results are removed
// only once the pool is idle, because a running job could still post one. Removed results never
// lower m_running or emit their finished signal, hence the reset to 0. The new token lets later
// exports run uncancelled.
void DiagnosticsCommands::shutdown()
{
    m_cancel.cancel();
    m_pool.waitForDone();
    QCoreApplication::removePostedEvents(this);
    m_running = 0;
    m_cancel = CancellationToken();
}

void DiagnosticsCommands::offerPath(const QString& path)
{
    if (m_env.offerPath) {
        m_env.offerPath(path);
        return;
    }
    std::unique_ptr<QMessageBox> box = exportedNotice(path, m_parent);
    box->exec();
}

// Builds the notice without running it; the caller owns the box and decides when to show it.
std::unique_ptr<QMessageBox> DiagnosticsCommands::exportedNotice(const QString& path, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, Localization::text("诊断信息已导出"),
                                             Localization::text("诊断信息已导出"), QMessageBox::NoButton, parent);
    box->setInformativeText(Localization::format("文件保存在 %@。", path));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* copy = box->addButton(Localization::text("拷贝路径"), QMessageBox::ActionRole);
    box->addButton(QMessageBox::Ok);
    // The copy keeps the box open: the path is seen and taken.
    copy->disconnect();
    // The box is the connection's context, so the handler goes away with it.
    connect(copy, &QPushButton::clicked, box.get(), [copy, path] {
        QGuiApplication::clipboard()->setText(path);
        copy->setText(Localization::text("已拷贝路径"));
    });
    box->setWindowModality(Qt::ApplicationModal);
    AlertPresenter::fit(*box, {path});
    return box;
}

// The title serves as both window title and main text, with the details below as informative text.
void DiagnosticsCommands::showAlert(const QString& title, const QString& text)
{
    if (m_env.alert) {
        m_env.alert(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, m_parent);
    box.setInformativeText(text);
    box.setWindowModality(Qt::ApplicationModal);
    AlertPresenter::fit(box);
    box.exec();
}
