/*
 * Defaults the constructor and destructor where the owned window types are complete, which
 * deleting their unique_ptr members requires.
 */
#include "app/MainWindowUi.h"

#include "ui/PRCustomeWindow.h"

#include <QDialog>

MainWindowUi::MainWindowUi() = default;
MainWindowUi::~MainWindowUi() = default;
