// The rename run on real files: collisions in each mode, names that try to leave their folder,
// names too long, dates kept, dry runs, and moves to another file system.
#include "tools/BatchRename.h"
#include "platform/FileDates.h"
#include "platform/Workspace.h"
#include "tests/support/TestSupport.h"
#include "tools/NoReplaceMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using namespace tools;

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
using testsupport::fileHash;

namespace {

// The ASSERT leaves only this helper, so a test goes on after a failed open with the failure
// recorded. WriteOnly truncates, so an existing file loses its old content.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Hidden entries are included so that a leftover temporary file would show up in the exact
// comparisons; folders are left out. Expected lists must follow the name order: a blank sorts
// before a dot, so "Trip 3.mov" comes ahead of "Trip.mov".
QStringList namesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Gives each test a fresh tree with two sibling folders: media holds the files to rename, storage
// receives template collisions. Both lie under one temporary folder, which is deleted with the
// fixture.
class BatchRenameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        media = dir.filePath(QStringLiteral("media"));
        storage = dir.filePath(QStringLiteral("storage"));
        QDir().mkpath(media);
        QDir().mkpath(storage);
    }

    // A file in the media folder with its name as content, and its record.
    RenameSource file(const QString &name) {
        // The name doubles as the content, so a test can tell after the run which original ended
        // up under which new name.
        const QString path = media + u'/' + name;
        writeFile(path, name.toUtf8());
        RenameSource s;
        s.filePath = path;
        s.fileName = name;
        return s;
    }

    RenameRequest request(QList<RenameSource> sources, RenameOptions options) {
        RenameRequest r;
        r.sources = std::move(sources);
        r.options = std::move(options);
        r.storageLocation = storage;
        return r;
    }

    static RenameOptions custom(const QString &text) {
        RenameOptions o;
        o.mode = RenameMode::CustomText;
        o.customText = text;
        return o;
    }
    static RenameOptions byTemplate(const QString &text) {
        RenameOptions o;
        o.mode = RenameMode::Template;
        o.nameTemplate = text;
        return o;
    }

    QTemporaryDir dir;
    QString media, storage;
};

} // namespace

// The second choice is built from the file's position in the run plus one, not from the lowest
// free number. a.mov is first and gets "Trip.mov"; b.mov is second, finds that taken and gets 2 +
// 1 = 3, so no "Trip 2.mov" appears.
TEST_F(BatchRenameTest, CustomTextCollisionTakesTheNextNumberInTheSameFolder) {
    RenameRequest r = request({file("a.mov"), file("b.mov")}, custom(QStringLiteral("Trip")));
    const RenameReport report = renameFiles(r);
    EXPECT_EQ(report.renamed, 2);
    EXPECT_EQ(report.failed, 0);
    EXPECT_EQ(namesIn(media), (QStringList{"Trip 3.mov", "Trip.mov"}));
    QFile first(media + "/Trip.mov"), second(media + "/Trip 3.mov");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "a.mov");
    EXPECT_EQ(second.readAll(), "b.mov");
    ASSERT_EQ(report.outcomes.size(), 2);
    EXPECT_EQ(report.outcomes[1].oldPath, media + "/b.mov");
    EXPECT_EQ(report.outcomes[1].newPath, media + "/Trip 3.mov");
    EXPECT_EQ(report.outcomes[1].newName(), QStringLiteral("Trip 3.mov"));
}

