/*
 * Collects one date change in a dialog and passes it to the batch command for the media files. The
 * text in the date field chooses between two modes, setting a date or shifting each file's own;
 * setMode is the one test for this, used both to enable widgets and to read them on saving, so the
 * values used are those the user could edit. Opening resets the fields, saving reads them before
 * clearing and hiding, and cancelling clears and hides. The dialog is built once and reused.
 */
#include "app/MediaDateWindow.h"

#include "app/AppDelegate.h"
#include "app/AppDelegateDates.h"
#include "platform/Localization.h"
#include "tools/DateText.h"
#include "tools/media/MediaDates.h"
#include "ui/PRCustomeWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Shown as the placeholder when the first selected file yields no date of its own.
constexpr const char *kDateHint = "YYYY:MM:DD HH:MM:SS";

QPushButton *button(QWidget *parent, const char *name, const QString &title) {
    auto *b = new QPushButton(title, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Text that is not a whole number, empty text included, counts as 0, and so does a number too
// large for an int. A minus sign is accepted: "-3" gives -3.
int amount(const QLineEdit *field) {
    return field->text().trimmed().toInt();
}

} // namespace

// This object is a child of the delegate, while the dialog is a child of the main window. The main
// window therefore has to exist first for the dialog to get its parent.
MediaDateWindow::MediaDateWindow(AppDelegate &d) : QObject(&d), d_(d) {
    build();
}

void MediaDateWindow::build() {
    window = new QDialog(d_.mainWindow.get(), Qt::Dialog);
    window->setObjectName(QStringLiteral("mediaDateWindow"));
    window->setWindowTitle(tr("Change Dates"));
    QDialog *w = window;
    auto *column = new QVBoxLayout(w);

    auto *setRow = new QFormLayout;
    mutSetDatelab = new QLineEdit(w);
    mutSetDatelab->setObjectName(QStringLiteral("mutSetDatelab"));
    mutSetDatelab->setMinimumWidth(220);
    setRow->addRow(tr("Set date:"), mutSetDatelab);
    column->addLayout(setRow);
    auto *steps = new QHBoxLayout;
    AddDateNumBtn = new QCheckBox(tr("Then one file after another, every"), w);
    AddDateNumBtn->setObjectName(QStringLiteral("AddDateNumBtn"));
    AddDateNumlab = new QLineEdit(QStringLiteral("1"), w);
    AddDateNumlab->setObjectName(QStringLiteral("AddDateNumlab"));
    AddDateNumlab->setMaximumWidth(60);
    AddDateUnitBtn = new QComboBox(w);
    AddDateUnitBtn->setObjectName(QStringLiteral("AddDateUnitBtn"));
    // These texts are left untranslated on purpose of use: stepSeconds compares them literally,
    // and the opening action selects "Second" by its text. A changed text must be changed in all
    // three places.
    AddDateUnitBtn->addItems(
        {QStringLiteral("Second"), QStringLiteral("Minute"), QStringLiteral("Hour")});
    steps->addWidget(AddDateNumBtn);
    steps->addWidget(AddDateNumlab);
    steps->addWidget(AddDateUnitBtn);
    steps->addStretch(1);
    column->addLayout(steps);
    // showMode enables this list and shiftModeWidgets_ in opposition, so a new control belongs in
    // the list of the mode that reads it.
    setModeWidgets_ = {AddDateNumBtn, AddDateNumlab, AddDateUnitBtn};

    auto *shiftCaption =
        new QLabel(tr("Or, with no date set, shift each file's own date by:"), w);
    column->addWidget(shiftCaption);
    auto *toggles = new QHBoxLayout;
    AddTimeBtn = new QRadioButton(tr("Add"), w);
    AddTimeBtn->setObjectName(QStringLiteral("AddTimeBtn"));
    RemoveTimeBtn = new QRadioButton(tr("Subtract"), w);
    RemoveTimeBtn->setObjectName(QStringLiteral("RemoveTimeBtn"));
    // The two radio buttons exclude each other because they share a parent. This is the starting
    // choice only; later openings keep the last one.
    AddTimeBtn->setChecked(true);
    toggles->addWidget(AddTimeBtn);
    toggles->addWidget(RemoveTimeBtn);
    toggles->addStretch(1);
    column->addLayout(toggles);
    shiftModeWidgets_ = {shiftCaption, AddTimeBtn, RemoveTimeBtn};
    auto *amounts = new QGridLayout;
    struct Amount {
        QLineEdit *MediaDateWindow::*field;
        const char *outlet;
        const char *label;
    };
    const Amount rows[] = {
        {&MediaDateWindow::yearVaulab, "yearVaulab", "Years"},
        {&MediaDateWindow::monthVaulab, "monthVaulab", "Months"},
        {&MediaDateWindow::dayVaulab, "dayVaulab", "Days"},
        {&MediaDateWindow::hourVaulab, "hourVaulab", "Hours"},
        {&MediaDateWindow::minuVaulab, "minuVaulab", "Minutes"},
        {&MediaDateWindow::secVaulab, "secVaulab", "Seconds"},
    };
    int i = 0;
    for (const Amount &a : rows) {
        auto *field = new QLineEdit(w);
        field->setObjectName(QString::fromLatin1(a.outlet));
        field->setPlaceholderText(QStringLiteral("0"));
        field->setMaximumWidth(70);
        // Stores the field in the member named by the row, which shift and clearFields later read;
        // each row also fills one grid column, label above field.
        this->*a.field = field;
        auto *label = new QLabel(tr(a.label), w);
        amounts->addWidget(label, 0, i);
        amounts->addWidget(field, 1, i);
        shiftModeWidgets_ << label << field;
        ++i;
    }
    column->addLayout(amounts);
    auto *note = new QLabel(tr("Save writes copies with the new camera date and file dates into "
                               "the storage location; each file keeps everything else."),
                            w);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("hintText"));
    column->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = button(w, "ClickMutiDateChangedCancelAction", tr("Cancel"));
    auto *save = button(w, "ClickMutiDateChangedSaveAction", tr("Save"));
    // Enter in one of the text fields presses Save.
    save->setDefault(true);
    for (QPushButton *b : {cancel, save}) {
        buttons->addWidget(b);
        // The object name doubles as the command name, so renaming a button changes which command
        // the delegate is asked to run.
        connect(b, &QPushButton::clicked, this, [this, b] { d_.runCommand(b->objectName()); });
    }
    column->addLayout(buttons);
    connect(mutSetDatelab, &QLineEdit::textChanged, this, [this] { showMode(); });
    // Nothing has been typed yet, so this greys out the step controls from the start.
    showMode();
}

