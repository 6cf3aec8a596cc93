#pragma once

#include "places/TrackLog.h"
#include "places/TrackMatch.h"
#include "service/PlaceTagging.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class MapView;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The preview of a geotag run: the track logs chosen, the camera's clock offset, its zone and
// the gap allowed; the map shows the track and the position each file would get, the list each
// file's time used, position and distance to the nearest log point (or why it gets none).
// "Write Positions" hands the placed rows to whoever runs the write.
class GeotagWindow : public QDialog {
    Q_OBJECT
public:
    explicit GeotagWindow(QWidget *parent = nullptr);

    // The files to place (the selection the window was opened on).
    void setFiles(const QStringList &paths);
    // Reads the logs and shows the preview; a log that does not read is named in the window.
    void setTracks(const QStringList &paths);
    const QList<service::GeotagRow> &rows() const { return rows_; }
    int placedCount() const;

    QPushButton *chooseTracksButton() const { return chooseTracks_; }
    QPushButton *writeButton() const { return write_; }
    QLineEdit *offsetField() const { return offset_; }
    QLineEdit *zoneField() const { return zone_; }
    QSpinBox *gapField() const { return gap_; }
    QTableWidget *table() const { return table_; }
    MapView *map() const { return map_; }
    QLabel *messageLabel() const { return message_; }

Q_SIGNALS:
    // The user asked for the track logs (the owner shows the open panel and calls setTracks).
    void tracksRequested();
    // "Write Positions" with the rows of the preview in force.
    void writeRequested(const QList<service::GeotagRow> &rows);

private:
    void preview();
    std::optional<places::MatchOptions> options(QString *error) const;

    QStringList files_;
    QStringList tracks_;
    std::optional<places::TrackLog> log_;
    QList<service::GeotagRow> rows_;

    QLabel *tracksLabel_ = nullptr;
    QPushButton *chooseTracks_ = nullptr;
    QLineEdit *offset_ = nullptr;
    QLineEdit *zone_ = nullptr;
    QSpinBox *gap_ = nullptr;
    MapView *map_ = nullptr;
    QTableWidget *table_ = nullptr;
    QLabel *message_ = nullptr;
    QPushButton *write_ = nullptr;
};
