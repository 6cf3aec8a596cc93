// camera::DeviceBrowser and camera::CameraDevice: the worker thread's events on the main thread,
// with a folder named by CLIPHARBOR_CAMERA_PORT as the camera.
#include "platform/camera/DeviceBrowser.h"

#include "tests/camera/CameraFixture.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using camerafixtures::Card;

constexpr int kWaitMs = 20000; // an upper bound for the event, never a pause

// Tests the browser and the device without the application's window. openCard() brings a device to
// the point where its items are complete; the tests then send requests and read the answers from
// signal spies, whose waits run the event loop.
class DeviceBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QString why;
        if (!camerafixtures::makeCard(dir.path(), card, &why))
            GTEST_SKIP() << why.toStdString();
        qputenv("CLIPHARBOR_CAMERA_PORT", card.port.toUtf8());
    }
    // GoogleTest calls this after a skipped SetUp as well; unsetting a variable that was not set
    // does no harm.
    void TearDown() override { qunsetenv("CLIPHARBOR_CAMERA_PORT"); }

    // Starts the browser and waits for the card to arrive with its items.
    camera::CameraDevice *openCard(camera::DeviceBrowser &browser) {
        // The spy exists before start(), so an arrival cannot slip past it. The same order is kept
        // below for the session request and its completion signal.
        QSignalSpy added(&browser, &camera::DeviceBrowser::didAddDevice);
        browser.start(50);
        // A timeout or a second device gives a null pointer, which the callers check with
        // ASSERT_NE before they go on.
        if (!added.wait(kWaitMs) || browser.devices().size() != 1)
            return nullptr;
        camera::CameraDevice *device = browser.devices().first();
        QSignalSpy complete(device, &camera::CameraDevice::didCompleteContent);
        device->requestOpenSession();
        if (!complete.wait(kWaitMs))
            return nullptr;
        return device;
    }

    // QTemporaryDir deletes its folder when the fixture is destroyed, and the card and the
    // downloads go with it.
    QTemporaryDir dir;
    Card card;
};

TEST_F(DeviceBrowserTest, TheNamedFolderArrivesAndListsEveryItemWithAThumbnail) {
    camera::DeviceBrowser browser;
    camera::CameraDevice *device = openCard(browser);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->id().model, u"Directory Browse");
    EXPECT_TRUE(device->name().contains(QDir::toNativeSeparators(card.root)));
    EXPECT_TRUE(device->hasOpenSession());
    ASSERT_EQ(device->items().size(), 3u);
    // These are paths on the camera, counted from the card's root, not local paths. Their order is
    // part of the check.
    const char *paths[] = {"/DCIM/100ACME/IMG_0001.JPG", "/DCIM/101ACME/IMG_0001.JPG",
                           "/DCIM/101ACME/MVI_0002.MOV"};
    for (std::size_t i = 0; i < 3; ++i) {
        const camera::CameraItem &item = *device->items()[i];
        EXPECT_EQ(item.info.path(), QLatin1String(paths[i]));
        // Every item shows a picture: the driver's preview, or the placeholder tile.
        EXPECT_FALSE(item.thumbnail.isNull()) << paths[i];
    }
    EXPECT_EQ(device->items()[2]->info.kind, camera::ItemKind::Movie);
}

