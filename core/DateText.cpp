#include "core/DateText.h"

#include "core/DateShift.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace DateText {
namespace {

std::optional<QDateTime> readWith(const QString &text, QChar dateSeparator) {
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
    const QDateTime date(day, time, QTimeZone::systemTimeZone());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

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