// A custom text has just two candidates per file. For the first source they are "Trip.mov" and
// "Trip 2.mov" (1 + 1); with both present the file fails instead of counting on to 3.
TEST_F(BatchRenameTest, BothNamesTakenFailsAndReplacesNothing) {
    writeFile(media + "/Trip.mov", "first");
    writeFile(media + "/Trip 2.mov", "second");
    const QByteArray before1 = fileHash(media + "/Trip.mov"),
                     before2 = fileHash(media + "/Trip 2.mov");
    RenameRequest r = request({file("a.mov")}, custom(QStringLiteral("Trip")));
    QList<RenameOutcome> seen;
    const RenameReport report = renameFiles(r, [&](const RenameOutcome &o) { seen << o; });
    EXPECT_EQ(report.renamed, 0);
    EXPECT_EQ(report.failed, 1);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_FALSE(seen[0].succeeded());
    EXPECT_TRUE(seen[0].newPath.isEmpty());
    EXPECT_TRUE(seen[0].error.contains("already exist")) << seen[0].error.toStdString();
    EXPECT_EQ(namesIn(media), (QStringList{"Trip 2.mov", "Trip.mov", "a.mov"}));
    EXPECT_EQ(fileHash(media + "/Trip.mov"), before1);
    EXPECT_EQ(fileHash(media + "/Trip 2.mov"), before2);
}

TEST_F(BatchRenameTest, TemplateCollisionMovesIntoTheStorageLocationUnderItsNumber) {
    // The default template names each file after itself, which counts as taken.
    RenameRequest r =
        request({file("a.mp4"), file("b.mp4")}, byTemplate(QStringLiteral("{Existing File Name}")));
    // In this mode the collision number is the position itself, without the added one: a.mp4 is
    // first and becomes "a 1.mp4", b.mp4 is second and becomes "b 2.mp4".
    const RenameReport report = renameFiles(r);
    EXPECT_EQ(report.renamed, 2);
    EXPECT_TRUE(namesIn(media).isEmpty());
    EXPECT_EQ(namesIn(storage), (QStringList{"a 1.mp4", "b 2.mp4"}));

    // With the storage name taken as well, the file stays and the run says so.
    writeFile(storage + "/c 1.mp4", "kept");
    // A new run counts from 1 again, so c.mp4 aims at "c 1.mp4", the name just occupied.
    const RenameReport second =
        renameFiles(request({file("c.mp4")}, byTemplate(QStringLiteral("{Existing File Name}"))));
    EXPECT_EQ(second.failed, 1);
    EXPECT_TRUE(QFileInfo::exists(media + "/c.mp4"));
    QFile kept(storage + "/c 1.mp4");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
}

// Slashes are dropped from a title, so "../../escape" turns into the plain name "....escape". A
// title of ".." has no slash to drop and becomes "_" instead.
TEST_F(BatchRenameTest, PathLikeTitlesStayInTheirFolder) {
    RenameSource climber = file("a.mov");
    climber.title = QStringLiteral("../../escape");
    RenameSource parent = file("b.mov");
    parent.title = QStringLiteral("..");
    const RenameReport report =
        renameFiles(request({climber, parent}, byTemplate(QStringLiteral("{Title}"))));
    EXPECT_EQ(report.renamed, 2);
    EXPECT_EQ(namesIn(media), (QStringList{"....escape.mov", "_.mov"}));
    EXPECT_EQ(namesIn(dir.path()), QStringList());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(dir.path()).absolutePath() + "/escape.mov"));
}

TEST_F(BatchRenameTest, NamesTooLongForTheFileSystemAreReported) {
    // Counted in characters the name would fit the usual limit of 255, but Linux file systems
    // commonly count bytes, and the encoded length goes over it.
    const QString longText(200, u'\u00e9'); // 400 bytes in UTF-8
    const RenameReport report = renameFiles(request({file("a.mov")}, custom(longText)));
    ASSERT_EQ(report.failed, 1);
    EXPECT_TRUE(report.outcomes[0].error.contains("too long"))
        << report.outcomes[0].error.toStdString();
    EXPECT_EQ(namesIn(media), QStringList{"a.mov"});
}

TEST_F(BatchRenameTest, AFileWithoutExtensionGetsNoTrailingDot) {
    const RenameReport report =
        renameFiles(request({file("notes")}, custom(QStringLiteral("Memo"))));
    EXPECT_EQ(report.renamed, 1);
    EXPECT_EQ(namesIn(media), QStringList{"Memo"});
}

