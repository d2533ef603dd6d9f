/*
 * Exercises the planning and execution of file transfers against real files created below a test
 * root. Most tests follow one path: write sources and a target folder, let planTransfer settle
 * names and conflicts into a list of items, pass that list to executeTransfer, then check the done
 * and failed lists as well as the bytes on disk. The resolver given to planTransfer decides name
 * conflicts, and an empty one is passed where no conflict is expected. Small tmpfs mounts stand in
 * for other volumes, so a move has to copy and the disk can be full, read-only or without a Trash.
 * Progress callbacks change files or cancel in the middle of a copy, and the undo calls take their
 * input from the done list of an earlier transfer.
 */
#include "Services/FileOperationsFixture.h"

#include "Platform/PosixFile.h"

#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace FileOperations;

namespace {

// Builds a resolver that gives the same answer to every conflict; an empty choice stands for
// giving no answer. The counter is captured as a pointer, so it must outlive the returned
// resolver. It counts how often planning really had to ask.
ConflictResolver always(std::optional<ConflictChoice> choice, int* calls = nullptr)
{
    // The two paths are ignored, so the answer cannot depend on which item is in conflict.
    return [choice, calls](const QString&, const QString&) {
        if (calls)
            ++*calls;
        return choice;
    };
}

// Cuts each planned destination down to its last two path segments, so expectations do not depend
// on where the test root lies: "/root/dst/a.jpg" becomes "dst/a.jpg". Plan order is kept, and the
// tests compare against it.
QStringList destinations(const TransferPlan& plan)
{
    QStringList out;
    for (const auto& item : plan.plan)
        out << item.destination.section(QLatin1Char('/'), -2);
    return out;
}

// Reads the kind out of the error variant. When the variant holds another error type the result is
// Kind(-1), so the null pointer from get_if is not dereferenced.
OperationError::Kind kindOf(const Failure& failure)
{
    const auto* op = std::get_if<OperationError>(&failure.error);
    return op ? op->kind() : OperationError::Kind(-1);
}

} // namespace

// Runs the same three sources through each choice. Both a.jpg and b.jpg meet an existing name
// while c does not, so the resolver must be asked exactly twice whatever it answers.
TEST_F(FileOperationsTest, PlanningSettlesEveryConflictChoice)
{
    const QString a = write(QStringLiteral("src/a.jpg"));
    const QString b = write(QStringLiteral("src/b.jpg"));
    const QString c = write(QStringLiteral("src/c"));
    write(QStringLiteral("dst/a.jpg"));
    write(QStringLiteral("dst/b.jpg"));
    // Occupies the first numbered name, so keeping both must go on counting: b.jpg becomes "b
    // (3).jpg", while a.jpg gets "a (2).jpg".
    write(QStringLiteral("dst/b (2).jpg"));
    const QString dst = mkdir(QStringLiteral("dst"));

    struct Case {
        ConflictChoice choice;
        QStringList expected;
        // Expected replaceExisting flag of the first planned item. With Skip that first item is c,
        // which has no conflict, so the flag is false there too.
        bool replace;
    };
    const Case cases[] = {
        {ConflictChoice::Replace, {QStringLiteral("dst/a.jpg"), QStringLiteral("dst/b.jpg"), QStringLiteral("dst/c")}, true},
        {ConflictChoice::Skip, {QStringLiteral("dst/c")}, false},
        {ConflictChoice::KeepBoth, {QStringLiteral("dst/a (2).jpg"), QStringLiteral("dst/b (3).jpg"), QStringLiteral("dst/c")}, false},
    };
    for (const auto& testCase : cases) {
        int calls = 0;
        const TransferPlan plan = planTransfer({a, b, c}, dst, false, always(testCase.choice, &calls));
        EXPECT_EQ(calls, 2);
        EXPECT_FALSE(plan.cancelled);
        EXPECT_TRUE(plan.failed.empty());
        EXPECT_EQ(destinations(plan), testCase.expected);
        // front() on an empty plan would be undefined, so the flag is read only when something was
        // planned.
        if (!plan.plan.empty()) {
            EXPECT_EQ(plan.plan.front().replaceExisting, testCase.replace);
        }
    }
    // Planning never changes anything on disk.
    EXPECT_EQ(QDir(dst).entryList(QDir::Files).size(), 3);
}

