#pragma once

#include <QColor>
#include <QString>

#include <functional>

class DefaultsStore;
class QFont;
class Workspace;
struct MainWindowUi;

// The preferences in force and the preferences window's logic: the storage location, the font
// and colour of text watermarks and date stamps, the date stamp's position and format, and
// "Replace earlier results". Values are read from the defaults store at start and written back
// when the window is confirmed (the font at once, as the font panel answers).
class PreferencesController {
public:
    // An alert with message, default button, alternate button and informative text.
    using Alert =
        std::function<bool(const QString &, const QString &, const QString &, const QString &)>;

    PreferencesController(DefaultsStore &defaults, Workspace &workspace, const MainWindowUi &ui);

    // Start-up: the storage location (made on the first start, which also opens the product
    // page), the font, and the position and format pop-ups' stored selections.
    void setUpStorageLocation();
    void setUpFont();
    void setUpPopUpSelections();

    const QString &storageLocation() const { return storageLocation_; }
    void setStorageLocation(const QString &folder) { storageLocation_ = folder; }
    // Whether this start set the storage location up for the first time.
    bool isFirstStart() const { return firstStart_; }
    // Whether results whose name is taken get a free name ("Replace earlier results" is off).
    bool keepsEarlierResults() const;

    const QString &fontName() const { return fontName_; }
    int fontSize() const { return fontSize_; }
    void setFontSize(int size) { fontSize_ = size; }
    const QColor &fontColour() const { return fontColour_; }
    void setFontColour(const QColor &colour) { fontColour_ = colour; }
    // The date stamp's format and corner as the preferences window shows them
    // ("MM/DD/YYYY HH:MM", "Lower left corner").
    QString dateStampFormat() const;
    QString dateStampPosition() const;
    // The font the font panel opens on.
    static QFont fontPanelStart();
    // The font a first start uses: "Lucida Grande" where the system has it, else the desktop's.
    static QString defaultFontFamily();

    // The window's actions.
    void showWindow();
    // A folder chosen for the storage location is shown, not stored; one that cannot take
    // results is refused with an alert. An empty choice (Cancel) changes nothing.
    void offerStorageFolder(const QString &chosen, const Alert &alert);
    // OK: the shown folder, position, format and "Replace earlier results" are stored.
    void confirm();
    // Cancel: the label goes back to the folder in force.
    void cancel();
    // The font panel's answer: name and whole point size become the current font, are shown
    // and are stored together.
    void changeFont(const QFont &font);
    void changeColour(const QColor &colour);

private:
    void showFontLabel();

    DefaultsStore &defaults_;
    Workspace &workspace_;
    const MainWindowUi &ui_;
    QString storageLocation_;
    bool firstStart_ = false;
    QString fontName_;
    int fontSize_ = 0;
    QColor fontColour_ = Qt::white;
};
