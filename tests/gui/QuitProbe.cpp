// The window program's quit while work runs, as a process of its own: imports the clips given,
// starts Compress on all of them (or only the import), quits as soon as the work is under way
// and returns from main as the program does. The test that runs it reads how the process ended
// and what it left in the storage location.
//
//   clipharbor_quit_probe batch|import STORAGE PATH...
#include "app/AppDelegate.h"
#include "platform/DefaultsStore.h"
#include "platform/Workspace.h"
#include "platform/image/ImageSource.h"
#include "platform/media/ExportSession.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// A staged output being written in `folder` or below.
bool stagedFileIn(const QString &folder) {
    QDir dir(folder);
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isDir() ? stagedFileIn(entry.filePath())
                          : entry.fileName().startsWith(QLatin1String(".clipharbor-")))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 4 || (std::strcmp(argv[1], "batch") != 0 && std::strcmp(argv[1], "import") != 0)) {
        std::fprintf(stderr, "usage: clipharbor_quit_probe batch|import STORAGE PATH...\n");
        return 2;
    }
    QApplication app(argc, argv);
    image::initialize();
    QApplication::setQuitOnLastWindowClosed(false);
    const bool batch = std::strcmp(argv[1], "batch") == 0;
    const QString storage = QString::fromLocal8Bit(argv[2]);
    QStringList paths;
    for (int i = 3; i < argc; ++i)
        paths << QString::fromLocal8Bit(argv[i]);

    QTemporaryDir settings;
    DefaultsStore defaults(settings.filePath(QStringLiteral("clipharbor.conf")));
    defaults.setValue(QStringLiteral("storagePath"), storage);
    QElapsedTimer sinceQuit;
    {
        AppDelegate delegate(defaults, std::make_shared<RecordingWorkspace>());
        delegate.hooks.runAlert = [](const QString &, const QString &, const QString &,
                                     const QString &) { return true; };
        delegate.hooks.makePlayers = false;
        delegate.hooks.videoThumbnails = false;
        delegate.launch();
        delegate.ui().mainWindow->show();

        QAction compress;
        compress.setData(QStringLiteral("High video quality"));
        QTimer poll;
        bool started = false;
        bool sawExports = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!batch) {
                // The import is under way once its first records are in.
                if (delegate.mediaList().size() == 0)
                    return;
                std::printf("quit while importing\n");
            } else {
                if (!started) {
                    if (delegate.mediaList().runningImports() > 0 ||
                        delegate.mediaList().size() < paths.size())
                        return;
                    delegate.ui().dragtableView->selectAll();
                    delegate.runCommand(QStringLiteral("CompressSelectedMediaFileAction"),
                                        &compress);
                    started = true;
                    return;
                }
                // Quit once an encode is writing its output; a batch that ended before it was
                // seen doing so ends the probe too, rather than leaving it waiting.
                const int outstanding = media::ExportSession::outstandingExports();
                sawExports = sawExports || outstanding > 0;
                if (stagedFileIn(storage))
                    std::printf("quit while exporting\n");
                else if (sawExports && outstanding == 0)
                    std::printf("the batch ended before the quit\n");
                else
                    return;
            }
            std::fflush(stdout);
            poll.stop();
            sinceQuit.start();
            QApplication::quit();
        });
        poll.start(10);
        delegate.importPaths(paths);
        app.exec();
    }
    std::printf("outstanding exports %d\n", media::ExportSession::outstandingExports());
    std::printf("quit took %lld ms\n", sinceQuit.isValid() ? sinceQuit.elapsed() : -1LL);
    return 0;
}
