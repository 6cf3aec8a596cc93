#pragma once

#include <QHash>
#include <QHeaderView>

// The header of the media table: black cells, titles in grey (170/169/169) in the system font
// of size 11, set in from the left by an eighth of the cell width. The section the table is
// sorted by draws in its highlighted form: white title, size 12.
class PSHeadTableCell : public QHeaderView {
    Q_OBJECT
public:
    explicit PSHeadTableCell(QWidget *parent = nullptr);

    // The title of a column's header cell; an empty title leaves the cell untitled.
    void setSectionTitle(int section, const QString &title);
    QString sectionTitle(int section) const;
    void setHighlightedSection(int section);
    int highlightedSection() const { return highlighted_; }
    // The arrow of the sorted section: up for ascending, down for descending.
    void setSortArrow(bool ascending);
    bool sortArrowAscending() const { return ascending_; }

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QHash<int, QString> titles_;
    int highlighted_ = -1;
    bool ascending_ = true;
};
