#pragma once

#include "app/DateShiftFields.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <optional>

class AppDelegate;
class QDialog;

// The several-files date window of the media list: one date typed to set on every selected file
// (optionally one file after another in steps), or, with no date typed, amounts of years ...
// seconds added to or subtracted from each file's own date. Save writes copies with the new
// camera date and file dates into the storage location; the status line tells what was written
// and what was skipped.
class MediaDateWindow : public QObject {
public:
    explicit MediaDateWindow(AppDelegate &d);

    QPointer<QDialog> window;
    DateShiftFields fields;

    void EditvideofileDateInfoAction();
    void ClickMutiDateChangedSaveAction();
    void ClickMutiDateChangedCancelAction();

private:
    void build();

    AppDelegate &d_;
};