// Covers the cases settled by where the source lies rather than by a simple clash with a file on
// disk: a folder put inside itself, a transfer within one folder, and two sources with the same
// name.
TEST_F(FileOperationsTest, PlanningIntoItselfSameFolderAndDuplicateNames)
{
    const QString folder = mkdir(QStringLiteral("Trip"));
    const QString sub = mkdir(QStringLiteral("Trip/Day 1"));
    // The sibling's path begins with the same characters as the folder's path. A plain text prefix
    // test would take "Trip 2" for something inside "Trip", so the transfer into it must be
    // planned normally.
    const QString sibling = mkdir(QStringLiteral("Trip 2"));
    const QString file = write(QStringLiteral("Trip/a.jpg"));
    const QString other = write(QStringLiteral("other/a.jpg"));
    // A link into the folder must not let it be pasted into itself.
    const QString link = path(QStringLiteral("shortcut"));
    ASSERT_EQ(::symlink(sub.toUtf8().constData(), link.toUtf8().constData()), 0);

    // Tries the folder itself, a child of it, and the symlink that leads to that child. The
    // resolver would accept any conflict, so the refusal cannot come from its answer.
    for (const QString& target : {folder, sub, link}) {
        const TransferPlan plan = planTransfer({folder}, target, false, always(ConflictChoice::KeepBoth));
        ASSERT_EQ(plan.failed.size(), 1u) << target.toStdString();
        EXPECT_EQ(plan.failed[0].description(), QStringLiteral("不能把“Trip”放进它自己里面"));
        EXPECT_TRUE(plan.plan.empty());
    }
    EXPECT_EQ(destinations(planTransfer({folder}, sibling, true, {})), QStringList{QStringLiteral("Trip 2/Trip")});

    // Same folder: a copy gets the copy suffix, a move does nothing.
    const TransferPlan copies = planTransfer({file, file}, folder, false, {});
    EXPECT_EQ(destinations(copies), (QStringList{QStringLiteral("Trip/a - 副本.jpg"), QStringLiteral("Trip/a - 副本 (2).jpg")}));
    const TransferPlan moves = planTransfer({file}, folder, true, {});
    EXPECT_TRUE(moves.plan.empty());
    EXPECT_TRUE(moves.failed.empty());

    // Two sources of one name: the second conflicts with the first's planned
    // place, and replace gives it a numbered name instead.
    const QString dst = mkdir(QStringLiteral("dst"));
    // The target starts empty, so a.jpg from Trip is planned without a question and only a.jpg
    // from other causes one. Replacing there would destroy the item just transferred, hence the
    // numbered name and the cleared flag.
    int calls = 0;
    const TransferPlan twins = planTransfer({file, other}, dst, false, always(ConflictChoice::Replace, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(destinations(twins), (QStringList{QStringLiteral("dst/a.jpg"), QStringLiteral("dst/a (2).jpg")}));
    EXPECT_FALSE(twins.plan[1].replaceExisting);
}

// All five sources conflict. The first two answers keep both files, the third is empty, and
// planning must stop there: the counter stays at 3 and the two items already settled remain in the
// plan.
TEST_F(FileOperationsTest, ResolverThatAnswersNothingCancelsThePlan)
{
    QStringList sources;
    const QString dst = mkdir(QStringLiteral("dst"));
    for (int i = 1; i <= 5; ++i) {
        sources << write(QStringLiteral("src/%1.jpg").arg(i));
        write(QStringLiteral("dst/%1.jpg").arg(i));
    }
    int calls = 0;
    // The counter is raised before the comparison, so the third question is the one left without
    // an answer.
    const TransferPlan plan = planTransfer(sources, dst, true, [&](const QString&, const QString&) {
        return ++calls == 3 ? std::nullopt : std::optional(ConflictChoice::KeepBoth);
    });
    EXPECT_TRUE(plan.cancelled);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(plan.plan.size(), 2u);
}

TEST_F(FileOperationsTest, CopyMoveAndReplaceThroughTheTrash)
{
    const QString a = write(QStringLiteral("src/a.jpg"), "new A");
    const QString b = write(QStringLiteral("src/b.jpg"), "B");
    const QString album = write(QStringLiteral("src/album/1.png"), "one");
    const QString dst = mkdir(QStringLiteral("dst"));
    const QString oldA = write(QStringLiteral("dst/a.jpg"), "old A");

    const TransferPlan plan = planTransfer({a, b, path(QStringLiteral("src/album"))}, dst, true,
                                           always(ConflictChoice::Replace));
    const TransferResult result = executeTransfer(plan.plan, true, std::nullopt);
    // The streamed text is evaluated only when the assertion fails, so failed[0] is not read from
    // an empty list.
    ASSERT_TRUE(result.failed.empty()) << result.failed[0].description().toStdString();
    ASSERT_EQ(result.done.size(), 3u);
    for (const auto& item : result.done) {
        // Source and target share a volume here, so the items are moved without a copy. No source
        // is left over to trash or delete, which is why both other fields must be unset.
        EXPECT_TRUE(item.movedDirectly);
        EXPECT_FALSE(item.sourceInTrash);
        EXPECT_FALSE(item.sourceDeleted);
    }
    EXPECT_EQ(read(oldA), "new A");
    // Must be an ASSERT, because the following lines dereference the optional. It records where
    // the old a.jpg came from and where it now lies in the Trash.
    ASSERT_TRUE(result.done[0].replaced);
    EXPECT_EQ(result.done[0].replaced->original, oldA);
    EXPECT_EQ(read(result.done[0].replaced->trashed), "old A");
    EXPECT_FALSE(exists(album));
    EXPECT_EQ(read(path(QStringLiteral("dst/album/1.png"))), "one");

    // Undo: move back, then put the replaced item back.
    const PutBackResult back = moveBack(result.done);
    EXPECT_EQ(back.restored.size(), 3);
    EXPECT_EQ(read(a), "new A");
    EXPECT_EQ(putBack({*result.done[0].replaced}).restored, QStringList{oldA});
    EXPECT_EQ(read(oldA), "old A");

    // A copy leaves the source and records nothing as moved.
    const TransferResult copied = executeTransfer(planTransfer({b}, dst, false, {}).plan, false, std::nullopt);
    ASSERT_EQ(copied.done.size(), 1u);
    EXPECT_FALSE(copied.done[0].movedDirectly);
    EXPECT_EQ(read(b), "B");
    EXPECT_EQ(read(path(QStringLiteral("dst/b.jpg"))), "B");
}

// Undoing a move must give way to a file created at the source's old path in the meantime. The
// newer file stays, the moved one remains at its destination, and the clash is reported as a
// failure.
TEST_F(FileOperationsTest, MoveBackNeverOverwritesARetakenName)
{
    const QString a = write(QStringLiteral("src/a.jpg"), "A");
    const QString dst = mkdir(QStringLiteral("dst"));
    const TransferResult result = executeTransfer(planTransfer({a}, dst, true, {}).plan, true, std::nullopt);
    ASSERT_EQ(result.done.size(), 1u);
    write(QStringLiteral("src/a.jpg"), "newer");
    const PutBackResult back = moveBack(result.done);
    ASSERT_EQ(back.failed.size(), 1u);
    EXPECT_EQ(back.failed[0].description(), QStringLiteral("已存在同名项目“a.jpg”"));
    EXPECT_EQ(read(a), "newer");
    EXPECT_EQ(read(path(QStringLiteral("dst/a.jpg"))), "A");
}

// The name is free while planning but occupied before execution starts. The item has no permission
// to replace, so both a move and a copy must fail without touching either file.
TEST_F(FileOperationsTest, NameTakenBetweenPlanningAndExecution)
{
    const QString a = write(QStringLiteral("src/a.jpg"), "mine");
    const QString dst = mkdir(QStringLiteral("dst"));
    for (bool move : {true, false}) {
        const TransferPlan plan = planTransfer({a}, dst, move, {});
        ASSERT_EQ(plan.plan.size(), 1u);
        const QString theirs = write(QStringLiteral("dst/a.jpg"), "theirs");
        const TransferResult result = executeTransfer(plan.plan, move, std::nullopt);
        EXPECT_TRUE(result.done.empty());
        ASSERT_EQ(result.failed.size(), 1u);
        // Their file is not a leftover of ours.
        EXPECT_EQ(result.failed[0].description(),
                  QStringLiteral("已存在同名项目“a.jpg”。原件“a.jpg”保持原样，没有被移动或删除"));
        EXPECT_EQ(read(theirs), "theirs");
        EXPECT_EQ(read(a), "mine");
        // Frees the name again, since the second pass plans with an empty resolver and must find
        // no conflict.
        QFile::remove(theirs);
    }
}

// Here the name is taken after bytes have begun to flow, unlike a name already occupied at the
// start of execution, which is reported as a failure. The finished copy is kept under a numbered
// name and the intruding file survives.
TEST_F(FileOperationsTest, NameTakenWhileCopyingGoesInUnderTheNextFreeName)
{
    TmpfsMount volume(path(QStringLiteral("usb")), "size=8m");
    const QString file = write(QStringLiteral("src/a.jpg"), QByteArray(1 << 20, 'a'));
    write(QStringLiteral("src/trip/1.jpg"), "1");
    mkdir(QStringLiteral("dst"));
    struct Case {
        const char* what;
        QString source;
        QString folder;
        bool move;
    };
    std::vector<Case> cases{{"file copy", file, path(QStringLiteral("dst")), false},
                            {"folder copy", path(QStringLiteral("src/trip")), path(QStringLiteral("dst")), false}};
    // The move case is only added when the mount works. It needs a second volume, because a move
    // within one volume does not go through a copy and would give the callback no bytes to react
    // to.
    if (volume.ok())
        cases.push_back({"move across volumes", file, volume.path(), true});
    for (const Case& c : cases) {
        // Read before the transfer, since a successful move removes the source. For the folder
        // case the content is taken from the single file inside it.
        const QString before = read(c.source + (c.source == file ? QString() : QStringLiteral("/1.jpg")));
        const TransferPlan plan = planTransfer({c.source}, c.folder, c.move, {});
        ASSERT_EQ(plan.plan.size(), 1u) << c.what;
        const QString planned = plan.plan[0].destination;
        bool taken = false;
        const TransferResult result = executeTransfer(plan.plan, c.move, std::nullopt, CancellationToken::never(),
                                                      [&](const TransferProgress& p) {
                                                          // Acts only on the first report with copied bytes,
                                                          // which shows that the copy is under way. Without
                                                          // the flag, later reports would write the file
                                                          // again.
                                                          if (p.bytesCopied > 0 && !taken) {
                                                              taken = true;
                                                              // write() takes a path relative to the test root, so
                                                              // the root and the slash after it are cut off. For
                                                              // the folder case this puts a plain file where the
                                                              // folder was meant to go.
                                                              write(planned.mid(m_root.size() + 1), "theirs");
                                                          }
                                                      });
        ASSERT_TRUE(result.failed.empty()) << c.what;
        ASSERT_EQ(result.done.size(), 1u) << c.what;
        const QString numbered = PosixFile::parentOf(planned) + QLatin1Char('/')
            + (c.source == file ? QStringLiteral("a (2).jpg") : QStringLiteral("trip (2)"));
        EXPECT_EQ(result.done[0].destination, numbered) << c.what;
        EXPECT_EQ(read(planned), "theirs") << c.what;
        EXPECT_EQ(read(numbered + (c.source == file ? QString() : QStringLiteral("/1.jpg"))), before) << c.what;
        // A copy leaves its source and a move does not, even when the move ended under another
        // name.
        EXPECT_EQ(exists(c.source), !c.move) << c.what;
        PosixFile::removeTree(planned);
        PosixFile::removeTree(numbered);
    }
}

// Checks two ways for the target to refuse: the existing item cannot be trashed, or the folder
// cannot be written at all. In both the source and the existing file must keep their contents.
TEST_F(FileOperationsTest, ReplaceThatCannotTrashTheExistingItemChangesNothing)
{
    // A volume without a usable Trash: the copy is made, but the item in the
    // way cannot go, so the copy is dropped and nothing changes.
    TmpfsMount volume(path(QStringLiteral("vol")));
    REQUIRE_TMPFS(volume);
    const QString existing = write(QStringLiteral("vol/a.jpg"), "existing");
    volume.removeTrash();
    // Taken after the Trash was made unusable, so whatever that step leaves behind belongs to the
    // baseline. Hidden entries are included to catch a leftover temporary.
    const QStringList before = QDir(volume.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString a = write(QStringLiteral("src/a.jpg"), "source");
    for (bool move : {true, false}) {
        const TransferPlan plan = planTransfer({a}, volume.path(), move, always(ConflictChoice::Replace));
        // deleteOriginal only concerns a source that cannot be trashed. It must not be read as
        // leave to delete the item standing in the way.
        const TransferResult result = executeTransfer(plan.plan, move, NoTrashMoveMode::deleteOriginal);
        ASSERT_EQ(result.failed.size(), 1u);
        EXPECT_EQ(result.failed[0].description(),
                  QStringLiteral("目标位置的“a.jpg”没能移到废纸篓，所以没有替换（不会覆盖已有文件）"));
        EXPECT_EQ(read(existing), "existing");
        EXPECT_EQ(read(a), "source");
        EXPECT_EQ(QDir(volume.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    // A read-only target folder refuses the copy itself, replacing or not.
    TmpfsMount readOnly(path(QStringLiteral("ro")));
    REQUIRE_TMPFS(readOnly);
    // Has to be written before the volume turns read-only.
    const QString kept = write(QStringLiteral("ro/a.jpg"), "existing");
    ASSERT_TRUE(readOnly.makeReadOnly());
    const QString b = write(QStringLiteral("src/b.jpg"), "B");
    // a.jpg conflicts with the kept file and is planned as a replacement; b.jpg has a free name,
    // so its Skip answer is not used and the item still reaches execution.
    for (const auto& [source, choice] : {std::pair{a, ConflictChoice::Replace}, std::pair{b, ConflictChoice::Skip}}) {
        const TransferResult refused =
            executeTransfer(planTransfer({source}, readOnly.path(), true, always(choice)).plan, true, std::nullopt);
        ASSERT_EQ(refused.failed.size(), 1u);
        EXPECT_TRUE(refused.failed[0].description().startsWith(QStringLiteral("目标位置拒绝写入（")))
            << refused.failed[0].description().toStdString();
    }
    EXPECT_EQ(read(kept), "existing");
    EXPECT_EQ(read(a), "source");
    EXPECT_EQ(read(b), "B");
}

// Moving Trip/Trip up one level collides with the outer Trip, which contains the source. Trashing
// the outer folder to make room would take the source along, so execution must refuse although
// planning accepted the item.
TEST_F(FileOperationsTest, ReplacingAFolderThatHoldsTheSourceIsRefused)
{
    const QString inner = write(QStringLiteral("Trip/Trip/x.jpg"), "X");
    const QString source = path(QStringLiteral("Trip/Trip"));
    const TransferPlan plan = planTransfer({source}, m_root, true, always(ConflictChoice::Replace));
    ASSERT_EQ(plan.plan.size(), 1u);
    const TransferResult result = executeTransfer(plan.plan, true, std::nullopt);
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(kindOf(result.failed[0]), OperationError::Kind::ReplaceFailed);
    EXPECT_EQ(read(inner), "X");
}

// A move between volumes is a copy followed by trashing the source. Both directions are run
// because the Trash used depends on where the source lies: the home Trash for the first, a .Trash-
// folder on the mounted volume for the second.
TEST_F(FileOperationsTest, MoveAcrossVolumesTrashesTheSourceAfterTheCopy)
{
    TmpfsMount volume(path(QStringLiteral("usb")), "size=8m");
    REQUIRE_TMPFS(volume);
    const QString home = write(QStringLiteral("src/a.jpg"), "from home");
    const QString usb = write(QStringLiteral("usb/b.jpg"), "from usb");
    const QString dst = mkdir(QStringLiteral("dst"));

    const TransferResult out = executeTransfer(planTransfer({home}, volume.path(), true, {}).plan, true, std::nullopt);
    ASSERT_EQ(out.done.size(), 1u);
    ASSERT_TRUE(out.failed.empty());
    EXPECT_FALSE(out.done[0].movedDirectly);
    // Asserted before the dereferences below; a set value means that the source still exists in a
    // Trash and can be brought back.
    ASSERT_TRUE(out.done[0].sourceInTrash);
    EXPECT_TRUE(out.done[0].sourceInTrash->startsWith(homeTrash()));
    EXPECT_EQ(read(*out.done[0].sourceInTrash), "from home");
    EXPECT_EQ(read(volume.path() + QStringLiteral("/a.jpg")), "from home");

    const TransferResult in = executeTransfer(planTransfer({usb}, dst, true, {}).plan, true, std::nullopt);
    ASSERT_EQ(in.done.size(), 1u);
    ASSERT_TRUE(in.done[0].sourceInTrash);
    EXPECT_TRUE(in.done[0].sourceInTrash->startsWith(volume.path() + QStringLiteral("/.Trash-")));
    EXPECT_EQ(read(dst + QStringLiteral("/b.jpg")), "from usb");

    // Undo of such a move: the source comes back from its trash.
    restoreFromTrash(*in.done[0].sourceInTrash, usb);
    EXPECT_EQ(read(usb), "from usb");
}

// A pasted copy and a move that has to copy keep the source's modification
// time and permission bits, as the file manager's copy does.
TEST_F(FileOperationsTest, CopiesKeepTheSourcesTimeAndPermissionBits)
{
    TmpfsMount volume(path(QStringLiteral("usb")), "size=8m");
    REQUIRE_TMPFS(volume);
    // A fixed time far in the past, so a copy stamped with the current time cannot pass by chance.
    const timespec taken{1454500000, 0};
    const QString dst = mkdir(QStringLiteral("dst"));
    struct Row {
        const char* name;
        QString folder;
        bool move;
    };
    // The first row is a copy within one volume; the second is a move onto the mount, which forces
    // a copy as well. Both therefore expect movedDirectly to be false.
    const QList<Row> rows{
        {"pasted.jpg", dst, false},
        {"moved.jpg", volume.path(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString source = write(QStringLiteral("src/") + QString::fromUtf8(row.name), "photo");
        ::chmod(QFile::encodeName(source).constData(), 0640);
        // utimensat takes the access time first and the modification time second. The call has to
        // follow the write, which would otherwise set a new modification time.
        const timespec times[2] = {taken, taken};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0), 0);
        const TransferResult out = executeTransfer(planTransfer({source}, row.folder, row.move, {}).plan, row.move,
                                                   std::nullopt);
        ASSERT_EQ(out.done.size(), 1u);
        EXPECT_FALSE(out.done[0].movedDirectly);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(row.folder + QLatin1Char('/') + QString::fromUtf8(row.name)).constData(), &st),
                  0);
        EXPECT_EQ(st.st_mtim.tv_sec, taken.tv_sec);
        // The mask removes the file type bits from st_mode and leaves the permission, set-id and
        // sticky bits to compare.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
}

// The copy succeeds in all three cases; what differs is the fate of the original. With no mode it
// stays and is reported, with deleteOriginal it is removed, and with backupToLocalTrash it ends up
// in the home Trash.
TEST_F(FileOperationsTest, MoveFromAVolumeWithoutTrashFollowsTheMode)
{
    TmpfsMount volume(path(QStringLiteral("net")), "size=8m");
    REQUIRE_TMPFS(volume);
    volume.removeTrash();
    const QString dst = mkdir(QStringLiteral("dst"));
    struct Case {
        std::optional<NoTrashMoveMode> mode;
        const char* name;
    };
    const Case cases[] = {{std::nullopt, "none"}, {NoTrashMoveMode::deleteOriginal, "delete"},
                          {NoTrashMoveMode::backupToLocalTrash, "backup"}};
    for (const auto& c : cases) {
        // The case name doubles as the folder name, so it reappears in the failure text and in the
        // path of the backup. It also keeps the three destinations apart in dst.
        const QString folder = QStringLiteral("net/") + QLatin1String(c.name);
        const QString source = mkdir(folder);
        write(folder + QStringLiteral("/1.jpg"), "one");
        write(folder + QStringLiteral("/sub/2.jpg"), "two");
        const TransferResult result = executeTransfer(planTransfer({source}, dst, true, {}).plan, true, c.mode);
        ASSERT_EQ(result.done.size(), 1u) << c.name;
        const auto& item = result.done[0];
        EXPECT_EQ(read(item.destination + QStringLiteral("/sub/2.jpg")), "two");
        if (!c.mode) {
            // The item counts as done and failed at once: its copy is complete, but the original
            // could not be removed.
            ASSERT_EQ(result.failed.size(), 1u);
            EXPECT_EQ(result.failed[0].description(),
                      QStringLiteral("已复制到目标位置，但原件“none”没能移到废纸篓（所在磁盘可能没有废纸篓），原件保持原样"));
            EXPECT_EQ(read(source + QStringLiteral("/sub/2.jpg")), "two");
            EXPECT_FALSE(item.sourceInTrash);
            EXPECT_FALSE(item.sourceDeleted);
        } else if (*c.mode == NoTrashMoveMode::deleteOriginal) {
            EXPECT_TRUE(result.failed.empty());
            EXPECT_TRUE(item.sourceDeleted);
            EXPECT_FALSE(exists(source));
        } else {
            EXPECT_TRUE(result.failed.empty());
            ASSERT_TRUE(item.sourceInTrash);
            EXPECT_EQ(*item.sourceInTrash, homeTrash() + QStringLiteral("/files/backup"));
            EXPECT_EQ(read(*item.sourceInTrash + QStringLiteral("/sub/2.jpg")), "two");
            // The backup also needs its info record, as a normally trashed item has.
            EXPECT_TRUE(exists(homeTrash() + QStringLiteral("/info/backup.trashinfo")));
            EXPECT_FALSE(exists(source));
        }
    }
}

// The fallback modes apply to a volume without a Trash. A refusal for another reason must leave
// the original in place under each mode, including the one that deletes.
TEST_F(FileOperationsTest, FailedTrashOfASourceOnAVolumeWithATrashNeverDeletesIt)
{
    // A trash that refuses one item for another reason than a missing Trash.
    class RefusingTrash : public FreedesktopTrash {
    public:
        using FreedesktopTrash::FreedesktopTrash;
        QString refused;
        // Fails with EBUSY for the one chosen path and hands other paths to the real
        // implementation.
        Result moveToTrash(const QString& p) override
        {
            if (p == refused)
                return Result{QString(), EBUSY, false};
            return FreedesktopTrash::moveToTrash(p);
        }
    };
    TmpfsMount volume(path(QStringLiteral("usb")));
    REQUIRE_TMPFS(volume);
    auto bin = std::make_shared<RefusingTrash>();
    const QString source = write(QStringLiteral("src/a.jpg"), "A");
    bin->refused = source;
    setTrash(bin);
    for (auto mode : EnumCases<NoTrashMoveMode>::all) {
        // Removes the copy left by the previous mode. Otherwise the name would conflict in the
        // next plan, which has no resolver. On the first pass there is nothing to remove.
        QFile::remove(volume.path() + QStringLiteral("/a.jpg"));
        const TransferResult result = executeTransfer(planTransfer({source}, volume.path(), true, {}).plan, true, mode);
        ASSERT_EQ(result.failed.size(), 1u);
        EXPECT_EQ(kindOf(result.failed[0]), OperationError::Kind::OriginalNotTrashed);
        EXPECT_EQ(read(source), "A");
        EXPECT_FALSE(result.done.at(0).sourceDeleted);
    }
}

// A 3 MiB source cannot fit on a 2 MiB volume, so the copy breaks off partway. The mode would
// allow deleting the source and the plan allows replacing the old file, yet neither may happen
// without a complete copy.
TEST_F(FileOperationsTest, DiskFullKeepsSourceAndTheItemItWasToReplace)
{
    TmpfsMount volume(path(QStringLiteral("small")), "size=2m");
    REQUIRE_TMPFS(volume);
    const QString existing = write(QStringLiteral("small/big.bin"), "the old one");
    const QByteArray big(3 * 1024 * 1024, 'z');
    const QString source = write(QStringLiteral("src/big.bin"), big);

    const TransferPlan plan = planTransfer({source}, volume.path(), true, always(ConflictChoice::Replace));
    const TransferResult result = executeTransfer(plan.plan, true, NoTrashMoveMode::deleteOriginal);
    EXPECT_TRUE(result.done.empty());
    ASSERT_EQ(result.failed.size(), 1u);
    const auto* error = std::get_if<OperationError>(&result.failed[0].error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), OperationError::Kind::TransferFailed);
    EXPECT_EQ(error->reason(), QStringLiteral("目标磁盘空间不足"));
    // The partial copy was only ever our temporary, and the item it was to
    // replace goes to the Trash only once a copy is whole: it never moved.
    EXPECT_FALSE(error->leftover());
    EXPECT_FALSE(error->replacedInTrash());
    // A blank line would separate a further paragraph in the message; with no leftover and nothing
    // in the Trash there is none to add.
    EXPECT_EQ(error->errorDescription().count(QStringLiteral("\n\n")), 0);
    EXPECT_EQ(read(source), big);
    EXPECT_EQ(read(existing), "the old one");
    // Hidden entries are listed too, so a leftover temporary or a new .Trash- folder would show
    // up.
    EXPECT_EQ(QDir(volume.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("big.bin")});
}

// A replacement whose source does not exist when it is carried out. The failure must be reported
// and the item at the destination must still hold its old content.
TEST_F(FileOperationsTest, FailedCopyPutsTheReplacedItemBack)
{
    const QString existing = write(QStringLiteral("dst/a.jpg"), "old");
    const QString source = path(QStringLiteral("src/a.jpg"));
    mkdir(QStringLiteral("src"));
    // Planned while the source existed; gone when its turn comes.
    const std::vector<TransferPlanItem> plan{{source, existing, true}};
    const TransferResult result = executeTransfer(plan, false, std::nullopt);
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0].description(),
              QStringLiteral("找不到要复制的项目，可能已被移动或删除。原件“a.jpg”保持原样，没有被移动或删除"));
    EXPECT_EQ(read(existing), "old");
}

// The first item loses its source during the copy and the second is intact. One failure must be
// recorded, and the run must continue with z.jpg.
TEST_F(FileOperationsTest, SourceVanishingMidTransferIsReportedAndOthersGoOn)
{
    const QString folder = mkdir(QStringLiteral("src/shoot"));
    for (int i = 0; i < 4; ++i)
        write(QStringLiteral("src/shoot/%1.raw").arg(i), QByteArray(3 << 20, char('a' + i)));
    const QString later = write(QStringLiteral("src/z.jpg"), "Z");
    const QString dst = mkdir(QStringLiteral("dst"));
    const TransferPlan plan = planTransfer({folder, later}, dst, true, {});

    // Another program empties the folder while its first file is copied.
    TmpfsMount volume(path(QStringLiteral("dst")), "size=64m");
    REQUIRE_TMPFS(volume);
    bool removed = false;
    const TransferResult result = executeTransfer(plan.plan, true, std::nullopt, CancellationToken::never(),
                                                  [&](const TransferProgress& p) {
                                                      // Runs once, at the first copied bytes. All four
                                                      // files go before the rmdir, which only succeeds on
                                                      // an empty folder, and files 1 to 3 are then missing
                                                      // when their turn comes.
                                                      if (p.bytesCopied > 0 && !removed) {
                                                          removed = true;
                                                          for (int i = 0; i < 4; ++i)
                                                              QFile::remove(path(QStringLiteral("src/shoot/%1.raw").arg(i)));
                                                          QDir(folder).rmdir(folder);
                                                      }
                                                  });
    ASSERT_EQ(result.failed.size(), 1u);
    const auto* error = std::get_if<OperationError>(&result.failed[0].error);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->leftover());
    ASSERT_EQ(result.done.size(), 1u);
    EXPECT_EQ(read(dst + QStringLiteral("/z.jpg")), "Z");
    // No half folder under the real name, and our temporary is gone.
    EXPECT_EQ(QDir(dst).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("z.jpg")});
}

// Cancelling during the first copy abandons that copy and reports it as failed. The second item is
// not started, so it appears in neither list and both sources stay.
TEST_F(FileOperationsTest, CancelStopsAfterTheCurrentItem)
{
    // The volume has room for the 20 MiB file, so the failure can only come from the cancellation
    // and not from a full disk.
    TmpfsMount volume(path(QStringLiteral("dst")), "size=32m");
    REQUIRE_TMPFS(volume);
    const QString a = write(QStringLiteral("src/a.bin"), QByteArray(20 << 20, 'a'));
    const QString b = write(QStringLiteral("src/b.bin"), "b");
    CancellationToken token;
    const TransferResult result = executeTransfer(planTransfer({a, b}, volume.path(), true, {}).plan, true,
                                                  std::nullopt, token, [&](const TransferProgress& p) {
                                                      if (p.bytesCopied > 0)
                                                          token.cancel();
                                                  });
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.done.empty());
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(read(a).size(), 20 << 20);
    EXPECT_EQ(read(b), "b");
    // The cancelled copy took its temporary with it.
    EXPECT_TRUE(QDir(volume.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}
