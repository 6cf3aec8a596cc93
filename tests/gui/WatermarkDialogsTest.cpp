// The text and image watermark dialogs on the offscreen platform, with the font, colour and
// picture choosers replaced: what each control shows and what Add refuses.
#include "tests/gui/GuiFixture.h"

#include "ui/DropTargets.h"
#include "ui/PRButton.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

class WatermarkDialogsTest : public GuiFixture {
protected:
    AppDelegate &startedWithOneItem() {
        AppDelegate &d = start();
        d.hooks.makePlayers = false;
        auto item = std::make_shared<IKImageItem>();
        item->setFileName(QStringLiteral("clip.mp4"));
        item->setFilePath(dir.filePath(QStringLiteral("clip.mp4")));
        d.localPhotoItemArray.append(item);
        d.localPhotoItemArray.LoadImportedMediasonMainThread();
        QTest::qWait(MediaList::RefreshIntervalMs + 100);
        d.dragtableView->selectRow(0);
        return d;
    }
    QPushButton *button(QWidget *window, const char *action) {
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->accessibleName() == QLatin1String(action))
                return b;
        return nullptr;
    }
};

TEST_F(WatermarkDialogsTest, TextDialogShowsFontColourAndOpacityAndCancelHidesIt) {
    AppDelegate &d = startedWithOneItem();
    d.runCommand(QStringLiteral("ClickShowAddWaterMarktoVideoFileAction"), nullptr);
    ASSERT_TRUE(d.addWaterMarkWindow->isVisible());
    EXPECT_EQ(d.addWaterMarkFontlab->text(),
              QStringLiteral("%1 %2").arg(d.currentFontname).arg(d.currentFontSize));

    d.addWaterMarkSlider->setValue(40);
    EXPECT_EQ(d.addWaterMarkSliderlab->text(), QStringLiteral("40%"));

    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(24);
    chosenFont = chosen;
    QTest::mouseClick(button(d.addWaterMarkWindow.get(), "ShowFontPanelAction"), Qt::LeftButton);
    EXPECT_EQ(fontPanelOpenedWith.family(), QStringLiteral("Lucida Grande"));
    EXPECT_EQ(fontPanelOpenedWith.pointSize(), 14);
    EXPECT_EQ(d.addWaterMarkFontlab->text(), QStringLiteral("DejaVu Sans 24"));
    EXPECT_EQ(d.currentFontSize, 24);

    QColor panelOpenedWith;
    d.hooks.chooseColor = [&panelOpenedWith](QWidget *, const QColor &initial) {
        panelOpenedWith = initial;
        return QColor(Qt::blue);
    };
    QTest::mouseClick(d.addWaterMarkColorwell, Qt::LeftButton);
    EXPECT_EQ(panelOpenedWith, QColor(Qt::white));
    EXPECT_EQ(d.addWaterMarkColor, QColor(Qt::blue));
    EXPECT_EQ(d.currentFontColor, QColor(Qt::white)); // only Add takes the colour

    QTest::mouseClick(button(d.addWaterMarkWindow.get(), "CancelAddTextWaterMarktoVideoFileAction"),
                      Qt::LeftButton);
    EXPECT_FALSE(d.addWaterMarkWindow->isVisible());
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(WatermarkDialogsTest, WithoutSelectionTheDialogsGiveTheNoSelectionAlert) {
    AppDelegate &d = start();
    d.runCommand(QStringLiteral("ClickShowAddWaterMarktoVideoFileAction"), nullptr);
    d.runCommand(QStringLiteral("ClickShowImageWaterMarktoVideoFileAction"), nullptr);
    EXPECT_FALSE(d.addWaterMarkWindow->isVisible());
    EXPECT_FALSE(d.addImgWaterMarkWindow->isVisible());
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[0].informative, QStringLiteral("Please select at least one item to process."));
}

TEST_F(WatermarkDialogsTest, ChosenPictureFillsPathAndSizeAndABadPictureIsRefusedAtAdd) {
    AppDelegate &d = startedWithOneItem();
    const QString picture = dir.filePath(QStringLiteral("logo.png"));
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    d.runCommand(QStringLiteral("ClickShowImageWaterMarktoVideoFileAction"), nullptr);
    ASSERT_TRUE(d.addImgWaterMarkWindow->isVisible());

    chosenPicture = picture;
    QTest::mouseClick(d.addImgWaterMarkBtn, Qt::LeftButton);
    EXPECT_EQ(d.addImgWaterMarkPathlab->text(), picture);
    EXPECT_EQ(d.addImgWaterMarkWidthlab->text(), QStringLiteral("640"));
    EXPECT_EQ(d.addImgWaterMarkLongthlab->text(), QStringLiteral("480"));
    EXPECT_TRUE(d.addImgWaterMarkWindow->isVisible()); // shown again after the chooser

    d.addImgWaterMarkSlider->setValue(25);
    EXPECT_EQ(d.addImgWaterMarkSliderlab->text(), QStringLiteral("25%"));

    // Cancelled chooser: the fields keep what they had.
    chosenPicture.clear();
    QTest::mouseClick(d.addImgWaterMarkBtn, Qt::LeftButton);
    EXPECT_EQ(d.addImgWaterMarkPathlab->text(), picture);

    // A text file under a picture's name is refused with an alert; the dialog stays.
    const QString notPicture = dir.filePath(QStringLiteral("notes.png"));
    {
        QFile file(notPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    d.addImgWaterMarkPathlab->setText(notPicture);
    QTest::mouseClick(button(d.addImgWaterMarkWindow.get(), "AddImageWaterMarktoVideoFileAction"),
                      Qt::LeftButton);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].informative.contains(notPicture));
    EXPECT_TRUE(d.addImgWaterMarkWindow->isVisible());

    // A size of 0 is refused the same way.
    d.addImgWaterMarkPathlab->setText(picture);
    d.addImgWaterMarkWidthlab->setText(QStringLiteral("0"));
    QTest::mouseClick(button(d.addImgWaterMarkWindow.get(), "AddImageWaterMarktoVideoFileAction"),
                      Qt::LeftButton);
    EXPECT_EQ(alerts.size(), 2);
    EXPECT_TRUE(d.addImgWaterMarkWindow->isVisible());

    QTest::mouseClick(button(d.addImgWaterMarkWindow.get(), "CancelImgWaterMarktoVideoFileAction"),
                      Qt::LeftButton);
    EXPECT_FALSE(d.addImgWaterMarkWindow->isVisible());
    EXPECT_TRUE(d.addImgWaterMarkPathlab->text().isEmpty());
}

} // namespace
