#include "metadata/writers/Mp3TagWriter.h"

#include "metadata/writers/ArtworkBytes.h"
#include "metadata/writers/OutputFile.h"
#include "platform/Log.h"
#include "platform/id3/Id3Tag.h"
#include "platform/id3/Id3Version3.h"

namespace writers {
namespace {

using panes::AudioField;

struct Mp3Row {
    AudioField field;
    const char *frame;
};

// Field to frame, in the order frames are added. The album artist travels in TRCK, the band in
// TPE2, as every reader of ours expects.
constexpr Mp3Row kMp3Rows[] = {
    {AudioField::Title, "TIT2"},       {AudioField::Subtitle, "TIT3"},
    {AudioField::Artist, "TPE1"},      {AudioField::Album, "TALB"},
    {AudioField::AlbumArtist, "TRCK"}, {AudioField::Composer, "TCOM"},
    {AudioField::RecordDate, "TRDA"},  {AudioField::ReleaseYear, "TYER"},
    {AudioField::Copyright, "TCOP"},   {AudioField::Publisher, "TPUB"},
    {AudioField::Band, "TPE2"},        {AudioField::Comments, "COMM"},
    {AudioField::Lyrics, "TEXT"},
};

// The frame edits of a save: each changed field's frame set (or removed when emptied), and the
// dropped artwork as the front cover.
struct FrameEdit {
    QByteArray id;
    QString text;
};

bool isPlainComment(const id3::Frame &frame) {
    return frame.id == "COMM" && frame.description.isEmpty();
}

// The file's own frames with the edits applied: an edited frame takes the place of the old one
// (for COMM, the comment without description; for APIC, the front covers), a new one goes at
// the end, and every other frame stays as it was.
QList<id3::Frame> editedFrames(QList<id3::Frame> frames, const QList<FrameEdit> &edits,
                               const std::optional<Artwork> &artwork) {
    const auto replace = [&frames](auto matches, std::optional<id3::Frame> replacement) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < frames.size();) {
            if (matches(frames[i])) {
                if (at < 0)
                    at = i;
                frames.removeAt(i);
            } else {
                ++i;
            }
        }
        if (!replacement)
            return;
        if (at < 0)
            frames.append(*replacement);
        else
            frames.insert(at, *replacement);
    };
    for (const auto &edit : edits) {
        std::optional<id3::Frame> frame;
        if (!edit.text.isEmpty()) {
            frame = id3::Frame::textFrame(edit.id, edit.text);
            frame->encoding = id3::TextEncoding::Utf16;
        }
        if (edit.id == "COMM")
            replace(isPlainComment, frame);
        else
            replace([&edit](const id3::Frame &f) { return f.id == edit.id; }, frame);
    }
    if (artwork) {
        id3::Frame cover = id3::Frame::pictureFrame(artwork->bytes, 3);
        cover.mimeType = artwork->mimeType;
        replace([](const id3::Frame &f) { return f.id == "APIC" && f.pictureType == 3; }, cover);
    }
    return frames;
}

// Builds the copy under a temporary name (the source's bytes, then the new tag in place of all
// of its tags) and renames it into place.
void writeMp3(const IKImageItem &item, const panes::PaneEditState &pane,
              const WriterContext &context, const QList<FrameEdit> &edits,
              const std::optional<Artwork> &artwork, bool strip) {
    const QString output = outputPathFor(context, item);
    if (!reserveOutput(context, item, output))
        return;
    const SourceDates sourceDates = readSourceDates(item.filePath());
    QString error;
    QList<id3::Frame> frames;
    if (!strip) {
        if (const auto tag = id3::readTag(item.filePath(), &error))
            frames = editedFrames(tag->frames, edits, artwork);
        else if (!error.isEmpty())
            return context.report->failed(item.filePath(), output, error);
        else
            frames = editedFrames({}, edits, artwork);
    }
    // The tag is written as version 2.3: frames of a version 2.4 tag move to their 2.3 form.
    QStringList dropped;
    frames = id3::framesForVersion3(frames, &dropped);
    for (const QString &id : dropped)
        Log::line(QStringLiteral("%1: ID3 frame %2 has no ID3v2.3 form and is left out")
                      .arg(item.filePath(), id));
    StagedCopy staged(item.filePath(), output);
    if (!staged.create(&error) || !id3::writeTag(staged.path(), frames, &error) ||
        !staged.commit(&error)) {
        context.report->failed(item.filePath(), output, error);
        return;
    }
    finishOutput(context, item, output,
                 fileDateRule(sourceDates, pane.audio.createdDatelab, pane.oldCreateDateStr));
}

} // namespace

void SaveChangedMp3MetadateItem(const IKImageItem &item, const panes::PaneEditState &pane,
                                const WriterContext &context) {
    QList<FrameEdit> edits;
    for (const auto &row : kMp3Rows)
        if (pane.shouldWriteAudioField(row.field))
            edits.append({QByteArray(row.frame), pane.audioText(row.field)});
    writeMp3(item, pane, context, edits, artworkToWrite(item, pane.audio.showsPlaceholderArtwork),
             false);
}

void RemoveMp3metadataItem(const IKImageItem &item, const panes::PaneEditState &pane,
                           const WriterContext &context) {
    writeMp3(item, pane, context, {}, std::nullopt, true);
}

} // namespace writers
