/*
 * Previews the position each media file would take from GPS track logs, and hands the rows on when
 * the user asks to write. setFiles and setTracks store their input and then call preview(), as
 * does an edit of the clock offset, zone or gap. preview() is the one place that fills rows_, the
 * table and the pins, and it starts from nothing each time, so the two setters may be called in
 * either order. The logs are read in setTracks and kept in log_, so a field edit plans again
 * without reading them. The window opens no file panel itself: it emits tracksRequested and waits
 * for setTracks.
 */
#include "app/GeotagWindow.h"

#include "platform/Localization.h"
#include "platform/NativePath.h"
#include "ui/MapView.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A long log is drawn with at most this many points: more cannot show on the map's pixels.
constexpr qsizetype kDrawnTrackPoints = 4000;

// The order matches the header labels set in the constructor. Columns stays last so that its
// value, 5, is the column count given to the table; a new column goes before it, with its label at
// the same place.
enum Column { FileColumn, TimeColumn, PositionColumn, AltitudeColumn, NearestColumn, Columns };

// Leaves out Qt::ItemIsEditable, so a double click cannot change a previewed value. The table owns
// the item once setItem has taken it.
QTableWidgetItem *cell(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

GeotagWindow::GeotagWindow(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("geotagWindow"));
    setWindowTitle(tr("Geotag from Track Log"));
    resize(860, 620);
    // Readable on the window's dark theme: the list's header and the gap field.
    setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: #2a2f37; color: #e6e6e6; border: none;"
        " padding: 4px; }"
        "QSpinBox { background: #1e2228; color: #e6e6e6; border: 1px solid #3a404a; }"));
    auto *layout = new QVBoxLayout(this);

    auto *logs = new QHBoxLayout;
    tracksLabel_ = new QLabel(tr("No track log chosen"), this);
    tracksLabel_->setObjectName(QStringLiteral("geotagTracksLabel"));
    tracksLabel_->setWordWrap(true);
    chooseTracks_ = new QPushButton(tr("Choose Track Logs\u2026"), this);
    chooseTracks_->setObjectName(QStringLiteral("geotagChooseTracksButton"));
    logs->addWidget(tracksLabel_, 1);
    logs->addWidget(chooseTracks_);
    layout->addLayout(logs);

    auto *form = new QFormLayout;
    offset_ = new QLineEdit(this);
    offset_->setObjectName(QStringLiteral("geotagOffsetField"));
    offset_->setPlaceholderText(QStringLiteral("+0:00:00"));
    offset_->setToolTip(tr("Added to each file's time: a camera 1 h 3 min 12 s behind takes "
                           "+1:03:12"));
    zone_ = new QLineEdit(this);
    zone_->setObjectName(QStringLiteral("geotagZoneField"));
    zone_->setPlaceholderText(tr("this computer's zone"));
    zone_->setToolTip(tr("The camera's time zone (+02:00) for times the files keep without one"));
    gap_ = new QSpinBox(this);
    gap_->setObjectName(QStringLiteral("geotagGapField"));
    // One second to one day (86400 s). The lower bound keeps options() from passing on a gap of
    // zero.
    gap_->setRange(1, 24 * 3600);
    gap_->setValue(300);
    gap_->setSuffix(tr(" s"));
    form->addRow(tr("Camera clock offset:"), offset_);
    form->addRow(tr("Camera time zone:"), zone_);
    form->addRow(tr("Largest gap to a track point:"), gap_);
    layout->addLayout(form);

    map_ = new MapView(this);
    map_->setObjectName(QStringLiteral("geotagMapView"));
    map_->setMinimumHeight(220);
    layout->addWidget(map_, 1);

    table_ = new QTableWidget(0, Columns, this);
    table_->setObjectName(QStringLiteral("geotagTable"));
    table_->setHorizontalHeaderLabels({tr("File"), tr("Time Used (UTC)"), tr("Position"),
                                       tr("Altitude"), tr("Nearest Track Point")});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(table_, 1);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("geotagMessageLabel"));
    message_->setWordWrap(true);
    layout->addWidget(message_);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("geotagCancelButton"));
    write_ = new QPushButton(tr("Write Positions"), this);
    write_->setObjectName(QStringLiteral("geotagWriteButton"));
    // Return in the offset, zone or gap field updates the preview; it never writes files.
    for (QPushButton *button : {chooseTracks_, cancel, write_}) {
        button->setDefault(false);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Return in a line
        // edit would then click one of them.
        button->setAutoDefault(false);
    }
    write_->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(write_);
    layout->addLayout(buttons);

    connect(chooseTracks_, &QPushButton::clicked, this, &GeotagWindow::tracksRequested);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(write_, &QPushButton::clicked, this, [this] {
        QList<service::GeotagRow> placed;
        for (const auto &row : rows_)
            placed << row;
        // The dialog closes before the signal goes out, so a directly connected receiver runs with
        // the window already hidden. The rows travel in a local list, which a new preview() during
        // the signal cannot alter.
        accept();
        Q_EMIT writeRequested(placed);
    });
    // The text fields wait for Return or loss of focus, so a half-typed offset is not parsed. The
    // spin box holds a valid number throughout and plans again on each change.
    connect(offset_, &QLineEdit::editingFinished, this, &GeotagWindow::preview);
    connect(zone_, &QLineEdit::editingFinished, this, &GeotagWindow::preview);
    connect(gap_, &QSpinBox::valueChanged, this, &GeotagWindow::preview);
}

