// The pane's unsaved edits: what the pane showed when it was filled, the mark of an edited pane,
// the question before its edits would be lost, several selected files shown at once, and where
// the last save of the shown file went.
#include "app/AppDelegate.h"

#include "app/BatchStatus.h"
#include "core/MediaKinds.h"
#include "metadata/panes/PaneEdit.h"
#include "metadata/writers/SaveDispatcher.h"
#include "metadata/writers/WriteReport.h"
#include "metadata/writers/WriterContext.h"
#include "platform/Localization.h"
#include "platform/Workspace.h"
#include "service/MediaService.h"
#include "ui/DropTargets.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

bool isVideoItem(const IKImageItem &item) {
    const QString extension = QFileInfo(item.filePath()).suffix();
    return MediaKinds::audioExtensionIndex(extension) < 0 &&
           MediaKinds::videoExtensionIndex(extension) >= 0;
}

bool isAudioItem(const IKImageItem &item) {
    return MediaKinds::audioExtensionIndex(QFileInfo(item.filePath()).suffix()) >= 0;
}

// "~/Videos/com.Larkspan.clipharbor/clip.mp4": the home folder shortened.
QString shortPath(const QString &path) {
    const QString home = QDir::homePath();
    QString shown = QDir::toNativeSeparators(path);
    if (!home.isEmpty() && path.startsWith(home + u'/'))
        shown = QStringLiteral("~") + QDir::toNativeSeparators(path.mid(home.size()));
    return shown;
}

} // namespace

QStringList AppDelegate::shownOutlets() const {
    QStringList outlets;
    QWidget *pane = videoContentView && videoContentView->isVisibleTo(mainWindow.get())
                        ? videoContentView
                        : audioContentView;
    for (auto it = fieldOutlets.cbegin(); it != fieldOutlets.cend(); ++it)
        if (pane && pane->isAncestorOf(it.value()))
            outlets << it.key();
    return outlets;
}

void AppDelegate::rememberShownPane() {
    shownTexts_.clear();
    for (const QString &outlet : shownOutlets())
        shownTexts_.insert(outlet, fieldOutlets.value(outlet)->text());
    shownArtworkKey_ = editState.video.artwork.cacheKey() ^ editState.audio.artwork.cacheKey();
    shownRows_ = selectedRows();
    refreshEditedMark();
}

bool AppDelegate::paneHasEdits() const {
    if (!shownItem_)
        return false;
    for (auto it = shownTexts_.cbegin(); it != shownTexts_.cend(); ++it)
        if (QLineEdit *field = fieldOutlets.value(it.key()); field && field->text() != it.value())
            return true;
    return (editState.video.artwork.cacheKey() ^ editState.audio.artwork.cacheKey()) !=
           shownArtworkKey_;
}

void AppDelegate::refreshEditedMark() {
    const bool edited = paneHasEdits();
    const QString title = edited ? tr("ClipHarbor \u2014 edited") : QStringLiteral("ClipHarbor");
    if (mainWindow)
        mainWindow->setWindowTitle(title);
    if (windowTitlelab)
        windowTitlelab->setText(title);
    if (SaveMediaChangesBtn)
        // A dot on the button: there is something to save.
        SaveMediaChangesBtn->setText(edited ? tr("\u25cf Save Changes") : tr("Save Changes"));
}

AppDelegate::UnsavedAnswer AppDelegate::askAboutUnsavedEdits() {
    if (!paneHasEdits())
        return UnsavedAnswer::Discard;
    const QString name = shownItem_ ? shownItem_->fileName() : QString();
    const UnsavedAnswer answer =
        hooks.askToSaveChanges ? hooks.askToSaveChanges(name) : UnsavedAnswer::Discard;
    if (answer == UnsavedAnswer::Save) {
        saveEdits(shownRows_, true);
        rememberShownPane();
    }
    return answer;
}

std::shared_ptr<writers::WriteReport> AppDelegate::saveEdits(const QList<int> &rows, bool wait) {
    // The edited pane's changes go to every selected file, of either kind, each in its own
    // container's form.
    const IKImageItem *shown = shownItem_.get();
    const metadata::MetadataEdit edit = shown && isVideoItem(*shown)
                                            ? panes::videoPaneEdit(editState, shown)
                                            : panes::audioPaneEdit(editState, shown);
    const service::WriteRun written =
        mediaService().saveEdits(localPhotoItemArray.localPhotoItemArray(), rows, edit);
    const int routed = written.routed;
    if (routed == 0)
        return nullptr;
    batchStatus_->followReport(written.report, routed, CommandOutcome::Kind::Save, storagelocation);
    if (wait) {
        // Before the pane or the program goes away: the exports of videos end on their own
        // threads; wait for their lines (a stuck export gives up after two minutes).
        QDeadlineTimer deadline(120000);
        while (written.report->lines().size() < routed && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return written.report;
}

void AppDelegate::showSelectionState(const QList<int> &rows, bool video) {
    // Fields of the same kind's selected files: where they differ, the field shows "multiple
    // values" and is written into none of them unless the user types a value.
    QList<IKImageItemPtr> same;
    for (int row : rows)
        if (row < localPhotoItemArray.size()) {
            const IKImageItemPtr item = localPhotoItemArray.at(row);
            if (video ? isVideoItem(*item) : isAudioItem(*item))
                same << item;
        }
    for (const QString &outlet : shownOutlets())
        fieldOutlets.value(outlet)->setPlaceholderText(QString());
    if (same.size() > 1) {
        QStringList differing;
        panes::PaneEditState other;
        for (qsizetype i = 1; i < same.size(); ++i) {
            video ? other.showVideoItem(*same[i]) : other.showAudioItem(*same[i]);
            for (const QString &outlet : shownOutlets()) {
                const QString *mine = editState.fieldText(outlet);
                const QString *theirs = other.fieldText(outlet);
                if (mine && theirs && *mine != *theirs && !differing.contains(outlet))
                    differing << outlet;
            }
        }
        fillingPane_ = true;
        for (const QString &outlet : differing) {
            editState.forgetField(outlet);
            QLineEdit *field = fieldOutlets.value(outlet);
            field->setText(QString());
            field->setPlaceholderText(tr("multiple values"));
        }
        fillingPane_ = false;
    }
    if (selectionNote) {
        selectionNote->setVisible(rows.size() > 1);
        selectionNote->setText(
            tr("%1 files selected \u2014 fields you change are saved into all").arg(rows.size()));
    }
    if (savedToLabel)
        savedToLabel->hide();
}

void AppDelegate::showWhereSaved(const CommandOutcome &outcome) {
    if (!savedToLabel || !shownItem_)
        return;
    const qsizetype at = outcome.outputSources.indexOf(shownItem_->filePath());
    if (at < 0 || at >= outcome.outputs.size())
        return;
    lastSavedCopy_ = outcome.outputs.at(at);
    savedToLabel->setText(
        QStringLiteral("<a href=\"reveal\" style=\"color:#5aa0ff\">%1</a>")
            .arg(tr("Saved to %1").arg(shortPath(lastSavedCopy_)).toHtmlEscaped()));
    savedToLabel->setToolTip(tr("The source is unchanged; the edited copy is %1. Click to show it.")
                                 .arg(QDir::toNativeSeparators(lastSavedCopy_)));
    savedToLabel->show();
}

void AppDelegate::revealLastSavedCopy() {
    if (!lastSavedCopy_.isEmpty())
        workspace_->selectFile(lastSavedCopy_, storagelocation);
}
