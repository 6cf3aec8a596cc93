// Frames of videos in the media table's Name column.
#include "app/VideoThumbnails.h"
#include "app/MediaTableModel.h"
#include "library/MediaList.h"
#include "tests/support/TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks that asking for a video's frame first gives a null image, that ready is emitted once the
// work is done, and that asking again then gives the picture.
TEST(VideoThumbnails, DecodesAFrameOffTheMainThreadTurnedAsTheVideoIsShown) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "needs the ffmpeg tool";
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.mp4"));
    const QString turned = dir.filePath(QStringLiteral("turned.mp4"));
    ASSERT_TRUE(testsupport::ffmpeg(
        {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "0.5", "-c:v", "mpeg4", plain}));
    // A phone-style clip: stored landscape, shown a quarter turn round.
    ASSERT_TRUE(
        testsupport::ffmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", turned}));
    VideoThumbnails thumbnails;
    // The spy is attached before the first request so that no signal is missed.
    QSignalSpy ready(&thumbnails, &VideoThumbnails::ready);
    EXPECT_TRUE(thumbnails.thumbnail(plain).isNull()); // not decoded yet
    thumbnails.thumbnail(turned);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 2; }, 20000));
    const QImage a = thumbnails.thumbnail(plain);
    const QImage b = thumbnails.thumbnail(turned);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    // The 64x48 source is wider than tall; with its quarter turn applied it must come out taller
    // than wide.
    EXPECT_GT(a.width(), a.height());
    EXPECT_LT(b.width(), b.height());
    EXPECT_LE(std::max(a.width(), a.height()), 32);
    // Not a video: no frame, asked for once.
    const QString text = dir.filePath(QStringLiteral("notes.mp4"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a video");
    file.close();
    thumbnails.thumbnail(text);
    // The third signal shows that a failed decode is reported too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 3; }, 20000));
    EXPECT_TRUE(thumbnails.thumbnail(text).isNull());
    // The lookup above could have started a second attempt on the failed file; this pause gives
    // its signal time to arrive, and the count must stay at 3.
    QTest::qWait(100);
    EXPECT_EQ(ready.size(), 3);
}

} // namespace
