// The text and image watermark dialogs on the offscreen platform, with the font, colour and
// picture choosers replaced: what each control shows and what Add refuses.
#include "tests/gui/GuiFixture.h"

#include "tests/support/TestSupport.h"
#include "ui/DropTargets.h"
#include "ui/PRButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

// Tests the text and image watermark dialogs from opening to Add or Cancel, and the marks they
// produce. Buttons are found by the action name in their accessible name, while the choosers
// return values the tests have set beforehand. The first tests look at labels, alerts and
// visibility; the last two run ffmpeg clips through the application and measure pixels, one in the
// exported file and one in the live preview. Positions are counted from the lower-left corner, so
// expected rows are worked out from the frame height.
class WatermarkDialogsTest : public GuiFixture {
protected:
    // The item is only a list entry; no file is created for it. A test that needs real video must
    // write clip.mp4 into dir before calling this. The row is selected because the dialogs answer
    // with an alert when nothing is.
    AppDelegate &startedWithOneItem() {
        AppDelegate &d = start();
        d.hooks.makePlayers = false;
        auto item = std::make_shared<IKImageItem>();
        item->setFileName(QStringLiteral("clip.mp4"));
        item->setFilePath(dir.filePath(QStringLiteral("clip.mp4")));
        d.mediaList().append(item);
        d.mediaList().scheduleRefresh();
        waitForTable(d);
        d.ui().dragtableView->selectRow(0);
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
    ASSERT_TRUE(d.ui().addWaterMarkWindow->isVisible());
    EXPECT_EQ(
        d.ui().addWaterMarkFontlab->text(),
        QStringLiteral("%1 %2").arg(d.preferences().fontName()).arg(d.preferences().fontSize()));

    // The slider's value is the percentage itself, so its label has to follow without any
    // conversion.
    d.ui().addWaterMarkSlider->setValue(40);
    EXPECT_EQ(d.ui().addWaterMarkSliderlab->text(), QStringLiteral("40%"));

    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(24);
    // The replaced font chooser hands back this font, so it must be set before the button is
    // clicked.
    chosenFont = chosen;
    QTest::mouseClick(button(d.ui().addWaterMarkWindow.get(), "ShowFontPanelAction"),
                      Qt::LeftButton);
    // The panel opens on a font the system has.
    EXPECT_TRUE(QFontDatabase::hasFamily(fontPanelOpenedWith.family()))
        << fontPanelOpenedWith.family().toStdString();
    // This is the size before the choice; the chosen 24 reaches the label and the preferences as
    // soon as the chooser returns, unlike the colour further down.
    EXPECT_EQ(fontPanelOpenedWith.pointSize(), 14);
    EXPECT_EQ(d.ui().addWaterMarkFontlab->text(), QStringLiteral("DejaVu Sans 24"));
    EXPECT_EQ(d.preferences().fontSize(), 24);

    QColor panelOpenedWith;
    // The hook notes the colour the chooser was opened with and picks blue, which tells the
    // starting value apart from the result.
    d.hooks.chooseColor = [&panelOpenedWith](QWidget *, const QColor &initial) {
        panelOpenedWith = initial;
        return QColor(Qt::blue);
    };
    QTest::mouseClick(d.ui().addWaterMarkColorwell, Qt::LeftButton);
    EXPECT_EQ(panelOpenedWith, QColor(Qt::white));
    EXPECT_EQ(d.textWatermarkColour(), QColor(Qt::blue));
    EXPECT_EQ(d.preferences().fontColour(), QColor(Qt::white)); // only Add takes the colour

    QTest::mouseClick(
        button(d.ui().addWaterMarkWindow.get(), "CancelAddTextWaterMarktoVideoFileAction"),
        Qt::LeftButton);
    EXPECT_FALSE(d.ui().addWaterMarkWindow->isVisible());
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(WatermarkDialogsTest, WithoutSelectionTheDialogsGiveTheNoSelectionAlert) {
    // Nothing is listed or selected, so each of the two commands ends in an alert and neither
    // window appears.
    AppDelegate &d = start();
    d.runCommand(QStringLiteral("ClickShowAddWaterMarktoVideoFileAction"), nullptr);
    d.runCommand(QStringLiteral("ClickShowImageWaterMarktoVideoFileAction"), nullptr);
    EXPECT_FALSE(d.ui().addWaterMarkWindow->isVisible());
    EXPECT_FALSE(d.ui().addImgWaterMarkWindow->isVisible());
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[0].informative, QStringLiteral("Please select at least one item to process."));
}

TEST_F(WatermarkDialogsTest, ChosenPictureFillsPathAndSizeAndABadPictureIsRefusedAtAdd) {
    AppDelegate &d = startedWithOneItem();
    const QString picture = dir.filePath(QStringLiteral("logo.png"));
    // Width and height differ, so a mix-up of the two size fields would be noticed.
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    d.runCommand(QStringLiteral("ClickShowImageWaterMarktoVideoFileAction"), nullptr);
    ASSERT_TRUE(d.ui().addImgWaterMarkWindow->isVisible());

    chosenPicture = picture;
    QTest::mouseClick(d.ui().addImgWaterMarkBtn, Qt::LeftButton);
    EXPECT_EQ(d.ui().addImgWaterMarkPathlab->text(), picture);
    EXPECT_EQ(d.ui().addImgWaterMarkWidthlab->text(), QStringLiteral("640"));
    EXPECT_EQ(d.ui().addImgWaterMarkLongthlab->text(), QStringLiteral("480"));
    EXPECT_TRUE(d.ui().addImgWaterMarkWindow->isVisible()); // shown again after the chooser

    d.ui().addImgWaterMarkSlider->setValue(25);
    EXPECT_EQ(d.ui().addImgWaterMarkSliderlab->text(), QStringLiteral("25%"));

    // Cancelled chooser: the fields keep what they had.
    chosenPicture.clear();
    QTest::mouseClick(d.ui().addImgWaterMarkBtn, Qt::LeftButton);
    EXPECT_EQ(d.ui().addImgWaterMarkPathlab->text(), picture);

    // A text file under a picture's name is refused with an alert; the dialog stays.
    const QString notPicture = dir.filePath(QStringLiteral("notes.png"));
    {
        // The inner block closes the file, which puts its bytes on disk before the dialog tries to
        // read it as a picture.
        QFile file(notPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    // Setting the path directly passes by the chooser, leaving the check made at Add as the one
    // that must catch the bad file.
    d.ui().addImgWaterMarkPathlab->setText(notPicture);
    QTest::mouseClick(
        button(d.ui().addImgWaterMarkWindow.get(), "AddImageWaterMarktoVideoFileAction"),
        Qt::LeftButton);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].informative.contains(notPicture));
    EXPECT_TRUE(d.ui().addImgWaterMarkWindow->isVisible());

    // A size of 0 is refused the same way.
    d.ui().addImgWaterMarkPathlab->setText(picture);
    d.ui().addImgWaterMarkWidthlab->setText(QStringLiteral("0"));
    QTest::mouseClick(
        button(d.ui().addImgWaterMarkWindow.get(), "AddImageWaterMarktoVideoFileAction"),
        Qt::LeftButton);
    // The alerts add up: one for the text file and one for the zero width.
    EXPECT_EQ(alerts.size(), 2);
    EXPECT_TRUE(d.ui().addImgWaterMarkWindow->isVisible());

    QTest::mouseClick(
        button(d.ui().addImgWaterMarkWindow.get(), "CancelImgWaterMarktoVideoFileAction"),
        Qt::LeftButton);
    EXPECT_FALSE(d.ui().addImgWaterMarkWindow->isVisible());
    // Cancel empties the path, so the next opening does not begin with the old picture.
    EXPECT_TRUE(d.ui().addImgWaterMarkPathlab->text().isEmpty());
}

TEST_F(WatermarkDialogsTest, BatchRunsOnTheValuesTakenAtAddNotOnLaterEdits) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "needs the ffmpeg tool";
    AppDelegate &d = start();
    d.hooks.makePlayers = false;
    d.preferences().setStorageLocation(dir.filePath(QStringLiteral("storage")));
    QDir().mkpath(d.storageLocation());
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    // A black frame of known size makes any bright pixel in the result part of the mark.
    ASSERT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=320x240:r=25:d=1",
                                     "-c:v", "libx264", "-pix_fmt", "yuv420p", clip}));
    auto item = std::make_shared<IKImageItem>();
    item->setFileName(QStringLiteral("clip.mp4"));
    item->setFilePath(clip);
    d.mediaList().append(item);
    d.mediaList().scheduleRefresh();
    waitForTable(d);
    d.ui().dragtableView->selectRow(0);

    const QString picture = dir.filePath(QStringLiteral("mark.png"));
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(picture));
    d.runCommand(QStringLiteral("ClickShowImageWaterMarktoVideoFileAction"), nullptr);
    chosenPicture = picture;
    QTest::mouseClick(d.ui().addImgWaterMarkBtn, Qt::LeftButton);
    // The 20 by 20 mark starts 40 pixels from the left and from the bottom. In image rows, counted
    // from the top, that is 240 - 40 - 20 = 180 for its first row.
    d.ui().addImgWaterMarkPositionXlab->setText(QStringLiteral("40"));
    d.ui().addImgWaterMarkPositionYlab->setText(QStringLiteral("40"));
    QTest::mouseClick(
        button(d.ui().addImgWaterMarkWindow.get(), "AddImageWaterMarktoVideoFileAction"),
        Qt::LeftButton);
    EXPECT_FALSE(d.ui().addImgWaterMarkWindow->isVisible());
    // Edits while the batch runs change nothing of it.
    d.ui().addImgWaterMarkPositionXlab->setText(QStringLiteral("250"));
    d.ui().addImgWaterMarkWidthlab->setText(QStringLiteral("300"));
    // Each of these edits would spoil the result if the batch read the fields late: the mark would
    // move to column 250, be stretched, or vanish at 0% opacity.
    d.ui().addImgWaterMarkSlider->setValue(0);

    const QString output = QDir(d.storageLocation()).filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(output); }, 90000));
    QTest::qWait(300);
    const QByteArray gray =
        testsupport::run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", output, "-frames:v", "1",
                                                    "-f", "rawvideo", "-pix_fmt", "gray", "-"})
            .out;
    // One gray frame has one byte per pixel, 320 * 240 = 76800 in all. The exact size is required
    // because the lookup below indexes the array without a check of its own.
    ASSERT_EQ(gray.size(), 320 * 240);
    // Rows lie one after another, so (50, 190) is byte 190 * 320 + 50 = 60850. The cast matters
    // where char is signed: white, 255, would otherwise read as -1.
    auto luma = [&gray](int x, int y) { return static_cast<unsigned char>(gray[y * 320 + x]); };
    EXPECT_GT(luma(50, 190), 200); // columns 40 to 59, rows 180 to 199
    // Column 260 would lie inside the mark if the later X of 250 had been used. The limits stay
    // well away from pure white and black to leave room for encoding.
    EXPECT_LT(luma(260, 190), 40);
    // The end of the batch clears the chosen picture: the next image watermark starts without.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return d.ui().addImgWaterMarkPathlab->text().isEmpty(); }, 10000))
        << d.ui().addImgWaterMarkPathlab->text().toStdString();
    EXPECT_TRUE(alerts.isEmpty());
}

} // namespace

