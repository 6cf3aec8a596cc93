#pragma once

#include "tools/DateShift.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <optional>

class AppDelegate;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QWidget;

// The several-files date window of the media list: one date typed to set on every selected file
// (optionally one file after another in steps), or, with no date typed, amounts of years ...
// seconds added to or subtracted from each file's own date. Save writes copies with the new
// camera date and file dates into the storage location; the status line tells what was written
// and what was skipped.
class MediaDateWindow : public QObject {
public:
    explicit MediaDateWindow(AppDelegate &d);

    QPointer<QDialog> window;
    QLineEdit *mutSetDatelab = nullptr;
    QCheckBox *AddDateNumBtn = nullptr;
    QLineEdit *AddDateNumlab = nullptr;
    QComboBox *AddDateUnitBtn = nullptr;
    QAbstractButton *AddTimeBtn = nullptr, *RemoveTimeBtn = nullptr;
    QLineEdit *yearVaulab = nullptr, *monthVaulab = nullptr, *dayVaulab = nullptr,
              *hourVaulab = nullptr, *minuVaulab = nullptr, *secVaulab = nullptr;

    void EditvideofileDateInfoAction();
    void ClickMutiDateChangedSaveAction();
    void ClickMutiDateChangedCancelAction();

private:
    void build();
    void clearFields();
    // Greys out what the typed text makes irrelevant: the amounts while a date is typed, the
    // steps while none is.
    void showMode();
    bool setMode() const;
    qint64 stepSeconds() const;
    tools::DateShift shift() const;

    AppDelegate &d_;
    QList<QWidget *> setModeWidgets_, shiftModeWidgets_;
};
