/*
 * Builds diagnostics archives and feedback links from known input and checks what a recipient
 * would get. Text is scrubbed of the home path and user names, the log is cut to its newest lines,
 * and both go with stored crash reports into a zip whose single top folder is named after the
 * archive. The archive tests write to a temporary directory and read the result back with libzip,
 * contents through one helper and Unix modes through another. Failures are judged by the reason
 * they give, mail links by their encoding.
 */
#include "Services/DiagnosticsExporter.h"
#include "Utilities/InEnglish.h"
#include "Utilities/SystemErrorText.h"
#include "Services/FeedbackMail.h"

#include "TempHome.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

using DiagnosticsExporter::Privacy;

namespace {

// The file is closed, and so flushed, when the helper returns; the exporter then finds the full
// content on disk.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every entry of a zip file: name → content.
QMap<QString, QByteArray> unzip(const QString& path)
{
    // Stays empty if the archive cannot be opened, so a check that an entry is absent proves
    // something only beside one that finds an entry.
    QMap<QString, QByteArray> out;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        if (zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            zip_fread(file, data.data(), st.size);
            zip_fclose(file);
        }
        // Folder entries are listed too, under names that end in a slash.
        out.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(archive);
    return out;
}

// Every entry's name → its Unix mode, as unzip would set it.
QMap<QString, quint32> unixModes(const QString& path)
{
    QMap<QString, quint32> out;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
        // For entries made on Unix, the upper 16 bits of the external attributes hold the mode.
        // Any other system gives 0, which matches neither of the modes the test expects.
        out.insert(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)),
                   system == ZIP_OPSYS_UNIX ? attributes >> 16 : 0);
    }
    zip_close(archive);
    return out;
}

// Each step of n is one millisecond, so entries built with rising n are in time order.
LogStore::Entry entry(int n, const QString& message = QStringLiteral("m"))
{
    return {QDateTime::fromMSecsSinceEpoch(1700000000000 + n), QStringLiteral("info"), 7, QStringLiteral("Test"),
            message};
}

// The account name has only two letters, too short to be blanked on its own, while the home path
// that contains it still is.
const Privacy kPrivacy {QStringLiteral("/home/ab"), QStringLiteral("Anna Berg"), QStringLiteral("ab")};

} // namespace

TEST(DiagnosticsExporter, PrivacyBlanksHomeAndLongEnoughNames)
{
    struct Case {
        Privacy privacy;
        QString in, out;
    };
    const Privacy longAccount {QStringLiteral("/home/anna"), QString(), QStringLiteral("anna")};
    // JSON may write a slash as \/, so the second row needs the home path found in that form as
    // well. The last row fixes the order: if the account name were replaced first, /home/anna/x
    // would turn into /home/<user>/x and the home path would no longer match.
    const QList<Case> cases {
        {kPrivacy, QStringLiteral("/home/ab/Pictures/a.jpg"), QStringLiteral("~/Pictures/a.jpg")},
        {kPrivacy, QStringLiteral(R"({"p":"\/home\/ab\/x"})"), QStringLiteral(R"({"p":"~\/x"})")},
        {kPrivacy, QStringLiteral("by Anna Berg"), QStringLiteral("by <user>")},
        {kPrivacy, QStringLiteral("ab cab"), QStringLiteral("ab cab")}, // two letters: kept
        {longAccount, QStringLiteral("/home/anna/x anna"), QStringLiteral("~/x <user>")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiagnosticsExporter::scrub(c.in, c.privacy), c.out) << c.in.toStdString();
    // Bytes that are not UTF-8 are scrubbed too.
    EXPECT_EQ(DiagnosticsExporter::scrubBytes(QByteArray("\xff/home/ab/x\xfe"), kPrivacy), QByteArray("\xff~/x\xfe"));
}

TEST(DiagnosticsExporter, LogTextKeepsTheNewestFiveThousandLines)
{
    QList<LogStore::Entry> entries;
    for (int i = 0; i < 7000; ++i)
        entries << entry(i, QStringLiteral("line %1 in /home/ab").arg(i));
    const auto excerpt = DiagnosticsExporter::format(entries, QStringLiteral("test"), kPrivacy);
    const QStringList lines = excerpt.text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("Log source: test"));
    EXPECT_EQ(lines.value(1), QStringLiteral("Entries: 7000 (oldest 2000 omitted)"));
    EXPECT_EQ(lines.value(2), QString());
    EXPECT_EQ(lines.size(), 3 + 5000 + 1); // a final newline
    EXPECT_TRUE(lines.value(3).endsWith(QStringLiteral("[info] pid 7 Test: line 2000 in ~")));
    EXPECT_FALSE(excerpt.text.contains(QStringLiteral("/home/ab")));
}

