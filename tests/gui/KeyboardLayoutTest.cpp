// Keyboard order, selection after removal, the empty pane, field labels for screen readers, the
// table's columns and the map's wheel.
#include "tests/gui/GuiFixture.h"

#include "app/MainWindowBuilder.h"
#include "app/MediaTableModel.h"
#include "library/MediaList.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PSHeadTableCell.h"

#include <QApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

namespace {

IKImageItemPtr video(const QString &name, const QString &title = {}) {
    auto item = std::make_shared<IKImageItem>();
    item->setFileName(name);
    item->setFilePath(QStringLiteral("/media/") + name);
    item->setFileTitle(title);
    return item;
}

// The widget Tab moves to from `from`: the next in the focus chain that takes Tab focus and is
// not a part of `from` itself (its viewport, its scroll bars).
QWidget *tabTarget(QWidget *from) {
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !from->isAncestorOf(w))
            return w;
    return nullptr;
}

class KeyboardLayoutTest : public GuiFixture {
protected:
    AppDelegate &shown(const QList<IKImageItemPtr> &items) {
        AppDelegate &d = start();
        d.hooks.makePlayers = false;
        for (const IKImageItemPtr &item : items)
            d.mediaList().append(item);
        d.mediaList().scheduleRefresh();
        waitForTable(d);
        d.ui().mainWindow->show();
        return d;
    }
};

TEST_F(KeyboardLayoutTest, DeleteSelectsTheNextRowAndAnEmptySelectionEmptiesThePane) {
    AppDelegate &d = shown({video("a.mp4", "A"), video("b.mp4", "B"), video("c.mp4", "C")});
    d.ui().dragtableView->selectRow(1);
    ASSERT_TRUE(d.ui().videoContentView->isVisible());
    d.RemoveMediaFileAction();
    ASSERT_EQ(d.selectedRows(), QList<int>{1});
    EXPECT_EQ(d.ui().fieldOutlets.value(QStringLiteral("mediaTitle"))->text(), QStringLiteral("C"));
    d.RemoveMediaFileAction(); // the last row: the one before takes the selection
    ASSERT_EQ(d.selectedRows(), QList<int>{0});
    EXPECT_TRUE(d.ui().SaveMediaChangesBtn->isEnabled());

    d.ui().dragtableView->clearSelection();
    EXPECT_TRUE(d.ui().mediaEmptyView->isVisible());
    EXPECT_FALSE(d.ui().videoContentView->isVisible());
    EXPECT_FALSE(d.ui().SaveMediaChangesBtn->isEnabled());
    for (QAction *a :
         d.ui().mainWindow->findChildren<QAction *>(QStringLiteral("SaveMeidaFileChangesAction")))
        EXPECT_FALSE(a->isEnabled());
}

TEST_F(KeyboardLayoutTest, TabGoesFromTheTableThroughTheFieldsToSave) {
    AppDelegate &d = shown({video("a.mp4"), video("b.mp4")});
    d.ui().dragtableView->selectRow(0);
    EXPECT_FALSE(d.ui().dragtableView->tabKeyNavigation()); // arrows move by row, Tab leaves
    EXPECT_EQ(tabTarget(d.ui().dragtableView),
              static_cast<QWidget *>(d.ui().fieldOutlets.value(QStringLiteral("mediaTitle"))));
    EXPECT_EQ(tabTarget(d.ui().fieldOutlets.value(QStringLiteral("mediaTitle"))),
              static_cast<QWidget *>(d.ui().fieldOutlets.value(QStringLiteral("mediaAlumArtis"))));
    // The video fields lead to the audio pane's (hidden, so skipped), then Remove and Save.
    EXPECT_EQ(tabTarget(d.ui().fieldOutlets.value(QStringLiteral("mediaAatitude"))),
              static_cast<QWidget *>(d.ui().fieldOutlets.value(QStringLiteral("titlelab"))));
    EXPECT_EQ(tabTarget(d.ui().fieldOutlets.value(QStringLiteral("lyricslab"))),
              static_cast<QWidget *>(d.ui().removeMetadataBtn));
    EXPECT_EQ(tabTarget(d.ui().removeMetadataBtn),
              static_cast<QWidget *>(d.ui().SaveMediaChangesBtn));
}

