// The preferences window's actions, kept by the names the program gives them; the logic is the
// preferences controller's.
#include "app/AppDelegate.h"

#include "app/PreferencesController.h"

#include <QDialog>
#include <QFont>

void AppDelegate::ShowPreferenceSetting() {
    preferences_.showWindow();
}

void AppDelegate::ChangeStoreLocation() {
    preferences_.offerStorageFolder(hooks.chooseFolder(ui_.preferenceWindow.get()), hooks.runAlert);
}

void AppDelegate::ResetPreferenceSetting() {
    preferences_.confirm();
    showStorageState();
}

void AppDelegate::CancelPreferenceSetting() {
    preferences_.cancel();
}

void AppDelegate::ShowFontPanelAction() {
    if (const std::optional<QFont> chosen =
            hooks.chooseFont(ui_.preferenceWindow.get(), PreferencesController::fontPanelStart()))
        changeFont(*chosen);
}

void AppDelegate::changeFont(const QFont &font) {
    preferences_.changeFont(font);
    watermarks_.refreshTextPreview();
}

void AppDelegate::changeColor(const QColor &colour) {
    preferences_.changeColour(colour);
}

bool AppDelegate::keepsEarlierResults() const {
    return preferences_.keepsEarlierResults();
}
