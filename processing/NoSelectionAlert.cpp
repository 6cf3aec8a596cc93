/*
 * Supplies the texts for the alert about an empty selection and closes its window when the return
 * code is 1.
 */
#include "processing/NoSelectionAlert.h"

#include "platform/Localization.h"

namespace processing {

NoSelectionAlert noSelectionAlert() {
    return {tr("No Item has been selected"), tr(" Ok "),
            QStringLiteral("Please select at least one item to process.")};
}

void noSelectionAlertEnded(int returnCode, const std::function<void()> &closeAlertWindow) {
    if (returnCode == 1 && closeAlertWindow)
        closeAlertWindow();
}

} // namespace processing
