#include "app/AppDelegate.h"
#include "platform/DefaultsStore.h"
#include "platform/Workspace.h"
#include "platform/image/ImageSource.h"
#include "ui/MapView.h"
#include "ui/PRCustomeWindow.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

// The window program: `clipharbor [PATH...]`. Paths given (by a file manager's "Open with" or a
// shell) are imported as a drop on the media table would be.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    image::initialize();
    QApplication::setApplicationName(QStringLiteral("ClipHarbor"));
    QApplication::setOrganizationName(QStringLiteral("Larkspan"));
    QApplication::setApplicationVersion(QStringLiteral(CLIPHARBOR_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("clipharbor"));
    QApplication::setQuitOnLastWindowClosed(false);

    DefaultsStore defaults;
    AppDelegate delegate(defaults, Workspace::shared());
    delegate.launch();
    MapView::preloadOutlines();
    delegate.mainWindow->setWindowIcon(Pictures::named(QStringLiteral("clipharbor.png")));
    // Centred on the screen it opens on.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = delegate.mainWindow->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        delegate.mainWindow->move(frame.topLeft());
    }
    delegate.mainWindow->show();

    QStringList paths;
    for (const QString &argument : QApplication::arguments().mid(1))
        if (!argument.startsWith(QLatin1Char('-')) && QFileInfo::exists(argument))
            paths << QFileInfo(argument).absoluteFilePath();
    if (!paths.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, paths] { delegate.importPaths(paths); });
    return app.exec();
}
