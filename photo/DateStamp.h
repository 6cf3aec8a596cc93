#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <optional>

// The date stamp of the photo tools: the date a photo was taken, laid out as the preferences
// choose, drawn in a corner of the picture in the stamp's font, size and colour.
namespace photo {

// The three date layouts of the "Dateformat" preference.
enum class StampLayout { MonthDayYear, DayMonthYear, YearMonthDay };
// The four corners of the "Postion" preference, as the user sees the picture.
enum class StampCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };

// A layout from its pop-up title ("MM/DD/YYYY HH:MM" ...) or its short name ("mdy", "dmy",
// "ymd"); none for any other text.
std::optional<StampLayout> stampLayoutNamed(const QString &name);
// A corner from its pop-up title ("Lower left corner", any case: the stored default is all lower
// case) or its short name ("upper-left", "upper-right", "lower-left", "lower-right").
std::optional<StampCorner> stampCornerNamed(const QString &name);
// The pop-up titles, in the pop-ups' order.
QString stampLayoutTitle(StampLayout layout);
QString stampCornerTitle(StampCorner corner);

struct StampStyle {
    QString fontFamily;
    int size = 14; // the text's height in pixels of the picture, as points at 72 dpi
    QColor colour = Qt::white;
    StampLayout layout = StampLayout::MonthDayYear;
    // None: the box of an unknown position, 50 from the left and 30 above the bottom.
    std::optional<StampCorner> corner = StampCorner::LowerLeft;
};

// When the photo was taken, in local time: the EXIF original date, else the digitized date,
// else the TIFF date-time (all three are the camera's wall-clock time), else the file's creation
// date, else its modification date. None only when the file has no date at all.
std::optional<QDateTime> stampDate(const QVariantMap &properties, const QString &path);

// "05/01/2019 10:20:30" (month first), "01/05/2019 10:20:30" (day first) or
// "2019/05/01 10:20:30" (year first): the date in the layout, the time with its seconds.
QString stampText(const QDateTime &date, StampLayout layout);

// The box the text is drawn into, in picture pixels with the origin at the top left, for a text
// of `text` size, the text at the box's top left: 50 from the left edge, or 20 from the right
// edge after the text; the text's top 10 below the top edge, or its bottom a text height plus 30
// above the bottom edge. A text that measures empty, or an unknown corner, gets a 400 x 50 box
// 50 from the left (or at the right edge) and 30 above the bottom (or at the top).
QRect stampBox(QSize picture, QSize text, std::optional<StampCorner> corner);

// A new picture: `upright` (as the user sees it) with the text drawn over it, top left in its
// box. Transparency is kept; the caller flattens it for formats without.
QImage drawStamp(const QImage &upright, const QString &text, const StampStyle &style);

} // namespace photo
