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
// in a web map.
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

Q_SIGNALS:
    // The pins were set again (a new item shown, or none).
    void pinsChanged();

protected:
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

    QPointF center_{0, 0};
    QSizeF span_{120, 200};
    QList<QPointF> pins_;
    QList<QPointF> track_;
    bool zoomEnabled_ = true;
    QPoint dragStart_;
    QPointF dragCenter_;
    bool dragging_ = false;
    std::shared_ptr<Workspace> workspace_;
};
