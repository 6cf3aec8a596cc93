// The date stamp of the Photos page: every selected photo stamped with the date it was taken,
// in the font, size, colour, position and date format of the preferences, copied into the
// storage location.
#include "app/PhotoPageController.h"

#include "app/AppDelegate.h"

#include "app/BatchStatus.h"
#include "photo/DateStampWriter.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "processing/NoSelectionAlert.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// The stamp as the preferences stand: the font panel's font and size, the colour well, and the
// position and date-format pop-ups.
photo::StampStyle styleInForce(const AppDelegate &app) {
    photo::StampStyle style;
    style.fontFamily = app.preferences().fontName();
    style.size = app.preferences().fontSize();
    style.colour = app.preferences().fontColour();
    style.layout = photo::stampLayoutNamed(app.preferences().dateStampFormat())
                       .value_or(photo::StampLayout::MonthDayYear);
    style.corner = photo::stampCornerNamed(app.preferences().dateStampPosition());
    return style;
}

} // namespace

void PhotoPageController::stampDates() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        const processing::NoSelectionAlert alert = processing::noSelectionAlert();
        window_.hooks.runAlert(alert.messageText, alert.defaultButton, QString(),
                               alert.informativeText);
        return;
    }
    const photo::StampStyle style = styleInForce(window_);
    QStringList listed;
    for (const IKImageItemPtr &item : std::as_const(items_))
        listed << item->filePath();
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Process;
    outcome.storageFolder = window_.storageLocation();
    outcome.total = int(rows.size());
    for (const int row : rows) {
        if (row >= items_.size())
            continue;
        const QString source = items_.at(row)->filePath();
        window_.batchStatus()->showText(
            tr("Stamping the date\u2026 %1").arg(QFileInfo(source).fileName()));
        QGuiApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const photo::StampResult result =
            photo::stampPhoto(source, window_.storageLocation(), style, listed);
        if (result.ok) {
            outcome.outputs << result.output;
            outcome.outputSources << source;
        } else if (result.skipped) {
            outcome.skipped.append({source, result.error});
        } else {
            Log::line(QStringLiteral("Date stamp failed: %1: %2").arg(source, result.error));
            outcome.failures.append({source, result.error});
        }
    }
    window_.batchStatus()->showOutcome(outcome);
    // The storage location is shown with the first stamped copy selected.
    if (!outcome.outputs.isEmpty())
        window_.workspace().selectFile(outcome.outputs.first(), window_.storageLocation());
}
