#pragma once

#include "app/DateShiftFields.h"
#include "photo/PhotoDates.h"

#include <QObject>
#include <QString>

#include <QPointer>
#include <functional>

class AppDelegate;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;

// The Photos page's date tools: the one-photo and several-photo date windows, the Dates menu's
// one-click copies and the edit view's Apply, over the photo browser's selection. Every output
// goes into the storage location and is revealed there; failures go to the status line.
class PhotoDateWindows : public QObject {
public:
    explicit PhotoDateWindows(AppDelegate &d);

    // The one-photo window and its fields.
    QPointer<QDialog> changeDateWindow;
    QLineEdit *orignalDatelab = nullptr, *diginalDatelab = nullptr;
    // The several-photo window: a date to set (optionally spread in steps) or amounts to add or
    // subtract.
    QPointer<QDialog> changeMutiDateWindow;
    QLineEdit *mutSetDatelab = nullptr;
    QAbstractButton *AddTimeBtn = nullptr, *RemoveTimeBtn = nullptr;
    QLineEdit *yearVaulab = nullptr, *monthVaulab = nullptr, *dayVaulab = nullptr,
              *hourVaulab = nullptr, *minuVaulab = nullptr, *secVaulab = nullptr;
    QCheckBox *AddDateNumBtn = nullptr;
    QLineEdit *AddDateNumlab = nullptr;
    QComboBox *AddDateUnitBtn = nullptr;
    // The reference photo: its dates before and after the change give the shift of every
    // selected photo's file dates.
    QAbstractButton *dateChoosePhotoBtn = nullptr;
    class QLabel *dateImageview = nullptr;
    QLineEdit *beforeorignalDatelab = nullptr, *beforediginalDatelab = nullptr,
              *afterorignalDatelab = nullptr, *afterdiginalDatelab = nullptr;
    QString referencePhoto; // empty: no reference chosen
    void useReferencePhoto(const QString &path);

private:
    void buildOnePhotoWindow();
    void buildSeveralPhotosWindow();
    void registerCommands();

    // The selected photos' paths, in list order; the no-selection alert when there are none.
    QStringList selectedPhotos(bool alertWhenNone);
    bool checkDates(const QStringList &texts);
    void finish(const QList<photo::PhotoOutcome> &outcomes, const QString &what);

    void ChangeDateExifFromPhoto();
    void ClickDateChangedSaveAction(bool fileDatesOnly);
    void ClickDateChangedCancelAction();
    // The several-photo window's saves: file dates only, or the camera dates too.
    void saveSeveralPhotos(bool cameraDates);
    void clearSeveralPhotosWindow();
    void ClickApplyChangeAction();

    AppDelegate &d_;
    DateShiftFields shiftFields_;
};
