// clipharbor-cli watermark-text [--text T] [--font F] [--size N] [--color #RRGGBB] [--x N]
//     [--y N] [--opacity 0-100] PATH...
// clipharbor-cli watermark-image --image FILE [--width N] [--height N] [--x N] [--y N]
//     [--opacity N] PATH...
// The window's two watermark batches over the given files, with the dialogs' values given as
// options. A bad value, or a picture that cannot be read, stops before any file is written.

#include "cli/Command.h"
#include "cli/Options.h"
#include "cli/VideoBatch.h"

#include "processing/Watermark.h"

#include <QRegularExpression>

namespace {

// Reads an optional whole-number option; false (with a message) when it is there but not a
// number.
bool takeNumber(cli::Context &context, QStringList &arguments, const char *name, int *value) {
    // Has three outcomes: an absent option returns true and leaves *value as it was, so the
    // caller's default stands; a good number is stored; anything else returns false. "12px", an
    // empty value and a number too large for int all fail in toInt.
    QString text;
    if (!cli::takeBatchOption(arguments, QStringLiteral("--%1").arg(QLatin1String(name)), &text))
        return true;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok) {
        // The exit code that usageError returns is dropped here; callers return UsageError
        // themselves once they see false.
        cli::usageError(
            context,
            QStringLiteral("--%1 needs a whole number, not \"%2\"").arg(QLatin1String(name), text));
        return false;
    }
    *value = number;
    return true;
}

// Expects every known option to have been taken out of the list already, so whatever still begins
// with "--" cannot be a file. Paths given after a bare "--" pass, because main has turned "--name"
// into "./--name".
bool noStrayOptions(cli::Context &context, const QStringList &paths) {
    for (const QString &path : paths)
        if (path.startsWith(QLatin1String("--"))) {
            cli::usageError(context,
                            QStringLiteral("unknown option or missing value: %1").arg(path));
            return false;
        }
    return true;
}

// Each option is taken out of `paths`, a copy of the arguments, and what remains at the end is the
// list of files. Options that are absent leave the defaults of the settings in place.
int runTextWatermark(cli::Context &context, const QStringList &arguments) {
    QStringList paths = arguments;
    processing::TextWatermarkSettings settings;
    cli::takeBatchOption(paths, QStringLiteral("--text"), &settings.text);
    cli::takeBatchOption(paths, QStringLiteral("--font"), &settings.fontFamily);
    for (const auto &[option, value] :
         {std::pair{u"--text"_qs, settings.text}, std::pair{u"--font"_qs, settings.fontFamily}})
        if (QString error; !cli::isTextValue(option, value, &error))
            return cli::usageError(context, error);
    QString colour;
    if (cli::takeBatchOption(paths, QStringLiteral("--color"), &colour)) {
        static const QRegularExpression kHex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        // QColor also reads names such as "red" and short forms such as "#F00"; the pattern
        // narrows the option to exactly six hex digits.
        if (!kHex.match(colour).hasMatch())
            return cli::usageError(context,
                                   QStringLiteral("--color needs #RRGGBB, not \"%1\"").arg(colour));
        settings.color = QColor(colour);
    }
    // The chain stops at the first failure, whose message is already printed, so only the code is
    // returned. noStrayOptions has to come last: any earlier, it would refuse known options not
    // yet taken out.
    if (!takeNumber(context, paths, "size", &settings.fontSize) ||
        !takeNumber(context, paths, "x", &settings.x) ||
        !takeNumber(context, paths, "y", &settings.y) ||
        !takeNumber(context, paths, "opacity", &settings.opacityPercent) ||
        !noStrayOptions(context, paths))
        return cli::UsageError;
    // The parsing above accepts any int; whether the values make a usable mark is decided here,
    // before the batch starts.
    if (const QString problem = processing::checkTextWatermark(settings); !problem.isEmpty())
        return cli::usageError(context, problem);
    return cli::runVideoBatch(
        context, paths,
        [&](const service::MediaService &service, const QList<IKImageItemPtr> &items,
            const QList<int> &rows, const processing::WindowHooks &hooks) {
            // The settings are captured by reference, which holds because they outlive
            // runVideoBatch and it waits for every export before it returns.
            return service.addTextWatermark(settings, items, rows, hooks,
                                            processing::WorkerMode::CallingThread);
        });
}

int runImageWatermark(cli::Context &context, const QStringList &arguments) {
    QStringList paths = arguments;
    processing::ImageWatermarkSettings settings;
    // The only option here that must be given; the others have a value to fall back on.
    if (!cli::takeBatchOption(paths, QStringLiteral("--image"), &settings.picturePath))
        return cli::usageError(context, QStringLiteral("watermark-image needs --image FILE"));
    // Without a size the mark has the picture's own, as the dialog fills it in.
    const QSize own = processing::pictureSize(settings.picturePath);
    // This must come before the numbers are read, so that --width and --height override the
    // picture's size. Each does so alone: a 400x200 picture with only --width 100 becomes 100x200,
    // not 100x50. Without a valid size the settings keep their defaults for the check below to
    // judge.
    if (own.isValid()) {
        settings.width = own.width();
        settings.height = own.height();
    }
    if (!takeNumber(context, paths, "width", &settings.width) ||
        !takeNumber(context, paths, "height", &settings.height) ||
        !takeNumber(context, paths, "x", &settings.x) ||
        !takeNumber(context, paths, "y", &settings.y) ||
        !takeNumber(context, paths, "opacity", &settings.opacityPercent) ||
        !noStrayOptions(context, paths))
        return cli::UsageError;
    if (const QString problem = processing::checkImageWatermark(settings); !problem.isEmpty())
        return cli::usageError(context, problem);
    return cli::runVideoBatch(
        context, paths,
        [&](const service::MediaService &service, const QList<IKImageItemPtr> &items,
            const QList<int> &rows, const processing::WindowHooks &hooks) {
            return service.addImageWatermark(settings, items, rows, hooks,
                                             processing::WorkerMode::CallingThread);
        });
}

// The closing true marks a batch command; without it main turns down --shard and --resume.
const cli::Registration textRegistration{{
    QStringLiteral("watermark-text"),
    QStringLiteral("watermark-text [--text T] [--font F] [--size N] [--color #RRGGBB] [--x N] "
                   "[--y N] [--opacity 0-100] PATH..."),
    QStringLiteral("burn a line of text into videos, sound copied, into the storage location"),
    runTextWatermark,
    true,
}};

// Also a batch command, so --shard and --resume work here as they do for the text mark.
const cli::Registration imageRegistration{{
    QStringLiteral("watermark-image"),
    QStringLiteral("watermark-image --image FILE [--width N] [--height N] [--x N] [--y N] "
                   "[--opacity 0-100] PATH..."),
    QStringLiteral("burn a picture into videos, sound copied, into the storage location"),
    runImageWatermark,
    true,
}};

} // namespace
