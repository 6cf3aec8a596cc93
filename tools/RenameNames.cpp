/*
 * Builds the new base name of a file in a batch rename, from a fixed text or from a template
 * filled with the file's metadata. newBaseName drives the work: it hands a template to
 * fillTemplate, which asks tokenValue for each braced token, and a camera date goes on to
 * cameraDateText to be rearranged by its table row. The filled text is then stripped, optionally
 * cleaned, trimmed, numbered and made a file-name component, in that order. refusalOf is a
 * separate check that newBaseName does not call, so a caller has to ask it before the run.
 */
#include "tools/RenameNames.h"

#include "core/DateText.h"
#include "core/IKImageItem.h"
#include "platform/FileDates.h"
#include "platform/SafeName.h"

#include <array>

namespace tools {
namespace {

// How a form moves the pieces of a date text. The date pieces D0, D1, D2 are taken in `order`
// and joined by `dateSeparator`; the time is kept as it stands, rebuilt from its pieces T0, T1,
// T2 joined by `timeSeparator`, or left out.
enum class TimePart { AsItStands, Rebuilt, None };
// One entry of the date pop-up together with its recipe. `order` holds indexes into the pieces of
// the source date, so with a year-first source {1, 2, 0} turns 2019, 05, 06 into 05, 06, 2019.
struct DateFormRow {
    CameraDateForm form;
    const char *title;
    std::array<int, 3> order;
    const char *dateSeparator;
    TimePart time;
    const char *timeSeparator;
};

// The row order is the menu order, because cameraDateFormTitles lists the rows as they stand. The
// first row also serves as the fallback of rowOf, so a new form needs its own row here or it gets
// that row's title and layout.
constexpr DateFormRow kDateForms[] = {
    {CameraDateForm::AsItStands, "Please Choose Date format", {0, 1, 2}, "", TimePart::None, ""},
    {CameraDateForm::MonthDayYearColons,
     "MM:DD:YYYY HH:MM:ss",
     {1, 2, 0},
     ":",
     TimePart::AsItStands,
     ""},
    {CameraDateForm::DayMonthYearColons,
     "DD:MM:YYYY HH:MM:ss",
     {2, 1, 0},
     ":",
     TimePart::AsItStands,
     ""},
    {CameraDateForm::YearMonthDayColons,
     "YYYY:MM:DD HH:MM:ss",
     {0, 1, 2},
     ":",
     TimePart::AsItStands,
     ""},
    {CameraDateForm::YearMonthDayUnderscores,
     "YYYY_MM_DD HH.MM.ss",
     {0, 1, 2},
     "_",
     TimePart::Rebuilt,
     "."},
    {CameraDateForm::MonthDayYearUnderscores,
     "MM_DD_YYYY HH.MM.ss",
     {1, 2, 0},
     "_",
     TimePart::Rebuilt,
     "."},
    {CameraDateForm::DayMonthYearUnderscores,
     "DD_MM_YYYY HH.MM.ss",
     {2, 1, 0},
     "_",
     TimePart::Rebuilt,
     "."},
    {CameraDateForm::YearMonthDayUnderscoresDay, "YYYY_MM_DD", {0, 1, 2}, "_", TimePart::None, ""},
    {CameraDateForm::YearMonthDayCompact, "YYYYMMDD HHMMss", {0, 1, 2}, "", TimePart::Rebuilt, ""},
    {CameraDateForm::MonthDayYearCompact, "MMDDYYYY HHMMss", {1, 2, 0}, "", TimePart::Rebuilt, ""},
    {CameraDateForm::DayMonthYearCompact, "DDMMYYYY HHMMss", {2, 1, 0}, "", TimePart::Rebuilt, ""},
};

const DateFormRow &rowOf(CameraDateForm form) {
    for (const DateFormRow &row : kDateForms)
        if (row.form == form)
            return row;
    return kDateForms[0];
}

// The tokens in the pop-up's order, then the template's default.
constexpr const char *kTokens[] = {
    "Title",       "Artist",       "Description", "Copyright", "Dimensions", "Keywords",
    "Camera Make", "Camera Model", "Camera Date", "Genre",     "Disc",       "Existing File Name",
};

// The names compared here must match those in kTokens letter for letter: fillTemplate passes on
// only names from that table, and a name without a branch here gives an empty text, which removes
// the token from the name.
QString tokenValue(const QString &token, const RenameSource &source, CameraDateForm dateForm) {
    if (token == u"Title")
        return source.title;
    if (token == u"Artist")
        return source.artist;
    if (token == u"Description")
        return source.description;
    if (token == u"Copyright")
        return source.copyright;
    // An unknown width leaves the token empty instead of writing "0 x 0" into the name.
    if (token == u"Dimensions")
        return source.pixelWidth > 0
                   ? QStringLiteral("%1 x %2").arg(source.pixelWidth).arg(source.pixelHeight)
                   : QString();
    if (token == u"Keywords")
        return source.keywords;
    if (token == u"Camera Make")
        return source.cameraMake;
    if (token == u"Camera Model")
        return source.cameraModel;
    if (token == u"Camera Date") {
        // The shooting date wins over the creation date text. A text shorter than four characters
        // cannot even hold a year, so it counts as missing; if the file has no creation date
        // either, the short text is used as it is.
        QString text =
            source.shootDateText.isEmpty() ? source.createDateText : source.shootDateText;
        // A record without a usable date text takes the file's creation date.
        if (text.size() < 4)
            if (const auto created = FileDates::creationDate(source.filePath))
                text = DateText::standardText(*created);
        return cameraDateText(text, dateForm);
    }
    if (token == u"Genre")
        return source.genre;
    if (token == u"Disc") // the disc's own number: "1" of "1/2"
        return source.disc.section(u'/', 0, 0).trimmed();
    if (token == u"Existing File Name")
        return splitExtension(source.fileName).stem;
    return {};
}

// Covers tab, line breaks and DEL, but not the range U+0080 to U+009F.
bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

} // namespace

QStringList cameraDateFormTitles() {
    QStringList titles;
    for (const DateFormRow &row : kDateForms)
        titles << QString::fromLatin1(row.title);
    return titles;
}

std::optional<CameraDateForm> cameraDateFormNamed(const QString &title) {
    for (const DateFormRow &row : kDateForms)
        if (title == QLatin1String(row.title))
            return row.form;
    for (const DateFormRow &row : kDateForms)
        if (title.compare(QLatin1String(row.title), Qt::CaseInsensitive) == 0)
            return row.form;
    return std::nullopt;
}

QString cameraDateFormTitle(CameraDateForm form) {
    return QString::fromLatin1(rowOf(form).title);
}

// Works by position only and does not check that the pieces are real numbers. "2019:05:06 10:11:12
// +0000" in DayMonthYearUnderscores splits into day, time and zone; the day pieces are taken as 2,
// 1, 0 and the time is rejoined with dots, which gives "06_05_2019 10.11.12".
QString cameraDateText(const QString &source, CameraDateForm form) {
    if (form == CameraDateForm::AsItStands)
        return source;
    const QStringList parts = source.split(u' ');
    if (parts.size() < 2)
        return source;
    const QString &day = parts[0];
    const QString &time = parts[1];
    // Anything after a second blank (a zone offset) is dropped.
    const QString fallback = day + u' ' + time;
    // A day without colons comes back as a single piece, and only then are dashes tried.
    QStringList dateParts = day.split(u':');
    if (dateParts.size() == 1)
        dateParts = day.split(u'-');
    const QStringList timeParts = time.split(u':');

    const DateFormRow &row = rowOf(form);
    QString datePart = fallback;
    // Exactly three pieces are required because `order` indexes up to 2. With any other count
    // datePart stays the unsplit date and time.
    if (dateParts.size() == 3) {
        const QString separator = QString::fromLatin1(row.dateSeparator);
        datePart = dateParts[row.order[0]] + separator + dateParts[row.order[1]] + separator +
                   dateParts[row.order[2]];
    }
    switch (row.time) {
    case TimePart::None:
        return datePart;
    case TimePart::AsItStands:
        return dateParts.size() == 3 ? datePart + u' ' + time : fallback;
    case TimePart::Rebuilt:
        // A time such as "10:11" keeps its colons, so "2019:05:06 10:11" becomes "06_05_2019
        // 10:11" in the day-first form with underscores.
        if (timeParts.size() != 3)
            return datePart + u' ' + time;
        const QString separator = QString::fromLatin1(row.timeSeparator);
        return datePart + u' ' + timeParts[0] + separator + timeParts[1] + separator + timeParts[2];
    }
    return fallback;
}

QStringList templateTokenNames() {
    QStringList names;
    for (const char *token : kTokens)
        names << QString::fromLatin1(token);
    return names;
}

RenameSource RenameSource::of(const IKImageItem &record) {
    RenameSource s;
    s.filePath = record.filePath();
    s.fileName = record.fileName();
    s.title = record.fileTitle();
    s.artist = record.fileArist();
    s.description = record.fileDescription();
    s.copyright = record.fileCopyright();
    s.keywords = record.fileKeyWords();
    s.cameraMake = record.fileMake();
    s.cameraModel = record.fileModel();
    s.genre = record.fileGenre();
    s.disc = record.discNumber();
    s.pixelWidth = record.filePixWidth();
    s.pixelHeight = record.filepixHeigh();
    s.shootDateText = record.shootDateStr();
    s.createDateText = record.fileCreateDateStr();
    return s;
}

// Looks only at the text the chosen mode uses; the other one may be empty or hold a slash without
// stopping the run.
std::optional<QString> refusalOf(const RenameOptions &options) {
    const bool custom = options.mode == RenameMode::CustomText;
    const QString &text = custom ? options.customText : options.nameTemplate;
    if (text.isEmpty())
        return custom ? QStringLiteral("The new file name is empty.")
                      : QStringLiteral("The name template is empty.");
    if (text.contains(u'/'))
        return QStringLiteral("A file name cannot contain \"/\": files stay in their folders.");
    return std::nullopt;
}

NameParts splitExtension(const QString &fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Covers both a name without a dot (-1) and one whose only dot comes first (0). Only the last
    // dot splits, so "clip.tar.gz" gives "clip.tar" and "gz".
    if (dot <= 0)
        return {fileName, QString()};
    return {fileName.left(dot), fileName.mid(dot + 1)};
}

QString runningNumber(int number) {
    // Six is a minimum width, so longer numbers are not cut. The zeros make names sort in number
    // order up to 999999.
    return QString::number(number).rightJustified(6, u'0');
}

QString fillTemplate(const QString &nameTemplate, const RenameSource &source,
                     CameraDateForm dateForm) {
    // One pass over the template: a token counts only in its braced form, and an inserted value
    // is never searched again, so a title "Artist Talk" stays as it is.
    QString out;
    out.reserve(nameTemplate.size() + 32);
    qsizetype i = 0;
    while (i < nameTemplate.size()) {
        bool replaced = false;
        if (nameTemplate[i] == u'{') {
            for (const char *token : kTokens) {
                const QLatin1String name(token);
                const qsizetype end = i + 1 + name.size();
                // The bounds test comes first, so a template that ends inside a token, such as
                // "{Title", is not read past its end. For "{Title}" at position 0, end is 6, the
                // place of the closing brace, and the scan goes on at 7.
                if (end < nameTemplate.size() && nameTemplate[end] == u'}' &&
                    QStringView(nameTemplate).mid(i + 1, name.size()) == name) {
                    out += tokenValue(name, source, dateForm);
                    i = end + 1;
                    replaced = true;
                    break;
                }
            }
        }
        // An unknown token is copied one character at a time, braces included. newBaseName removes
        // the braces later, so "{Foo}" ends up as "Foo" in the file name.
        if (!replaced)
            out += nameTemplate[i++];
    }
    return out;
}

// The order of the steps matters: values are inserted before anything is removed, and the number
// is added after trimming. With the template "{Title} {Artist}", the title "Song", no artist and
// number 7, "Song " is trimmed to "Song" and becomes "Song000007". A custom text skips the
// removal, replacement and trimming.
QString newBaseName(const RenameSource &source, const RenameOptions &options, int number) {
    QString base;
    if (options.mode == RenameMode::CustomText) {
        base = options.customText;
    } else {
        // This runs on the filled text, so metadata cannot bring in a path separator: the title
        // "AC/DC (Live)" becomes "ACDC Live".
        base = fillTemplate(options.nameTemplate, source, options.dateForm);
        // Braces, commas, parentheses and slashes are removed wherever they came from.
        base.removeIf([](QChar c) {
            return c == u'{' || c == u'}' || c == u',' || c == u'(' || c == u')' || c == u'/';
        });
        // The colons of a camera date are replaced too: "2019:05:06 10:11:12" becomes "2019_05_06
        // 10_11_12". Control characters include tabs and line breaks, so one at an end turns into
        // "_" and is no longer trimmed as a blank below.
        if (options.replaceInvalidCharacters) {
            for (QChar &c : base)
                if (isControl(c) || QStringView(u"\\:*?\"<>|").contains(c))
                    c = u'_';
        }
        // A token that is empty for this file leaves no blank at either end of the name; blanks
        // the template itself has at an end stay.
        const QString &typed = options.nameTemplate;
        // Each end is judged by the template's own first or last character, so " {Title}" keeps
        // its leading blank while blanks at the end are still trimmed.
        if (typed.isEmpty() || !typed.front().isSpace())
            while (!base.isEmpty() && base.front().isSpace())
                base.remove(0, 1);
        if (typed.isEmpty() || !typed.back().isSpace())
            while (!base.isEmpty() && base.back().isSpace())
                base.chop(1);
    }
    // In custom-text mode the number is the only thing that tells the files' base names apart.
    if (options.appendNumber)
        base += runningNumber(number);
    // Done last, so that the number is part of what is made into a component.
    return SafeName::component(base);
}

QString withExtension(const QString &baseName, const QString &extension) {
    // The dot is added only with an extension, so a name split from "a." comes back without its
    // final dot.
    return extension.isEmpty() ? baseName : baseName + u'.' + extension;
}

} // namespace tools
