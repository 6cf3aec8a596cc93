/*
 * Draws a horizontal table header by hand from state it keeps itself: titles by section, the
 * highlighted section and the arrow direction. The setters store a value and ask for a repaint,
 * and paintSection reads all three, so header text from the model and Qt's own sort indicator are
 * not drawn. Sections are logical indexes, so a title stays with its column when columns are
 * reordered.
 */
#include "ui/PSHeadTableCell.h"

#include <QApplication>
#include <QPainter>

PSHeadTableCell::PSHeadTableCell(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStretchLastSection(true);
}

void PSHeadTableCell::setSectionTitle(int section, const QString &title) {
    titles_.insert(section, title);
    // Cells are painted on the viewport, so that is the widget to update, not the header itself.
    viewport()->update();
}

QString PSHeadTableCell::sectionTitle(int section) const {
    return titles_.value(section);
}

void PSHeadTableCell::setHighlightedSection(int section) {
    highlighted_ = section;
    viewport()->update();
}

void PSHeadTableCell::setSortArrow(bool ascending) {
    ascending_ = ascending;
    viewport()->update();
}

QSize PSHeadTableCell::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(28);
    return size;
}

void PSHeadTableCell::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    // One painter serves several sections; without the save and restore, this cell's font, pen and
    // antialiasing would carry over into the next.
    painter->save();
    // The initial -1 matches no section, so nothing is highlighted until one is set.
    const bool highlighted = logicalIndex == highlighted_;
    painter->fillRect(rect, Qt::black);
    // A hairline between cells keeps the columns readable on black.
    painter->fillRect(QRect(rect.right(), rect.top() + 6, 1, rect.height() - 12),
                      QColor(0x2c, 0x2e, 0x34));
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), QColor(0x2c, 0x2e, 0x34));
    // Sizes in points of the window system's 72-per-inch kind: pixels at single density.
    QFont font = QApplication::font();
    font.setPixelSize(highlighted ? 12 : 11);
    font.setWeight(highlighted ? QFont::DemiBold : QFont::Medium);
    painter->setFont(font);
    painter->setPen(highlighted ? QColor(Qt::white) : QColor(170, 169, 169));
    const int arrowRoom = highlighted ? 14 : 0;
    // A highlighted cell 160 wide starts its text 20 in and gives up 4 + 14 at the right, leaving
    // 122 before the title is elided.
    const QRect textRect = rect.adjusted(rect.width() / 8, 0, -4 - arrowRoom, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(titles_.value(logicalIndex), Qt::ElideRight,
                                                        textRect.width()));
    if (highlighted) {
        // The sort direction as a small solid triangle at the cell's right end.
        const QPointF c(rect.right() - 10.5, rect.center().y() + 0.5);
        const double h = 3.0, w = 4.0;
        // y grows downwards, so the upward triangle has its base at c.y() + h and its tip at c.y()
        // - h.
        const QPolygonF up{{c.x() - w, c.y() + h}, {c.x() + w, c.y() + h}, {c.x(), c.y() - h}};
        const QPolygonF down{{c.x() - w, c.y() - h}, {c.x() + w, c.y() - h}, {c.x(), c.y() + h}};
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xc9, 0xcc, 0xd3));
        painter->drawPolygon(ascending_ ? up : down);
    }
    painter->restore();
}
