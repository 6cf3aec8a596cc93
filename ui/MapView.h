#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QUrl>
#include <QWidget>

#include <memory>

class Workspace;

// An offline map: the Natural Earth land outlines (bundled TopoJSON, the finest level that
// suits the shown span) in a Mercator projection, centred on a position with a span of degrees,
// with pins, zoom by wheel, buttons and keys, panning by drag, and a link that opens the centre
// in a web map. A map that picks positions takes a click (or a drag of its pin) as the new
// position and files dropped on it as the files to give that position.
class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(QWidget *parent = nullptr);

    // Centres the map on (latitude, longitude) so that at least the given span of degrees shows.
    void setRegion(double latitude, double longitude, double latitudeSpan, double longitudeSpan,
                   bool animated = false);
    QPointF center() const { return center_; } // x latitude, y longitude
    QSizeF span() const { return span_; }      // width latitude degrees, height longitude
    void setZoomEnabled(bool enabled) { zoomEnabled_ = enabled; }
    bool isZoomEnabled() const { return zoomEnabled_; }
    void zoomBy(double factor);

    void removeAllPins();
    void addPin(double latitude, double longitude);
    const QList<QPointF> &pins() const { return pins_; }
    // The whole world, for an item without a position: a map to click on.
    void showWorld();

    // Whether a click or a drag of the pin sets the position (one pin, moved there).
    void setPicksPositions(bool picks);
    bool picksPositions() const { return picks_; }
    // The position under a point of the view (x latitude, y longitude).
    QPointF positionAt(const QPointF &point) const;
    // A track drawn as a line under the pins (x latitude, y longitude); empty draws none.
    void setTrack(QList<QPointF> points);
    const QList<QPointF> &track() const { return track_; }

    // The centre in a web map (OpenStreetMap), at a zoom that matches the span.
    QUrl webMapUrl() const;
    // The workspace that opens the web map; without one the link opens nothing.
    void setWorkspace(std::shared_ptr<Workspace> workspace) { workspace_ = std::move(workspace); }
    void openInWebMap();

    QSize sizeHint() const override { return {340, 220}; }
    // Decodes the bundled outlines on a worker thread, so that the first map shows at once.
    static void preloadOutlines();

signals:
    // A click or a pin drag set the position.
    void positionPicked(double latitude, double longitude);
    // Local files were dropped at a position.
    void filesDropped(double latitude, double longitude, const QStringList &paths);
    // The pins were set again (a new item shown, or none).
    void pinsChanged();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    double pixelsPerDegree() const;
    QPointF toScreen(double latitude, double longitude) const;
    QRectF zoomInRect() const;
    QRectF zoomOutRect() const;
    QRectF linkRect() const;
    int pinAt(const QPointF &point) const;
    void pick(const QPointF &point);

    QPointF center_{0, 0};
    QSizeF span_{120, 200};
    QList<QPointF> pins_;
    QList<QPointF> track_;
    bool zoomEnabled_ = true;
    QPoint dragStart_;
    QPointF dragCenter_;
    bool dragging_ = false;
    bool moved_ = false;
    bool picks_ = false;
    int draggedPin_ = -1;
    std::shared_ptr<Workspace> workspace_;
};