void GeotagWindow::setFiles(const QStringList &paths) {
    files_ = paths;
    preview();
}

void GeotagWindow::setTracks(const QStringList &paths) {
    tracks_ = paths;
    // Dropped before the read, so a failed read leaves log_ empty instead of keeping the previous
    // log under the new file names. An empty log_ with a non-empty tracks_ is how preview() knows
    // that a read error is on show and must stay.
    log_.reset();
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    tracksLabel_->setText(names.isEmpty() ? tr("No track log chosen") : names.join(u", "_qs));
    if (!paths.isEmpty()) {
        QString error;
        log_ = service::readTrackLogs(paths, &error);
        if (!log_)
            message_->setText(error);
    }
    // Latitude goes in x and longitude in y. Without a log the line stays empty and is still
    // handed to the map, in place of the earlier track.
    QList<QPointF> line;
    if (log_) {
        const auto &points = log_->points;
        const qsizetype step = std::max<qsizetype>(1, qsizetype(points.size()) / kDrawnTrackPoints);
        for (std::size_t i = 0; i < points.size(); i += std::size_t(step))
            line << QPointF(points[i].latitude, points[i].longitude);
        // The stride can step over the end of the track, so the last point is added by itself.
        // With 10000 points the step is 2 and the loop ends at index 9998; 9999 % 2 is not 0, so
        // point 9999 is appended. When the stride lands on the last point, nothing is added twice.
        if (!points.empty() && (points.size() - 1) % std::size_t(step) != 0)
            line << QPointF(points.back().latitude, points.back().longitude);
    }
    map_->setTrack(line);
    preview();
}

int GeotagWindow::placedCount() const {
    return int(std::count_if(rows_.begin(), rows_.end(),
                             [](const auto &r) { return r.placement.placed; }));
}

// Turns the three fields into match options, or returns nullopt with the reason in *error, which
// must not be null. A blank offset or zone leaves the default of MatchOptions in place and is no
// error. The offset is checked first, so when both are unreadable only its message appears.
std::optional<places::MatchOptions> GeotagWindow::options(QString *error) const {
    places::MatchOptions options;
    if (!offset_->text().trimmed().isEmpty()) {
        const auto offset = places::parseOffset(offset_->text());
        if (!offset) {
            *error = tr("The clock offset reads as \u00b1H:MM:SS (+1:03:12).");
            return std::nullopt;
        }
        options.offsetMs = *offset;
    }
    if (!zone_->text().trimmed().isEmpty()) {
        const auto zone = places::parseZone(zone_->text());
        if (!zone) {
            *error = tr("The time zone reads as \u00b1HH:MM (+02:00).");
            return std::nullopt;
        }
        options.zoneSeconds = zone;
    }
    // Seconds to milliseconds: the initial 300 becomes 300000.
    options.maxGapMs = qint64(gap_->value()) * 1000;
    return options;
}

