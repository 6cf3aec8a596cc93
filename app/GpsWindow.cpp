/*
 * Edits a GPS position, altitude and UTC stamp as plain text, beside a map that works in both
 * directions: typing a position moves the pin, and picking one on the map fills the fields. The
 * texts go in through setTexts and come out through texts() unchecked, so the caller parses them.
 * The constructor gives the three buttons no action of their own; they are public for the owner to
 * connect.
 */
#include "app/GpsWindow.h"

#include "ui/MapView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Degrees of latitude and longitude that showPosition asks the map to frame, whatever the zoom was
// before. Typing in the fields keeps the current span instead.
constexpr double kLatitudeSpan = 0.1255;
constexpr double kLongitudeSpan = 0.234;

QLineEdit *field(QWidget *parent, const char *name, const QString &placeholder) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(placeholder);
    return edit;
}
} // namespace

GpsWindow::GpsWindow(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("changeGPSWindow"));
    setWindowTitle(tr("GPS"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    dateStamplab = field(this, "dateStamplab", tr("YYYY:MM:DD (optional)"));
    timeStamplab = field(this, "timeStamplab", tr("HH:MM:SS (optional)"));
    altitudelab = field(this, "altitudelab", tr("metres, negative below sea level (optional)"));
    latitudelab = field(this, "latitudelab", tr("degrees, negative south"));
    longtitudelab = field(this, "longtitudelab", tr("degrees, negative west"));
    form->addRow(tr("GPS date (UTC):"), dateStamplab);
    form->addRow(tr("GPS time (UTC):"), timeStamplab);
    form->addRow(tr("Altitude:"), altitudelab);
    form->addRow(tr("Latitude:"), latitudelab);
    form->addRow(tr("Longitude:"), longtitudelab);
    layout->addLayout(form);
    previewMapView = new MapView(this);
    previewMapView->setObjectName(QStringLiteral("previewMapView"));
    previewMapView->setMinimumSize(360, 220);
    layout->addWidget(previewMapView, 1);
    auto *buttons = new QHBoxLayout;
    previewButton = new QPushButton(tr("Show on Map"), this);
    previewButton->setObjectName(QStringLiteral("PreviewCurrentGPSInMap"));
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("ClickCancleSaveGPSAction"));
    saveButton = new QPushButton(tr("Save"), this);
    saveButton->setObjectName(QStringLiteral("ClickSaveChangeGPSAction"));
    // Return in any of the text fields therefore clicks Save.
    saveButton->setDefault(true);
    buttons->addWidget(previewButton);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);

    // The map follows the typed position, and a click on it (or a drag of its pin) types one.
    previewMapView->setPicksPositions(true);
    // setText emits textChanged but not textEdited, so filling the fields here does not set off
    // the handler below, and the map is not moved again by its own pick. Six decimals resolve
    // about 0.1 m of latitude.
    connect(previewMapView, &MapView::positionPicked, this, [this](double lat, double lon) {
        latitudelab->setText(QString::number(lat, 'f', 6));
        longtitudelab->setText(QString::number(lon, 'f', 6));
    });
    for (QLineEdit *edit : {latitudelab, longtitudelab})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            QString ignored;
            // Only the two coordinates are parsed, so an unfinished date or altitude cannot hold
            // the map still. The error is dropped because the text is often incomplete in
            // mid-typing; until both values read, the map and its pin stay where they are.
            const auto typed = photo::parseGpsTexts(
                {latitudelab->text(), longtitudelab->text(), {}, {}, {}}, &ignored);
            if (typed && typed->latitude && typed->longitude) {
                // Passing the present span back recentres the map without changing the user's
                // zoom.
                previewMapView->setRegion(*typed->latitude, *typed->longitude,
                                          previewMapView->span().width(),
                                          previewMapView->span().height());
                previewMapView->removeAllPins();
                previewMapView->addPin(*typed->latitude, *typed->longitude);
            }
        });
    previewMapView->showWorld();
}

// The values are matched to the members of GpsTexts by position, not by name, and all are strings,
// so a swapped pair would still compile.
photo::GpsTexts GpsWindow::texts() const {
    return {latitudelab->text(), longtitudelab->text(), altitudelab->text(), dateStamplab->text(),
            timeStamplab->text()};
}

// Changes the fields only; setText does not emit textEdited, so the map stays put until
// showPosition is called.
void GpsWindow::setTexts(const photo::GpsTexts &texts) {
    latitudelab->setText(texts.latitude);
    longtitudelab->setText(texts.longitude);
    altitudelab->setText(texts.altitude);
    dateStamplab->setText(texts.dateStamp);
    timeStamplab->setText(texts.timeStamp);
}

void GpsWindow::showPosition(double latitude, double longitude) {
    previewMapView->setRegion(latitude, longitude, kLatitudeSpan, kLongitudeSpan, true);
    previewMapView->setZoomEnabled(true);
    // One pin: the position typed last.
    previewMapView->removeAllPins();
    previewMapView->addPin(latitude, longitude);
    previewMapView->update();
}
