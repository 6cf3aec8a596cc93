#include "core/DateText.h"

#include "core/DateShift.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>

namespace DateText {
namespace {

// The day and wall-clock time a date text spells, before any zone is applied.
std::optional<std::pair<QDate, QTime>> wallClock(const QString &text, QChar dateSeparator) {
    // Built by hand rather than with a format string: Qt's parser accepts one-digit fields and
    // trailing text, and the program's forms are exact.
    static const QRegularExpression colon(
        QStringLiteral("\\A([0-9]{4}):([0-9]{2}):([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})\\z"));
    static const QRegularExpression dash(
        QStringLiteral("\\A([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})\\z"));
    const QRegularExpressionMatch m = (dateSeparator == u':' ? colon : dash).match(text);
    if (!m.hasMatch())
        return std::nullopt;
    auto field = [&m](int i) { return m.capturedView(i).toInt(); };
    const QDate day(field(1), field(2), field(3));
    const QTime time(field(4), field(5), field(6));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return std::pair{day, time};
}

std::optional<QDateTime> readWith(const QString &text, QChar dateSeparator) {
    const auto wall = wallClock(text, dateSeparator);
    if (!wall)
        return std::nullopt;
    return localMoment(wall->first, wall->second);
}

// The offset from UTC of local time at `instant`, in seconds.
int localOffsetAt(qint64 instant) {
    return QDateTime::fromSecsSinceEpoch(instant).offsetFromUtc();
}

} // namespace

std::optional<QDateTime> localMoment(const QDate &day, const QTime &time) {
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    // The wall-clock time counted as if it were UTC; the instants it may name are that minus the
    // offset in force before and after any change within a day of it.
    const qint64 wall = QDateTime(day, time, Qt::UTC).toSecsSinceEpoch();
    const int before = localOffsetAt(wall - 86400);
    const int after = localOffsetAt(wall + 86400);
    // No change of offset within a day of it (nearly every date): the one offset applies. Across
    // a change the offset before it is tried first: in the repeated autumn hour it names the
    // earlier instant, the first occurrence. A time in the skipped spring hour is read with the
    // offset in force before the change, so 02:30 on a day that jumps from 02:00 to 03:00 names
    // 03:30.
    qint64 instant = wall - before;
    if (before != after && localOffsetAt(instant) != before &&
        localOffsetAt(wall - after) == after)
        instant = wall - after;
    const QDateTime date = QDateTime::fromSecsSinceEpoch(instant);
    if (!date.isValid() || date.date().year() < 1 || date.date().year() > 9999)
        return std::nullopt;
    return date;
}

std::optional<QDateTime> readColonForm(const QString &text) {
    return readWith(text, u':');
}
std::optional<QDateTime> readDashForm(const QString &text) {
    return readWith(text, u'-');
}

std::optional<QDateTime> read(const QString &text) {
    if (auto date = readColonForm(text))
        return date;
    return readDashForm(text);
}

std::optional<QDateTime> readMoment(const QString &text) {
    static const QRegularExpression zoned(QStringLiteral(
        "\\A(.{19})(?:(Z)|([+-])([0-9]{2}):?([0-9]{2}))\\z"));
    const QRegularExpressionMatch m = zoned.match(text);
    if (!m.hasMatch())
        return read(text);
    auto wall = wallClock(m.captured(1), u':');
    if (!wall)
        wall = wallClock(m.captured(1), u'-');
    if (!wall)
        return std::nullopt;
    int offset = 0;
    if (!m.captured(3).isEmpty()) {
        const int hours = m.capturedView(4).toInt();
        const int minutes = m.capturedView(5).toInt();
        if (hours > 14 || minutes > 59)
            return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (m.captured(3) == u"-" ? -1 : 1);
    }
    const QDateTime utcWall(wall->first, wall->second, Qt::UTC);
    return QDateTime::fromSecsSinceEpoch(utcWall.toSecsSinceEpoch() - offset);
}

QString writeMoment(const QDateTime &date) {
    if (!date.isValid())
        return {};
    const QDateTime local = date.toLocalTime();
    const int offset = local.offsetFromUtc();
    return write(local) + QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+',
                                            std::abs(offset) / 3600, std::abs(offset) % 3600 / 60);
}

QString write(const QDateTime &date) {
    if (!date.isValid())
        return {};
    return date.toTimeZone(QTimeZone::systemTimeZone())
        .toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

QString writeDashForm(const QDateTime &date) {
    if (!date.isValid())
        return {};
    return date.toTimeZone(QTimeZone::systemTimeZone())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString shownText(const QDateTime &date) {
    if (!date.isValid())
        return {};
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString standardText(const QDateTime &date) {
    if (!date.isValid())
        return {};
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

MetadataDate readMetadataDate(const QString &value, FractionalSeconds seconds) {
    QString text = value;
    text.replace(u'T', u' ');

    const QStringList plusPieces = text.split(u'+');
    if (plusPieces.size() >= 2) {
        // A zone suffix such as +0800 is dropped.
        return {plusPieces.first(), read(plusPieces.first())};
    }

    MetadataDate result{text, read(text)};
    if (result.date)
        return result;

    QString dashed = text;
    dashed.replace(u' ', u'-').replace(u':', u'-');
    QStringList pieces = dashed.split(u'-');
    if (pieces.size() < 6)
        return result;
    if (seconds == FractionalSeconds::Drop && pieces[5].size() >= 3)
        pieces[5] = pieces[5].left(2);
    const QString rebuilt =
        QStringLiteral("%1-%2-%3 %4:%5:%6")
            .arg(pieces[0], pieces[1], pieces[2], pieces[3], pieces[4], pieces[5]);
    if (auto date = readDashForm(rebuilt))
        return {rebuilt, date};
    return result;
}

} // namespace DateText

bool isDateText(const QString &text) {
    return DateText::read(text).has_value();
}

QString shiftDateForward(const QDateTime &date, int years, int months, int days, int hours,
                         int minutes, int seconds) {
    return DateText::write(
        tools::shiftDate(date, {years, months, days, hours, minutes, seconds, true}));
}

QString shiftDateBack(const QDateTime &date, int years, int months, int days, int hours,
                      int minutes, int seconds) {
    return DateText::write(
        tools::shiftDate(date, {years, months, days, hours, minutes, seconds, false}));
}
