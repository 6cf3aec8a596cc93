// clipharbor-cli photo-date, photo-edit and photo-copy: the Photos page's date window, the edit
// view's Apply and the Dates menu's one-click copies, over the same code. Every result is a copy
// in the storage location; a bad value is a usage error and nothing is written.

#include "cli/Command.h"
#include "cli/DevicePhotos.h"
#include "cli/Options.h"

#include "core/DateText.h"
#include "photo/PhotoDates.h"
#include "photo/PhotoEdit.h"
#include "photo/PhotoWriter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace {

// Prints one line per outcome, or collects them all into a single JSON array that is written after
// the loop. In both forms failures go to the same stream as successes, and one failure among many
// is enough to turn the exit code into SomeFailed.
int report(cli::Context &context, const QList<photo::PhotoOutcome> &outcomes) {
    int failed = 0;
    QJsonArray array;
    for (const photo::PhotoOutcome &o : outcomes) {
        failed += o.ok ? 0 : 1;
        if (context.json)
            array.append(QJsonObject{{QStringLiteral("source"), o.source},
                                     {QStringLiteral("output"), o.output},
                                     {QStringLiteral("failed"), !o.ok},
                                     {QStringLiteral("reason"), o.error}});
        else if (o.ok)
            context.out << o.output << "\n";
        else
            context.out << o.source << " failed: " << o.error << "\n";
    }
    if (context.json)
        context.out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    context.out.flush();
    return failed ? cli::SomeFailed : cli::AllDone;
}

// Reads the arguments in two stages, then writes either from the connected device or from the
// given files. Both routes share the same two dates and the same choice between setting file dates
// alone and writing camera dates, so a change to one lambda usually belongs in the other too.
int runDate(cli::Context &context, const QStringList &givenArguments) {
    // A copy is needed because takeDeviceOptions works on a list it can change. The device options
    // have to be gone before parseOptions runs, which knows only the three names given to it and
    // would refuse "--device" as unknown.
    QStringList arguments = givenArguments;
    bool device = false;
    cli::CameraChoice choice;
    // Holds the exit code to return when takeDeviceOptions answers false.
    int code = cli::AllDone;
    if (!cli::takeDeviceOptions(context, u"photo-date"_qs, arguments, device, choice, code))
        return code;
    std::map<QString, QString> options;
    QStringList paths;
    QString error;
    if (!cli::parseOptions(arguments, {u"original"_qs, u"digitized"_qs}, {u"file-dates-only"_qs},
                           options, paths, &error))
        return cli::usageError(context, QStringLiteral("photo-date: %1").arg(error));
    if (!options.contains(u"original"_qs))
        return cli::usageError(context, QStringLiteral("photo-date needs --original"));
    // A typed date is read without the blanks around it, as everywhere.
    const QString originalText = options[u"original"_qs].trimmed();
    // Without --digitized both dates are the same: "--original T" alone sets T as original and as
    // digitized. The contains test comes first because indexing a std::map with a missing key
    // would insert it.
    const QString digitizedText =
        options.contains(u"digitized"_qs) ? options[u"digitized"_qs].trimmed() : originalText;
    // Both texts are checked before anything is read from or written to disk, and the message
    // quotes the one that failed.
    if (const auto bad = photo::invalidDateText(originalText, digitizedText))
        return cli::usageError(
            context, QStringLiteral("photo-date: %1 is no date (YYYY:MM:DD HH:MM:SS)").arg(*bad));
    // The results are dereferenced without a test, which relies on the check just above having
    // refused any text that cannot be read. Keep that check ahead of these lines.
    const QDateTime original = *DateText::read(originalText);
    const QDateTime digitized = *DateText::read(digitizedText);
    const bool fileDatesOnly = options.contains(u"file-dates-only"_qs);
    if (device) {
        // The camera's photo, downloaded privately, lands under its own name in the storage
        // location; --file-dates-only sets only the file dates here too.
        QDir().mkpath(context.storage);
        return cli::runOnDevice(
            context, choice, paths,
            [&](const cli::DeviceCopy &copy, QString *output, QString *error) {
                *output = copy.outputFor(QDir(context.storage).filePath(copy.fileName));
                // The file to read from is chosen from the downloaded copy and the target path;
                // both writers below take it as their source.
                const QString from = photo::cameraEditSource(copy.localPath, *output);
                const photo::PhotoWriteResult r =
                    fileDatesOnly ? photo::copyWithFileDates(from, *output, original, digitized)
                                  : photo::writeCameraDates(from, *output, original, digitized);
                *error = r.error;
                // The error text is passed on in either case, and this result alone says whether
                // the photo succeeded.
                return r.ok;
            });
    }
    // The dates and the flag are captured by reference and stay the same for the whole run, so
    // every photo in `paths` gets the same two dates.
    return report(context,
                  photo::writeEachPhoto(
                      paths, context.storage, [&](const QString &source, const QString &output) {
                          return fileDatesOnly
                                     ? photo::copyWithFileDates(source, output, original, digitized)
                                     : photo::writeCameraDates(source, output, original, digitized);
                      }));
}

