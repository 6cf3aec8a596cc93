#include "app/AppDelegate.h"
#include "platform/DefaultsStore.h"
#include "platform/NativePath.h"
#include "platform/Version.h"
#include "platform/desktop/DesktopWorkspace.h"
#include "platform/image/ImageSource.h"
#include "ui/MapView.h"
#include "ui/PRCustomeWindow.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstring>

// The window program: `clipharbor [PATH...]`. Paths given (by a file manager's "Open with" or a
// shell) are imported as a drop on the media table would be.
int main(int argc, char *argv[]) {
    // Answered before any window system is needed (help2man and packagers run these).
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: clipharbor [PATH...]\n\n"
                        "ClipHarbor: metadata editing, batch tools and video processing for many\n"
                        "media files at once. Every result is a new file in the storage location\n"
                        "chosen in the preferences; source files are never changed.\n\n"
                        "Files and folders given are imported into the media list, as a drop on\n"
                        "the media table would be.\n\n"
                        "Options:\n"
                        "  --help      show this help\n"
                        "  --version   show the version\n\n"
                        "clipharbor-cli runs the same commands without a window.\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("clipharbor %s\n", clipharbor::kVersion);
            return 0;
        }
    }
    QApplication app(argc, argv);
    image::initialize();
    QApplication::setApplicationName(QStringLiteral("ClipHarbor"));
    QApplication::setOrganizationName(QStringLiteral("Larkspan"));
    QApplication::setApplicationVersion(QString::fromLatin1(clipharbor::kVersion));
    QApplication::setDesktopFileName(QStringLiteral("clipharbor"));
    QApplication::setQuitOnLastWindowClosed(false);

    DefaultsStore defaults;
    AppDelegate delegate(defaults, std::make_shared<DesktopWorkspace>());
    delegate.launch();
    MapView::preloadOutlines();
    delegate.ui().mainWindow->setWindowIcon(Pictures::named(QStringLiteral("clipharbor.png")));
    // Centred on the screen it opens on.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = delegate.ui().mainWindow->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        delegate.ui().mainWindow->move(frame.topLeft());
    }
    delegate.ui().mainWindow->show();

    QStringList paths;
    // The arguments as the file system's bytes (Qt has taken its own options out of argv by now),
    // so that a name that is not UTF-8 gets a stand-in instead of turning into U+FFFD.
    for (int i = 1; i < argc; ++i) {
        const QString argument = NativePath::fromNative(QByteArray(argv[i]));
        if (!argument.startsWith(QLatin1Char('-')) && QFileInfo::exists(argument))
            paths << QFileInfo(argument).absoluteFilePath();
    }
    if (!paths.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, paths] { delegate.importPaths(paths); });
    return app.exec();
}
