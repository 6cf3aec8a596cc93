#pragma once

#include "app/AppDelegate.h"
#include "platform/DefaultsStore.h"
#include "platform/Workspace.h"

#include <QFont>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class QMenu;

// A controller over a defaults store in a temporary INI file and a recording workspace, with the
// modal parts replaced by recorders: alerts answer `alertAnswer`, the folder chooser answers
// `chosenFolder`, menus are recorded instead of shown, quitting is counted.
class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh controller over the same store (a new start of the program).
    AppDelegate &start();
    // Waits until the media table shows every row of the list (its refresh runs on a timer,
    // which a loaded machine may delay), then lets one more refresh interval pass.
    static void waitForTable(AppDelegate &d);
    QString storePath() const { return dir.filePath(QStringLiteral("clipharbor.conf")); }

    QTemporaryDir dir;
    std::unique_ptr<DefaultsStore> store;
    std::shared_ptr<RecordingWorkspace> workspace;
    std::unique_ptr<AppDelegate> delegate;

    struct Alert {
        QString message, defaultButton, alternateButton, informative;
        QString closeButtonPicture; // the close button's picture while the alert shows
    };
    QList<Alert> alerts;
    bool alertAnswer = false;
    QString chosenFolder;
    struct PoppedMenu {
        QMenu *menu;
        QPoint at;
        QStringList pictures; // pictures of the watched buttons while the menu shows
    };
    QList<PoppedMenu> menus;
    QStringList watchedButtons; // object names of picture buttons recorded while a menu shows
    int quitCount = 0;
    std::optional<QFont> chosenFont;
    QString chosenPicture; // the watermark picture chooser's answer
    QFont fontPanelOpenedWith;
};