// Surrounding spaces do not count. "2024" has four characters and leaves the shift mode on, while
// "2024:" has five and switches to setting, even though it may not yet read as a date; that is
// checked on saving.
bool MediaDateWindow::setMode() const {
    // A typed date of five or more characters is set; a shorter text shifts instead.
    return mutSetDatelab->text().trimmed().size() >= 5;
}

void MediaDateWindow::showMode() {
    const bool set = setMode();
    for (QWidget *widget : setModeWidgets_)
        widget->setEnabled(set);
    for (QWidget *widget : shiftModeWidgets_)
        widget->setEnabled(!set);
}

// The distance between one file's date and the next: 5 with "Minute" gives 5 * 60 = 300. It is 0
// when the box is unchecked, and also when the number cannot be read.
qint64 MediaDateWindow::stepSeconds() const {
    if (!AddDateNumBtn->isChecked())
        return 0;
    const QString unit = AddDateUnitBtn->currentText();
    const qint64 unitSeconds = unit == u"Second"   ? 1
                               : unit == u"Minute" ? 60
                               : unit == u"Hour"   ? 3600
                                                   : 0;
    return AddDateNumlab->text().trimmed().toLongLong() * unitSeconds;
}

// The direction is kept apart from the amounts: Subtract with 1 day and 12 hours gives add =
// false, days = 1, hours = 12.
tools::DateShift MediaDateWindow::shift() const {
    tools::DateShift s;
    s.add = AddTimeBtn->isChecked();
    s.years = amount(yearVaulab);
    s.months = amount(monthVaulab);
    s.days = amount(dayVaulab);
    s.hours = amount(hourVaulab);
    s.minutes = amount(minuVaulab);
    s.seconds = amount(secVaulab);
    return s;
}

// Clears only the date and the amounts. The step controls are reset on opening instead, and
// clearing a typed date also triggers showMode through textChanged.
void MediaDateWindow::clearFields() {
    for (QLineEdit *field :
         {mutSetDatelab, yearVaulab, monthVaulab, dayVaulab, hourVaulab, minuVaulab, secVaulab})
        field->clear();
}

void MediaDateWindow::EditvideofileDateInfoAction() {
    const QList<int> rows = d_.selectedRows();
    if (rows.isEmpty()) {
        d_.showStatus(tr("Select the files whose dates to change first."));
        return;
    }
    // The first selected file's own date, in local time, as a hint of what to type.
    QString hint = QString::fromLatin1(kDateHint);
    // The selection may hold a row beyond the array, so the index is checked before the item is
    // read. Without a usable item or date the format hint stays.
    if (rows.first() < d_.localPhotoItemArray.size())
        if (const auto date = tools::baseDateOf(*d_.localPhotoItemArray.at(rows.first())))
            hint = DateText::write(*date);
    clearFields();
    mutSetDatelab->setPlaceholderText(hint);
    AddDateNumBtn->setChecked(false);
    AddDateNumlab->setText(QStringLiteral("1"));
    AddDateUnitBtn->setCurrentText(QStringLiteral("Second"));
    // Called directly because textChanged fires only when the text really changes, not when an
    // empty field is cleared.
    showMode();
    window->adjustSize();
    window->show();
    window->raise();
    mutSetDatelab->setFocus();
}

// An unreadable date ends the save before anything is cleared, so the user can correct the text.
// Otherwise just one part of the change is filled: the date with its step, or the shift.
void MediaDateWindow::ClickMutiDateChangedSaveAction() {
    tools::DateChange change;
    if (setMode()) {
        const QString text = mutSetDatelab->text().trimmed();
        change.setDate = DateText::read(text);
        // The window stays open with its fields as they are.
        if (!change.setDate) {
            d_.hooks.runAlert(tr(DateText::InvalidDateMessage), tr(DateText::InvalidDateButton),
                              QString(), tr(DateText::InvalidDateInformative));
            return;
        }
        change.stepSeconds = stepSeconds();
    } else {
        change.shift = shift();
    }
    // Comes after the values were copied into change, since clearing first would turn every shift
    // amount into 0. The dialog is hidden before the batch command is started.
    clearFields();
    window->hide();
    runMediaDateCommand(d_, [&change](const tools::MediaBatch &batch) {
        return tools::changeMediaDates(batch, change);
    });
}

void MediaDateWindow::ClickMutiDateChangedCancelAction() {
    clearFields();
    window->hide();
}
