#include "photo/DateStamp.h"

#include "platform/FileDates.h"

#include <QColorSpace>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

namespace photo {
namespace {

struct LayoutRow {
    StampLayout layout;
    const char *title;
    const char *shortName;
    const char *dateFormat;
};
constexpr LayoutRow kLayouts[] = {
    {StampLayout::MonthDayYear, "MM/DD/YYYY HH:MM", "mdy", "MM/dd/yyyy"},
    {StampLayout::DayMonthYear, "DD/MM/YYYY HH:MM", "dmy", "dd/MM/yyyy"},
    {StampLayout::YearMonthDay, "YYYY/MM/DD HH:MM", "ymd", "yyyy/MM/dd"},
};

struct CornerRow {
    StampCorner corner;
    const char *title;
    const char *shortName;
};
constexpr CornerRow kCorners[] = {
    {StampCorner::UpperLeft, "Upper left corner", "upper-left"},
    {StampCorner::UpperRight, "Upper right corner", "upper-right"},
    {StampCorner::LowerLeft, "Lower left corner", "lower-left"},
    {StampCorner::LowerRight, "Lower right corner", "lower-right"},
};

// Geometry of the stamp, in picture pixels.
constexpr int kSideMargin = 50;     // from the left edge
constexpr int kRightMargin = 20;    // from the right edge, after the text
constexpr int kBoxEnlargement = 20; // added to the text's width and height
constexpr int kBottomOffset = 10;   // the box's bottom above the text height
constexpr int kTopOffset = 30;      // the box's top below the text height
constexpr QSize kFallbackBox{400, 50};
constexpr int kFallbackBottom = 30;
constexpr int kFallbackTop = 50;

// The EXIF date texts, the colon form first; some writers use dashes.
std::optional<QDateTime> exifDate(const QVariant &value) {
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    for (const char *format : {"yyyy:MM:dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss"}) {
        const QDateTime date = QLocale::c().toDateTime(text.left(19), QString::fromLatin1(format));
        // Read as local time: EXIF dates are the camera's clock, without a zone.
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

} // namespace

std::optional<StampLayout> stampLayoutNamed(const QString &name) {
    for (const LayoutRow &row : kLayouts)
        if (name == QLatin1String(row.title) ||
            name.compare(QLatin1String(row.shortName), Qt::CaseInsensitive) == 0)
            return row.layout;
    return std::nullopt;
}

std::optional<StampCorner> stampCornerNamed(const QString &name) {
    for (const CornerRow &row : kCorners)
        if (name.compare(QLatin1String(row.title), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(row.shortName), Qt::CaseInsensitive) == 0)
            return row.corner;
    return std::nullopt;
}

QString stampLayoutTitle(StampLayout layout) {
    for (const LayoutRow &row : kLayouts)
        if (row.layout == layout)
            return QString::fromLatin1(row.title);
    return {};
}

QString stampCornerTitle(StampCorner corner) {
    for (const CornerRow &row : kCorners)
        if (row.corner == corner)
            return QString::fromLatin1(row.title);
    return {};
}

std::optional<QDateTime> stampDate(const QVariantMap &properties, const QString &path) {
    const QVariantMap exif = properties.value(QStringLiteral("{Exif}")).toMap();
    const QVariantMap tiff = properties.value(QStringLiteral("{TIFF}")).toMap();
    for (const QVariant &value :
         {exif.value(QStringLiteral("DateTimeOriginal")),
          exif.value(QStringLiteral("DateTimeDigitized")), tiff.value(QStringLiteral("DateTime"))})
        if (const auto date = exifDate(value))
            return date;
    if (const auto created = FileDates::creationDate(path))
        return created->toLocalTime();
    if (const auto modified = FileDates::modificationDate(path))
        return modified->toLocalTime();
    return std::nullopt;
}

QString stampText(const QDateTime &date, StampLayout layout) {
    for (const LayoutRow &row : kLayouts)
        if (row.layout == layout)
            return QLocale::c().toString(date, QString::fromLatin1(row.dateFormat)) + u' ' +
                   QLocale::c().toString(date, QStringLiteral("HH:mm:ss"));
    return {};
}

QRect stampBox(QSize picture, QSize text, std::optional<StampCorner> corner) {
    const int W = picture.width(), H = picture.height();
    if (text.width() <= 0 || text.height() <= 0 || !corner) {
        const int w = kFallbackBox.width(), h = kFallbackBox.height();
        // Unknown positions share the lower left box.
        switch (corner.value_or(StampCorner::LowerLeft)) {
        case StampCorner::LowerLeft:
            return {kSideMargin, H - kFallbackBottom - h, w, h};
        case StampCorner::LowerRight:
            return {W - w, H - kFallbackBottom - h, w, h};
        case StampCorner::UpperLeft:
            return {kSideMargin, kFallbackTop - h, w, h};
        case StampCorner::UpperRight:
            return {W - w, kFallbackTop - h, w, h};
        }
    }
    const int w = text.width() + kBoxEnlargement, h = text.height() + kBoxEnlargement;
    const bool right = *corner == StampCorner::UpperRight || *corner == StampCorner::LowerRight;
    const bool upper = *corner == StampCorner::UpperLeft || *corner == StampCorner::UpperRight;
    const int x = right ? W - text.width() - kRightMargin : kSideMargin;
    // Measured from the bottom edge: a lower box starts text height + 10 up, an upper box ends
    // text height + 30 below the top and reaches 10 from it.
    const int bottomUp = upper ? H - text.height() - kTopOffset : text.height() + kBottomOffset;
    return {x, H - bottomUp - h, w, h};
}

QImage drawStamp(const QImage &upright, const QString &text, const StampStyle &style) {
    QImage stamped(upright.size(), upright.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
    stamped.setDotsPerMeterX(upright.dotsPerMeterX());
    stamped.setDotsPerMeterY(upright.dotsPerMeterY());
    // The encoders embed the picture's colour profile, as the source had it.
    stamped.setColorSpace(upright.colorSpace());
    stamped.fill(Qt::transparent);
    QFont font(style.fontFamily);
    // The size counts pixels of the picture, as points do on a 72 dpi picture, whatever the
    // screen's resolution.
    font.setPixelSize(std::max(1, style.size));
    const QFontMetrics metrics(font);
    const QSize textSize(metrics.horizontalAdvance(text), metrics.height());
    const QRect box = stampBox(upright.size(), textSize, style.corner);

    QPainter painter(&stamped);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, upright);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(style.colour);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.end();
    return stamped;
}

} // namespace photo
