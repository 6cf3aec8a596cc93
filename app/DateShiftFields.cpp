/*
 * Builds the date-entry rows in a caller's column and turns what is typed there into either a date
 * to set, with a step, or a shift by add/subtract amounts. The length of the date text alone picks
 * the mode. stepSeconds and shift read their widgets whatever the mode is, so a caller asks
 * setMode which of them applies. build has to run before the other methods, which use the pointers
 * and lists it fills. It connects no signals, so calling showMode after the text changes is left
 * to the owner.
 */
#include "app/DateShiftFields.h"

#include "platform/Localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// toInt gives 0 for text it can't read as a whole, so an empty field, "abc" and "3x" count 0,
// while "-3" passes through as a negative amount.
int amount(const QLineEdit *field) {
    return field->text().trimmed().toInt();
}

} // namespace

void DateShiftFields::build(QWidget *w, QVBoxLayout *column, const QString &stepCaption,
                            const QString &shiftCaption) {
    auto *setRow = new QFormLayout;
    mutSetDatelab = new QLineEdit(w);
    mutSetDatelab->setObjectName(QStringLiteral("mutSetDatelab"));
    mutSetDatelab->setPlaceholderText(QStringLiteral("YYYY:MM:DD HH:MM:SS"));
    mutSetDatelab->setMinimumWidth(220);
    setRow->addRow(tr("Set date:"), mutSetDatelab);
    column->addLayout(setRow);
    auto *steps = new QHBoxLayout;
    AddDateNumBtn = new QCheckBox(stepCaption, w);
    AddDateNumBtn->setObjectName(QStringLiteral("AddDateNumBtn"));
    AddDateNumlab = new QLineEdit(QStringLiteral("1"), w);
    AddDateNumlab->setObjectName(QStringLiteral("AddDateNumlab"));
    AddDateNumlab->setMaximumWidth(60);
    AddDateUnitBtn = new QComboBox(w);
    AddDateUnitBtn->setObjectName(QStringLiteral("AddDateUnitBtn"));
    AddDateUnitBtn->addItems(
        {QStringLiteral("Second"), QStringLiteral("Minute"), QStringLiteral("Hour")});
    steps->addWidget(AddDateNumBtn);
    steps->addWidget(AddDateNumlab);
    steps->addWidget(AddDateUnitBtn);
    steps->addStretch(1);
    column->addLayout(steps);
    // The date field itself is in neither list: it has to stay enabled in shift mode, or nobody
    // could type their way back to set mode.
    setModeWidgets = {AddDateNumBtn, AddDateNumlab, AddDateUnitBtn};

    auto *caption = new QLabel(shiftCaption, w);
    column->addWidget(caption);
    auto *toggles = new QHBoxLayout;
    AddTimeBtn = new QRadioButton(tr("Add"), w);
    AddTimeBtn->setObjectName(QStringLiteral("AddTimeBtn"));
    RemoveTimeBtn = new QRadioButton(tr("Subtract"), w);
    RemoveTimeBtn->setObjectName(QStringLiteral("RemoveTimeBtn"));
    AddTimeBtn->setChecked(true);
    toggles->addWidget(AddTimeBtn);
    toggles->addWidget(RemoveTimeBtn);
    toggles->addStretch(1);
    column->addLayout(toggles);
    shiftModeWidgets = {caption, AddTimeBtn, RemoveTimeBtn};
    auto *amounts = new QGridLayout;
    struct Amount {
        QLineEdit *DateShiftFields::*field;
        const char *outlet;
        const char *label;
    };
    const Amount rows[] = {
        {&DateShiftFields::yearVaulab, "yearVaulab", "Years"},
        {&DateShiftFields::monthVaulab, "monthVaulab", "Months"},
        {&DateShiftFields::dayVaulab, "dayVaulab", "Days"},
        {&DateShiftFields::hourVaulab, "hourVaulab", "Hours"},
        {&DateShiftFields::minuVaulab, "minuVaulab", "Minutes"},
        {&DateShiftFields::secVaulab, "secVaulab", "Seconds"},
    };
    int i = 0;
    for (const Amount &a : rows) {
        auto *field = new QLineEdit(w);
        field->setObjectName(QString::fromLatin1(a.outlet));
        field->setPlaceholderText(QStringLiteral("0"));
        field->setMaximumWidth(70);
        // Stores the new edit in the member the row points to, yearVaulab in the first pass, so
        // that shift and clear can reach it.
        this->*a.field = field;
        auto *label = new QLabel(tr(a.label), w);
        amounts->addWidget(label, 0, i);
        amounts->addWidget(field, 1, i);
        shiftModeWidgets << label << field;
        ++i;
    }
    column->addLayout(amounts);
}

// Counted after trimming: " 2024 " has 4 characters and stays in shift mode, "2024:" has 5 and
// selects set mode. Whether the text is a real date is not checked.
bool DateShiftFields::setMode() const {
    return mutSetDatelab->text().trimmed().size() >= 5;
}

qint64 DateShiftFields::stepSeconds() const {
    if (!AddDateNumBtn->isChecked())
        return 0;
    const QString unit = AddDateUnitBtn->currentText();
    // Compares with the combo's items, which are left untranslated for this; a translated item
    // would fall through to 0. "5" with "Minute" gives 5 * 60 = 300.
    const qint64 unitSeconds = unit == u"Second"   ? 1
                               : unit == u"Minute" ? 60
                               : unit == u"Hour"   ? 3600
                                                   : 0;
    return AddDateNumlab->text().trimmed().toLongLong() * unitSeconds;
}

tools::DateShift DateShiftFields::shift() const {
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

// Leaves the steps, the toggle and the enabled states as they are; showMode brings the last in
// line with the emptied date.
void DateShiftFields::clear() {
    for (QLineEdit *field :
         {mutSetDatelab, yearVaulab, monthVaulab, dayVaulab, hourVaulab, minuVaulab, secVaulab})
        field->clear();
}

void DateShiftFields::resetSteps() {
    AddDateNumBtn->setChecked(false);
    AddDateNumlab->setText(QStringLiteral("1"));
    AddDateUnitBtn->setCurrentText(QStringLiteral("Second"));
}

void DateShiftFields::showMode() {
    const bool set = setMode();
    for (QWidget *widget : setModeWidgets)
        widget->setEnabled(set);
    for (QWidget *widget : shiftModeWidgets)
        widget->setEnabled(!set);
}
