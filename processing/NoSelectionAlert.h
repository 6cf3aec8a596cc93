#pragma once

#include <QString>

#include <functional>

namespace processing {

// The alert every processing and photo command shows, as a sheet on the main window, when no
// row is selected. The window draws it; these are its texts.
struct NoSelectionAlert {
    QString messageText;     // "No Item has been selected", localised
    QString defaultButton;   // " Ok " with its blanks, localised; the alert's only button
    QString informativeText; // "Please select at least one item to process."
};

NoSelectionAlert noSelectionAlert();

// The alert's end handler: the default button (return code 1) closes the alert's window; any
// other code does nothing.
void noSelectionAlertEnded(int returnCode, const std::function<void()> &closeAlertWindow);

} // namespace processing
