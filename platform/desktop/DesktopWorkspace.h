#pragma once

#include "platform/Workspace.h"

// The desktop: org.freedesktop.FileManager1.ShowItems over the session bus, else the folder is
// opened; addresses through QDesktopServices (Qt Gui). Only the window links it, so the command
// line starts without Qt D-Bus and its libraries.
class DesktopWorkspace : public Workspace {
public:
    bool selectFile(const QString &path, const QString &rootFolder) override;
    bool openUrl(const QUrl &url) override;
};