// The edit view's fields by their option names.
struct EditOption {
    // Written without the leading "--", since parseOptions strips the dashes before it looks a
    // name up.
    const char *name;
    // Points to an optional, which lets a field that was not given differ from one given as empty
    // text.
    std::optional<QString> photo::PhotoEditFields::*member;
};
// This table drives both the parsing and the assignment in runEdit, so a new row is enough to
// accept another field. The usage text at the registration is separate and has to be extended by
// hand.
constexpr EditOption kEditOptions[] = {
    {"title", &photo::PhotoEditFields::title},
    {"artist", &photo::PhotoEditFields::artist},
    {"description", &photo::PhotoEditFields::description},
    {"copyright", &photo::PhotoEditFields::copyright},
    {"comments", &photo::PhotoEditFields::comments},
    {"keywords", &photo::PhotoEditFields::keywords},
    {"make", &photo::PhotoEditFields::make},
    {"model", &photo::PhotoEditFields::model},
    {"camera-date", &photo::PhotoEditFields::cameraDate},
};

// Builds the accepted option names from kEditOptions, then copies the parsed values into one
// PhotoEditFields that is applied to each photo in turn.
int runEdit(cli::Context &context, const QStringList &arguments) {
    QStringList known;
    for (const EditOption &o : kEditOptions)
        known << QString::fromLatin1(o.name);
    std::map<QString, QString> options;
    QStringList paths;
    QString error;
    if (!cli::parseOptions(arguments, known, {}, options, paths, &error))
        return cli::usageError(context, QStringLiteral("photo-edit: %1").arg(error));
    photo::PhotoEditFields fields;
    // Only options that were typed are assigned. With --title "" the title holds an empty text,
    // while an artist that was not mentioned stays unset.
    for (const EditOption &o : kEditOptions)
        if (const auto it = options.find(QString::fromLatin1(o.name)); it != options.end())
            fields.*o.member = it->second;
    // Paths without a single field get past parseOptions, so the case is caught here before any
    // copy is made.
    if (fields.empty())
        return cli::usageError(context, QStringLiteral("photo-edit needs at least one field"));
    // Only the check trims: blanks around a good date do not make it fail, and the field itself
    // goes on as typed.
    if (fields.cameraDate && !DateText::read(fields.cameraDate->trimmed()))
        return cli::usageError(context,
                               QStringLiteral("photo-edit: %1 is no date (YYYY:MM:DD HH:MM:SS)")
                                   .arg(*fields.cameraDate));
    return report(context, photo::writeEachPhoto(paths, context.storage,
                                                 [&](const QString &source, const QString &output) {
                                                     return photo::applyPhotoEdit(source, output,
                                                                                  fields);
                                                 }));
}

// Ties the word typed after --copy to the operation it selects.
struct CopyKind {
    const char *name;
    photo::PhotoCopy kind;
};
// The same names are spelled out again in the error message of runCopy and in the usage text, so
// the three lists must change together.
constexpr CopyKind kCopies[] = {
    {"camera-date-to-file-dates", photo::PhotoCopy::CameraDateToFileDates},
    {"file-name-to-comment", photo::PhotoCopy::FileNameToComment},
    {"created-to-camera-date", photo::PhotoCopy::CreatedDateToCameraDate},
    {"created-to-modified", photo::PhotoCopy::CreatedToModified},
    {"modified-to-created", photo::PhotoCopy::ModifiedToCreated},
};

// One run performs one kind of copy on all the paths; a repeated --copy leaves the last kind in
// force.
int runCopy(cli::Context &context, const QStringList &arguments) {
    std::map<QString, QString> options;
    QStringList paths;
    QString error;
    if (!cli::parseOptions(arguments, {u"copy"_qs}, {}, options, paths, &error))
        return cli::usageError(context, QStringLiteral("photo-copy: %1").arg(error));
    const CopyKind *chosen = nullptr;
    // Indexing adds an empty entry when --copy was not given. That matches none of the names, so a
    // missing kind and a misspelled one both end in the message below.
    for (const CopyKind &c : kCopies)
        if (options[u"copy"_qs] == QLatin1String(c.name))
            chosen = &c;
    if (!chosen)
        return cli::usageError(context, QStringLiteral("photo-copy needs --copy "
                                                       "camera-date-to-file-dates|"
                                                       "file-name-to-comment|created-to-camera-"
                                                       "date|created-to-modified|modified-to-"
                                                       "created"));
    // `chosen` points into the static table, so it remains valid for as long as the lambda is
    // used.
    return report(context, photo::writeEachPhoto(paths, context.storage,
                                                 [&](const QString &source, const QString &output) {
                                                     return photo::copyPhoto(chosen->kind, source,
                                                                             output);
                                                 }));
}

// The entries are positional: command name, usage line, summary and the function that runs it.
// Being a file-scope object, it is constructed during static initialisation, without a call from
// this code.
const cli::Registration dateCommand{{
    QStringLiteral("photo-date"),
    QStringLiteral("photo-date --original T [--digitized T] [--file-dates-only] "
                   "[--device [--port P] [--model M]] PATH..."),
    QStringLiteral("copies of photos with new camera dates (EXIF, TIFF, their XMP copies) and "
                   "file dates; --file-dates-only sets the file dates alone"),
    runDate,
}};

// The usage line names the options of kEditOptions, with dashes added.
const cli::Registration editCommand{{
    QStringLiteral("photo-edit"),
    QStringLiteral("photo-edit [--title X --artist X --description X --copyright X --comments X "
                   "--keywords A,B --make X --model X --camera-date T] PATH..."),
    QStringLiteral("copies of photos with the given fields written (an empty value removes one)"),
    runEdit,
}};

// The kinds listed here are those of kCopies.
const cli::Registration copyCommand{{
    QStringLiteral("photo-copy"),
    QStringLiteral("photo-copy --copy camera-date-to-file-dates|file-name-to-comment|"
                   "created-to-camera-date|created-to-modified|modified-to-created PATH..."),
    QStringLiteral("copies of photos with one date or the file name copied into another place"),
    runCopy,
}};

} // namespace
