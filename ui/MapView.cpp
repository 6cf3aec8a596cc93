/*
 * Draws a map from bundled coastlines and turns the mouse, wheel, keys and dropped files into
 * panning, zooming and chosen positions. Drawing and hit testing share pixelsPerDegree():
 * toScreen() maps a position to pixels and positionAt() maps it back, so the two must change
 * together. Positions are QPointF with latitude in x and longitude in y, and span_ likewise has
 * the latitude span as its width; the coastline rings instead hold longitude and Mercator
 * ordinate. Outlines are decoded once per level and shared by all maps, ideally preloaded before
 * the first paint.
 */
#include "ui/MapView.h"

#include "platform/Workspace.h"
#include "ui/Pictures.h"
#include "ui/TopoJson.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>
#include <QWheelEvent>

#include <QThreadPool>

#include <cmath>
#include <mutex>
#include <numbers>

namespace {

// Mercator runs to infinity at the poles. At 85 degrees the ordinate is about 179.4, so the drawn
// world is nearly square.
constexpr double kMaxLatitude = 85.0;
// A pin is held by its head, which stands this far above the point it marks.
const QPointF kPinHeadOffset(0, 19);

// Mercator ordinate in degrees, so that one unit matches a degree of longitude.
double mercator(double latitude) {
    const double clamped = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
    const double phi = clamped * std::numbers::pi / 180.0;
    // The equator gives 0 and latitude 60 about 75.5: distances stretch towards the poles.
    return std::log(std::tan(std::numbers::pi / 4 + phi / 2)) * 180.0 / std::numbers::pi;
}

// One outline file and the widest view, in degrees of longitude, it is used for.
struct Level {
    const char *resource;
    double maxLongitudeSpan; // the coarsest level that still shows a recognisable coast
};
// Ordered from fine to coarse with rising limits, since paintEvent takes the first level that
// covers its view: 40 degrees picks the second. The huge last limit ends that search.
constexpr Level kLevels[] = {
    {":/maps/land-10m.json", 12.0},
    {":/maps/land-50m.json", 90.0},
    {":/maps/land-110m.json", 1e9},
};

// The rings of one level projected to (longitude, Mercator ordinate), decoded once.
// Decoding the finest level takes a few hundred milliseconds: MapView::preloadOutlines() does it
// off the main thread at start, and a paint that comes first waits for it.
const QList<TopoJson::Ring> &projectedRings(int level) {
    // call_once makes the preloading thread and a paint share one decoding. A filled list is not
    // changed again, so the returned reference can be read from either thread without a lock. A
    // file that does not open leaves the level empty, and it is not tried again.
    static QList<TopoJson::Ring> cache[std::size(kLevels)];
    static std::once_flag loaded[std::size(kLevels)];
    std::call_once(loaded[level], [level] {
        Pictures::initResources();
        QFile file(QString::fromLatin1(kLevels[level].resource));
        if (file.open(QIODevice::ReadOnly)) {
            QList<TopoJson::Ring> rings =
                TopoJson::decodeRings(file.readAll(), QStringLiteral("land"));
            for (TopoJson::Ring &ring : rings) {
                for (QPointF &point : ring.points)
                    point.setY(mercator(point.y()));
                // Bounds are taken after the projection because paintEvent compares them with a
                // window in projected units.
                ring.bounds = ring.points.boundingRect();
            }
            cache[level] = std::move(rings);
        }
    });
    return cache[level];
}

} // namespace

void MapView::preloadOutlines() {
    Pictures::initResources();
    QThreadPool::globalInstance()->start([] {
        // Runs from coarse to fine, so the quick level for wide views is ready first and the slow
        // one last.
        for (int level = int(std::size(kLevels)) - 1; level >= 0; --level)
            projectedRings(level);
    });
}

MapView::MapView(QWidget *parent) : QWidget(parent) {
    // wheelEvent zooms without Ctrl only when the map has focus, and a click is what gives it.
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, moves with no button held would not arrive and the cursor could not change
    // over the controls.
    setMouseTracking(true);
    setMinimumSize(160, 120);
}

