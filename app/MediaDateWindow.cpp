/*
 * Lets the user change the dates of the selected media files from one dialog, built once with its
 * owner and then only shown and hidden. Opening it needs a selection and starts from cleared
 * fields. Saving turns the fields into a single tools::DateChange, either a set date with a step
 * or a shift, and passes it on through runMediaDateCommand. The two buttons don't call the methods
 * here directly: each passes its object name to the delegate's runCommand.
 */
#include "app/MediaDateWindow.h"

#include "app/AppDelegate.h"
#include "app/AppDelegateDates.h"
#include "core/DateText.h"
#include "platform/Localization.h"
#include "tools/media/MediaDates.h"
#include "ui/PRCustomeWindow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char *kDateHint = "YYYY:MM:DD HH:MM:SS";

QPushButton *button(QWidget *parent, const char *name, const QString &title) {
    auto *b = new QPushButton(title, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// The delegate is both the QObject parent, which deletes this object, and the source of the
// selection, the items and the hooks.
MediaDateWindow::MediaDateWindow(AppDelegate &d) : QObject(&d), d_(d) {
    build();
}

void MediaDateWindow::build() {
    // The main window owns the dialog, and the QPointer turns null once it is deleted.
    window = new QDialog(d_.mainWindow.get(), Qt::Dialog);
    window->setObjectName(QStringLiteral("mediaDateWindow"));
    window->setWindowTitle(tr("Change Dates"));
    QDialog *w = window;
    auto *column = new QVBoxLayout(w);

    fields.build(w, column, tr("Then one file after another, every"),
                 tr("Or, with no date set, shift each file's own date by:"));
    auto *note = new QLabel(tr("Save writes copies with the new camera date and file dates into "
                               "the storage location; each file keeps everything else."),
                            w);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("hintText"));
    column->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // These object names are the command strings sent on a click, so renaming one changes which
    // command its button runs.
    auto *cancel = button(w, "ClickMutiDateChangedCancelAction", tr("Cancel"));
    auto *save = button(w, "ClickMutiDateChangedSaveAction", tr("Save"));
    save->setDefault(true);
    for (QPushButton *b : {cancel, save}) {
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] { d_.runCommand(b->objectName()); });
    }
    column->addLayout(buttons);
    // textChanged also fires when code sets the text, so the mode stays right without typing. The
    // direct call below covers the state before a first change.
    connect(fields.mutSetDatelab, &QLineEdit::textChanged, this, [this] { fields.showMode(); });
    fields.showMode();
}

void MediaDateWindow::EditvideofileDateInfoAction() {
    const QList<int> rows = d_.selectedRows();
    if (rows.isEmpty()) {
        d_.showStatus(tr("Select the files whose dates to change first."));
        return;
    }
    // The first selected file's own date, in local time, as a hint of what to type.
    QString hint = QString::fromLatin1(kDateHint);
    // Rows index localPhotoItemArray. A row past its end, or a file without a base date, leaves
    // the format pattern as the hint.
    if (rows.first() < d_.localPhotoItemArray.size())
        if (const auto date = tools::baseDateOf(*d_.localPhotoItemArray.at(rows.first())))
            hint = DateText::write(*date);
    fields.clear();
    fields.mutSetDatelab->setPlaceholderText(hint);
    fields.resetSteps();
    fields.showMode();
    window->adjustSize();
    window->show();
    window->raise();
    fields.mutSetDatelab->setFocus();
}

void MediaDateWindow::ClickMutiDateChangedSaveAction() {
    tools::DateChange change;
    if (fields.setMode()) {
        const QString text = fields.mutSetDatelab->text().trimmed();
        change.setDate = DateText::read(text);
        // The window stays open with its fields as they are.
        if (!change.setDate) {
            d_.hooks.runAlert(tr(DateText::InvalidDateMessage), tr(DateText::InvalidDateButton),
                              QString(), tr(DateText::InvalidDateInformative));
            return;
        }
        // With a date typed, the shift amounts are not read, and without one the step is not.
        change.stepSeconds = fields.stepSeconds();
    } else {
        change.shift = fields.shift();
    }
    // Clearing has to come after the fields were read into change, and only a valid change gets
    // this far.
    fields.clear();
    window->hide();
    // The callback holds change by reference, so it may only run before this method returns.
    runMediaDateCommand(d_, [&change](const tools::MediaBatch &batch) {
        return tools::changeMediaDates(batch, change);
    });
}

void MediaDateWindow::ClickMutiDateChangedCancelAction() {
    fields.clear();
    window->hide();
}