TEST_F(DeviceBrowserTest, DownloadsCompleteWithTheirOwnEventAndNeverShareAName) {
    camera::DeviceBrowser browser;
    camera::CameraDevice *device = openCard(browser);
    ASSERT_NE(device, nullptr);
    ASSERT_GE(device->items().size(), 2u);
    const QString storage = dir.filePath(QStringLiteral("out"));
    QSignalSpy done(device, &camera::CameraDevice::didDownloadFile);
    // Both requests go out before either has finished, so the second name has to be settled while
    // the first download may still be under way.
    device->requestDownloadFile(device->items()[0].get(), storage);
    device->requestDownloadFile(device->items()[1].get(), storage);
    // One wait can return after a single signal, so the loop goes on until both have been counted.
    // The time limit applies to each wait, not to the sum.
    while (done.size() < 2)
        ASSERT_TRUE(done.wait(kWaitMs));
    QStringList paths;
    // Argument 1 of the event is the stored path and argument 2 the error text; a success has an
    // empty error.
    for (const QList<QVariant> &event : done) {
        EXPECT_TRUE(event.at(2).toString().isEmpty()) << event.at(2).toString().toStdString();
        paths << event.at(1).toString();
    }
    // The completions are expected in the order of the requests, so the first item has the plain
    // name and the second the numbered one.
    EXPECT_EQ(paths, (QStringList{QDir(storage).filePath(QStringLiteral("IMG_0001.JPG")),
                                  QDir(storage).filePath(QStringLiteral("IMG_0001 2.JPG"))}));
    EXPECT_EQ(testsupport::fileHash(paths[0]), testsupport::fileHash(card.first));
    EXPECT_EQ(testsupport::fileHash(paths[1]), testsupport::fileHash(card.second));

    // A download that cannot be written reports its failure and no file.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the folder should be
    file.close();
    // A single request is open here, so one wait is enough. The result is the reverse of a
    // success: empty path, filled error.
    device->requestDownloadFile(device->items()[2].get(), blocked);
    ASSERT_TRUE(done.wait(kWaitMs));
    EXPECT_TRUE(done.last().at(1).toString().isEmpty());
    EXPECT_FALSE(done.last().at(2).toString().isEmpty());
}

TEST_F(DeviceBrowserTest, DeletedItemsLeaveTheCardAndTheLastDeviceGoesWithItsFolder) {
    camera::DeviceBrowser browser;
    camera::CameraDevice *device = openCard(browser);
    ASSERT_NE(device, nullptr);
    QSignalSpy removedItem(device, &camera::CameraDevice::didRemoveItem);
    device->requestDeleteFiles({device->items()[1].get()});
    ASSERT_TRUE(removedItem.wait(kWaitMs));
    EXPECT_TRUE(removedItem.first().at(1).toString().isEmpty());
    // A deleted item stays in items() with its flag set, so index 1 still means the same photo
    // after the removal.
    EXPECT_TRUE(device->items()[1]->deleted);
    EXPECT_FALSE(QFileInfo::exists(card.second));
    EXPECT_TRUE(QFileInfo::exists(card.first));

    // The spy is made before the folder goes, for the same reason as in openCard().
    QSignalSpy last(&browser, &camera::DeviceBrowser::lastDeviceRemoved);
    ASSERT_TRUE(QDir(card.root).removeRecursively());
    ASSERT_TRUE(last.wait(kWaitMs));
    EXPECT_TRUE(browser.devices().isEmpty());
}

// A picture, video or audio type settles the matter: the WAV has a movie-like name and still gets
// no kind. With the general "application/octet-stream" the name decides, so MP4 is a movie and NEF
// a picture.
TEST(CameraKinds, ByMimeTypeThenByName) {
    struct Case {
        const char *mime, *name;
        std::optional<camera::ItemKind> kind;
    };
    const Case cases[] = {
        {"image/jpeg", "IMG_0001.JPG", camera::ItemKind::Picture},
        {"image/x-canon-cr2", "IMG_0001.CR2", camera::ItemKind::Picture},
        {"video/quicktime", "MVI_0001.MOV", camera::ItemKind::Movie},
        {"application/octet-stream", "MVI_0001.MP4", camera::ItemKind::Movie},
        {"application/octet-stream", "DSC_0001.NEF", camera::ItemKind::Picture},
        {"audio/wav", "MVI_0001.WAV", std::nullopt},
        {"text/plain", "notes.txt", std::nullopt},
        {"", "INDEX.DAT", std::nullopt},
    };
    // The name is printed on a mismatch to show which row of the table failed.
    for (const Case &c : cases)
        EXPECT_EQ(camera::kindOf(QLatin1String(c.mime), QLatin1String(c.name)), c.kind) << c.name;
}

} // namespace
