#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class IKImageItem;

// The new names of the batch rename: a custom text, or a name template whose braced tokens
// ("{Title}", "{Camera Date}" ...) stand for an item's metadata, each optionally followed by a
// six-digit running number. Every name is one file-name component in the file's folder.
namespace tools {

enum class RenameMode {
    CustomText, // every file gets the same text as its base name
    Template,   // every file gets a name built from the template and its own metadata
};

// How "{Camera Date}" is written: as the item's date text stands, or in one of the forms of the
// window's date pop-up.
enum class CameraDateForm {
    AsItStands,
    MonthDayYearColons,         // MM:DD:YYYY HH:MM:ss
    DayMonthYearColons,         // DD:MM:YYYY HH:MM:ss
    YearMonthDayColons,         // YYYY:MM:DD HH:MM:ss
    YearMonthDayUnderscores,    // YYYY_MM_DD HH.MM.ss
    MonthDayYearUnderscores,    // MM_DD_YYYY HH.MM.ss
    DayMonthYearUnderscores,    // DD_MM_YYYY HH.MM.ss
    YearMonthDayUnderscoresDay, // YYYY_MM_DD (no time)
    YearMonthDayCompact,        // YYYYMMDD HHMMss
    MonthDayYearCompact,        // MMDDYYYY HHMMss
    DayMonthYearCompact,        // DDMMYYYY HHMMss
};

// The pop-up's titles in menu order, "Please Choose Date format" (AsItStands) first.
QStringList cameraDateFormTitles();
// The form a pop-up title names (exact letter case first, then any case); none for other text.
std::optional<CameraDateForm> cameraDateFormNamed(const QString &title);
QString cameraDateFormTitle(CameraDateForm form);

// Writes a date text ("2019:05:06 10:11:12", "2019-05-06 10:11:12 +0000") in `form`. The pieces
// are moved as they stand; a text that does not split into a date and a time is kept whole.
QString cameraDateText(const QString &source, CameraDateForm form);

// The tokens a template may hold, by the names the token pop-up shows ("Existing File Name" is
// the template's default and has no pop-up item).
QStringList templateTokenNames();

// What the rename reads of one selected record, copied on the main thread before the run so
// that the worker never touches the media list.
struct RenameSource {
    QString filePath;
    QString fileName;
    QString title, artist, description, copyright, keywords, cameraMake, cameraModel;
    QString genre, disc; // fileGenre, discNumber
    int pixelWidth = 0, pixelHeight = 0;
    QString shootDateText;  // shootDateStr
    QString createDateText; // fileCreateDateStr

    static RenameSource of(const IKImageItem &record);
};

struct RenameOptions {
    RenameMode mode = RenameMode::CustomText;
    QString customText;
    QString nameTemplate = QStringLiteral("{Existing File Name}");
    bool appendNumber = false; // the running number, in either mode
    CameraDateForm dateForm = CameraDateForm::AsItStands;
    // Template mode: \ : * ? " < > | and control characters become "_".
    bool replaceInvalidCharacters = false;
};

// Why the options cannot run, or none. The custom text and the template must not be empty and
// must not hold "/": a name never leaves its folder, and an empty one would make hidden files.
std::optional<QString> refusalOf(const RenameOptions &options);

// A name split at its last dot; a leading dot does not start an extension (".profile" has
// none) and "a." has an empty one.
struct NameParts {
    QString stem;
    QString extension;
};
NameParts splitExtension(const QString &fileName);

// The running number: 1 gives 000001, 1234567 gives 1234567.
QString runningNumber(int number);

// The values the template's tokens take for `source`; "{Camera Date}" reads the file's creation
// date from the file system when the record carries no date text.
QString fillTemplate(const QString &nameTemplate, const RenameSource &source,
                     CameraDateForm dateForm);

// The new base name (no extension) of the `number`th selected file, already one safe
// file-name component. A token empty for the file leaves no blank at either end of the name
// (blanks the template itself has at an end stay).
QString newBaseName(const RenameSource &source, const RenameOptions &options, int number);

// Base name and the file's extension in its own letter case; no dot when it has none.
QString withExtension(const QString &baseName, const QString &extension);

} // namespace tools