void MapView::setRegion(double latitude, double longitude, double latitudeSpan,
                        double longitudeSpan, bool) {
    // Longitude is wrapped to -180 to 180, so 190 becomes -170; latitude is clamped because it
    // cannot wrap.
    center_ = QPointF(std::clamp(latitude, -kMaxLatitude, kMaxLatitude),
                      std::remainder(longitude, 360.0));
    // The lower limit keeps later divisions by the span from dividing by zero.
    span_ = QSizeF(std::max(latitudeSpan, 1e-4), std::max(longitudeSpan, 1e-4));
    update();
}

// A factor of 2 halves both spans about an unchanged centre; one below 1 zooms out. Buttons, wheel
// and keys all come through here, so the zoomEnabled_ test covers them all. The spans are limited
// separately, so their ratio can change at the ends of the range.
void MapView::zoomBy(double factor) {
    if (!zoomEnabled_ || factor <= 0)
        return;
    const double longitudeSpan = std::clamp(span_.height() / factor, 0.002, 360.0);
    const double latitudeSpan = std::clamp(span_.width() / factor, 0.001, 170.0);
    span_ = QSizeF(latitudeSpan, longitudeSpan);
    update();
}

void MapView::setTrack(QList<QPointF> points) {
    track_ = std::move(points);
    update();
}

void MapView::removeAllPins() {
    pins_.clear();
    update();
    Q_EMIT pinsChanged();
}

void MapView::addPin(double latitude, double longitude) {
    pins_ << QPointF(latitude, longitude);
    update();
    Q_EMIT pinsChanged();
}

void MapView::showWorld() {
    // Clears the list directly so that pinsChanged is sent once, after the region is set as well.
    pins_.clear();
    setRegion(20, 0, 140, 360);
    Q_EMIT pinsChanged();
}

// Files can be dropped only while positions are picked. The repaint is for the badge, whose text
// depends on this mode.
void MapView::setPicksPositions(bool picks) {
    picks_ = picks;
    setAcceptDrops(picks);
    update();
}

// The inverse of toScreen(). Screen y grows downwards and latitude upwards, hence the reversed
// difference; atan(sinh()) undoes the Mercator formula. With the centre at longitude 170, a point
// 20 degrees to its right wraps to -170.
QPointF MapView::positionAt(const QPointF &point) const {
    const double scale = pixelsPerDegree();
    const double y = mercator(center_.x()) + (height() / 2.0 - point.y()) / scale;
    const double latitude =
        std::atan(std::sinh(y * std::numbers::pi / 180.0)) * 180.0 / std::numbers::pi;
    return QPointF(std::clamp(latitude, -kMaxLatitude, kMaxLatitude),
                   std::remainder(center_.y() + (point.x() - width() / 2.0) / scale, 360.0));
}

// The pin whose head is under `point`, or -1.
int MapView::pinAt(const QPointF &point) const {
    // Searches backwards because later pins are drawn on top, so the visible one of two
    // overlapping heads is found.
    for (int i = int(pins_.size()) - 1; i >= 0; --i) {
        const QPointF head = toScreen(pins_[i].x(), pins_[i].y()) - kPinHeadOffset;
        // The head is drawn with a radius of 9 pixels; 2 more make it easier to grab.
        if (QLineF(head, point).length() <= 11)
            return i;
    }
    return -1;
}

// Replaces all pins with one at the position under `point`. pinsChanged goes out before
// positionPicked, and both after the list is updated.
void MapView::pick(const QPointF &point) {
    const QPointF at = positionAt(point);
    pins_ = {at};
    update();
    Q_EMIT pinsChanged();
    Q_EMIT positionPicked(at.x(), at.y());
}

double MapView::pixelsPerDegree() const {
    // The span fits the view on both axes, as a region does.
    const double top = mercator(center_.x() + span_.width() / 2);
    const double bottom = mercator(center_.x() - span_.width() / 2);
    const double byLongitude = width() / span_.height();
    const double byLatitude = height() / std::max(top - bottom, 1e-6);
    // The smaller scale is the one at which both spans fit. For the world region in a 720 by 400
    // view, longitude gives 720 / 360 = 2 pixels per degree and latitude about 400 / 237.3 = 1.69,
    // so 1.69 is used and some 427 degrees are visible.
    return std::min(byLongitude, byLatitude);
}

