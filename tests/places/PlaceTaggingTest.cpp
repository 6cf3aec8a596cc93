// The place tagging service's stop: once set, a write starts no further file and says so.

#include "service/PlaceTagging.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Plans one photo against a two-point track and passes the same rows to writeGeotag twice. With
// the stop flag already set, the row comes back failed, with its reason, and no output file
// appears. Once the flag is cleared, the unchanged rows are written, so the stop alone caused the
// first result.
TEST(PlaceTagging, AStoppedWriteStartsNoFileAndReportsEachAsNotWritten) {
    if (!testsupport::haveTool(u"exiftool"_qs))
        GTEST_SKIP() << "needs exiftool";
    QTemporaryDir dir;
    const QString photo = testsupport::makePictureIn(dir.path(), u"walk.jpg"_qs);
    ASSERT_FALSE(photo.isEmpty());
    // The time carries its own offset, so no camera zone has to be supplied. 09:00:30 lies halfway
    // between the two track points, at 09:00:00 and 09:01:00.
    ASSERT_EQ(testsupport::run(u"exiftool"_qs, {u"-q"_qs, u"-overwrite_original"_qs,
                                                u"-DateTimeOriginal=2024:05:01 09:00:30"_qs,
                                                u"-OffsetTimeOriginal=Z"_qs, photo})
                  .exitCode,
              0);
    places::TrackLog log;
    const qint64 t0 = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
    log.points = {{38.70, -9.14, 10, t0}, {38.71, -9.13, 20, t0 + 60'000}};
    const auto rows = service::planGeotag({photo}, log, {});
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(rows.front().placement.placed) << rows.front().placement.reason.toStdString();

    service::ServiceContext context;
    context.storageLocation = dir.filePath(u"out"_qs);
    const service::MediaService mediaService(context);
    // Set before the call, so that not even the first file may start.
    std::atomic_bool stop = true;
    const auto stopped = service::writeGeotag(mediaService, rows, &stop);
    ASSERT_EQ(stopped.size(), 1);
    EXPECT_TRUE(stopped.front().failed);
    EXPECT_EQ(stopped.front().reason, u"not written: the run was stopped"_qs);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"out/walk.jpg"_qs)));

    // The flag is read through the pointer, so clearing it is enough; nothing is planned again.
    stop = false;
    const auto written = service::writeGeotag(mediaService, rows, &stop);
    ASSERT_EQ(written.size(), 1);
    EXPECT_FALSE(written.front().failed) << written.front().reason.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(u"out/walk.jpg"_qs)));
}
