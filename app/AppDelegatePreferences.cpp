// Preferences in force: the storage location, the font of text watermarks and date stamps, the
// date-stamp position and format, and the preferences window that changes them.
#include "app/AppDelegate.h"

#include "library/Preferences.h"
#include "platform/DefaultsStore.h"
#include "platform/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

QString key(const char *name) {
    return QString::fromLatin1(name);
}

// Selection by title is exact: a stored title that matches no item leaves the current one.
void selectItemWithTitle(QComboBox *popUp, const QString &title) {
    const int index = popUp->findText(title, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        popUp->setCurrentIndex(index);
}

} // namespace

void AppDelegate::setUpStorageLocation() {
    const QString storedKey = key(DefaultsKey::StoragePath);
    if (defaults_.contains(storedKey) && !defaults_.stringForKey(storedKey).isEmpty()) {
        storagelocation = defaults_.stringForKey(storedKey);
        defaults_.setValue(storedKey, storagelocation);
        firstStart = false;
    } else {
        storagelocation = Preferences::defaultStoragePath();
        defaults_.setValue(storedKey, storagelocation);
        firstStart = true;
    }
    ui_.storePathlab->setText(storagelocation);
    Preferences::createStorageFolder(storagelocation);
    if (firstStart)
        workspace_->openUrl(QUrl(Preferences::productPage(defaults_)));
}

void AppDelegate::setUpFont() {
    // The size is stored with the name, so that a later start uses the size in force rather
    // than 0; the label shows the size in use.
    const QString nameKey = key(DefaultsKey::FontName);
    const QString sizeKey = key(DefaultsKey::FontSize);
    if (defaults_.contains(nameKey) && !defaults_.stringForKey(nameKey).isEmpty()) {
        currentFontname = defaults_.stringForKey(nameKey);
        defaults_.setValue(nameKey, currentFontname);
        currentFontSize = defaults_.integerForKey(sizeKey);
    } else {
        currentFontname = QString::fromLatin1(Preferences::DefaultFontName);
        defaults_.setValue(nameKey, currentFontname);
        currentFontSize = 0;
    }
    if (currentFontSize <= 0)
        currentFontSize = Preferences::DefaultFontSize;
    defaults_.setValue(sizeKey, currentFontSize);
    showFontLabel();
    currentFontColor = Qt::white;
    ui_.colorwell->setStyleSheet(QStringLiteral("QPushButton#ui_.colorwell { background: %1; }")
                                     .arg(currentFontColor.name()));
}

void AppDelegate::showFontLabel() {
    ui_.showFontlab->setText(QStringLiteral("%1 %2").arg(currentFontname).arg(currentFontSize));
}

void AppDelegate::setUpPopUpSelections() {
    const QString positionKey = key(DefaultsKey::Position);
    if (defaults_.contains(positionKey)) {
        const QString stored = defaults_.stringForKey(positionKey);
        defaults_.setValue(positionKey, stored);
        selectItemWithTitle(ui_.postionBtn, stored);
    } else {
        defaults_.setValue(positionKey, QString::fromLatin1(Preferences::DefaultPosition));
        selectItemWithTitle(ui_.postionBtn, QStringLiteral("Lower left corner"));
    }
    const QString formatKey = key(DefaultsKey::DateFormat);
    if (defaults_.contains(formatKey)) {
        const QString stored = defaults_.stringForKey(formatKey);
        defaults_.setValue(formatKey, stored);
        selectItemWithTitle(ui_.dateFormatBtn, stored);
    } else {
        defaults_.setValue(formatKey, QString::fromLatin1(Preferences::DefaultDateFormat));
        selectItemWithTitle(ui_.dateFormatBtn, QString::fromLatin1(Preferences::DefaultDateFormat));
    }
    defaults_.sync();
}

namespace {
// The preference behind "Replace earlier results".
constexpr const char *kReplaceEarlierResultsKey = "replaceEarlierResults";
} // namespace

bool AppDelegate::keepsEarlierResults() const {
    return !defaults_.value(QLatin1String(kReplaceEarlierResultsKey), false).toBool();
}

void AppDelegate::ShowPreferenceSetting() {
    ui_.replaceEarlierResultsBtn->setChecked(!keepsEarlierResults());
    ui_.storePathlab->setToolTip(ui_.storePathlab->text());
    ui_.preferenceWindow->show();
    ui_.preferenceWindow->raise();
    ui_.preferenceWindow->activateWindow();
}

void AppDelegate::ChangeStoreLocation() {
    const QString chosen = hooks.chooseFolder(ui_.preferenceWindow.get());
    if (chosen.isEmpty())
        return;
    // A folder that cannot take results is said so now, not at the first failed save.
    const QString problem = Preferences::storageFolderProblem(chosen);
    if (!problem.isEmpty()) {
        hooks.runAlert(tr("This folder cannot be the storage location."), tr(" Ok "), QString(),
                       tr("%1: %2.").arg(QDir::toNativeSeparators(chosen), problem));
        return;
    }
    // Nothing is stored until the window is confirmed.
    ui_.storePathlab->setText(chosen);
    ui_.storePathlab->setToolTip(chosen);
}

void AppDelegate::ResetPreferenceSetting() {
    storagelocation = ui_.storePathlab->text();
    defaults_.setValue(key(DefaultsKey::StoragePath), storagelocation);
    // The date stamp's position and format chosen here are kept for the next start as well
    // (by their item titles, which the next start selects exactly).
    defaults_.setValue(key(DefaultsKey::Position), ui_.postionBtn->currentText());
    defaults_.setValue(key(DefaultsKey::DateFormat), ui_.dateFormatBtn->currentText());
    defaults_.setValue(QLatin1String(kReplaceEarlierResultsKey),
                       ui_.replaceEarlierResultsBtn->isChecked());
    defaults_.sync();
    Preferences::createStorageFolder(storagelocation);
    ui_.preferenceWindow->hide();
    showStorageState();
}

void AppDelegate::CancelPreferenceSetting() {
    // The label goes back to the folder in force.
    ui_.storePathlab->setText(storagelocation);
    ui_.storePathlab->setToolTip(storagelocation);
    ui_.preferenceWindow->hide();
}

void AppDelegate::ShowFontPanelAction() {
    QFont initial(QString::fromLatin1(Preferences::DefaultFontName));
    initial.setPointSize(Preferences::DefaultFontSize);
    if (const std::optional<QFont> chosen = hooks.chooseFont(ui_.preferenceWindow.get(), initial))
        changeFont(*chosen);
}

void AppDelegate::changeFont(const QFont &font) {
    if (font.family().isEmpty())
        return;
    currentFontname = font.family();
    currentFontSize = int(font.pointSizeF());
    showFontLabel();
    if (ui_.addWaterMarkFontlab)
        ui_.addWaterMarkFontlab->setText(
            QStringLiteral("%1 %2").arg(currentFontname).arg(currentFontSize));
    defaults_.setValue(key(DefaultsKey::FontName), currentFontname);
    defaults_.setValue(key(DefaultsKey::FontSize), currentFontSize);
    defaults_.sync();
}

void AppDelegate::changeColor(const QColor &colour) {
    if (!colour.isValid())
        return;
    currentFontColor = colour;
    ui_.colorwell->setStyleSheet(
        QStringLiteral("QPushButton#ui_.colorwell { background: %1; }").arg(colour.name()));
}