QPointF MapView::toScreen(double latitude, double longitude) const {
    const double scale = pixelsPerDegree();
    // The remainder takes the shorter way round: with the centre at 170, a pin at -170 lies 20
    // degrees to the right, not 340 to the left.
    return QPointF(width() / 2.0 + std::remainder(longitude - center_.y(), 360.0) * scale,
                   height() / 2.0 - (mercator(latitude) - mercator(center_.x())) * scale);
}

// Painting and mouse handling both ask these functions for the control areas, so a button is
// clicked exactly where it is drawn, at any widget size.
QRectF MapView::zoomInRect() const {
    return QRectF(width() - 34, 10, 24, 24);
}
QRectF MapView::zoomOutRect() const {
    return QRectF(width() - 34, 36, 24, 24);
}
QRectF MapView::linkRect() const {
    return QRectF(width() - 128, height() - 28, 118, 20);
}

QUrl MapView::webMapUrl() const {
    // Each zoom level halves the visible span: 360 degrees gives 1, and 45 gives log2(8) + 1 = 4.
    const int zoom = std::clamp(int(std::lround(std::log2(360.0 / span_.height()))) + 1, 1, 19);
    QUrl url(QStringLiteral("https://www.openstreetmap.org/"));
    QUrlQuery query;
    const QString lat = QString::number(center_.x(), 'f', 6);
    const QString lon = QString::number(center_.y(), 'f', 6);
    // The query places a marker at the map's centre, not at a pin; the fragment sets the view
    // around it.
    query.addQueryItem(QStringLiteral("mlat"), lat);
    query.addQueryItem(QStringLiteral("mlon"), lon);
    url.setQuery(query);
    url.setFragment(QStringLiteral("map=%1/%2/%3").arg(zoom).arg(lat, lon));
    return url;
}

void MapView::openInWebMap() {
    if (workspace_)
        workspace_->openUrl(webMapUrl());
}

