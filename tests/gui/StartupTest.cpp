// Start-up against an empty and a filled defaults store, and the preferences window.
#include "tests/gui/GuiFixture.h"

#include "library/Preferences.h"
#include "platform/NotificationCenter.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PSHeadTableCell.h"
#include "ui/WindowViews.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Returns the titles in index order, so a comparison with an expected list checks their order as
// well as their content. An empty pop-up gives an empty list.
QStringList itemsOf(const QComboBox *popUp) {
    QStringList items;
    for (int i = 0; i < popUp->count(); ++i)
        items << popUp->itemText(i);
    return items;
}

// Two tests walk this list: each name must have exactly one observer after a start, and none once
// the controller is destroyed. The centre is asked by text, so the spelling here has to match the
// subscribed names character by character.
const char *const kNotifications[] = {
    "MyClosebuttonMouseDown",       "MybuttonMouseDown",        "PRbuttonMouseEntered",
    "PRbuttonMouseExited",          "NSDragOperationImageNote", "NSDragOperationMediaNote",
    "NSDragOperationImageViewNote",
};

} // namespace

using StartupTest = GuiFixture;

// Starts on a store with no values. The default path must then agree in four places: the
// controller, the store, the label in the preferences window, and the disk, where the folder has
// to exist.
TEST_F(StartupTest, FirstStartWritesDefaultsCreatesFolderAndOpensProductPageOnce) {
    AppDelegate &d = start();
    const QString expected = Preferences::defaultStoragePath();
    EXPECT_TRUE(expected.endsWith(QStringLiteral("/com.Larkspan.clipharbor")));
    EXPECT_EQ(d.storageLocation(), expected);
    EXPECT_EQ(store->stringForKey(QStringLiteral("storagePath")), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(d.ui().storePathlab->text(), expected);

    // An ASSERT, because first() on an empty list is invalid. If no page was opened, the test has
    // to stop here.
    ASSERT_EQ(workspace->openedUrls().size(), 1);
    EXPECT_EQ(workspace->openedUrls().first(),
              QUrl(QString::fromLatin1(Preferences::DefaultProductPage)));

    // The default font is one the system has: "Lucida Grande" where it is installed, else the
    // desktop's own, never a name that would silently draw in another font.
    const QString family = store->stringForKey(QStringLiteral("fontName"));
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
    if (QFontDatabase::hasFamily(QStringLiteral("Lucida Grande")))
        EXPECT_EQ(family, QStringLiteral("Lucida Grande"));
    EXPECT_EQ(d.preferences().fontName(), family);
    EXPECT_EQ(d.preferences().fontSize(), 14);
    // The label shows the size in use, and the size is stored with the name.
    EXPECT_EQ(d.ui().showFontlab->text(), family + QStringLiteral(" 14"));
    EXPECT_EQ(store->integerForKey(QStringLiteral("fontsize")), 14);
    EXPECT_EQ(d.preferences().fontColour(), QColor(Qt::white));

    // The stored default begins with a small "l" while the pop-up title begins with a capital "L".
    // The two strings are therefore not equal, and the next start has to cope with that.
    EXPECT_EQ(store->stringForKey(QStringLiteral("Postion")), QStringLiteral("lower left corner"));
    EXPECT_EQ(d.ui().postionBtn->currentText(), QStringLiteral("Lower left corner"));
    EXPECT_EQ(store->stringForKey(QStringLiteral("Dateformat")),
              QStringLiteral("MM/DD/YYYY HH:MM"));
    EXPECT_EQ(d.ui().dateFormatBtn->currentText(), QStringLiteral("MM/DD/YYYY HH:MM"));
}

// Runs two starts on one store, so the second finds the values the first one wrote.
TEST_F(StartupTest, SecondStartOpensNothingAndKeepsLowerLeftCorner) {
    start();
    // A fresh recorder must be in place before the second start. The first start has already
    // opened the product page, and that URL would otherwise still be in the list checked below.
    workspace = std::make_shared<RecordingWorkspace>();
    AppDelegate &d = start();
    EXPECT_TRUE(workspace->openedUrls().isEmpty());
    // The stored "lower left corner" matches no title exactly: the item selected while the
    // pop-up was filled stays.
    EXPECT_EQ(store->stringForKey(QStringLiteral("Postion")), QStringLiteral("lower left corner"));
    EXPECT_EQ(d.ui().postionBtn->currentText(), QStringLiteral("Lower left corner"));
    EXPECT_EQ(d.ui().showFontlab->text(),
              store->stringForKey(QStringLiteral("fontName")) + QStringLiteral(" 14"));
    EXPECT_EQ(d.preferences().fontSize(), 14);
}

// The stored values differ from the defaults (size 22 against 14, upper right against lower left,
// year first against month first), so a start that ignored the store would fail here. None of the
// levels a, b and c is made by the test, so the start has to create the whole chain.
TEST_F(StartupTest, FilledStoreIsReadAndWrittenBackAndMissingParentsAreCreated) {
    const QString deep = dir.filePath(QStringLiteral("a/b/c/out"));
    store->setValue(QStringLiteral("storagePath"), deep);
    store->setValue(QStringLiteral("fontName"), QStringLiteral("DejaVu Sans"));
    store->setValue(QStringLiteral("fontsize"), 22);
    store->setValue(QStringLiteral("Postion"), QStringLiteral("Upper right corner"));
    store->setValue(QStringLiteral("Dateformat"), QStringLiteral("YYYY/MM/DD HH:MM"));
    AppDelegate &d = start();
    EXPECT_TRUE(workspace->openedUrls().isEmpty());
    EXPECT_EQ(d.storageLocation(), deep);
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_EQ(d.ui().showFontlab->text(), QStringLiteral("DejaVu Sans 22"));
    EXPECT_EQ(d.ui().postionBtn->currentText(), QStringLiteral("Upper right corner"));
    EXPECT_EQ(d.ui().dateFormatBtn->currentText(), QStringLiteral("YYYY/MM/DD HH:MM"));
    EXPECT_EQ(store->stringForKey(QStringLiteral("Dateformat")),
              QStringLiteral("YYYY/MM/DD HH:MM"));
}

// "mm/dd/yyyy" equals no item of the date pop-up. Selecting by it must leave the item chosen
// during filling, "MM/DD/YYYY HH:MM", rather than clear the selection.
TEST_F(StartupTest, StoredTitleThatMatchesNoItemLeavesTheFilledSelection) {
    store->setValue(QStringLiteral("storagePath"), dir.filePath(QStringLiteral("out")));
    store->setValue(QStringLiteral("Dateformat"), QStringLiteral("mm/dd/yyyy"));
    AppDelegate &d = start();
    EXPECT_EQ(d.ui().dateFormatBtn->currentText(), QStringLiteral("MM/DD/YYYY HH:MM"));
}

TEST_F(StartupTest, StateControllerSubscriptionsAndViewsAtStart) {
    AppDelegate &d = start();
    EXPECT_EQ(AppDelegate::GetAppDelegater(), &d);
    // The count must be exactly 1. With two subscriptions one post would run the handler twice,
    // and with none it would be lost. The name is streamed so that a failure tells which one is
    // wrong.
    for (const char *name : kNotifications)
        EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(QString::fromLatin1(name)), 1)
            << name;
    EXPECT_TRUE(d.blocalMode());
    EXPECT_FALSE(d.mediaPane().editState().basicInfoChange ||
                 d.mediaPane().editState().cameraInfoChange ||
                 d.mediaPane().editState().gpsInfoChange);
    EXPECT_FALSE(d.bImportLocalFolder());
    EXPECT_EQ(d.mediaList().size(), 0);

    // The hint shows over the media table; both panes, the edit view and the map are hidden.
    EXPECT_TRUE(d.ui().leftTipView->isVisibleTo(d.ui().mainWindow.get()));
    // isVisibleTo() asks whether the widget would be visible if the main window were shown. The
    // answer depends on the hidden state of the widget and its parents below that window, not on
    // the window being on screen.
    EXPECT_FALSE(d.ui().leftphotoScrView->isVisibleTo(d.ui().mainWindow.get()));
    EXPECT_FALSE(d.ui().videoContentView->isVisibleTo(d.ui().mainWindow.get()));
    EXPECT_FALSE(d.ui().audioContentView->isVisibleTo(d.ui().mainWindow.get()));
    EXPECT_FALSE(d.ui().editView->isVisibleTo(d.ui().mainWindow.get()));
    EXPECT_FALSE(d.ui().currentlocalMapView->isVisibleTo(d.ui().mainWindow.get()));
    EXPECT_FALSE(d.ui().taskProgressor->isVisibleTo(d.ui().mainWindow.get()));
    // Extended selection lets the user pick several rows with Ctrl or Shift.
    EXPECT_EQ(d.ui().dragtableView->selectionMode(), QAbstractItemView::ExtendedSelection);
    for (PRButton *b :
         {d.ui().deletePhotoBtn, d.ui().downloadPhotoBtn, d.ui().viewExifBtn, d.ui().removeExifBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    EXPECT_EQ(d.ui().closedButton->imageName(), QStringLiteral("Close_Nom.png"));
    EXPECT_EQ(d.ui().minButton->imageName(), QStringLiteral("Min_Nom.png"));
    EXPECT_EQ(d.ui().maxButton->imageName(), QStringLiteral("Resize_Nom.png"));
    EXPECT_EQ(d.ui().mediaGroudImageview->imageName(), QStringLiteral("blackground.png"));
    EXPECT_EQ(d.ui().deviceWindowImageView->imageName(), QStringLiteral("mainwindow.png"));
}

// The default notification centre outlives the controller. An observer left behind would be called
// for an object that no longer exists, so every count has to drop to 0, and the global accessor
// has to return null instead of a stale pointer.
TEST_F(StartupTest, SubscriptionsEndWithTheController) {
    start();
    delegate.reset();
    for (const char *name : kNotifications)
        EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(QString::fromLatin1(name)), 0)
            << name;
    EXPECT_EQ(AppDelegate::GetAppDelegater(), nullptr);
}

// Each row gives a pop-up, its full list of titles in order, and the title selected after the
// start.
TEST_F(StartupTest, PopUpButtonsAreFilledAndSelectedAsTabled) {
    AppDelegate &d = start();
    struct Case {
        QComboBox *popUp;
        QStringList items;
        QString selected;
    };
    // The selected title isn't always the first item: the position pop-up starts on index 2 and
    // the tag pop-up on its last item, index 11. Adding or moving an item in the window means
    // changing the row here too.
    const Case cases[] = {
        {d.ui().postionBtn,
         {"Upper left corner", "Upper right corner", "Lower left corner", "Lower right corner"},
         "Lower left corner"},
        {d.ui().dateFormatBtn,
         {"MM/DD/YYYY HH:MM", "DD/MM/YYYY HH:MM", "YYYY/MM/DD HH:MM"},
         "MM/DD/YYYY HH:MM"},
        {d.ui().renameDateFormatBtn,
         {"Please Choose Date format", "MM:DD:YYYY HH:MM:ss", "DD:MM:YYYY HH:MM:ss",
          "YYYY:MM:DD HH:MM:ss", "YYYY_MM_DD HH.MM.ss", "MM_DD_YYYY HH.MM.ss",
          "DD_MM_YYYY HH.MM.ss", "YYYY_MM_DD", "YYYYMMDD HHMMss", "MMDDYYYY HHMMss",
          "DDMMYYYY HHMMss"},
         "Please Choose Date format"},
        {d.ui().tagpostionButton,
         {"the beginning of filename", "the end of filename"},
         "the beginning of filename"},
        {d.ui().addTagsButton,
         {"Title", "Artist", "Description", "Copyright", "Dimensions", "Keywords", "Camera Make",
          "Camera Model", "Camera Date", "Genre", "Disc", "Insert media metadata tag(s)"},
         "Insert media metadata tag(s)"},
        {d.ui().AddDateUnitBtn, {"Second", "Minute", "Hour"}, "Second"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(itemsOf(c.popUp), c.items) << c.selected.toStdString();
        EXPECT_EQ(c.popUp->currentText(), c.selected);
    }
    // This pop-up is filled and has a selection, yet it starts disabled.
    EXPECT_FALSE(d.ui().renameDateFormatBtn->isEnabled());
    EXPECT_EQ(d.ui().seqNumBtn->text(), QStringLiteral("Start number at: 1"));
    EXPECT_EQ(d.ui().replaceInvaidStrBtn->text(),
              QStringLiteral("Replace invalid characters with _"));
}

// The position in the list is the column index, so moving a column breaks this test even if its
// title is unchanged.
TEST_F(StartupTest, MediaColumnsCarryTheirHeaderTitles) {
    AppDelegate &d = start();
    const QStringList titles = {"Media Name",   "Media Size",  "Media Length",      "Media Kind",
                                "Media Artist", "Media Album", "Media Created Date"};
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(d.ui().mediaHeader->sectionTitle(i), titles[i]) << i;
}

// A folder picked in the chooser is only pending: it shows in the label, while the controller, the
// store and the disk stay as they were until the window is confirmed.
TEST_F(StartupTest, CancelInPreferencesLeavesTheStorageLocation) {
    AppDelegate &d = start();
    const QString before = d.storageLocation();
    const QString other = dir.filePath(QStringLiteral("elsewhere"));
    d.ShowPreferenceSetting();
    EXPECT_TRUE(d.ui().preferenceWindow->isVisible());
    // The chooser's answer has to be set before ChangeStoreLocation() asks for it.
    chosenFolder = other;
    d.ChangeStoreLocation();
    EXPECT_EQ(d.ui().storePathlab->text(), other);
    EXPECT_EQ(d.storageLocation(), before);
    d.CancelPreferenceSetting();
    EXPECT_FALSE(d.ui().preferenceWindow->isVisible());
    EXPECT_EQ(d.storageLocation(), before);
    EXPECT_EQ(store->stringForKey(QStringLiteral("storagePath")), before);
    // The picked folder must not be created either, since creation belongs to confirming.
    EXPECT_FALSE(QFileInfo::exists(other));
}

TEST_F(StartupTest, ChooserCancelChangesNothingAndOkStoresAndCreates) {
    AppDelegate &d = start();
    const QString shown = d.ui().storePathlab->text();
    // An empty path stands for a cancelled chooser, and the label must keep its text.
    chosenFolder.clear();
    d.ChangeStoreLocation();
    EXPECT_EQ(d.ui().storePathlab->text(), shown);

    const QString other = dir.filePath(QStringLiteral("new/parents/here"));
    chosenFolder = other;
    d.ShowPreferenceSetting();
    d.ChangeStoreLocation();
    // Despite its name, this is the OK action: it takes over the path shown in the label, stores
    // it, creates the folder with its missing parents and closes the window.
    d.ResetPreferenceSetting();
    EXPECT_EQ(d.storageLocation(), other);
    EXPECT_EQ(store->stringForKey(QStringLiteral("storagePath")), other);
    EXPECT_TRUE(QFileInfo(other).isDir());
    EXPECT_FALSE(d.ui().preferenceWindow->isVisible());
}

// The preferences window's own buttons reach its actions: Change…, Cancel, closing the window
// by its frame (a Cancel), the font panel, and OK.
TEST_F(StartupTest, PreferencesWindowButtonsRunTheirActions) {
    AppDelegate &d = start();
    const MainWindowUi &ui = d.ui();
    const QString before = d.storageLocation();
    const QString other = dir.filePath(QStringLiteral("chosen"));
    chosenFolder = other;

    d.ShowPreferenceSetting();
    ui.storeLocationButton->click();
    EXPECT_EQ(ui.storePathlab->text(), other);
    ui.preferencesCancelButton->click();
    EXPECT_FALSE(ui.preferenceWindow->isVisible());
    // Cancel also puts the label back, so the next opening doesn't show the abandoned choice.
    EXPECT_EQ(ui.storePathlab->text(), before);

    d.ShowPreferenceSetting();
    ui.storeLocationButton->click();
    // QDialog runs reject() when the user closes it by its frame or presses Escape, so this call
    // covers those ways out.
    ui.preferenceWindow->reject();
    EXPECT_EQ(ui.storePathlab->text(), before);
    EXPECT_EQ(d.storageLocation(), before);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(20);
    chosenFont = font;
    d.ShowPreferenceSetting();
    ui.fontButton->click();
    // The chosen font shows at once, before OK is clicked.
    EXPECT_EQ(ui.showFontlab->text(), QStringLiteral("DejaVu Sans 20"));
    // The folder has to be picked again, because the rejected window dropped the earlier choice.
    ui.storeLocationButton->click();
    ui.preferencesOkButton->click();
    EXPECT_FALSE(ui.preferenceWindow->isVisible());
    EXPECT_EQ(d.storageLocation(), other);
    EXPECT_EQ(store->stringForKey(QStringLiteral("storagePath")), other);
}

// The font is stored by the panel action itself: no OK follows before the second start, which
// still reads it back.
TEST_F(StartupTest, ChosenFontIsShownAndStoredWithItsSizeForTheNextStart) {
    AppDelegate &d = start();
    QFont chosen(QStringLiteral("DejaVu Serif"));
    // The fraction is cut off, not rounded: 18.7 becomes 18, where rounding would give 19.
    chosen.setPointSizeF(18.7);
    chosenFont = chosen;
    d.ShowFontPanelAction();
    // The panel opens on a font the system has.
    EXPECT_TRUE(QFontDatabase::hasFamily(fontPanelOpenedWith.family()))
        << fontPanelOpenedWith.family().toStdString();
    EXPECT_EQ(fontPanelOpenedWith.pointSize(), 14);
    EXPECT_EQ(d.preferences().fontSize(), 18);
    EXPECT_EQ(d.ui().showFontlab->text(), QStringLiteral("DejaVu Serif 18"));
    AppDelegate &again = start();
    EXPECT_EQ(again.preferences().fontName(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(again.preferences().fontSize(), 18);
    EXPECT_EQ(again.ui().showFontlab->text(), QStringLiteral("DejaVu Serif 18"));

    // With no font chosen, as when the panel is cancelled, name and size stay as they are.
    chosenFont.reset();
    again.ShowFontPanelAction();
    EXPECT_EQ(again.ui().showFontlab->text(), QStringLiteral("DejaVu Serif 18"));
}

// Both titles differ from the start selection, so the second start can show them only by reading
// what was stored. The preferences window is never opened here: confirming works from the current
// text of the pop-ups.
TEST_F(StartupTest, ConfirmedPositionAndDateFormatAreSelectedAtTheNextStart) {
    AppDelegate &d = start();
    d.ui().postionBtn->setCurrentText(QStringLiteral("Upper right corner"));
    d.ui().dateFormatBtn->setCurrentText(QStringLiteral("DD/MM/YYYY HH:MM"));
    d.ResetPreferenceSetting();
    AppDelegate &again = start();
    EXPECT_EQ(again.ui().postionBtn->currentText(), QStringLiteral("Upper right corner"));
    EXPECT_EQ(again.ui().dateFormatBtn->currentText(), QStringLiteral("DD/MM/YYYY HH:MM"));
}