// Clears the old result and disables writing before any check, so each early return leaves an
// empty table and a disabled button, not rows planned under former settings.
void GeotagWindow::preview() {
    rows_.clear();
    table_->setRowCount(0);
    map_->removeAllPins();
    write_->setEnabled(false);
    if (!log_) {
        if (!tracks_.isEmpty())
            return; // the log's error stays shown
        message_->setText(tr("Choose the track logs (GPX, KML or NMEA) recorded while shooting."));
        return;
    }
    QString error;
    const auto matching = options(&error);
    if (!matching) {
        message_->setText(error);
        return;
    }
    rows_ = service::planGeotag(files_, *log_, *matching);
    table_->setRowCount(int(rows_.size()));
    // The bounds start inverted, each at the far end of its range, so the first point sets all
    // four. They cover every point of the log, not just those drawn or matched to a file.
    double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
    for (const auto &p : log_->points) {
        minLat = std::min(minLat, p.latitude);
        maxLat = std::max(maxLat, p.latitude);
        minLon = std::min(minLon, p.longitude);
        maxLon = std::max(maxLon, p.longitude);
    }
    for (int r = 0; r < rows_.size(); ++r) {
        const service::GeotagRow &row = rows_[r];
        const places::Placement &p = row.placement;
        table_->setItem(r, FileColumn,
                        cell(NativePath::shown(QFileInfo(row.file.path).fileName())));
        table_->setItem(
            r, TimeColumn,
            cell(row.file.time ? QStringLiteral("%1 (%2)").arg(row.timeUsed(), row.file.timeSource)
                               : QString()));
        // An unplaced file keeps its row and shows the reason in the position column. The continue
        // skips its pin and leaves the altitude and nearest cells without items, so table_->item()
        // returns null there.
        if (!p.placed) {
            table_->setItem(r, PositionColumn, cell(tr("not placed: %1").arg(p.reason)));
            continue;
        }
        table_->setItem(
            r, PositionColumn,
            cell(QStringLiteral("%1, %2").arg(p.latitude, 0, 'f', 6).arg(p.longitude, 0, 'f', 6)));
        table_->setItem(
            r, AltitudeColumn,
            cell(p.altitude ? QStringLiteral("%1 m").arg(*p.altitude, 0, 'f', 1) : QString()));
        // The whole-number division drops the part second: a gap of 1999 ms shows as 1 s.
        table_->setItem(r, NearestColumn,
                        cell(tr("%1 m, %2 s").arg(p.nearestMetres, 0, 'f', 1).arg(p.gapMs / 1000)));
        map_->addPin(p.latitude, p.longitude);
    }
    table_->resizeColumnsToContents();
    // Leaves a margin around the track: latitudes 47.0 to 47.2 give a span of 0.26 centred on
    // 47.1. The floor of 0.01 degrees keeps a log recorded on one spot from asking for a region of
    // zero size.
    const double latSpan = std::max(0.01, (maxLat - minLat) * 1.3);
    const double lonSpan = std::max(0.01, (maxLon - minLon) * 1.3);
    map_->setRegion((minLat + maxLat) / 2, (minLon + maxLon) / 2, latSpan, lonSpan);
    const int placed = placedCount();
    message_->setText(tr("%1 of %2 files get a position from %3 track points.")
                          .arg(placed)
                          .arg(rows_.size())
                          .arg(log_->points.size()));
    write_->setEnabled(placed > 0);
}
