// The date stamp of the photo browser: every selected photo stamped with the date it was taken,
// in the font, size, colour, position and date format of the preferences, copied into the
// storage location.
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

void AppDelegate::AddDateOnPhotoAction() {
    const QList<int> rows = selectedPhotoRows();
    if (rows.isEmpty()) {
        const processing::NoSelectionAlert alert = processing::noSelectionAlert();
        hooks.runAlert(alert.messageText, alert.defaultButton, QString(), alert.informativeText);
        return;
    }
    const photo::StampStyle style = styleInForce(*this);
    QStringList listed;
    for (const IKImageItemPtr &item : std::as_const(photoItems()))
        listed << item->filePath();
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Process;
    outcome.storageFolder = storagelocation;
    outcome.total = int(rows.size());
    for (const int row : rows) {
        if (row >= photoItems().size())
            continue;
        const QString source = photoItems().at(row)->filePath();
        batchStatus_->showText(tr("Stamping the date\u2026 %1").arg(QFileInfo(source).fileName()));
        QGuiApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const photo::StampResult result = photo::stampPhoto(source, storagelocation, style, listed);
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
    batchStatus_->showOutcome(outcome);
    // The storage location is shown with the first stamped copy selected.
    if (!outcome.outputs.isEmpty())
        workspace_->selectFile(outcome.outputs.first(), storagelocation);
}
