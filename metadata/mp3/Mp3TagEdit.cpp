#include "metadata/mp3/Mp3TagEdit.h"

#include "platform/id3/Id3Version3.h"
#include "platform/id3/Id3Writer.h"

#include <QSet>

namespace metadata::mp3 {
namespace {

// A COMM frame with a description is a separate comment, so edits leave it alone.
bool isPlainComment(const id3::Frame &frame) {
    return frame.id == "COMM" && frame.description.isEmpty();
}

bool matches(const id3::Frame &frame, const QByteArray &id) {
    return id == "COMM" ? isPlainComment(frame) : frame.id == id;
}

bool hasFrame(const QList<id3::Frame> &frames, const QByteArray &id) {
    for (const id3::Frame &f : frames)
        if (matches(f, id))
            return true;
    return false;
}

// Comments and lyrics are told apart by language and description: an edit replaces the first
// one (the one a reader shows) and keeps the others, a German comment beside the English one.
bool isLanguageFrame(const QByteArray &id) {
    return id == "COMM" || id == "USLT";
}

// Sets (or removes, for an empty text) one frame: the first frame it replaces keeps its place
// and, for COMM and USLT, its language and description; further frames of that kind go (for
// COMM and USLT only those of the same language and description); a new frame goes at the end.
void apply(QList<id3::Frame> &frames, const FrameEdit &edit) {
    qsizetype at = -1;
    QByteArray language;
    QString description;
    const bool byLanguage = isLanguageFrame(edit.id);
    for (qsizetype i = 0; i < frames.size();) {
        if (!matches(frames[i], edit.id)) {
            ++i;
            continue;
        }
        if (at < 0) {
            at = i;
            language = frames[i].language;
            description = frames[i].description;
        } else if (byLanguage &&
                   (frames[i].language != language || frames[i].description != description)) {
            ++i;
            continue;
        }
        frames.removeAt(i);
    }
    if (edit.text.isEmpty())
        return;
    id3::Frame frame = id3::Frame::textFrame(edit.id, edit.text);
    frame.encoding = id3::TextEncoding::Utf16;
    if (byLanguage) {
        frame.language = language.size() == 3 ? language : QByteArrayLiteral("eng");
        frame.description = description;
    }
    if (at < 0)
        frames.append(frame);
    else
        frames.insert(at, frame);
}

void applyCover(QList<id3::Frame> &frames, const CoverEdit &cover) {
    id3::Frame picture = id3::Frame::pictureFrame(cover.bytes, 3);
    picture.mimeType = cover.mimeType;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        // Picture type 3 is the front cover. Other pictures and opaque frames stay as they are,
        // and the replaced cover keeps its place and description.
        if (frames[i].id == "APIC" && frames[i].pictureType == 3 && !frames[i].stored.opaque) {
            picture.description = frames[i].description;
            frames[i] = picture;
            // Any further front cover goes.
            for (qsizetype j = frames.size() - 1; j > i; --j)
                if (frames[j].id == "APIC" && frames[j].pictureType == 3 &&
                    !frames[j].stored.opaque)
                    frames.removeAt(j);
            return;
        }
    }
    frames.append(picture);
}

} // namespace

std::optional<EditedTag> editedTag(const std::optional<id3::Tag> &front,
                                   const QList<id3::Tag> &later, const QByteArray &id3v1,
                                   const QString &lyrics, const TagEdit &edit, QString *error) {
    QList<id3::Frame> source = front ? front->frames : QList<id3::Frame>();
    // Holds the front tag's ids alone, so a later tag with three frames of an id the front tag
    // lacks brings over all three.
    QSet<QByteArray> present;
    for (const id3::Frame &f : source)
        present.insert(f.id);
    for (const id3::Tag &tag : later)
        for (const id3::Frame &f : tag.frames)
            if (!present.contains(f.id))
                source.append(f);
    const std::optional<QList<id3::Frame>> converted = id3::framesForVersion3(source, error);
    if (!converted)
        return std::nullopt;
    EditedTag result;
    result.frames = *converted;
    // ID3v1 only fills gaps, as its fields are short and may be cut off. A described COMM does not
    // count as a comment here.
    for (const id3::Frame &f : id3::framesOfId3v1(id3v1))
        if (!hasFrame(result.frames, f.id))
            result.frames.append(f);
    if (!lyrics.isEmpty()) {
        // Lyrics3 lyrics that no USLT frame holds become one; its language and description
        // pair must be new in the tag.
        bool held = false, plainTaken = false;
        for (const id3::Frame &f : result.frames) {
            if (f.id != "USLT")
                continue;
            held = held || f.text.trimmed() == lyrics;
            plainTaken = plainTaken || (f.language == "eng" && f.description.isEmpty());
        }
        if (!held) {
            id3::Frame uslt = id3::Frame::textFrame(QByteArrayLiteral("USLT"), lyrics);
            uslt.encoding = id3::TextEncoding::Latin1;
            uslt.language = QByteArrayLiteral("eng");
            if (plainTaken)
                uslt.description = QStringLiteral("Lyrics3");
            result.frames.append(uslt);
        }
    }
    result.applied = edit.frames;
    // Edits come after all merging: a title removed by an empty text would otherwise return from
    // ID3v1.
    for (const FrameEdit &e : result.applied)
        apply(result.frames, e);
    if (edit.cover)
        applyCover(result.frames, *edit.cover);
    return result;
}

// Returns an empty text when the tag holds the edits, else what is wrong.
QString missingEdit(const QList<id3::Frame> &frames, const EditedTag &edited, const TagEdit &edit) {
    QList<QByteArray> written, read;
    for (const id3::Frame &f : edited.frames)
        written.append(f.id);
    for (const id3::Frame &f : frames)
        read.append(f.id);
    // The ids are compared in order, so a moved or exchanged frame is noticed as well as a lost
    // one.
    if (written != read)
        return QStringLiteral("the tag read back holds %1 frames instead of %2")
            .arg(read.size())
            .arg(written.size());
    for (const FrameEdit &e : edited.applied) {
        bool found = false;
        for (const id3::Frame &f : frames)
            if (matches(f, e.id) && (e.text.isEmpty() || f.text == e.text))
                found = true;
        // For an empty text a match means that the frame was not removed; for any other text the
        // lack of a match means that it was not written.
        if (found == e.text.isEmpty())
            return QStringLiteral("the %1 frame read back does not hold the edit")
                .arg(QString::fromLatin1(e.id));
    }
    if (edit.cover) {
        for (const id3::Frame &f : frames)
            if (f.id == "APIC" && f.pictureType == 3 && f.data == edit.cover->bytes)
                return {};
        return QStringLiteral("the front cover read back is not the one written");
    }
    return {};
}

} // namespace metadata::mp3
