// The Help menu's update check: the controller and its windows are made on the first check.
#include "app/AppDelegate.h"

#include "app/PRUpdateController.h"
#include "platform/Localization.h"
#include "ui/PRCustomeWindow.h"

void AppDelegate::CheckforUpdateAction() {
    if (!updateController) {
        updateController =
            new PRUpdateController(defaults_, workspace_, ui_.mainWindow.get(), this);
        updateController->reportFailure = [this](const QString &message) {
            hooks.runAlert(message, tr(" Ok "), QString(), QString());
        };
    }
    updateController->checkUpdate = true;
    updateController->checkServerVersion();
}
