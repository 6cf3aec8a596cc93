// The Photos page's property-list commands on the offscreen platform: the menu items are there
// and enabled, the exports write the selected photos' lists and the template from the detail
// fields, and the imports write copies of the selected photos with their entries.
#include "app/BatchStatus.h"
#include "app/PhotoBrowserModel.h"
#include "metadata/lists/CsvTable.h"
#include "platform/image/ImageSource.h"
#include "platform/plist/PropertyList.h"
#include "tests/gui/GuiFixture.h"
#include "tests/photo/PhotoFixtures.h"
#include "ui/DropTargets.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace photofixtures;

// SetUp makes two JPEGs: harbour.jpg with a position, a make and an artist, and plain.jpg, to
// which no tags are added. A test calls open() first, since selectAll(), stored() and readStored()
// work through the running delegate; then it selects photos, runs commands by name and reads what
// landed in the storage location.
class PhotoListPage : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        image::initialize();
        QString why;
        // Where no JPEG can be made the test is skipped with the reason. A skip in SetUp also
        // keeps the test body from running, so the bodies may rely on both photos being there.
        if (!canMake(QStringLiteral("jpg"), &why))
            GTEST_SKIP() << why.toStdString();
        // The sources stay apart from the storage location set in open(): imports write copies
        // there under the photo's own file name, so a shared folder would mix a source with its
        // copy.
        QDir().mkpath(dir.filePath(QStringLiteral("in")));
        located = dir.filePath(QStringLiteral("in/harbour.jpg"));
        ASSERT_TRUE(makePicture(located));
        ASSERT_TRUE(exiftoolWrite(
            located, {QStringLiteral("-GPSLatitude=33.86"), QStringLiteral("-GPSLatitudeRef=S"),
                      QStringLiteral("-GPSLongitude=151.21"), QStringLiteral("-GPSLongitudeRef=E"),
                      QStringLiteral("-Make=Acme"), QStringLiteral("-Artist=Ann")}));
        plain = dir.filePath(QStringLiteral("in/plain.jpg"));
        ASSERT_TRUE(makePicture(plain, QStringLiteral("green-white")));
    }
    AppDelegate &open() {
        AppDelegate &d = start();
        d.preferences().setStorageLocation(dir.filePath(QStringLiteral("store")));
        d.ui().mainWindow->show();
        d.ui().photoModeBtn->click();
        d.addLocalPhotos({located, plain});
        return d;
    }
    // The first select drops whatever was selected, the second adds to it.
    void selectAll() {
        auto *selection = delegate->ui().localImageBrowserView->selectionModel();
        selection->select(delegate->photoListModel()->index(0),
                          QItemSelectionModel::ClearAndSelect);
        selection->select(delegate->photoListModel()->index(1), QItemSelectionModel::Select);
    }
    QString stored(const QString &name) const {
        return QDir(delegate->storageLocation()).filePath(name);
    }
    QVariantMap readStored(const QString &name) const {
        return plist::readFile(stored(name)).value_or(QVariant()).toMap();
    }
    QString located, plain;
};

TEST_F(PhotoListPage, EveryListCommandIsThereAndEnabled) {
    AppDelegate &d = open();
    // Counts the actions found, since the loop over findChildren passes silently for a command
    // that has none; the lower bound after the loop catches a menu that lost its items.
    int menuItems = 0;
    for (const char *command :
         {"ExportTIFFtoPlistAction", "ExportExiftoPlistAction", "ExportExifAndIiFFDataToPlist",
          "ExportExifAndGPSDataToPlist", "WriteExifDataToPlist",
          "WriteSelectedItemsExifDataToPlist", "ExportTemplateDataToPlist",
          "ImportTIFFtoPlistAction", "ImportExiFtoPlistAction", "ImportExiFAndTiffPlistAction",
          "ImportExiFAndGPSPlistAction", "ImportMetaDataPlistAction",
          "ImportTemplateDataPlistAction", "ExportTiffToTable", "ExportExifToTable",
          "ExportExifAndTiffToTable", "ExportExifAndGpsToTable", "ExportAllMetadataToTable"}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(d.hasCommand(QLatin1String(command)));
        for (QAction *action : d.ui().mainWindow->findChildren<QAction *>(QLatin1String(command))) {
            EXPECT_TRUE(action->isEnabled());
            ++menuItems;
        }
    }
    // Every command but the template export (a button of the edit view) has a menu item.
    EXPECT_GE(menuItems, 12);
}