TEST_F(KeyboardLayoutTest, EveryFieldHasABuddyCaptionAnAccessibleNameAndHelp) {
    AppDelegate &d = start();
    QHash<QWidget *, QLabel *> buddies;
    for (QLabel *label : d.ui().mainWindow->findChildren<QLabel *>())
        if (label->buddy())
            buddies.insert(label->buddy(), label);
    for (auto it = d.ui().fieldOutlets.cbegin(); it != d.ui().fieldOutlets.cend(); ++it) {
        QLineEdit *field = it.value();
        const std::string outlet = it.key().toStdString();
        ASSERT_TRUE(buddies.contains(field)) << outlet;
        EXPECT_EQ(field->accessibleName(), buddies.value(field)->text()) << outlet;
        // Help says more than the caption.
        EXPECT_GT(field->toolTip().size(), buddies.value(field)->text().size() + 10) << outlet;
    }
}

TEST_F(KeyboardLayoutTest, ColumnsKeepTheirWidthsAndTheSortedOneShowsItsDirection) {
    {
        AppDelegate &d = shown({video("b.mp4"), video("a.mp4")});
        QHeaderView *header = d.ui().dragtableView->horizontalHeader();
        EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Stretch);
        header->resizeSection(3, 177);
        QTest::qWait(600); // the widths are stored a moment after the last drag
        // A first click on a text column sorts it ascending, the next descending.
        d.tableViewDidClickTableColumn(0);
        EXPECT_EQ(d.ui().mediaHeader->highlightedSection(), 0);
        EXPECT_TRUE(d.ui().mediaHeader->sortArrowAscending());
        EXPECT_EQ(d.mediaList().at(0)->fileName(), QStringLiteral("a.mp4"));
        d.tableViewDidClickTableColumn(0);
        EXPECT_FALSE(d.ui().mediaHeader->sortArrowAscending());
        EXPECT_EQ(d.mediaList().at(0)->fileName(), QStringLiteral("b.mp4"));
    }
    AppDelegate &again = start();
    EXPECT_EQ(again.ui().dragtableView->horizontalHeader()->sectionSize(3), 177);
}

TEST_F(KeyboardLayoutTest, TheWindowFitsSmallScreensAndTheMapLeavesTheWheelToThePane) {
    AppDelegate &d = start();
    EXPECT_LE(d.ui().mainWindow->minimumWidth(), 960 - 20);
    EXPECT_LE(d.ui().mainWindow->minimumHeight(), 540 - 40);
    d.ui().mainWindow->show();
    d.ui().mainWindow->resize(d.ui().mainWindow->minimumSize());
    QTest::qWait(50);
    // The toolbar stays whole at the smallest size: its last button ends inside the window.
    const QPoint end = d.ui().convertAndCompressBtn->mapTo(
        d.ui().mainWindow.get(), QPoint(d.ui().convertAndCompressBtn->width(), 0));
    EXPECT_LE(end.x(), d.ui().mainWindow->width());

    MapView map;
    map.setZoomEnabled(true);
    map.resize(200, 120);
    const auto wheel = [&](Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(100, 60), QPointF(100, 60), QPoint(), QPoint(0, 120),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&map, &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(wheel(Qt::NoModifier));
    EXPECT_TRUE(wheel(Qt::ControlModifier));
}

} // namespace

// The first size fits the screen's free area, title bar and status line included, and a large
// screen's window uses about three quarters of it.
TEST(FirstWindowGeometry, FitsTheFreeAreaAndUsesALargeScreen) {
    const struct {
        QRect available;
        QSize size;
    } cases[] = {
        {{0, 0, 1366, 738}, {1240, 698}},   // a laptop with a 30-point panel
        {{0, 27, 1920, 1053}, {1440, 789}}, // a full HD screen, panel at the top
        {{0, 0, 1280, 800}, {1240, 760}},    {{0, 0, 3840, 2120}, {2880, 1590}},
        {{1920, 0, 1024, 600}, {1008, 560}}, // a second, small screen
    };
    for (const auto &c : cases) {
        const QRect geometry = firstWindowGeometry(c.available);
        EXPECT_EQ(geometry.size(), c.size) << c.available.width() << "x" << c.available.height();
        // The title bar above the window's top stays on the screen, the bottom too.
        EXPECT_GE(geometry.top() - 32, c.available.top());
        EXPECT_LE(geometry.bottom(), c.available.bottom());
        EXPECT_GE(geometry.left(), c.available.left());
        EXPECT_LE(geometry.right(), c.available.right());
    }
}