namespace {

// The share of bright pixels in a part of the preview (the mark is white on a black frame).
double brightShare(const QImage &image, const QRect &part) {
    int bright = 0, all = 0;
    // The bottom and right of a QRect belong to it, hence the <= in both loops: a rectangle at row
    // 100 with height 80 covers rows 100 to 179. The part must lie inside the image.
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x, ++all)
            bright += qGray(image.pixel(x, y)) > 160 ? 1 : 0;
    // An empty rectangle gives 0 instead of a division by zero.
    return all ? double(bright) / all : 0;
}

} // namespace

// The preview shows the mark over a frame of the first selected video, where the batch would put
// it, and follows the fields as they are typed.
TEST_F(WatermarkDialogsTest, ThePreviewShowsTheMarkWhereTheBatchPutsIt) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "needs the ffmpeg tool";
    // This is the path startedWithOneItem() gives its entry, so the clip has to exist before that
    // call.
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "color=black:size=320x180:duration=0.3",
                                     "-c:v", "libx264", "-pix_fmt", "yuv420p", clip}));
    AppDelegate &d = startedWithOneItem();
    d.ui().addWaterTextFiedllab->setText(QStringLiteral("MMMMMMMM"));
    // A system font is used because the test depends on real glyphs being drawn; at 40 points the
    // letters cover enough pixels to measure.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(40);
    chosenFont = font;
    d.runCommand(QStringLiteral("ClickShowAddWaterMarktoVideoFileAction"), nullptr);
    QTest::mouseClick(button(d.ui().addWaterMarkWindow.get(), "ShowFontPanelAction"),
                      Qt::LeftButton);
    QLabel *preview = d.ui().addWaterMarkPreview;
    ASSERT_NE(preview, nullptr);
    // The pixmap is fetched anew on each call, since every edit replaces what the label shows.
    const auto shown = [&] { return preview->pixmap().toImage(); };
    // The first picture needs a frame from the video and arrives later, so it is awaited here. The
    // edits below are read back without a wait, so the preview must be redrawn by the time
    // keyClicks() returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->pixmap().isNull(); }, 10000))
        << preview->text().toStdString();
    // Near the lower-left corner (10, 10 from it): bright below, the top half dark.
    QLineEdit *x = d.ui().addWaterMarkPositionXlab;
    QLineEdit *y = d.ui().addWaterMarkPositionYlab;
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("10"));
    y->selectAll();
    QTest::keyClicks(y, QStringLiteral("10"));
    QImage image = shown();
    // The preview has the size of the video frame, so the rectangles below can be given in video
    // pixels.
    ASSERT_EQ(image.size(), QSize(320, 180));
    // The bands cover rows 0 to 79 and 100 to 179, with a gap of 20 rows between them. Each has
    // 320 * 80 = 25600 pixels, so a share above 0.02 means more than 512 bright ones.
    const QRect top(0, 0, 320, 80), bottom(0, 100, 320, 80);
    EXPECT_GT(brightShare(image, bottom), 0.02);
    EXPECT_EQ(brightShare(image, top), 0.0);
    // Typed higher up, the mark moves to the top.
    y->selectAll();
    // Counted up from the bottom of the 180 rows, 120 is row 60, which puts the text in the top
    // band and must leave the bottom one entirely dark.
    QTest::keyClicks(y, QStringLiteral("120"));
    image = shown();
    EXPECT_GT(brightShare(image, top), 0.02);
    EXPECT_EQ(brightShare(image, bottom), 0.0);
}
