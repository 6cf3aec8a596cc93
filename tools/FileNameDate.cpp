/*
 * Reads a date out of a file name in stages, each looser than the one before. The name is first
 * reduced to digits and separators, then the lengths and positions of its pieces decide which date
 * text they spell. That text goes to the strict reader and, if refused, to the free-text detector.
 * The untouched stem is searched last, since the reduction drops month names and other letters.
 */
#include "tools/FileNameDate.h"

#include "core/DateText.h"
#include "platform/Log.h"
#include "tools/DateDetector.h"

#include <QFileInfo>
#include <QStringList>

namespace tools {
namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

QString stemOf(const QString &fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

// The time a part after the date holds, split at "-" or "."; see parseCleanedName.
std::optional<QString> timeOf(const QString &p0, const QString &p1, QChar separator) {
    QStringList pieces;
    if (p1.contains(u'-'))
        pieces = p1.split(u'-');
    else if (p1.contains(u'.'))
        pieces = p1.split(u'.');
    if (pieces.size() >= 3 && pieces[0].size() >= 2 && pieces[1].size() >= 2 &&
        pieces[2].size() >= 2)
        return p0 + u' ' + pieces[0].right(2) + u':' + pieces[1].right(2) + u':' +
               pieces[2].left(2);
    if (pieces.size() == 2 && separator == u' ') {
        if (pieces[0].size() >= 2 && pieces[1].size() >= 2)
            return p0 + u' ' + pieces[0].right(2) + u':' + pieces[1].right(2) + u":00"_qs;
        return p0 + u" 00:00:00"_qs;
    }
    return std::nullopt;
}

} // namespace

QString cleanedFileName(const QString &fileName) {
    static const QString kKept = QStringLiteral("0123456789_ .-");
    QString cleaned;
    for (const QChar c : stemOf(fileName))
        if (kKept.contains(c))
            cleaned += c;
    Log::line(QStringLiteral("newString--%1--").arg(cleaned));
    if (cleaned.size() >= 2) {
        // A leading separator would make the first part empty: "VID_20190506_101112" is
        // "_20190506_101112" here and must start with its digits for the split to find the day.
        if (!isDigit(cleaned.front()))
            cleaned.remove(0, 1);
        if (!cleaned.isEmpty() && !isDigit(cleaned.back()))
            cleaned.chop(1);
    }
    Log::line(QStringLiteral("newString--%1--").arg(cleaned));
    return cleaned;
}

std::optional<QString> parseCleanedName(const QString &s) {
    QChar separator;
    // The order matters: "2019-05-06 10.11.12" has to split at its blank, which leaves the dashes
    // inside the date part.
    for (const QChar candidate : {u'_', u' ', u'-'})
        if (s.contains(candidate)) {
            separator = candidate;
            break;
        }
    if (separator.isNull())
        return std::nullopt;
    const QStringList parts = s.split(separator);
    if (parts.size() < 2)
        return std::nullopt;
    const QString &p0 = parts[0];
    const QString &p1 = parts[1];
    QString r;
    if (p0.size() == 8) {
        const QString day = p0.left(4) + u':' + p0.mid(4, 2) + u':' + p0.mid(6, 2);
        r = p1.size() >= 6 ? day + u' ' + p1.left(2) + u':' + p1.mid(2, 2) + u':' + p1.mid(4, 2)
                           : day + u" 00:00:00"_qs;
    } else if (parts.size() == 6 && separator != u' ') {
        // Tested before the four-digit case, which would keep only the year of
        // "2019-05-06-10-11-12".
        r = parts[0] + u':' + parts[1] + u':' + parts[2] + u' ' + parts[3] + u':' + parts[4] +
            u':' + parts[5];
    } else if (p0.size() == 4) {
        // One blank before the time, so that the strict reader takes the text.
        r = p1.size() == 4 ? p0 + u':' + p1.left(2) + u':' + p1.mid(2, 2) + u" 00:00:00"_qs
                           : p0 + u" 00:00:00"_qs;
    } else if (const auto withTime = timeOf(p0, p1, separator)) {
        // The date part still has its dashes here; the replacement below turns "2019-05-06
        // 10:11:12" into "2019:05:06 10:11:12".
        r = *withTime;
    } else {
        r = p0.size() > 11 ? p0 : p0 + u" 00:00:00"_qs;
    }
    r.replace(u'-', u':');
    return r;
}

NameDate dateFromFileName(const QString &fileName) {
    NameDate result;
    result.cleaned = cleanedFileName(fileName);
    result.parsed = parseCleanedName(result.cleaned);
    if (result.parsed) {
        result.date = DateText::read(*result.parsed);
        if (!result.date)
            result.date = detectDate(*result.parsed);
    }
    // The split can lose pieces the stem still has: "2019-05-06.mov" parses to "2019 00:00:00".
    if (!result.date)
        result.date = detectDate(stemOf(QFileInfo(fileName).fileName()));
    return result;
}

} // namespace tools
