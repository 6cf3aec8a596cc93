/*
 * Checks the platform helpers one at a time: notifications, stored preferences, file dates, safe
 * file names, the recording workspace and the log capture. Tests that touch the disk work in a
 * temporary folder, except those that need a path that does not exist. The notification and log
 * tests also call in from a second thread and join it before they look at the results. The
 * notification tests need the Qt application object, since the main thread's event loop carries
 * the worker's post.
 */
#include "platform/DefaultsStore.h"
#include "platform/FileDates.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/SafeName.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

TEST(NotificationCenter, DeliversByNameAndSenderOnMainThread) {
    NotificationCenter center;
    QObject observer, button, other;
    QStringList seen;
    // No sender is given here, so posts from both button and other arrive; the next subscription
    // names button and must ignore other.
    center.addObserver(&observer, QStringLiteral("MybuttonMouseDown"), [&](const Notification &n) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        seen << (n.object == &button ? QStringLiteral("button") : QStringLiteral("other"));
    });
    center.addObserver(
        &observer, QStringLiteral("PRbuttonMouseEntered"),
        [&](const Notification &) { seen << QStringLiteral("entered"); }, &button);
    center.post(QStringLiteral("MybuttonMouseDown"), &button);
    center.post(QStringLiteral("MybuttonMouseDown"), &other);
    center.post(QStringLiteral("PRbuttonMouseEntered"), &other); // not from the subscribed sender
    center.post(QStringLiteral("PRbuttonMouseEntered"), &button);
    EXPECT_EQ(seen, (QStringList{"button", "other", "entered"}));

    // A post from a worker thread is delivered on the main thread.
    std::thread worker([&] { center.post(QStringLiteral("MybuttonMouseDown"), &button); });
    worker.join();
    // Still 3 although the worker's post has returned: delivery waits in the main thread's queue
    // until events are processed, which makes it 4.
    EXPECT_EQ(seen.size(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 4);
}

TEST(NotificationCenter, ObserverGoneEndsSubscription) {
    NotificationCenter center;
    int calls = 0;
    {
        // The inner scope destroys the observer before the post below, and that alone must end the
        // subscription; nothing here removes it by hand.
        QObject observer;
        center.addObserver(&observer, QStringLiteral("NSDragOperationMediaNote"),
                           [&](const Notification &) { ++calls; });
        EXPECT_EQ(center.observerCount(QStringLiteral("NSDragOperationMediaNote")), 1);
    }
    center.post(QStringLiteral("NSDragOperationMediaNote"), nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(center.observerCount(QStringLiteral("NSDragOperationMediaNote")), 0);
}

TEST(DefaultsStore, KeepsValuesBetweenInstances) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("prefs.conf"));
    {
        DefaultsStore store(ini);
        EXPECT_FALSE(store.contains(QLatin1String(DefaultsKey::StoragePath)));
        store.setValue(QLatin1String(DefaultsKey::StoragePath), QStringLiteral("/tmp/out put"));
        store.setValue(QLatin1String(DefaultsKey::FontSize), 18);
        // Writes the values to the file before the second store opens the same path. The inner
        // scope also ends the first store, so what is read back can only come from disk.
        store.sync();
    }
    DefaultsStore again(ini);
    EXPECT_EQ(again.stringForKey(QLatin1String(DefaultsKey::StoragePath)),
              QStringLiteral("/tmp/out put"));
    EXPECT_EQ(again.integerForKey(QLatin1String(DefaultsKey::FontSize)), 18);
    // A key that was never set reads as 0, so contains() is what tells a missing number from a
    // stored zero.
    EXPECT_EQ(again.integerForKey(QStringLiteral("missing")), 0);
}

TEST(FileDates, SetDatesReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    const QDateTime created = QDateTime::fromSecsSinceEpoch(1262304000); // 2010-01-01 UTC
    // This is 1300000000 seconds and 250 milliseconds; the odd quarter second shows whether times
    // are cut to whole seconds.
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1300000000250);
    ASSERT_TRUE(FileDates::setModificationDate(path, modified));
    EXPECT_EQ(FileDates::modificationDate(path)->toMSecsSinceEpoch(), modified.toMSecsSinceEpoch());
    // The modification date is checked before this point because it needs no extended attributes;
    // the copy below needs both dates and is skipped with the rest.
    if (!FileDates::setCreationDate(path, created))
        GTEST_SKIP() << "this file system keeps no user extended attributes";
    EXPECT_EQ(FileDates::creationDate(path)->toMSecsSinceEpoch(), created.toMSecsSinceEpoch());

    const QString copy = dir.filePath(QStringLiteral("b.bin"));
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_TRUE(FileDates::copyDates(path, copy));
    // Two missing dates would also compare equal, but the creation date of the source was read
    // back above, so this compares real values.
    EXPECT_EQ(FileDates::creationDate(copy), FileDates::creationDate(path));
    EXPECT_EQ(FileDates::modificationDate(copy), FileDates::modificationDate(path));
}

TEST(FileDates, MissingFileHasNoDates) {
    EXPECT_FALSE(FileDates::modificationDate(QStringLiteral("/nonexistent/x")).has_value());
    EXPECT_FALSE(FileDates::creationDate(QStringLiteral("/nonexistent/x")).has_value());
    EXPECT_FALSE(FileDates::setModificationDate(QStringLiteral("/nonexistent/x"),
                                                QDateTime::currentDateTime()));
}

TEST(SafeName, NamesNeverLeaveTheirFolder) {
    struct NameCase {
        const char *name;
        const char *component;
    };
    // Separators and line breaks each become one underscore while dots stay, so "../../etc/passwd"
    // gives ".._.._etc_passwd". The empty name, "." and ".." become "_" because they name no file
    // of their own, but "..." is an ordinary name and is kept.
    constexpr NameCase kNames[] = {
        {"holiday.mp4", "holiday.mp4"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {"a\\b", "a_b"},
        {"line\nbreak", "line_break"},
        {"...", "..."},
    };
    for (const auto &c : kNames)
        EXPECT_EQ(SafeName::component(QString::fromUtf8(c.name)), QString::fromUtf8(c.component))
            << c.name;
    EXPECT_EQ(SafeName::inFolder(QStringLiteral("/out"), QStringLiteral("../x")),
              QStringLiteral("/out/.._x"));
}

TEST(Workspace, RecordingWorkspaceRecordsWhatItWasAsked) {
    RecordingWorkspace recording;
    recording.selectFile(QStringLiteral("/out/a.mp4"), QStringLiteral("/out"));
    recording.openUrl(QUrl(QStringLiteral("mailto:x@y")));
    // An assertion, not an expectation, because the next lines index the first entry.
    ASSERT_EQ(recording.reveals().size(), 1);
    EXPECT_EQ(recording.reveals()[0].path, QStringLiteral("/out/a.mp4"));
    EXPECT_EQ(recording.reveals()[0].rootFolder, QStringLiteral("/out"));
    EXPECT_EQ(recording.openedUrls().value(0).toString(), QStringLiteral("mailto:x@y"));
}

TEST(Log, CaptureSeesLinesFromAnyThread) {
    // The capture has to exist before the first line is logged. Joining the worker before lines()
    // is read fixes the order of the two entries.
    Log::Capture capture;
    Log::line(QStringLiteral("unknow"));
    std::thread worker([] { Log::line(QStringLiteral("Export failed: disk full")); });
    worker.join();
    EXPECT_EQ(capture.lines(), (QStringList{"unknow", "Export failed: disk full"}));
}
