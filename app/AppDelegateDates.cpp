// The media list's Dates menu and the copies between titles and file names: the several-files
// date window, the one-click date copies and the dates from file names (tools/media).
#include "app/AppDelegateDates.h"
#include "app/AppDelegate.h"

#include "app/BatchStatus.h"
#include "app/MediaDateWindow.h"
#include "platform/Localization.h"
#include "service/MediaService.h"
#include "tools/media/MediaDates.h"

// Runs date and copy commands over the media list's selected rows and ties each one to a named
// menu command. Registration wraps five batch functions of one signature in a shared runner, which
// collects items and rows, stops on an empty selection, then hands the batch over. The count that
// comes back decides whether the status line follows the batch's report. The date window's three
// commands skip the runner and go straight to the window.
void runMediaDateCommand(AppDelegate &d,
                         const std::function<int(const tools::MediaBatch &)> &command) {
    tools::MediaBatch batch;
    batch.items = d.mediaList().items();
    batch.selectedRows = d.selectedRows();
    if (batch.selectedRows.isEmpty()) {
        d.showStatus(tr("Select the files to work on first."));
        return;
    }
    batch.context = d.mediaService().writerContext();
    const int handled = command(batch);
    // A count of zero leaves the status line alone, since there is no written copy to follow.
    if (handled > 0)
        d.batchStatus()->followReport(batch.context.report, handled, CommandOutcome::Kind::Save,
                                      d.storageLocation());
}

void AppDelegate::registerDateCommands() {
    // The three handlers below hold this raw pointer, so the window must live as long as they can
    // be run.
    auto *window = new MediaDateWindow(*this);
    mediaDateWindow = window;
    registerCommand(QStringLiteral("EditvideofileDateInfoAction"),
                    [window](QAction *) { window->EditvideofileDateInfoAction(); });
    registerCommand(QStringLiteral("ClickMutiDateChangedSaveAction"),
                    [window](QAction *) { window->ClickMutiDateChangedSaveAction(); });
    registerCommand(QStringLiteral("ClickMutiDateChangedCancelAction"),
                    [window](QAction *) { window->ClickMutiDateChangedCancelAction(); });
    struct Copy {
        const char *command;
        int (*run)(const tools::MediaBatch &);
    };
    const Copy copies[] = {
        {"CopyvideoTitletoFileNameAction", tools::copyTitleToFileName},
        {"CopyvideofilenametoTitleAction", tools::copyFileNameToTitle},
        {"ClickCopyVideoExifDateToCreateDateAction", tools::copyCameraDateToFileDates},
        {"ClickCopyVideoCreatedDateToCameraDateAction", tools::copyCreatedDateToCameraDate},
        {"ClickSetVideoDateFromFileNameAction", tools::setDatesFromFileNames},
    };
    // The row is captured by value because the table is local and gone once registration returns.
    for (const Copy &c : copies)
        registerCommand(QString::fromLatin1(c.command),
                        [this, c](QAction *) { runMediaDateCommand(*this, c.run); });
}
