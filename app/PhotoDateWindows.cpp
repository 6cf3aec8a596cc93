/*
 * Runs the two windows that change photo dates, the commands that copy one date or name into
 * another field, and the command that writes the photo page's edited fields. A save checks its
 * input, takes the current selection, has a writer produce a copy of each photo in the storage
 * location, and hands the outcomes to finish() for the status line. For camera photos the writer
 * is passed to processCameraSelection() instead. `referencePhoto` is shared state: while it holds
 * a path, a file date save in the several photos window shifts by that photo.
 */
#include "app/PhotoDateWindows.h"

#include "app/BatchStatus.h"

#include "app/AppDelegate.h"
#include "core/DateText.h"
#include "photo/PhotoEdit.h"
#include "photo/PhotoWriter.h"
#include "platform/FileDates.h"
#include "platform/Localization.h"
#include "platform/Workspace.h"
#include "platform/camera/DeviceBrowser.h"
#include "processing/NoSelectionAlert.h"
#include "ui/PRCustomeWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The placeholder just suggests the format; nothing restricts typing. What was entered is judged
// later by checkDates().
QLineEdit *dateField(QWidget *parent, const char *outlet) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(outlet));
    field->setPlaceholderText(QStringLiteral("YYYY:MM:DD HH:MM:SS"));
    field->setMinimumWidth(220);
    return field;
}

// The object name can double as a command name: the one-photo window runs the command named like
// the clicked button.
QPushButton *button(QWidget *parent, const char *name, const QString &title) {
    auto *b = new QPushButton(title, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// The windows are built before the commands are registered, because the commands use their fields.
// The main window must exist by now, since it becomes the parent of both dialogs.
PhotoDateWindows::PhotoDateWindows(AppDelegate &d) : QObject(&d), d_(d) {
    buildOnePhotoWindow();
    buildSeveralPhotosWindow();
    registerCommands();
}

// Builds the window once; it is hidden and shown again afterwards, so its fields keep their text
// until ChangeDateExifFromPhoto() fills them anew.
void PhotoDateWindows::buildOnePhotoWindow() {
    changeDateWindow = new QDialog(d_.ui().mainWindow.get(), Qt::Dialog);
    changeDateWindow->setObjectName(QStringLiteral("changeDateWindow"));
    changeDateWindow->setWindowTitle(tr("Change Photo Date"));
    auto *column = new QVBoxLayout(changeDateWindow);
    auto *form = new QFormLayout;
    orignalDatelab = dateField(changeDateWindow, "orignalDatelab");
    diginalDatelab = dateField(changeDateWindow, "diginalDatelab");
    form->addRow(tr("Date taken:"), orignalDatelab);
    form->addRow(tr("Date digitized:"), diginalDatelab);
    column->addLayout(form);
    auto *note = new QLabel(tr("Save writes the camera dates into copies in the storage location "
                               "and dates the copies by the date taken. Save File Dates only sets "
                               "the copies' created and modified dates."),
                            changeDateWindow);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("hintText"));
    column->addWidget(note);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = button(changeDateWindow, "ClickDateChangedCancelAction", tr("Cancel"));
    auto *fileDates =
        button(changeDateWindow, "ClickCreatedDateChangedSaveAction", tr("Save File Dates"));
    auto *save = button(changeDateWindow, "ClickDateChangedSaveAction", tr("Save"));
    save->setDefault(true);
    // One connection serves the three buttons by passing on the object name. Each name therefore
    // has to match one in registerCommands(); renaming a button alone would leave it without its
    // command.
    for (QPushButton *b : {cancel, fileDates, save}) {
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] { d_.runCommand(b->objectName()); });
    }
    column->addLayout(buttons);
}

