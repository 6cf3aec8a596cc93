#pragma once

#include "core/DateShift.h"

#include <QList>
#include <QString>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// The rows the several-photo and several-file date windows share: the date to set with its
// steps, and the add/subtract toggles with the six amounts. A typed date of five or more
// characters is set; otherwise the amounts shift each item's own date.
struct DateShiftFields {
    QLineEdit *mutSetDatelab = nullptr;
    QCheckBox *AddDateNumBtn = nullptr;
    QLineEdit *AddDateNumlab = nullptr;
    QComboBox *AddDateUnitBtn = nullptr;
    QAbstractButton *AddTimeBtn = nullptr, *RemoveTimeBtn = nullptr;
    QLineEdit *yearVaulab = nullptr, *monthVaulab = nullptr, *dayVaulab = nullptr,
              *hourVaulab = nullptr, *minuVaulab = nullptr, *secVaulab = nullptr;
    // The widgets of each mode.
    QList<QWidget *> setModeWidgets, shiftModeWidgets;

    // Adds the rows to `column` of `window`; the captions name what is dated ("photo", "file").
    void build(QWidget *window, QVBoxLayout *column, const QString &stepCaption,
               const QString &shiftCaption);

    bool setMode() const;
    // The step of set mode in seconds (0 when steps are off, or for an unknown unit).
    qint64 stepSeconds() const;
    // The amounts as typed (an empty field counts 0) and the toggle.
    tools::DateShift shift() const;
    // Empties the date and the amounts.
    void clear();
    // Steps off, count "1", unit "Second", as opening a window leaves them.
    void resetSteps();
    // Enables the widgets of the mode the typed text selects and disables the other's.
    void showMode();
};
