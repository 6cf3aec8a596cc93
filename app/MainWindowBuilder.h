#pragma once

#include <QRect>

struct MainWindowUi;
class PRButton;
class QWidget;
class QString;

// The window description: builds the main window, its panels and their controls, and hands
// every control to its outlet in MainWindowUi (as uic fills its Ui struct). Nothing here decides
// behaviour; the controller's start-up fills, titles and shows.
void buildMainWindow(MainWindowUi &ui);
// Where the window first opens on a screen whose free area (without the desktop's panels) is
// `available`: about three quarters of a large screen, never less than its designed 1240 x 780
// where that fits, never more than the free area leaves for the frame, centred in it.
QRect firstWindowGeometry(const QRect &available);
void buildMediaPage(MainWindowUi &ui, QWidget *page);
void buildDetailPanes(MainWindowUi &ui, QWidget *container);
void buildPhotoPage(MainWindowUi &ui, QWidget *page);
void buildPanels(MainWindowUi &ui);
// The rename window and its pop-ups (RenameWindowBuilder.cpp).
void buildRenameWindow(MainWindowUi &ui);

// A picture button with an object name equal to its outlet.
PRButton *makePictureButton(QWidget *parent, const char *outlet, const char *picture,
                            const QString &title, bool captionBelow = false);