// Offers three ways to give dates: one typed date with a step from photo to photo, amounts that
// shift each photo's own date, or a reference photo whose correction is applied to the others.
// saveSeveralPhotos() decides between them from what is filled in.
void PhotoDateWindows::buildSeveralPhotosWindow() {
    changeMutiDateWindow = new QDialog(d_.ui().mainWindow.get(), Qt::Dialog);
    changeMutiDateWindow->setObjectName(QStringLiteral("changeMutiDateWindow"));
    changeMutiDateWindow->setWindowTitle(tr("Change Dates of Selected Photos"));
    QDialog *w = changeMutiDateWindow;
    auto *column = new QVBoxLayout(w);
    shiftFields_.build(w, column, tr("Then one photo after another, every"),
                       tr("Or, with no date set, shift each photo's own date by:"));
    // These members point to the same widgets that shiftFields_ has just made, so they can be
    // copied only after build(). Clearing or reading a field through either pointer has the same
    // effect.
    mutSetDatelab = shiftFields_.mutSetDatelab;
    AddDateNumBtn = shiftFields_.AddDateNumBtn;
    AddDateNumlab = shiftFields_.AddDateNumlab;
    AddDateUnitBtn = shiftFields_.AddDateUnitBtn;
    AddTimeBtn = shiftFields_.AddTimeBtn;
    RemoveTimeBtn = shiftFields_.RemoveTimeBtn;
    yearVaulab = shiftFields_.yearVaulab;
    monthVaulab = shiftFields_.monthVaulab;
    dayVaulab = shiftFields_.dayVaulab;
    hourVaulab = shiftFields_.hourVaulab;
    minuVaulab = shiftFields_.minuVaulab;
    secVaulab = shiftFields_.secVaulab;

    // Or the shift a reference photo's dates show: its dates now and as they should be.
    column->addWidget(
        new QLabel(tr("Or shift the file dates by what a reference photo's date should be:"), w));
    auto *reference = new QHBoxLayout;
    dateChoosePhotoBtn = button(w, "dateChoosePhotoBtn", tr("Choose Reference Photo\u2026"));
    dateImageview = new QLabel(w);
    dateImageview->setObjectName(QStringLiteral("dateImageview"));
    dateImageview->setFixedSize(72, 54);
    dateImageview->setAlignment(Qt::AlignCenter);
    // Hidden until a reference photo is chosen, so that no empty box is shown. Its size of 72 by
    // 54 is the one useReferencePhoto() scales the picture to.
    dateImageview->hide();
    reference->addWidget(dateChoosePhotoBtn);
    reference->addWidget(dateImageview);
    auto *referenceDates = new QFormLayout;
    beforeorignalDatelab = dateField(w, "beforeorignalDatelab");
    beforediginalDatelab = dateField(w, "beforediginalDatelab");
    afterorignalDatelab = dateField(w, "afterorignalDatelab");
    afterdiginalDatelab = dateField(w, "afterdiginalDatelab");
    // The "now" fields show what was read from the reference photo. They are one end of the shift,
    // so they must not be edited; the correction is typed into the "should be" fields.
    beforeorignalDatelab->setReadOnly(true);
    beforediginalDatelab->setReadOnly(true);
    referenceDates->addRow(tr("Original now:"), beforeorignalDatelab);
    referenceDates->addRow(tr("Digitized now:"), beforediginalDatelab);
    referenceDates->addRow(tr("Original should be:"), afterorignalDatelab);
    referenceDates->addRow(tr("Digitized should be:"), afterdiginalDatelab);
    reference->addLayout(referenceDates, 1);
    column->addLayout(reference);
    // The hook, when set, stands in for the file dialog. A cancelled dialog gives an empty path,
    // which useReferencePhoto() ignores.
    connect(dateChoosePhotoBtn, &QAbstractButton::clicked, this, [this] {
        useReferencePhoto(d_.hooks.chooseReferencePhoto
                              ? d_.hooks.chooseReferencePhoto(changeMutiDateWindow)
                              : QFileDialog::getOpenFileName(changeMutiDateWindow,
                                                             tr("Choose a reference photo")));
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = button(w, "ClickMutiDateChangedCancelAction", tr("Cancel"));
    auto *fileDates = button(w, "ClickMutiCreatedDateChangedSaveAction", tr("Save File Dates"));
    auto *camera = button(w, "saveSeveralCameraDates", tr("Save Camera Dates"));
    camera->setDefault(true);
    // Unlike in the one-photo window, these buttons call the methods directly. Their object names
    // play no part in what they do.
    connect(cancel, &QPushButton::clicked, this, [this] { ClickDateChangedCancelAction(); });
    connect(fileDates, &QPushButton::clicked, this, [this] { saveSeveralPhotos(false); });
    connect(camera, &QPushButton::clicked, this, [this] { saveSeveralPhotos(true); });
    for (QPushButton *b : {cancel, fileDates, camera})
        buttons->addWidget(b);
    column->addLayout(buttons);
}

// Ties command names to methods. The names are plain strings that callers repeat, so a change here
// has to be made wherever a command is run by name.
void PhotoDateWindows::registerCommands() {
    d_.registerCommand(QStringLiteral("ChangeDateExifFromPhoto"),
                       [this](QAction *) { ChangeDateExifFromPhoto(); });
    // Mind the flags: true means file dates alone for ClickDateChangedSaveAction(), whereas for
    // saveSeveralPhotos() true means camera dates.
    d_.registerCommand(QStringLiteral("ClickDateChangedSaveAction"),
                       [this](QAction *) { ClickDateChangedSaveAction(false); });
    d_.registerCommand(QStringLiteral("ClickCreatedDateChangedSaveAction"),
                       [this](QAction *) { ClickDateChangedSaveAction(true); });
    d_.registerCommand(QStringLiteral("ClickDateChangedCancelAction"),
                       [this](QAction *) { ClickDateChangedCancelAction(); });
    d_.registerCommand(QStringLiteral("ClickMutiCreatedDateChangedSaveAction"),
                       [this](QAction *) { saveSeveralPhotos(false); });
    d_.registerCommand(QStringLiteral("ClickApplyChangeAction"),
                       [this](QAction *) { ClickApplyChangeAction(); });
    struct Copy {
        const char *command;
        photo::PhotoCopy kind;
        const char *what;
    };
    // Each row becomes a command of its own through the loop below. The texts are kept
    // untranslated and go through tr() when the command reports.
    const Copy copies[] = {
        {"ClickCopyExifDateToCreateDateAction", photo::PhotoCopy::CameraDateToFileDates,
         "Camera date copied to the file dates"},
        {"ClickCopyFileNameToCommentsAction", photo::PhotoCopy::FileNameToComment,
         "File name copied to the comment"},
        {"ClickCopyCreatedDateToCameraDateAction", photo::PhotoCopy::CreatedDateToCameraDate,
         "Created date copied to the camera date"},
        {"ClickCopyCreatedDateToModifyDateAction", photo::PhotoCopy::CreatedToModified,
         "Created date copied to the modified date"},
        {"ClickCopyModiyDateToCreateDateAction", photo::PhotoCopy::ModifiedToCreated,
         "Modified date copied to the created date"},
    };
    // The row is captured by value because `copies` is gone once this method returns, while the
    // commands run later. Its string pointers stay valid, being literals.
    for (const Copy &c : copies)
        d_.registerCommand(QString::fromLatin1(c.command), [this, c](QAction *) {
            const QStringList photos = selectedPhotos(true);
            if (photos.isEmpty())
                return;
            // The outcomes are needed for the report right here, so the inner writer can refer to
            // the row by reference.
            finish(photo::writeEachPhoto(
                       photos, d_.storageLocation(),
                       [&](const QString &source, const QString &output) {
                           return photo::copyPhoto(c.kind, source, output);
                       },
                       d_.keepsEarlierResults()),
                   tr(c.what));
        });
}

// Turns the selected rows into file paths, leaving out movies and rows beyond the end of the list.
// With rows 0, 1 and 2 selected and a movie in row 1, two paths come back. A selection of nothing
// but movies counts as no selection and can raise the same alert.
QStringList PhotoDateWindows::selectedPhotos(bool alertWhenNone) {
    QStringList paths;
    for (int row : d_.selectedPhotoRows())
        if (row < d_.photoItems().size() && d_.photoItems().at(row)->fileType() != u"Movie")
            paths << d_.photoItems().at(row)->filePath();
    if (paths.isEmpty() && alertWhenNone) {
        const processing::NoSelectionAlert alert = processing::noSelectionAlert();
        d_.hooks.runAlert(alert.messageText, alert.defaultButton, QString(), alert.informativeText);
    }
    return paths;
}

// Stops at the first bad text, so the user gets one alert however many are wrong. Texts are
// trimmed for the test alone; callers that read them afterwards have to trim them as well.
bool PhotoDateWindows::checkDates(const QStringList &texts) {
    for (const QString &text : texts)
        if (!isDateText(text.trimmed())) {
            d_.hooks.runAlert(tr(DateText::InvalidDateMessage), tr(DateText::InvalidDateButton),
                              QString(), tr(DateText::InvalidDateInformative));
            return false;
        }
    return true;
}

// Reports a finished batch. With three outcomes of which one failed, the status reads "2 of 3
// photos written", followed by the failed file's name and its error. Files that were written are
// also passed to the workspace for selection.
void PhotoDateWindows::finish(const QList<photo::PhotoOutcome> &outcomes, const QString &what) {
    int written = 0;
    QStringList failures;
    for (const photo::PhotoOutcome &o : outcomes) {
        if (o.ok) {
            ++written;
            d_.workspace().selectFile(o.output, d_.storageLocation());
        } else {
            // Both values are filled in with one call, so a file name containing something like
            // "%2" is not mistaken for a place marker.
            failures << QStringLiteral("%1: %2").arg(QFileInfo(o.source).fileName(), o.error);
        }
    }
    // The folder is filled in last for the same reason: no further arg() call follows that could
    // replace a marker in its name.
    QString text = tr("%1: %2 of %3 photos written to %4")
                       .arg(what)
                       .arg(written)
                       .arg(outcomes.size())
                       .arg(QDir::toNativeSeparators(d_.storageLocation()));
    if (!failures.isEmpty())
        text += tr("; failed: %1").arg(failures.join(QStringLiteral("; ")));
    d_.showStatus(text);
}

// Opens the window that fits the mode and the selection: one photo, or any camera selection, gets
// the one-photo window, and several local photos get the other. The windows are shown without
// waiting for an answer; the saving methods read the selection again, so it is the selection at
// that moment that counts.
void PhotoDateWindows::ChangeDateExifFromPhoto() {
    if (!d_.blocalMode()) {
        // Camera mode: the one-photo window for the camera browser's selection, filled from the
        // first selected photo's download when there is one.
        const QList<int> rows = d_.selectedCameraRows();
        // Besides an empty selection, this catches a row that the camera list no longer has.
        // Without the test, at() would be called outside the list.
        if (rows.isEmpty() || rows.first() >= d_.cameraItems().size()) {
            const processing::NoSelectionAlert alert = processing::noSelectionAlert();
            d_.hooks.runAlert(alert.messageText, alert.defaultButton, QString(),
                              alert.informativeText);
            return;
        }
        const IKImageItemPtr &record = d_.cameraItems().at(rows.first());
        // A downloaded file is preferred because its own dates can be read. Otherwise one camera
        // date fills both fields, turned into local time: a file modified at 10:00 UTC is shown as
        // 12:00:00 on a computer two hours ahead.
        photo::ShownDates dates;
        if (!record->filePath().isEmpty()) {
            dates = photo::datesToShow(record->filePath());
        } else if (record->cameraItem() && record->cameraItem()->info.modified.isValid()) {
            // Not downloaded yet: the camera's date of the file, as the file dates are shown.
            dates.original = dates.digitized =
                record->cameraItem()->info.modified.toLocalTime().toString(
                    QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        orignalDatelab->setText(dates.original);
        diginalDatelab->setText(dates.digitized);
        changeDateWindow->adjustSize();
        changeDateWindow->show();
        // Brings the window to the front when it was already open behind another one, where show()
        // alone would change nothing.
        changeDateWindow->raise();
        return;
    }
    const QStringList photos = selectedPhotos(true);
    if (photos.isEmpty())
        return;
    // The photo shown in the page when it is one of the selection, else the first selected.
    const QString shown =
        photos.contains(d_.chosenPhotoPath()) ? d_.chosenPhotoPath() : photos.first();
    const photo::ShownDates dates = photo::datesToShow(shown);
    if (photos.size() == 1) {
        orignalDatelab->setText(dates.original);
        diginalDatelab->setText(dates.digitized);
        changeDateWindow->adjustSize();
        changeDateWindow->show();
        changeDateWindow->raise();
        return;
    }
    // Also drops a reference photo left from an earlier use. If it stayed, the next file date save
    // would shift by it instead of using the newly typed values.
    clearSeveralPhotosWindow();
    shiftFields_.resetSteps();
    // The shown photo's Created date, as a hint of what to type.
    const QLabel *created = d_.ui().photoFactOutlets.value(QStringLiteral("photoCreateDatelab"));
    // Keeps the first two words of the label: "2024:05:01 10:20:30 +02:00" gives "2024:05:01
    // 10:20:30". A missing label, or one that stands for differing dates, gives no hint.
    const QString createdText = created && created->text() != tr("multiple values")
                                    ? created->text().section(u' ', 0, 1)
                                    : QString();
    // Set as placeholder and not as text, so an untouched field is still empty when the save reads
    // it and no date is forced on the photos.
    mutSetDatelab->setPlaceholderText(createdText.isEmpty() ? QStringLiteral("YYYY:MM:DD HH:MM:SS")
                                                            : createdText);
    changeMutiDateWindow->adjustSize();
    changeMutiDateWindow->show();
    changeMutiDateWindow->raise();
}

// Saves the one-photo window. Both fields must hold valid dates even when `fileDatesOnly` is set,
// although the digitized date is then not written.
void PhotoDateWindows::ClickDateChangedSaveAction(bool fileDatesOnly) {
    const QString originalText = orignalDatelab->text().trimmed();
    const QString digitizedText = diginalDatelab->text().trimmed();
    // Both dates are checked before anything is written; the window stays open on a bad one.
    if (!checkDates({originalText, digitizedText}))
        return;
    // Dereferenced without a test because checkDates() has just accepted both texts. This holds as
    // long as isDateText() accepts nothing that DateText::read() refuses.
    const QDateTime original = *DateText::read(originalText);
    const QDateTime digitized = *DateText::read(digitizedText);
    if (!d_.blocalMode()) {
        // Camera mode: each selected camera photo is downloaded privately and its copy with the
        // new dates lands under its own name in the storage location.
        changeDateWindow->hide();
        // The dates and the flag are captured by value, so the writer does not depend on this
        // method still running or on the window's fields staying as they are.
        d_.processCameraSelection(
            int(CommandOutcome::Kind::Save),
            [this, fileDatesOnly, original, digitized](const QString &copy, const QString &name,
                                                       QString *output, QString *error) {
                *output = d_.cameraOutputFor(QDir(d_.storageLocation()).filePath(name));
                // The output path has to be settled first, since the source to edit from is
                // determined from the private copy and that path together.
                const QString from = photo::cameraEditSource(copy, *output);
                const photo::PhotoWriteResult r =
                    fileDatesOnly ? photo::copyWithFileDates(from, *output, original, original)
                                  : photo::writeCameraDates(from, *output, original, digitized);
                *error = r.error;
                // Success goes back as the return value, and the reason for a failure through
                // `error`.
                return r.ok;
            });
        return;
    }
    // With nothing selected the window stays open and keeps the typed dates, because it is hidden
    // only after the writing.
    const QStringList photos = selectedPhotos(true);
    if (photos.isEmpty())
        return;
    const auto outcomes = photo::writeEachPhoto(
        photos, d_.storageLocation(),
        [&](const QString &source, const QString &output) {
            // Both file dates become the original date, the moment the photo was taken.
            return fileDatesOnly ? photo::copyWithFileDates(source, output, original, original)
                                 : photo::writeCameraDates(source, output, original, digitized);
        },
        d_.keepsEarlierResults());
    // Closes even when some photos failed; finish() names those in the status line.
    changeDateWindow->hide();
    finish(outcomes, fileDatesOnly ? tr("File dates set") : tr("Camera dates written"));
}

// One cancel for both windows, whichever is open, as hiding a hidden window does nothing. The
// one-photo fields need no clearing, because they are filled again on opening.
void PhotoDateWindows::ClickDateChangedCancelAction() {
    changeDateWindow->hide();
    clearSeveralPhotosWindow();
    changeMutiDateWindow->hide();
}

// Returns the several photos window to a state without typed dates, amounts or reference. It is
// used on opening, on cancel and after a save.
void PhotoDateWindows::clearSeveralPhotosWindow() {
    for (QLineEdit *field :
         {mutSetDatelab, yearVaulab, monthVaulab, dayVaulab, hourVaulab, minuVaulab, secVaulab,
          beforeorignalDatelab, beforediginalDatelab, afterorignalDatelab, afterdiginalDatelab})
        field->clear();
    // Emptying this path is what ends reference mode, since saveSeveralPhotos() tests it and not
    // the date fields.
    referencePhoto.clear();
    dateImageview->clear();
    dateImageview->hide();
    dateChoosePhotoBtn->show();
}

// Takes a photo as the reference for the shift. An empty path, or a photo without a readable
// original date, leaves an earlier reference and its fields as they were.
void PhotoDateWindows::useReferencePhoto(const QString &path) {
    if (path.isEmpty())
        return;
    const photo::ShownDates dates = photo::datesToShow(path);
    // The original date alone is required, because the shift is worked out from it. The digitized
    // date is shown as it comes.
    if (!DateText::read(dates.original)) {
        d_.hooks.runAlert(tr("The reference photo has no date to shift from."), tr(" Ok "),
                          QString(), QDir::toNativeSeparators(path));
        return;
    }
    referencePhoto = path;
    beforeorignalDatelab->setText(dates.original);
    beforediginalDatelab->setText(dates.digitized);
    // The "should be" fields start out equal to the present dates, so an unchanged form means a
    // shift of zero seconds and the user corrects just the part that is wrong.
    afterorignalDatelab->setText(dates.original);
    afterdiginalDatelab->setText(dates.digitized);
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken with the camera turned is not
    // shown lying on its side.
    reader.setAutoTransform(true);
    reader.setScaledSize(QSize(72, 54));
    const QImage picture = reader.read();
    // A file whose picture cannot be decoded still works as the reference, since the shift needs
    // its dates and not its image.
    if (!picture.isNull())
        dateImageview->setPixmap(QPixmap::fromImage(picture));
    dateImageview->show();
}

// Writes dates to the selected photos in one of three ways. A reference photo is used for the file
// date save alone; a camera date save passes over it and goes by the typed date or the amounts.
// Every early return leaves the window open with its input, so the user can correct it and save
// again.
void PhotoDateWindows::saveSeveralPhotos(bool cameraDates) {
    if (!cameraDates && !referencePhoto.isEmpty()) {
        // Reference mode: every selected photo's file dates move by what the reference photo's
        // original date moves by (both dates checked; the Part checked only one).
        const QString before = beforeorignalDatelab->text().trimmed();
        const QString after = afterorignalDatelab->text().trimmed();
        // The corrected digitized date is checked as well, although it does not enter the shift.
        // The earlier date is read-only and is tested below when it is read.
        if (!checkDates({after, afterdiginalDatelab->text().trimmed()}))
            return;
        const std::optional<QDateTime> from = DateText::read(before);
        const std::optional<QDateTime> to = DateText::read(after);
        if (!from || !to)
            return;
        // Positive when the corrected date is later. From 10:00:00 to 11:30:00 on the same day
        // gives 5400 seconds, so a photo created at 14:00 is dated 15:30; a correction backwards
        // gives a negative number.
        const qint64 shiftSeconds = from->secsTo(*to);
        const QStringList photos = selectedPhotos(true);
        if (photos.isEmpty())
            return;
        const auto outcomes = photo::writeEachPhoto(
            photos, d_.storageLocation(),
            [&](const QString &source, const QString &output) -> photo::PhotoWriteResult {
                // The shift starts from each photo's own creation date, which keeps the intervals
                // between the photos. A photo without one comes back as a failure with this
                // reason.
                const std::optional<QDateTime> created = FileDates::creationDate(source);
                if (!created)
                    return {false, QStringLiteral("the photo has no creation date to shift")};
                const QDateTime date = created->addSecs(shiftSeconds);
                // Created and modified date both receive the shifted creation date; the photo's
                // former modified date is not carried over.
                return photo::copyWithFileDates(source, output, date, date);
            },
            d_.keepsEarlierResults());
        clearSeveralPhotosWindow();
        changeMutiDateWindow->hide();
        finish(outcomes, tr("File dates set"));
        return;
    }
    const QString setText = mutSetDatelab->text().trimmed();
    // A typed date of five or more characters is set on every photo; otherwise the amounts
    // shift each photo's own date.
    const bool setMode = shiftFields_.setMode();
    // The date text is checked in set mode alone. In shift mode it may well be empty, and checking
    // it would block the save.
    if (setMode && !checkDates({setText}))
        return;
    const QStringList photos = selectedPhotos(true);
    if (photos.isEmpty())
        return;
    // Step and shift are read once before the writing starts, so the whole batch uses the same
    // amounts.
    const qint64 step = shiftFields_.stepSeconds();
    const photo::DateShift shift = shiftFields_.shift();
    // Counts the photos dated so far in set mode. It lives outside the writer, which is called
    // anew for each photo, and would start from zero every time if it were declared inside.
    int k = 0;
    const auto outcomes = photo::writeEachPhoto(
        photos, d_.storageLocation(),
        [&](const QString &source, const QString &output) -> photo::PhotoWriteResult {
            std::optional<QDateTime> date;
            if (setMode) {
                // With 10:00:00 typed and a step of 60 seconds, the photos get 10:00:00, 10:01:00
                // and 10:02:00 in turn. The counter rises before the copy is written, so a photo
                // that fails still uses up its place.
                date = DateText::read(setText)->addSecs(step * k++);
            } else {
                // The photo's own date: its camera date for the camera-date save, else the
                // file's creation date.
                std::optional<QDateTime> base;
                if (cameraDates)
                    base = DateText::read(photo::datesToShow(source).original);
                // Reached with no base for a file date save, and also for a camera date save when
                // the photo has no readable camera date. Both then fall back on the file's
                // creation date.
                if (!base)
                    base = FileDates::creationDate(source);
                if (!base)
                    return {false, QStringLiteral("the photo has no date to shift")};
                date = photo::shiftedDate(*base, shift);
                // No result means that the shifted date cannot be written with a four-digit year.
                // The photo is reported with this reason instead of getting a wrong date.
                if (!date)
                    return {false, QStringLiteral("the shifted date lies outside the years 0000 "
                                                  "to 9999")};
            }
            // `date` holds a value here, because the branches that could leave it empty have
            // returned. The same moment is used for both dates of either kind.
            return cameraDates ? photo::writeCameraDates(source, output, *date, *date)
                               : photo::copyWithFileDates(source, output, date, date);
        },
        d_.keepsEarlierResults());
    clearSeveralPhotosWindow();
    changeMutiDateWindow->hide();
    finish(outcomes, cameraDates ? tr("Camera dates written") : tr("File dates set"));
}

// Collects the edited fields of the photo page into one edit, checks it, and writes it into copies
// of the selected photos. The checks come before any writing, so a bad position or date stops the
// whole command and not just its own field.
void PhotoDateWindows::ClickApplyChangeAction() {
    // Only the fields typed into go into the photos; each photo keeps its own other values.
    struct Field {
        const char *outlet;
        std::optional<QString> photo::PhotoEditFields::*edit;
    };
    // Pairs each input field with the member it fills, so that one loop handles them. A new text
    // field needs a row here and a member in PhotoEditFields.
    const Field fields[] = {
        {"titlelab", &photo::PhotoEditFields::title},
        {"artistlab", &photo::PhotoEditFields::artist},
        {"imageDescrilab", &photo::PhotoEditFields::description},
        {"copyrightlab", &photo::PhotoEditFields::copyright},
        {"commentslab", &photo::PhotoEditFields::comments},
        {"keywordslab", &photo::PhotoEditFields::keywords},
        {"cameraMakelab", &photo::PhotoEditFields::make},
        {"cameraModelab", &photo::PhotoEditFields::model},
        {"cameraDatelab", &photo::PhotoEditFields::cameraDate},
    };
    // A name without a field on the page gives an empty text instead of a null pointer access.
    const auto text = [this](const char *outlet) {
        const QLineEdit *field = d_.ui().photoFieldOutlets.value(QString::fromLatin1(outlet));
        return field ? field->text() : QString();
    };
    const auto edited = [this, &text](const char *outlet) {
        return d_.photoPage().isFieldEdited(QString::fromLatin1(outlet), text(outlet));
    };
    photo::PhotoEditFields edit;
    // Untouched fields stay unset in the edit. A field the user emptied is set to an empty text,
    // which is different: it counts as a change.
    for (const Field &f : fields)
        if (edited(f.outlet))
            edit.*f.edit = text(f.outlet);
    // The position goes in as a pair; the altitude, GPS date and time only where typed (an empty
    // altitude stays empty).
    if (edited("gpsLatilab") || edited("gpsLongtlab") || edited("gpsAitlab") ||
        edited("gpsDatelab") || edited("gpsTimelab")) {
        photo::GpsTexts typed;
        // Changing one coordinate takes both texts as they stand in the page. After an edit of the
        // latitude alone, the longitude shown there goes along with it.
        if (edited("gpsLatilab") || edited("gpsLongtlab")) {
            typed.latitude = text("gpsLatilab");
            typed.longitude = text("gpsLongtlab");
            // Half a position is no position, so a blank coordinate ends the command with an alert
            // naming it. Latitude is tested first; if both are blank, it is the one reported.
            for (const auto &[value, name] : {std::pair{typed.latitude, tr("Latitude")},
                                              std::pair{typed.longitude, tr("Longitude")}})
                if (value.trimmed().isEmpty()) {
                    d_.hooks.runAlert(tr("Vaule Error"), tr(" Ok "), QString(),
                                      tr("%1 cannot be empty.").arg(name));
                    return;
                }
        }
        if (edited("gpsAitlab"))
            typed.altitude = text("gpsAitlab");
        if (edited("gpsDatelab"))
            typed.dateStamp = text("gpsDatelab");
        if (edited("gpsTimelab"))
            typed.timeStamp = text("gpsTimelab");
        QString error;
        const auto values = photo::parseGpsTexts(typed, &error);
        // No values means that a text could not be read, and `error` then holds the message for
        // the user.
        if (!values) {
            d_.hooks.runAlert(tr("Vaule Error"), tr(" Ok "), QString(), error);
            return;
        }
        edit.gps = *values;
    }
    // Asked after the position has been added, so a change to the GPS fields alone is enough to go
    // on. Otherwise the page stays open and no file is written.
    if (edit.empty()) {
        d_.showStatus(tr("Nothing to write: no field was changed"));
        return;
    }
    // The camera date is checked just when it was edited, so a photo with an odd or missing date
    // can still have its other fields changed.
    if (edit.cameraDate && !checkDates({*edit.cameraDate}))
        return;
    // `edit` is captured by value in this branch, so the writer keeps its own copy when this
    // method has returned and the page's fields have changed.
    if (!d_.blocalMode()) {
        // Camera mode: each selected camera photo is downloaded privately and its edited copy
        // lands under its own name in the storage location.
        d_.processCameraSelection(
            int(CommandOutcome::Kind::Save), [this, edit](const QString &copy, const QString &name,
                                                          QString *output, QString *error) {
                *output = d_.cameraOutputFor(QDir(d_.storageLocation()).filePath(name));
                const photo::PhotoWriteResult r =
                    photo::applyPhotoEdit(photo::cameraEditSource(copy, *output), *output, edit);
                *error = r.error;
                return r.ok;
            });
        // Hides the edit view as soon as the selection has been handed over; the results are not
        // reported through finish() here.
        d_.runCommand(QStringLiteral("HideEditViewAction"));
        return;
    }
    // Local photos: an empty selection leaves the edit view open, so the typed values are not
    // lost.
    const QStringList photos = selectedPhotos(true);
    if (photos.isEmpty())
        return;
    finish(photo::writeEachPhoto(
               photos, d_.storageLocation(),
               [&](const QString &source, const QString &output) {
                   // The same edit goes to each photo. Fields left unset in it are not taken from
                   // the shown photo.
                   return photo::applyPhotoEdit(source, output, edit);
               },
               d_.keepsEarlierResults()),
           tr("Edited fields written"));
    d_.runCommand(QStringLiteral("HideEditViewAction"));
}
