#pragma once

class AppDelegate;
class PRButton;
class QWidget;
class QString;

// The window description: builds the main window, its panels and their controls, and hands
// every control to its outlet in the controller. Nothing here decides behaviour; the
// controller's start-up fills, titles and shows.
void buildMainWindow(AppDelegate &delegate);
void buildMediaPage(AppDelegate &delegate, QWidget *page);
void buildDetailPanes(AppDelegate &delegate, QWidget *container);
void buildPhotoPage(AppDelegate &delegate, QWidget *page);
void buildPanels(AppDelegate &delegate);
// The rename window and its pop-ups (RenameWindowBuilder.cpp).
void buildRenameWindow(AppDelegate &delegate);
// The modal parts as the desktop shows them: alerts, folder and file choosers, menus, quit.
void installDefaultHooks(AppDelegate &delegate);

// A picture button with an object name equal to its outlet.
PRButton *makePictureButton(QWidget *parent, const char *outlet, const char *picture,
                            const QString &title, bool captionBelow = false);
