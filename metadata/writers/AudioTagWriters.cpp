#include "metadata/writers/AudioTagWriters.h"

#include "metadata/MetadataEdit.h"
#include "metadata/writers/ArtworkBytes.h"
#include "metadata/writers/M4aAudioWriter.h"
#include "metadata/writers/OutputFile.h"
#include "platform/Log.h"
#include "platform/audio/AudioTagWriter.h"

#include <QFileInfo>

namespace writers {
namespace {

// The changed fields as entries of TagLib's property map, by the field table's places: the
// Vorbis comment's for FLAC (no publisher, no band), TagLib's own names for the kinds written in
// their own format (WAV and AIFF: INFO or text chunks and the ID3 chunk; the band shares the
// album-artist entry, TPE2 in ID3).
audio::TagUpdate changedEntries(metadata::Container names, const IKImageItem &item,
                                const panes::PaneEditState &pane) {
    audio::TagUpdate update;
    for (const auto &write : metadata::audioFieldWrites(pane, names))
        update.entries.append({write.identifier, write.text});
    if (const auto artwork = artworkToWrite(item, pane.audio))
        update.frontCover = audio::TagPicture{artwork->bytes, artwork->mimeType};
    return update;
}

// Copies the source under a temporary name, applies the update there and renames the copy into
// place; `logOpen` adds the FLAC writer's three log lines.
void writeOwnFormat(const IKImageItem &item, const panes::PaneEditState &pane,
                    const WriterContext &context, const audio::TagUpdate &update, bool flacLog) {
    const QString output = outputPathFor(context, item);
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
        audio::updateTags(item.filePath(), staged.path(), *format, update);
    if (flacLog) {
        if (!outcome.opened)
            Log::line(QStringLiteral("AudioFileOpenURL failed"));
        if (outcome.opened && !outcome.hadId3Tag)
            Log::line(QStringLiteral("AudioFileGetPropertyInfo failed for ID3 tag"));
        if (outcome.opened && !outcome.hadEntries)
            Log::line(QStringLiteral("AudioFileGetProperty failed for property info dictionary"));
    }
    if (!outcome.saved) {
        context.report->failed(item.filePath(), output, outcome.error);
        return;
    }
    if (!staged.commit(&error)) {
        context.report->failed(item.filePath(), output, error);
        return;
    }
    finishOutput(context, item, output,
                 fileDateRule(sourceDates, pane.audio.createdDatelab, pane.oldCreateDateStr));
}

bool isMpeg4Audio(const IKImageItem &item) {
    return isMpeg4AudioExtension(QFileInfo(item.filePath()).suffix());
}

} // namespace

void saveFlacTags(const IKImageItem &item, const panes::PaneEditState &pane,
                  const WriterContext &context) {
    writeOwnFormat(item, pane, context, changedEntries(metadata::Container::Vorbis, item, pane),
                   true);
}

void saveNativeAudioTags(const IKImageItem &item, const panes::PaneEditState &pane,
                         const WriterContext &context) {
    writeOwnFormat(item, pane, context, changedEntries(metadata::Container::OtherAudio, item, pane),
                   false);
}

void removeNativeAudioTags(const IKImageItem &item, const panes::PaneEditState &pane,
                           const WriterContext &context) {
    audio::TagUpdate update;
    update.clearAll = true;
    writeOwnFormat(item, pane, context, update, false);
}

void saveAudioTags(const IKImageItem &item, const panes::PaneEditState &pane,
                   const WriterContext &context) {
    if (isMpeg4Audio(item))
        saveM4aTags(item, pane, context);
    else
        saveNativeAudioTags(item, pane, context);
}

void removeAudioTags(const IKImageItem &item, const panes::PaneEditState &pane,
                     const WriterContext &context) {
    if (isMpeg4Audio(item))
        removeM4aTags(item, pane, context);
    else
        removeNativeAudioTags(item, pane, context);
}

} // namespace writers