TEST(DiagnosticsExporter, ArchiveHoldsSummaryLogAndReportsAndReplacesAChosenFileThroughTheTrash)
{
    QTemporaryDir dir;
    // Has to outlive the exports, because the replaced archive is looked for in its trash
    // afterwards.
    const TempHome home(dir.filePath(QStringLiteral("home")));
    const QString reports = dir.filePath(QStringLiteral("Diagnostics"));
    const QString logs = dir.filePath(QStringLiteral("log"));
    const QDateTime now = QDateTime::currentDateTime();
    const QString target = dir.filePath(QStringLiteral("out/diag.zip"));
    // Gives the export an existing file to replace; its content must end up in the trash, not be
    // overwritten.
    writeBytes(target, "an older archive");

    // No reports: only the README; the log comes from this process.
    auto result = DiagnosticsExporter::writeArchive(target, reports, logs, {entry(1)}, now,
                                                    CancellationToken::never(), kPrivacy);
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.path, target);
    EXPECT_TRUE(home.trashedNames().contains(QStringLiteral("diag.zip")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // The archive itself is for its owner alone, unlike the entries inside, which unpack as 0644.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QMap<QString, QByteArray> files = unzip(target);
    const QString top = QStringLiteral("diag");
    EXPECT_EQ(files.value(top + QStringLiteral("/system-info.txt")).count('\n'), 10);
    // The log folder does not exist yet, so the log is made from the entry passed in.
    EXPECT_TRUE(files.value(top + QStringLiteral("/log.txt")).startsWith("Log source: current process only"));
    EXPECT_EQ(files.value(top + QStringLiteral("/CrashReports/README.txt")),
              QByteArray("还没有崩溃报告。\nLumvex 会在崩溃后的下一次启动时保存报告。"));

    // Stored reports, scrubbed; a link among them is not followed; the log
    // files are read when they exist.
    writeBytes(reports + QStringLiteral("/diagnostic-20240101-000000-aaaaaaaaaaaa.json"), R"({"p":"\/home\/ab\/x"})");
    writeBytes(dir.filePath(QStringLiteral("secret.txt")), "secret");
    QFile::link(dir.filePath(QStringLiteral("secret.txt")),
                reports + QStringLiteral("/diagnostic-20240102-000000-bbbbbbbbbbbb.json"));
    // The source line names a start time for the log, so the entry is stamped with the current
    // time to fall after it.
    writeBytes(logs + QStringLiteral("/lumvex.jsonl"),
              "{\"t\":" + QByteArray::number(now.toMSecsSinceEpoch()) + ",\"l\":\"error\",\"pid\":3,\"c\":\"X\",\"m\":\"stored\"}\n");
    // No entries are passed this time, so the stored line can only have come from the log file.
    // The target exists again and is replaced once more.
    result = DiagnosticsExporter::writeArchive(target, reports, logs, {}, now, CancellationToken::never(), kPrivacy);
    ASSERT_TRUE(result.error.isEmpty());
    files = unzip(target);
    EXPECT_EQ(files.value(top + QStringLiteral("/CrashReports/diagnostic-20240101-000000-aaaaaaaaaaaa.json")),
              QByteArray(R"({"p":"~\/x"})"));
    EXPECT_FALSE(files.contains(top + QStringLiteral("/CrashReports/diagnostic-20240102-000000-bbbbbbbbbbbb.json")));
    // One stored report is enough to leave the README out.
    EXPECT_FALSE(files.contains(top + QStringLiteral("/CrashReports/README.txt")));
    EXPECT_TRUE(files.value(top + QStringLiteral("/log.txt")).contains("[error] pid 3 X: stored"));
    EXPECT_TRUE(result.source.startsWith(QStringLiteral("Lumvex log files, since ")));

    // Unpacked, files are 0644 and folders 0755, not open to everyone.
    const QMap<QString, quint32> modes = unixModes(target);
    EXPECT_TRUE(modes.contains(top + QLatin1Char('/')));
    EXPECT_TRUE(modes.contains(top + QStringLiteral("/CrashReports/")));
    for (auto it = modes.cbegin(); it != modes.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // The mode includes the file type: 040000 marks a folder and 0100000 a regular file, so an
        // entry with the right permissions but no type fails as well.
        EXPECT_EQ(it.value(), it.key().endsWith(QLatin1Char('/')) ? 040755u : 0100644u);
    }
}

// Unpacked, the folder reads as the archive: its file name without the
// extension, not the time it was written, which comes seconds after the
// name was suggested.
TEST(DiagnosticsExporter, TheFolderInsideIsTheArchivesOwnName)
{
    QTemporaryDir dir;
    const TempHome home(dir.filePath(QStringLiteral("home")));
    const QDateTime asked(QDate(2026, 12, 14), QTime(17, 12, 58));
    // Six seconds after 17:12:58 is 17:13:04. A folder named by the time of writing ends in
    // 171304, one named after the suggested file in 171258, so the rows can tell the two apart.
    const QDateTime written = asked.addSecs(6);
    const QString suggested = DiagnosticsExporter::suggestedFileName(asked);
    struct Row {
        QString name;
        QString folder;
    };
    // Only the last extension goes, so "report 2.v1.zip" keeps its ".v1". Backslashes and control
    // characters become underscores, and dots and spaces are trimmed at both ends. For
    // "..\..\evil.zip" that means "..\..\evil", then ".._.._evil", then "_.._evil". "...zip"
    // leaves only "..", which trims to nothing, so the time of writing is used.
    const QList<Row> rows{
        {suggested, QStringLiteral("Lumvex-Diagnostics-20261214-171258")},
        {QStringLiteral("mydiag.zip"), QStringLiteral("mydiag")},
        {QStringLiteral("Lumvex-Diagnostics-latest.zip"), QStringLiteral("Lumvex-Diagnostics-latest")},
        {QStringLiteral("report 2.v1.zip"), QStringLiteral("report 2.v1")},
        {QStringLiteral("诊断信息.zip"), QStringLiteral("诊断信息")},
        {QStringLiteral("no-extension"), QStringLiteral("no-extension")},
        // Nothing but an extension: the time of writing names it.
        {QStringLiteral(".zip"), QStringLiteral("Lumvex-Diagnostics-20261214-171304")},
        // A name an unpacker would read as a path: no way out of its folder,
        // no separator, no hidden or empty folder.
        {QStringLiteral("...zip"), QStringLiteral("Lumvex-Diagnostics-20261214-171304")},
        {QStringLiteral("..zip"), QStringLiteral("Lumvex-Diagnostics-20261214-171304")},
        {QStringLiteral("  .zip"), QStringLiteral("Lumvex-Diagnostics-20261214-171304")},
        {QStringLiteral("..\\..\\evil.zip"), QStringLiteral("_.._evil")},
        {QStringLiteral("back\\slash.zip"), QStringLiteral("back_slash")},
        {QStringLiteral(".hidden.zip"), QStringLiteral("hidden")},
        {QStringLiteral("tab\tand\nline.zip"), QStringLiteral("tab_and_line")},
        {QStringLiteral(" spaced out. .zip"), QStringLiteral("spaced out")},
        {QStringLiteral("诊断....zip"), QStringLiteral("诊断")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        // Backslash, tab and newline are ordinary characters in a Linux file name, so each row
        // makes one file directly in the directory.
        const QString target = dir.filePath(row.name);
        const auto result = DiagnosticsExporter::writeArchive(target, dir.filePath(QStringLiteral("none")),
                                                              dir.filePath(QStringLiteral("log")), {entry(1)}, written,
                                                              CancellationToken::never(), kPrivacy);
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        const QMap<QString, QByteArray> files = unzip(result.path);
        EXPECT_TRUE(files.contains(row.folder + QStringLiteral("/system-info.txt"))) << files.keys().join(u' ').toStdString();
        // One folder at the top, nothing beside it, and no entry an
        // unpacker could take outside it.
        for (const QString& name : files.keys()) {
            EXPECT_TRUE(name.startsWith(row.folder + QLatin1Char('/'))) << name.toStdString();
            EXPECT_FALSE(name.contains(u'\\')) << name.toStdString();
            // A folder entry such as "mydiag/" splits into "mydiag" and an empty part. That last
            // part is dropped, while an empty part anywhere else still fails the check below.
            QStringList parts = name.split(u'/');
            if (name.endsWith(u'/'))
                parts.removeLast();
            for (const QString& part : parts)
                EXPECT_TRUE(!part.isEmpty() && part != QStringLiteral(".") && part != QStringLiteral(".."))
                    << name.toStdString();
        }
    }
}

TEST(DiagnosticsExporter, AnUnwritableFolderFailsWithItsReasonAndLeavesNothing)
{
    // A process that may override permissions could write into the 0500 folder, and the export
    // would then succeed.
    ASSERT_TRUE(TestSupport::permissionsBind()) << "the test program drops the capabilities that override permissions";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0500);
    // Nothing between the two chmod calls leaves the test early, so the folder is always writable
    // again before the temporary directory is removed.
    const auto result = DiagnosticsExporter::writeArchive(folder + QStringLiteral("/d.zip"), dir.filePath("none"),
                                                          dir.filePath("log"), {}, QDateTime::currentDateTime(),
                                                          CancellationToken::never(), kPrivacy);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    EXPECT_EQ(result.error, SystemErrorText::of(EACCES));
    // The log takes the same reason in English, whatever the window speaks.
    EXPECT_EQ(result.englishError, Localization::inEnglish([] { return SystemErrorText::of(EACCES); }));
    // An empty text would pass the check for Chinese characters below, so it is ruled out first.
    EXPECT_FALSE(result.englishError.isEmpty());
    EXPECT_FALSE(result.englishError.contains(QRegularExpression(QStringLiteral("\\p{Han}"))));
    // Neither the archive nor a partly written temporary file may stay behind.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// An archive that cannot be made says why: the system's reason behind the
// library's failure, memory only when memory ran out.
TEST(DiagnosticsExporter, ArchiveFailuresGiveTheirOwnReason)
{
    // Each row pairs a libzip code with the errno stored beside it. With an errno, that decides
    // the text. Without one, ZIP_ER_MEMORY is read as ENOMEM, and other codes give a general
    // message with the libzip number in it.
    struct Row {
        const char* name;
        int zipCode;
        int systemCode;
        QString reason;
    } rows[] = {
        {"a write on a full disk", ZIP_ER_WRITE, ENOSPC, SystemErrorText::of(ENOSPC)},
        {"a read refused", ZIP_ER_READ, EACCES, SystemErrorText::of(EACCES)},
        {"memory", ZIP_ER_MEMORY, 0, SystemErrorText::of(ENOMEM)},
        {"the library's own", ZIP_ER_INTERNAL, 0, QStringLiteral("无法生成压缩文件（错误 %1）").arg(ZIP_ER_INTERNAL)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        zip_error_t failure;
        zip_error_init(&failure);
        zip_error_set(&failure, row.zipCode, row.systemCode);
        EXPECT_EQ(DiagnosticsExporter::zipReason(&failure), row.reason);
        // Releases whatever libzip allocated for this error, so it has to come after zipReason()
        // has used it.
        zip_error_fini(&failure);
    }
}

TEST(FeedbackMail, LinkEncodesEveryByteOutsideTheSafeSet)
{
    const QString link = FeedbackMail::link(QStringLiteral("help@example.org"), QStringLiteral("1.0 (5)"),
                                            QStringLiteral("Linux 6.1"), QStringLiteral("-"));
    ASSERT_TRUE(link.startsWith(QStringLiteral("mailto:help@example.org?subject=Lumvex%20")));
    // Only the part after the question mark is checked character by character; the address before
    // it keeps its plain @.
    const QString query = link.mid(link.indexOf(QLatin1Char('?')) + 1);
    for (const QChar c : query)
        EXPECT_TRUE(c.unicode() < 128 && c != QLatin1Char(' ') && c != QLatin1Char('\n'));
    // Four newlines come before the dash line. The dash is one character but three UTF-8 bytes, E2
    // 80 94, and each byte is encoded separately.
    EXPECT_TRUE(query.contains(QStringLiteral("%0A%0A%0A%0A%E2%80%94%0A")));
    // The unreadable model line is left out of the body.
    const QString body = FeedbackMail::body(QStringLiteral("1.0 (5)"), QStringLiteral("Linux 6.1"), QStringLiteral("-"));
    // The text ends right after the system line and its newline, so the omitted model leaves no
    // blank line and no lone dash.
    EXPECT_TRUE(body.endsWith(QStringLiteral("\n\nLumvex 1.0 (5)\nLinux 6.1\n")));
}