TEST_F(BatchRenameTest, DatesAndAttributesStayWithTheFile) {
    RenameSource source = file("a.mov");
    const QDateTime created(QDate(2015, 3, 4), QTime(5, 6, 7), QTimeZone::utc());
    const QDateTime modified(QDate(2016, 7, 8), QTime(9, 10, 11), QTimeZone::utc());
    // The result is kept, not asserted, because some file systems cannot store a creation date;
    // that check is then left out below. Dates are set after the content, as a later write would
    // renew the modification time.
    const bool attributes = FileDates::setCreationDate(source.filePath, created);
    ASSERT_TRUE(FileDates::setModificationDate(source.filePath, modified));
    const RenameReport report = renameFiles(request({source}, custom(QStringLiteral("Trip"))));
    ASSERT_EQ(report.renamed, 1);
    const QString moved = media + "/Trip.mov";
    EXPECT_EQ(FileDates::modificationDate(moved), modified);
    if (attributes) {
        EXPECT_EQ(FileDates::creationDate(moved), created);
    }
}

// The plan has to count names it has itself handed out. During the dry run no Trip.mov exists on
// disk, yet b.mov must already be planned as "Trip 3.mov", or the comparison with the real run
// fails.
TEST_F(BatchRenameTest, ADryRunMovesNothingAndPlansWhatARunWouldDo) {
    RenameRequest r =
        request({file("a.mov"), file("b.mov"), file("c.mov")}, custom(QStringLiteral("Trip")));
    r.dryRun = true;
    auto workspace = std::make_shared<RecordingWorkspace>();
    r.workspace = workspace;
    const RenameReport planned = renameFiles(r);
    EXPECT_EQ(namesIn(media), (QStringList{"a.mov", "b.mov", "c.mov"}));
    EXPECT_TRUE(workspace->reveals().isEmpty());

    r.dryRun = false;
    const RenameReport done = renameFiles(r);
    ASSERT_EQ(planned.outcomes.size(), done.outcomes.size());
    for (qsizetype i = 0; i < done.outcomes.size(); ++i) {
        EXPECT_EQ(planned.outcomes[i].newPath, done.outcomes[i].newPath) << i;
        EXPECT_EQ(planned.outcomes[i].error, done.outcomes[i].error) << i;
    }
    // Trip.mov, then Trip 3.mov; the third finds Trip.mov taken and Trip 4.mov free.
    EXPECT_EQ(namesIn(media), (QStringList{"Trip 3.mov", "Trip 4.mov", "Trip.mov"}));
    // The first renamed file is revealed, once, rooted at the storage location.
    ASSERT_EQ(workspace->reveals().size(), 1);
    EXPECT_EQ(workspace->reveals()[0].path, media + "/Trip.mov");
    EXPECT_EQ(workspace->reveals()[0].rootFolder, storage);
}

// The callback runs after one file is finished and before the next starts, so setting the flag
// there lets a.mov complete and leaves b.mov untouched.
TEST_F(BatchRenameTest, ACancelledRunStopsBeforeTheNextFile) {
    std::atomic_bool cancel{false};
    const RenameReport report = renameFiles(
        request({file("a.mov"), file("b.mov")}, custom(QStringLiteral("Trip"))),
        [&](const RenameOutcome &) { cancel = true; }, &cancel);
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.outcomes.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(media + "/b.mov"));
}

// Calls the move directly, without the choice of names. An occupied target has its own status
// apart from Failed, so a caller can tell a collision from a missing source.
TEST_F(BatchRenameTest, AMoveNeverReplacesAFile) {
    writeFile(media + "/a.mov", "a");
    writeFile(media + "/b.mov", "b");
    const MoveResult result = moveWithoutReplacing(media + "/a.mov", media + "/b.mov");
    EXPECT_EQ(result.status, MoveStatus::TargetExists);
    QFile b(media + "/b.mov");
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), "b");
    EXPECT_TRUE(QFileInfo::exists(media + "/a.mov"));
    const MoveResult missing = moveWithoutReplacing(media + "/none.mov", media + "/c.mov");
    EXPECT_EQ(missing.status, MoveStatus::Failed);
    EXPECT_FALSE(missing.error.isEmpty());
}

