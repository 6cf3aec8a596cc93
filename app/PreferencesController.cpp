// Preferences in force: the storage location, the font of text watermarks and date stamps, the
// date-stamp position and format, and the preferences window that changes them.
#include "app/PreferencesController.h"

#include "app/MainWindowUi.h"
#include "platform/Localization.h"

#include "library/Preferences.h"
#include "platform/DefaultsStore.h"
#include "platform/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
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

PreferencesController::PreferencesController(DefaultsStore &defaults, Workspace &workspace,
                                             const MainWindowUi &ui)
    : defaults_(defaults), workspace_(workspace), ui_(ui) {}

void PreferencesController::setUpStorageLocation() {
    const QString storedKey = key(DefaultsKey::StoragePath);
    if (defaults_.contains(storedKey) && !defaults_.stringForKey(storedKey).isEmpty()) {
        storageLocation_ = defaults_.stringForKey(storedKey);
        defaults_.setValue(storedKey, storageLocation_);
        firstStart_ = false;
    } else {
        storageLocation_ = Preferences::defaultStoragePath();
        defaults_.setValue(storedKey, storageLocation_);
        firstStart_ = true;
    }
    ui_.storePathlab->setText(storageLocation_);
    Preferences::createStorageFolder(storageLocation_);
    if (firstStart_)
        workspace_.openUrl(QUrl(Preferences::productPage(defaults_)));
}

void PreferencesController::setUpFont() {
    // The size is stored with the name, so that a later start uses the size in force rather
    // than 0; the label shows the size in use.
    const QString nameKey = key(DefaultsKey::FontName);
    const QString sizeKey = key(DefaultsKey::FontSize);
    if (defaults_.contains(nameKey) && !defaults_.stringForKey(nameKey).isEmpty()) {
        fontName_ = defaults_.stringForKey(nameKey);
        // The default an earlier start stored, on a system without it: the font it would
        // silently be drawn in instead is the one named.
        if (fontName_ == QLatin1String(Preferences::DefaultFontName))
            fontName_ = defaultFontFamily();
        defaults_.setValue(nameKey, fontName_);
        fontSize_ = defaults_.integerForKey(sizeKey);
    } else {
        fontName_ = defaultFontFamily();
        defaults_.setValue(nameKey, fontName_);
        fontSize_ = 0;
    }
    if (fontSize_ <= 0)
        fontSize_ = Preferences::DefaultFontSize;
    defaults_.setValue(sizeKey, fontSize_);
    showFontLabel();
    fontColour_ = Qt::white;
    ui_.colorwell->setStyleSheet(
        QStringLiteral("QPushButton#colorwell { background: %1; }").arg(fontColour_.name()));
}

void PreferencesController::showFontLabel() {
    ui_.showFontlab->setText(QStringLiteral("%1 %2").arg(fontName_).arg(fontSize_));
}

void PreferencesController::setUpPopUpSelections() {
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

QString PreferencesController::dateStampFormat() const {
    return ui_.dateFormatBtn->currentText();
}

QString PreferencesController::dateStampPosition() const {
    return ui_.postionBtn->currentText();
}

bool PreferencesController::keepsEarlierResults() const {
    return !defaults_.value(QLatin1String(kReplaceEarlierResultsKey), false).toBool();
}

void PreferencesController::showWindow() {
    ui_.replaceEarlierResultsBtn->setChecked(!keepsEarlierResults());
    ui_.storePathlab->setToolTip(ui_.storePathlab->text());
    ui_.preferenceWindow->show();
    ui_.preferenceWindow->raise();
    ui_.preferenceWindow->activateWindow();
}

void PreferencesController::offerStorageFolder(const QString &chosen, const Alert &alert) {
    if (chosen.isEmpty())
        return;
    // A folder that cannot take results is said so now, not at the first failed save.
    const QString problem = Preferences::storageFolderProblem(chosen);
    if (!problem.isEmpty()) {
        alert(tr("This folder cannot be the storage location."), tr(" Ok "), QString(),
              tr("%1: %2.").arg(QDir::toNativeSeparators(chosen), problem));
        return;
    }
    // Nothing is stored until the window is confirmed.
    ui_.storePathlab->setText(chosen);
    ui_.storePathlab->setToolTip(chosen);
}

void PreferencesController::confirm() {
    storageLocation_ = ui_.storePathlab->text();
    defaults_.setValue(key(DefaultsKey::StoragePath), storageLocation_);
    // The date stamp's position and format chosen here are kept for the next start as well
    // (by their item titles, which the next start selects exactly).
    defaults_.setValue(key(DefaultsKey::Position), ui_.postionBtn->currentText());
    defaults_.setValue(key(DefaultsKey::DateFormat), ui_.dateFormatBtn->currentText());
    defaults_.setValue(QLatin1String(kReplaceEarlierResultsKey),
                       ui_.replaceEarlierResultsBtn->isChecked());
    defaults_.sync();
    Preferences::createStorageFolder(storageLocation_);
    ui_.preferenceWindow->hide();
}

void PreferencesController::cancel() {
    // The label goes back to the folder in force.
    ui_.storePathlab->setText(storageLocation_);
    ui_.storePathlab->setToolTip(storageLocation_);
    ui_.preferenceWindow->hide();
}

QString PreferencesController::defaultFontFamily() {
    // The program's own default where the system has it; else the desktop's own font, so that
    // the name shown is the font a watermark is drawn in (an unknown family would silently
    // become another one).
    const QString preferred = QString::fromLatin1(Preferences::DefaultFontName);
    if (QFontDatabase::hasFamily(preferred))
        return preferred;
    // The family the desktop's font resolves to ("Sans Serif" is only an alias).
    const QString resolved =
        QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    return resolved.isEmpty() ? preferred : resolved;
}

QFont PreferencesController::fontPanelStart() {
    QFont initial(defaultFontFamily());
    initial.setPointSize(Preferences::DefaultFontSize);
    return initial;
}

void PreferencesController::changeFont(const QFont &font) {
    if (font.family().isEmpty())
        return;
    fontName_ = font.family();
    fontSize_ = int(font.pointSizeF());
    showFontLabel();
    if (ui_.addWaterMarkFontlab)
        ui_.addWaterMarkFontlab->setText(QStringLiteral("%1 %2").arg(fontName_).arg(fontSize_));
    defaults_.setValue(key(DefaultsKey::FontName), fontName_);
    defaults_.setValue(key(DefaultsKey::FontSize), fontSize_);
    defaults_.sync();
}

void PreferencesController::changeColour(const QColor &colour) {
    if (!colour.isValid())
        return;
    fontColour_ = colour;
    ui_.colorwell->setStyleSheet(
        QStringLiteral("QPushButton#colorwell { background: %1; }").arg(colour.name()));
}