// Paints from back to front: sea, graticule, land, track, pins, controls. The land covers the
// graticule, whose lines therefore show on the sea only.
void MapView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0x12, 0x1d, 0x29));

    const double scale = pixelsPerDegree();
    const double visibleLongitude = width() / scale;
    int level = 0;
    while (visibleLongitude > kLevels[level].maxLongitudeSpan)
        ++level;
    const double centerY = mercator(center_.x());
    // In Mercator ordinates, which grow northwards, so the rectangle's top is the southern edge.
    // It serves to cull rings and to place the graticule.
    const QRectF visible(center_.y() - width() / (2 * scale), centerY - height() / (2 * scale),
                         width() / scale, height() / scale);

    // Graticule every 10, 1 or 0.1 degrees depending on the span.
    painter.setPen(QPen(QColor(255, 255, 255, 14), 1));
    // Only meridians are drawn. A view 40 degrees wide gets one every 5 degrees.
    const double step = visibleLongitude > 60    ? 30
                        : visibleLongitude > 6   ? 5
                        : visibleLongitude > 0.6 ? 0.5
                                                 : 0.05;
    // Starts at the multiple of the step at or left of the edge, so the lines keep their
    // longitudes while the map pans.
    for (double lon = std::floor(visible.left() / step) * step; lon <= visible.right();
         lon += step) {
        const double x = width() / 2.0 + (lon - center_.y()) * scale;
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }

    QPainterPath land;
    // Under the default odd-even rule, an area covered by two rings would come out as sea.
    land.setFillRule(Qt::WindingFill);
    // The world repeats east and west so that a view across the date line is filled.
    for (double shift : {-360.0, 0.0, 360.0}) {
        // Moves the window the opposite way instead of every ring. With a view from 150 to 190 and
        // a shift of 360 it becomes -210 to -170, so a coast at -175 is found and drawn at 185.
        const QRectF window = visible.translated(-shift, 0);
        for (const TopoJson::Ring &ring : projectedRings(level)) {
            // Skips rings out of view before any point is converted.
            if (!ring.bounds.intersects(window))
                continue;
            QPolygonF screen;
            screen.reserve(ring.points.size());
            for (const QPointF &p : ring.points)
                screen << QPointF(width() / 2.0 + (p.x() + shift - center_.y()) * scale,
                                  height() / 2.0 - (p.y() - centerY) * scale);
            land.addPolygon(screen);
            land.closeSubpath();
        }
    }
    painter.setPen(QPen(QColor(0x4a, 0x52, 0x5e), 1));
    painter.setBrush(QColor(0x2a, 0x2f, 0x37));
    painter.drawPath(land);

    // A line needs two points; a single one draws nothing.
    if (track_.size() > 1) {
        QPolygonF line;
        line.reserve(track_.size());
        for (const QPointF &p : track_)
            line << toScreen(p.x(), p.y());
        painter.setPen(QPen(QColor(0x5a, 0xb0, 0xf0), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
    }

    for (const QPointF &pin : pins_) {
        const QPointF at = toScreen(pin.x(), pin.y());
        QPainterPath marker;
        // Starts at the tip, which marks the position, rises along the left side, passes over the
        // head and returns. The head's centre is 19 pixels above the tip and must agree with
        // kPinHeadOffset, or pins would be grabbed beside their heads.
        marker.moveTo(at);
        marker.cubicTo(at + QPointF(-3, -8), at + QPointF(-9, -12), at + QPointF(-9, -19));
        marker.arcTo(QRectF(at.x() - 9, at.y() - 28, 18, 18), 180, -180);
        marker.cubicTo(at + QPointF(9, -12), at + QPointF(3, -8), at);
        painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
        painter.setBrush(QColor(0xec, 0x5f, 0x57));
        painter.drawPath(marker);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(at + QPointF(0, -19), 3.2, 3.2);
    }

    // Controls: zoom buttons, the position, the web map link.
    auto button = [&](const QRectF &r, const QString &sign) {
        painter.setPen(QColor(0x3a, 0x3d, 0x44));
        painter.setBrush(QColor(0x24, 0x26, 0x2b, 230));
        painter.drawRoundedRect(r, 5, 5);
        painter.setPen(QColor(0xe4, 0xe6, 0xeb));
        painter.drawText(r, Qt::AlignCenter, sign);
    };
    if (zoomEnabled_) {
        button(zoomInRect(), QStringLiteral("+"));
        button(zoomOutRect(), QStringLiteral("\u2212"));
    }
    QFont small = font();
    small.setPointSizeF(8.5);
    painter.setFont(small);
    // The badge names the pin's position; without a pin, what a click does (or the centre).
    const QString position =
        !pins_.isEmpty() ? QStringLiteral("%1, %2")
                               .arg(pins_.last().x(), 0, 'f', 5)
                               .arg(pins_.last().y(), 0, 'f', 5)
        : picks_ ? tr("Click to set the position")
                 : QStringLiteral("%1, %2").arg(center_.x(), 0, 'f', 5).arg(center_.y(), 0, 'f', 5);
    // Measured after the small font is set, so the badge fits its text with 7 pixels on either
    // side.
    const QRectF positionRect(10, height() - 28,
                              painter.fontMetrics().horizontalAdvance(position) + 14, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x16, 0x17, 0x1a, 210));
    painter.drawRoundedRect(positionRect, 5, 5);
    painter.setPen(QColor(0xb8, 0xbb, 0xc2));
    painter.drawText(positionRect, Qt::AlignCenter, position);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(linkRect(), 5, 5);
    painter.setPen(QColor(0x5a, 0xa0, 0xff));
    painter.drawText(linkRect(), Qt::AlignCenter, tr("Open in web map \u2197"));
    // Natural Earth asks for no credit, but a map without a source looks unfinished.
    painter.setPen(QColor(255, 255, 255, 60));
    painter.drawText(QRectF(10, 6, width() - 60, 16), Qt::AlignLeft, tr("Natural Earth"));
}

void MapView::wheelEvent(QWheelEvent *event) {
    // The wheel scrolls the pane the map sits in, unless the map was clicked (focused) or Ctrl is
    // held: a map in the way must not capture the pane's scrolling.
    if (!zoomEnabled_ || (!hasFocus() && !(event->modifiers() & Qt::ControlModifier)))
        return event->ignore();
    // The factors are reciprocal: 1.25 times 0.8 is 1, so a step in and a step out restore the
    // span, unless a limit was reached.
    zoomBy(event->angleDelta().y() > 0 ? 1.25 : 0.8);
    event->accept();
}