TEST_F(PhotoListPage, ExportsAndImportsWorkOnTheSelection) {
    AppDelegate &d = open();
    selectAll();
    d.runCommand(QStringLiteral("ExportExifAndGPSDataToPlist"));
    const QVariantMap list = readStored(QStringLiteral("ExportExifandGPSInfo.plist"));
    // QMap returns its keys sorted, so the comparison doesn't depend on the order in which the
    // photos were selected or exported.
    EXPECT_EQ(list.keys(),
              (QStringList{QStringLiteral("harbour.jpg"), QStringLiteral("plain.jpg")}));
    EXPECT_TRUE(
        list.value(QStringLiteral("harbour.jpg")).toMap().contains(QStringLiteral("{GPS}")));
    EXPECT_EQ(d.batchStatus()->lastRevealPath(),
              stored(QStringLiteral("ExportExifandGPSInfo.plist")));
    // The same as a spreadsheet table, one row per photo.
    d.runCommand(QStringLiteral("ExportExifAndGpsToTable"));
    const QString table = stored(QStringLiteral("ExportExifandGPSInfo.csv"));
    EXPECT_EQ(d.batchStatus()->lastRevealPath(), table);
    const auto rows = csv::readFile(table, nullptr);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows.size(), 2);
    EXPECT_EQ(rows->header.front(), u"SourceFile");
    EXPECT_TRUE(rows->header.contains(u"GPS:Latitude"_qs));
    // The table names a photo by its full path where the property list used its file name, so the
    // first cell is compared with `located`.
    EXPECT_EQ(rows->rows[0].cells[0], located);

    // A list holding plain.jpg only: harbour.jpg is reported, not written.
    const QString listFile = dir.filePath(QStringLiteral("tiff.plist"));
    // The second entry matters: a list with a single entry is applied to photos of other names
    // too, as PhotoPlistTest checks, and harbour.jpg would then get plain.jpg's artist. With two
    // entries the match is by file name.
    ASSERT_TRUE(plist::writeXmlFile(
        listFile, QVariantMap{{QStringLiteral("plain.jpg"),
                               QVariantMap{{QStringLiteral("Artist"), QStringLiteral("Bea")}}},
                              {QStringLiteral("other.jpg"), QVariantMap{}}}));
    // Stands in for the open panel. The lambda holds listFile by reference, which works because
    // the variable outlives the commands run in this test.
    d.hooks.chooseList = [&](QWidget *) { return listFile; };
    d.runCommand(QStringLiteral("ImportTIFFtoPlistAction"));
    EXPECT_EQ(
        exiftoolRead(stored(QStringLiteral("plain.jpg"))).value(QStringLiteral("IFD0:Artist")),
        QStringLiteral("Bea"));
    EXPECT_FALSE(QFile::exists(stored(QStringLiteral("harbour.jpg"))));
    ASSERT_EQ(d.batchStatus()->failures().size(), 1);
    EXPECT_EQ(d.batchStatus()->failures().first().source, located);

    // Cancelling the open panel writes nothing.
    QFile::remove(stored(QStringLiteral("plain.jpg")));
    d.hooks.chooseList = [](QWidget *) { return QString(); };
    d.runCommand(QStringLiteral("ImportTIFFtoPlistAction"));
    EXPECT_FALSE(QFile::exists(stored(QStringLiteral("plain.jpg"))));
}

TEST_F(PhotoListPage, TemplateComesFromTheDetailFieldsAndTheShownPhotoIsExported) {
    AppDelegate &d = open();
    delegate->ui().localImageBrowserView->selectionModel()->select(
        delegate->photoListModel()->index(0), QItemSelectionModel::ClearAndSelect);
    // Writes the shown photo's own list: it takes the photo's base name, harbour.jpg giving
    // harbour.plist, and its groups sit at the top level instead of under a file name.
    d.runCommand(QStringLiteral("WriteSelectedItemsExifDataToPlist"));
    EXPECT_EQ(readStored(QStringLiteral("harbour.plist"))
                  .value(QStringLiteral("{TIFF}"))
                  .toMap()
                  .value(QStringLiteral("Make")),
              QStringLiteral("Acme"));

    QLineEdit *artist = d.ui().photoFieldOutlets.value(QStringLiteral("artistlab"));
    ASSERT_TRUE(artist);
    EXPECT_EQ(artist->text(), u"Ann");
    // Changes the field and not the file, so finding Cy in the template proves that the text comes
    // from the field; Make was left alone and still carries the photo's Acme.
    artist->setText(QStringLiteral("Cy"));
    d.runCommand(QStringLiteral("ExportTemplateDataToPlist"));
    const QVariantMap tmpl = readStored(QStringLiteral("templatefile.plist"));
    // Keyed by the photo's property names; the position a signed real with its reference.
    EXPECT_EQ(tmpl.value(QStringLiteral("Artist")), QStringLiteral("Cy"));
    EXPECT_EQ(tmpl.value(QStringLiteral("Make")), QStringLiteral("Acme"));
    EXPECT_NEAR(tmpl.value(QStringLiteral("Latitude")).toDouble(), -33.86, 1e-9);
    EXPECT_EQ(tmpl.value(QStringLiteral("LatitudeRef")), QStringLiteral("S"));

    // Applied to plain.jpg (the template moved out of the storage location first).
    const QString tmplFile = dir.filePath(QStringLiteral("templatefile.plist"));
    ASSERT_TRUE(QFile::rename(stored(QStringLiteral("templatefile.plist")), tmplFile));
    delegate->ui().localImageBrowserView->selectionModel()->select(
        delegate->photoListModel()->index(1), QItemSelectionModel::ClearAndSelect);
    d.hooks.chooseList = [&](QWidget *) { return tmplFile; };
    d.runCommand(QStringLiteral("ImportTemplateDataPlistAction"));
    const QJsonObject copy = exiftoolRead(stored(QStringLiteral("plain.jpg")));
    EXPECT_EQ(copy.value(QStringLiteral("IFD0:Artist")), QStringLiteral("Cy"));
    EXPECT_EQ(copy.value(QStringLiteral("IFD0:Make")), QStringLiteral("Acme"));
    EXPECT_EQ(copy.value(QStringLiteral("GPS:GPSLatitudeRef")), QStringLiteral("S"));
    // The template's -33.86 with S comes back as the magnitude 33.86 with S, because EXIF holds no
    // sign. The tolerance is wider than for the template since EXIF stores coordinates as
    // fractions.
    EXPECT_NEAR(copy.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 33.86, 1e-6);
}

} // namespace