// A storage location on a file system of its own (a tmpfs the test mounts where it may): the
// template mode's collision moves each file there by a copy.
class CrossDeviceRenameTest : public BatchRenameTest {
protected:
    // The base runs first because the storage folder must exist before it can serve as the mount
    // point.
    void SetUp() override {
        BatchRenameTest::SetUp();
        // Mounting usually needs elevated rights, so a refusal skips the test instead of failing
        // it.
        if (::mount("tmpfs", QFile::encodeName(storage).constData(), "tmpfs", 0, "size=16m") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted = true;
    }
    // gtest calls this after a skip too, hence the flag. It runs before dir is destroyed, which
    // could not remove a folder that is still a mount point. MNT_DETACH lets the unmount succeed
    // even if a file there is still open.
    void TearDown() override {
        if (mounted)
            ::umount2(QFile::encodeName(storage).constData(), MNT_DETACH);
    }
    bool mounted = false;
};

TEST_F(CrossDeviceRenameTest, CopiesDataDatesAndAttributesThenRemovesTheSource) {
    RenameSource source = file("a.mp4");
    // 3 * 1,048,576 bytes of x plus "end" give 3,145,731 bytes. The distinct tail makes a copy
    // that stops early show in the hash.
    writeFile(source.filePath, QByteArray(3 << 20, 'x') + "end");
    const QByteArray hash = fileHash(source.filePath);
    ::chmod(QFile::encodeName(source.filePath).constData(), 0640);
    const QDateTime created(QDate(2015, 3, 4), QTime(5, 6, 7, 123), QTimeZone::utc());
    const QDateTime modified(QDate(2016, 7, 8), QTime(9, 10, 11, 456), QTimeZone::utc());
    const bool attributes = FileDates::setCreationDate(source.filePath, created);
    ASSERT_TRUE(FileDates::setModificationDate(source.filePath, modified));
    // A stored creation date is taken as the sign that extended attributes work here. The value is
    // written as two bytes without a terminator.
    if (attributes) {
        ASSERT_EQ(
            ::setxattr(QFile::encodeName(source.filePath).constData(), "user.note", "hi", 2, 0), 0);
    }

    const RenameReport report =
        renameFiles(request({source}, byTemplate(QStringLiteral("{Existing File Name}"))));
    ASSERT_EQ(report.renamed, 1) << report.outcomes.value(0).error.toStdString();
    EXPECT_TRUE(report.outcomes[0].copied);
    const QString moved = storage + "/a 1.mp4";
    EXPECT_EQ(report.outcomes[0].newPath, moved);
    EXPECT_FALSE(QFileInfo::exists(source.filePath));
    EXPECT_EQ(namesIn(storage), QStringList{"a 1.mp4"}); // no temporary left behind
    EXPECT_EQ(fileHash(moved), hash);
    EXPECT_EQ(FileDates::modificationDate(moved), modified);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(moved).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (attributes) {
        EXPECT_EQ(FileDates::creationDate(moved), created);
        // Zero-filled because getxattr adds no terminator; the two bytes read are then followed by
        // a zero and compare as a string.
        char value[8] = {};
        EXPECT_EQ(
            ::getxattr(QFile::encodeName(moved).constData(), "user.note", value, sizeof value), 2);
        EXPECT_STREQ(value, "hi");
    }
}

// The rule for a taken storage name must hold on the copying route as well. The exact listing,
// hidden files included, would also reveal a partial copy.
TEST_F(CrossDeviceRenameTest, ATakenNameOnTheOtherFileSystemIsNotReplaced) {
    writeFile(storage + "/a 1.mp4", "kept");
    const RenameReport report =
        renameFiles(request({file("a.mp4")}, byTemplate(QStringLiteral("{Existing File Name}"))));
    EXPECT_EQ(report.failed, 1);
    EXPECT_TRUE(QFileInfo::exists(media + "/a.mp4"));
    EXPECT_EQ(namesIn(storage), QStringList{"a 1.mp4"});
    QFile kept(storage + "/a 1.mp4");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
}
