/*
 * Turns an edit into a tag update and applies it to a staged file, which takes the output's name
 * only once its tags are saved. Saving and removing differ just in the update they hand to
 * writeOwnFormat, which reserves the output, reads the source's dates and tag format, writes,
 * commits and dates the result.
 */
#include "metadata/writers/OwnFormatWriting.h"

#include "metadata/writers/ArtworkBytes.h"
#include "metadata/writers/FieldRows.h"
#include "metadata/writers/OutputFile.h"
#include "platform/Log.h"

namespace writers {

audio::TagUpdate ownFormatUpdate(metadata::Container names, const IKImageItem &item,
                                 const metadata::MetadataEdit &edit) {
    audio::TagUpdate update;
    for (const auto &write : editedRows(fieldRowsOf(names), edit))
        update.entries.append({write.place, write.text});
    if (const auto artwork = artworkToWrite(item, edit.artwork))
        update.frontCover = audio::TagPicture{artwork->bytes, artwork->mimeType};
    return update;
}

void writeOwnFormat(const IKImageItem &item, const metadata::MetadataEdit &edit,
                    const WriterContext &context, const audio::TagUpdate &update, bool flacLog) {
    const QString output = outputPathFor(context, item);
    // A refusal has already been reported by reserveOutput, so this return adds no second line for
    // the item.
    if (!reserveOutput(context, item, output))
        return;
    const SourceDates sourceDates = readSourceDates(item.filePath());
    QString error;
    const std::optional<audio::TagFormat> format = audio::tagFormatOf(item.filePath(), &error);
    if (!format) {
        context.report->failed(item.filePath(), output, error);
        return;
    }
    // WAV and AIFF are written whole from the source; the others are edited in a copy. Either
    // way the written file is read back and checked before it takes the output's name.
    StagedCopy staged(item.filePath(), output);
    if (!staged.create(&error, !audio::rewritesWholeFile(*format))) {
        context.report->failed(item.filePath(), output, error);
        return;
    }
    const audio::TagUpdateOutcome outcome =
        audio::updateTags(item.filePath(), staged.path(), *format, update, staged.copiedByKernel());
    // The flags are logged apart from success: a file that opened without an ID3 tag logs the
    // second line and can still be saved, while one that did not open logs the first line alone.
    if (flacLog) {
        if (!outcome.opened)
            Log::line(QStringLiteral("AudioFileOpenURL failed"));
        if (outcome.opened && !outcome.hadId3Tag)
            Log::line(QStringLiteral("AudioFileGetPropertyInfo failed for ID3 tag"));
        if (outcome.opened && !outcome.hadEntries)
            Log::line(QStringLiteral("AudioFileGetProperty failed for property info dictionary"));
    }
    // Returning before commit() leaves the temporary file to the StagedCopy destructor, so an
    // earlier output under this name stays as it was.
    if (!outcome.saved) {
        context.report->failed(item.filePath(), output, outcome.error);
        return;
    }
    if (!staged.commit(&error)) {
        context.report->failed(item.filePath(), output, error);
        return;
    }
    finishOutput(context, item, output, fileDateRule(sourceDates, edit.createdDate));
}

void saveNativeAudioTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                         const WriterContext &context) {
    writeOwnFormat(item, edit, context,
                   ownFormatUpdate(metadata::Container::OtherAudio, item, edit), false);
}

void removeNativeAudioTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                           const WriterContext &context) {
    // No entries are taken from the edit here; writeOwnFormat uses only its created date, to date
    // the output.
    audio::TagUpdate update;
    update.clearAll = true;
    writeOwnFormat(item, edit, context, update, false);
}

} // namespace writers
