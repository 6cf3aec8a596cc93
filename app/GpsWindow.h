#pragma once

#include "photo/PhotoGps.h"

#include <QDialog>

class MapView;
class QLineEdit;
class QPushButton;

// The GPS window: the GPS date and time stamps (UTC), the altitude in metres and the position in
// signed decimal degrees, a map that moves to the typed position, and the save and cancel
// controls. Run modally by the Photos page; the fields keep their texts between openings.
class GpsWindow : public QDialog {
    Q_OBJECT
public:
    explicit GpsWindow(QWidget *parent = nullptr);

    photo::GpsTexts texts() const;
    void setTexts(const photo::GpsTexts &texts);
    // Moves the map to (latitude, longitude) with the one pin there.
    void showPosition(double latitude, double longitude);

    QLineEdit *dateStamplab = nullptr;
    QLineEdit *timeStamplab = nullptr;
    QLineEdit *altitudelab = nullptr;
    QLineEdit *longtitudelab = nullptr;
    QLineEdit *latitudelab = nullptr;
    MapView *previewMapView = nullptr;
    QPushButton *previewButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *cancelButton = nullptr;
};