// The controls are tested first and return before dragging_ is set, so the release that follows
// such a press picks no position. Elsewhere a press may start a click, a pan or the drag of a pin;
// the moves and the release decide which.
void MapView::mousePressEvent(QMouseEvent *event) {
    const QPointF at = event->position();
    if (zoomEnabled_ && zoomInRect().contains(at))
        return zoomBy(2.0);
    if (zoomEnabled_ && zoomOutRect().contains(at))
        return zoomBy(0.5);
    if (linkRect().contains(at))
        return openInWebMap();
    moved_ = false;
    draggedPin_ = picks_ && event->button() == Qt::LeftButton ? pinAt(at) : -1;
    dragging_ = true;
    dragStart_ = event->position().toPoint();
    // Panning is worked out from the centre at the press, not from the last move, so rounding does
    // not add up.
    dragCenter_ = center_;
    setCursor(Qt::ClosedHandCursor);
}

void MapView::mouseMoveEvent(QMouseEvent *event) {
    if (!dragging_) {
        const bool overControl = linkRect().contains(event->position()) ||
                                 (zoomEnabled_ && (zoomInRect().contains(event->position()) ||
                                                   zoomOutRect().contains(event->position())));
        setCursor(overControl ? Qt::PointingHandCursor : Qt::OpenHandCursor);
        return;
    }
    const QPoint delta = event->position().toPoint() - dragStart_;
    // Up to 3 pixels of movement still count as a click. Once exceeded, moved_ stays set even if
    // the pointer comes back.
    if (delta.manhattanLength() > 3)
        moved_ = true;
    if (draggedPin_ >= 0) {
        // The pin follows the pointer; the position is set when it is let go.
        pins_[draggedPin_] = positionAt(event->position() + kPinHeadOffset);
        update();
        return;
    }
    const double scale = pixelsPerDegree();
    // Dragging down moves the centre north and dragging right moves it west, so the land follows
    // the pointer.
    const double y = mercator(dragCenter_.x()) + delta.y() / scale;
    const double latitude =
        std::atan(std::sinh(y * std::numbers::pi / 180.0)) * 180.0 / std::numbers::pi;
    center_ = QPointF(std::clamp(latitude, -kMaxLatitude, kMaxLatitude),
                      std::remainder(dragCenter_.y() - delta.x() / scale, 360.0));
    update();
}

void MapView::mouseReleaseEvent(QMouseEvent *event) {
    const bool wasDragging = dragging_;
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
    // The press may have landed on a control or outside pick mode, and another button only pans;
    // none of these sets a position.
    if (!wasDragging || !picks_ || event->button() != Qt::LeftButton)
        return;
    // A dragged pin ends in pick(), which leaves it as the only pin. draggedPin_ is reset first
    // because pick() sends signals whose receivers may call back into the map.
    if (draggedPin_ >= 0 && moved_) {
        draggedPin_ = -1;
        return pick(event->position() + kPinHeadOffset);
    }
    draggedPin_ = -1;
    // A click that did not pan the map sets the position.
    if (!moved_)
        pick(event->position());
}

namespace {
QStringList localFiles(const QMimeData *data) {
    QStringList paths;
    if (data)
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
    return paths;
}
} // namespace

// One local file of any type is enough; what the files are is left to the receiver of
// filesDropped.
void MapView::dragEnterEvent(QDragEnterEvent *event) {
    if (picks_ && !localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MapView::dragMoveEvent(QDragMoveEvent *event) {
    if (picks_ && !localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MapView::dropEvent(QDropEvent *event) {
    const QStringList paths = localFiles(event->mimeData());
    if (!picks_ || paths.isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    // The position is the pointer itself, without the head offset, as no pin is being held.
    const QPointF at = positionAt(event->position());
    pins_ = {at};
    update();
    Q_EMIT pinsChanged();
    // positionPicked is not sent for a drop: the position travels with the paths here, after the
    // pin is in place.
    Q_EMIT filesDropped(at.x(), at.y(), paths);
}

void MapView::keyPressEvent(QKeyEvent *event) {
    // The equals key counts as plus because on many keyboards plus is its shifted character.
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)
        return zoomBy(2.0);
    if (event->key() == Qt::Key_Minus)
        return zoomBy(0.5);
    // Other keys go to the base class, which ignores them so that the parent widget can use them.
    QWidget::keyPressEvent(event);
}
