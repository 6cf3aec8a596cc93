/*
 * Changes the text properties and front cover of audio files, or clears their metadata, and checks
 * each result by reading it back. There are three routes: WAV and AIFF are written anew chunk by
 * chunk from the source, FLAC and Ogg are edited by TagLib in a copy made beforehand, and other
 * kinds are opened by TagLib through their file name. The first two routes compare audio and tags
 * with the source and the request, the third only the tags. An error text steers the flow: a step
 * that fills it ends the run, and a result counts as saved only while it is empty.
 */
#include "platform/audio/AudioTagWriter.h"

#include "platform/OutputSync.h"
#include "platform/audio/AudioLayout.h"

#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace audio {
namespace {

using layout::Chunk;
using layout::ChunkFile;
using layout::ChunkFormat;

// Goes through UTF-8 because TagLib's C-string constructor takes Latin-1 unless told otherwise.
// The text passes as a C string, so it ends at the first NUL.
TagLib::String toTag(const QString &text) {
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

// The true asks for UTF-8; the default is Latin-1, which would lose other characters before Qt
// sees them.
QString fromTag(const TagLib::String &text) {
    return QString::fromStdString(text.to8Bit(true));
}

// Copies by length and not up to a NUL, so picture data with zero bytes comes over whole. TagLib
// counts in unsigned int, so the size has to fit in one.
TagLib::ByteVector toVector(const QByteArray &bytes) {
    return TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size()));
}

QByteArray fromVector(const TagLib::ByteVector &bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Our text in a chunk: UTF-8, without trailing NULs or blanks.
QString chunkText(const QByteArray &bytes) {
    // Padding is cut before decoding, so that Title followed by two NULs reads as Title and
    // compares equal to the requested value in checkChunks.
    QByteArray text = bytes;
    while (!text.isEmpty() && (text.back() == '\0' || text.back() == ' '))
        text.chop(1);
    return QString::fromUtf8(text);
}

// ---------------------------------------------------------------------------------------------
// The text fields of WAV and AIFF files that stand for TagLib's properties.

struct ChunkField {
    // Spelled in capitals, as in TagLib's property map. fieldIds compares it exactly, so a
    // lower-case property name matches no row.
    const char *property;
    // A row that names one id leaves the second pointer null, which fieldIds skips.
    const char *ids[2]; // the first is the one a new field gets
};
// Only TRACKNUMBER has two ids, and their order matters: a new field gets IPRT, while an ITRK the
// list already has is updated in place by setInfoField.
constexpr ChunkField kInfoFields[] = {
    {"TITLE", {"INAM"}},     {"ARTIST", {"IART"}},   {"ALBUM", {"IPRD"}},
    {"COMMENT", {"ICMT"}},   {"DATE", {"ICRD"}},     {"GENRE", {"IGNR"}},
    {"COPYRIGHT", {"ICOP"}}, {"COMPOSER", {"IMUS"}}, {"TRACKNUMBER", {"IPRT", "ITRK"}},
};
constexpr ChunkField kAiffFields[] = {
    {"TITLE", {"NAME"}},
    {"ARTIST", {"AUTH"}},
    {"COPYRIGHT", {"(c) "}},
    {"COMMENT", {"ANNO"}},
};

// Gives the ids of a property, preferred one first, or an empty list when the format has none.
// Callers take the empty list as the sign that only the ID3 tag can hold the property. Any format
// but Wave is looked up as AIFF.
QList<QByteArray> fieldIds(ChunkFormat format, const QString &property) {
    QList<QByteArray> ids;
    // Returns whether the row matched, so that the loops below can stop there; a property stands
    // in one row of a table at most.
    const auto add = [&](const ChunkField &f) {
        if (property != QLatin1String(f.property))
            return false;
        for (const char *id : f.ids)
            if (id)
                ids.append(QByteArray(id));
        return true;
    };
    if (format == ChunkFormat::Wave) {
        for (const ChunkField &f : kInfoFields)
            if (add(f))
                break;
    } else {
        for (const ChunkField &f : kAiffFields)
            if (add(f))
                break;
    }
    return ids;
}

// ---------------------------------------------------------------------------------------------
// An ID3v2 tag held in bytes (the payload of a WAV or AIFF chunk).

class BytesFile final : public TagLib::File {
public:
    // TagLib's ID3v2 reader needs a File to read from, and File is abstract, so this class fills
    // in the virtual methods with stubs and lends only the inherited seeking and reading. The
    // stream stays the caller's and must outlive this object.
    explicit BytesFile(TagLib::IOStream *stream) : TagLib::File(stream) {}
    TagLib::Tag *tag() const override { return nullptr; }
    TagLib::AudioProperties *audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

// The members build on one another: the tag is read through the file, and the file reads from the
// stream. Destruction runs in reverse order of declaration, so the tag goes first and the stream
// last; keep this order. A tag made from scratch leaves stream and file null.
struct Id3Bytes {
    std::unique_ptr<TagLib::ByteVectorStream> stream;
    std::unique_ptr<BytesFile> file;
    std::unique_ptr<TagLib::ID3v2::Tag> tag;
};

// None when the bytes hold no whole ID3v2 tag.
std::optional<Id3Bytes> parseId3(const QByteArray &bytes, QString *error) {
    // An ID3v2 header is ten bytes long and has its major version in byte 3; versions 2 to 4 are
    // accepted. Testing the size first keeps the index in range.
    if (bytes.size() < 10 || !bytes.startsWith("ID3") || quint8(bytes[3]) < 2 ||
        quint8(bytes[3]) > 4) {
        if (error)
            *error = QStringLiteral("the ID3 chunk holds no ID3v2 tag");
        return std::nullopt;
    }
    Id3Bytes parsed;
    parsed.stream = std::make_unique<TagLib::ByteVectorStream>(toVector(bytes));
    parsed.file = std::make_unique<BytesFile>(parsed.stream.get());
    // Offset 0 means that the tag starts at the payload's first byte. The frame factory is
    // TagLib's shared instance and is not owned here.
    parsed.tag = std::make_unique<TagLib::ID3v2::Tag>(parsed.file.get(), 0,
                                                      TagLib::ID3v2::FrameFactory::instance());
    // completeTagSize counts the header as well as the frames, so it can be held against the whole
    // payload: a tag that claims 300 bytes in a chunk of 200 is refused. A chunk longer than its
    // tag passes.
    if (!parsed.tag->header() || parsed.tag->header()->completeTagSize() > unsigned(bytes.size())) {
        if (error)
            *error = QStringLiteral("the ID3 tag in its chunk runs past the chunk");
        return std::nullopt;
    }
    return parsed;
}

QByteArray renderId3(const TagLib::ID3v2::Tag &tag) {
    // A tag read as ID3v2.3 stays 2.3. The others are written as 2.4, so a 2.2 tag moves up, as
    // TagLib renders only these two versions.
    const unsigned version = tag.header() ? tag.header()->majorVersion() : 4;
    return fromVector(tag.render(version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4));
}

// On the ID3v2 tag's own class: TagLib's base Tag::setProperties knows only the basic fields.
void setProperty(TagLib::ID3v2::Tag &tag, const QString &property, const QString &value) {
    if (property == u"COMMENT") {
        // The comment is the COMM frame without a description; it keeps its language (TagLib's
        // property setter would make a new frame in the "XXX" language).
        TagLib::ID3v2::CommentsFrame *kept = nullptr;
        // Frames to remove are gathered here and removed after the loop, because removeFrame
        // changes the very list being walked.
        std::vector<TagLib::ID3v2::Frame *> doomed;
        for (TagLib::ID3v2::Frame *frame : tag.frameList("COMM")) {
            auto *comment = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frame);
            if (!comment || !comment->description().isEmpty())
                continue;
            // The first comment without a description is kept if there is a text to put in it, and
            // further ones go. With an empty value nothing is kept, so all of them go. Comments
            // with a description were skipped above and survive.
            if (!kept && !value.isEmpty())
                kept = comment;
            else
                doomed.push_back(frame);
        }
        for (TagLib::ID3v2::Frame *frame : doomed)
            tag.removeFrame(frame, true);
        if (value.isEmpty())
            return;
        if (!kept) {
            auto comment = std::make_unique<TagLib::ID3v2::CommentsFrame>(TagLib::String::UTF8);
            // A COMM frame carries a three-letter language code, and the update names none, so a
            // new frame gets this fixed one.
            comment->setLanguage("eng");
            // The pointer is taken before release hands the frame over; it stays valid while the
            // tag holds the frame.
            kept = comment.get();
            tag.addFrame(comment.release()); // the tag owns its frames
        }
        kept->setText(toTag(value));
        return;
    }
    // Only the frames of this one property are replaced. TagLib's whole-map setProperties would
    // rebuild every frame whose property holds several values (comments and lyrics in two
    // languages) as one TXXX frame.
    const TagLib::String key = toTag(property);
    // As with the comments above, removal waits until the walk over the frame list is done.
    std::vector<TagLib::ID3v2::Frame *> doomed;
    for (TagLib::ID3v2::Frame *frame : tag.frameList()) {
        // The fields written here are text frames (TXXX for a key without a frame of its own).
        TagLib::PropertyMap own;
        // The user text frame class derives from the plain text frame class, so it has to be tried
        // first; the other way round this branch would never run.
        if (const auto *user = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame *>(frame))
            own = user->asProperties();
        else if (const auto *text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(frame))
            own = text->asProperties();
        // A frame that maps to several properties, such as a list of credits, is left alone:
        // removing it for one key would take the others with it. Other frame types leave the map
        // empty and never match.
        if (own.size() == 1 && own.contains(key))
            doomed.push_back(frame);
    }
    for (TagLib::ID3v2::Frame *frame : doomed)
        tag.removeFrame(frame, true);
    // An empty value ends as a plain removal. Otherwise one new frame takes the place of all that
    // were found, so a property with several values ends with one.
    if (!value.isEmpty())
        tag.addFrame(
            TagLib::ID3v2::Frame::createTextualFrame(key, TagLib::StringList(toTag(value))));
}

// Replaces front covers only; pictures of other types, such as a back cover, stay. A tag with
// several front covers ends with one. The MIME type is taken as given and is not compared with the
// bytes.
void setId3Cover(TagLib::ID3v2::Tag *tag, const TagPicture &picture) {
    std::vector<TagLib::ID3v2::Frame *> doomed;
    for (TagLib::ID3v2::Frame *frame : tag->frameList("APIC")) {
        auto *apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
        if (apic && apic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            doomed.push_back(frame);
    }
    for (TagLib::ID3v2::Frame *frame : doomed)
        tag->removeFrame(frame, true);
    auto apic = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    apic->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    apic->setMimeType(toTag(picture.mimeType));
    apic->setPicture(toVector(picture.data));
    tag->addFrame(apic.release()); // the tag owns its frames
}

// Compares the picture's bytes, not its MIME type, and accepts a match in whichever front cover
// frame holds it. checkChunks uses it to confirm what setId3Cover did once the file has been read
// back.
bool hasId3Cover(TagLib::ID3v2::Tag *tag, const QByteArray &data) {
    for (TagLib::ID3v2::Frame *frame : tag->frameList("APIC")) {
        auto *apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
        if (apic && apic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover &&
            fromVector(apic->picture()) == data)
            return true;
    }
    return false;
}

// What a tag holds for a property: its first value, or none.
std::optional<QString> propertyValue(const TagLib::PropertyMap &properties, const QString &key) {
    const auto found = properties.find(toTag(key));
    // A key with no values counts as absent, and front() must not be called on an empty list. A
    // first value that is an empty text still counts as present, which matters to the checks for
    // removed properties.
    if (found == properties.end() || found->second.isEmpty())
        return std::nullopt;
    return fromTag(found->second.front());
}

// ---------------------------------------------------------------------------------------------
// WAV and AIFF: the chunks written by our own writer.

struct ChunkTags {
    // The indexes in this struct count into file.chunks, so they hold only while that list keeps
    // its order and length.
    ChunkFile file;
    int infoIndex = -1; // WAV: the LIST INFO chunk
    QList<layout::InfoField> info;
    // Set together with id3 when the tag comes from the file. rewriteChunks may fill id3 alone; a
    // tag with index -1 is how it recognises one that needs a new chunk.
    int id3Index = -1;
    std::optional<Id3Bytes> id3;
    // AIFF: the text chunks by id, as they are in the file.
    QMap<QByteArray, QList<int>> texts;
    // Tells whether the format's own text tag exists: for WAV an INFO list, even one without
    // fields, and for AIFF at least one recorded text chunk. COMT does not count, since
    // readChunkTags does not record it.
    bool hasTextTag() const {
        return file.format == ChunkFormat::Wave ? infoIndex >= 0 : !texts.isEmpty();
    }
};

bool readChunkPayload(const media::ByteSource &source, const Chunk &chunk, QByteArray *out) {
    bool ok = false;
    *out = source.read(chunk.payload(), chunk.size, &ok);
    return ok;
}

// Finds the tags in one pass over the chunks. The first INFO list and the first ID3 chunk are
// taken; later ones are not recorded, so an edit copies them like ordinary chunks. A list or tag
// that does not parse fails the whole read, for clearing as well as for editing. checkChunks uses
// the same function on the written file.
std::optional<ChunkTags> readChunkTags(const media::ByteSource &source, QString *error) {
    ChunkTags tags;
    auto file = layout::readChunkFile(source, error);
    if (!file)
        return std::nullopt;
    tags.file = std::move(*file);
    for (int i = 0; i < tags.file.chunks.size(); ++i) {
        const Chunk &chunk = tags.file.chunks[i];
        QByteArray payload;
        if (tags.file.format == ChunkFormat::Wave && chunk.id == "LIST" &&
            chunk.listType == "INFO" && tags.infoIndex < 0) {
            if (!readChunkPayload(source, chunk, &payload))
                return std::nullopt;
            auto fields = layout::readInfoList(payload, error);
            if (!fields)
                return std::nullopt;
            // Set only after the list has been parsed, so an index of 0 or more also says that
            // info is filled.
            tags.infoIndex = i;
            tags.info = *fields;
        } else if (layout::isId3Chunk(chunk) && tags.id3Index < 0) {
            if (!readChunkPayload(source, chunk, &payload))
                return std::nullopt;
            tags.id3 = parseId3(payload, error);
            if (!tags.id3)
                return std::nullopt;
            tags.id3Index = i;
        } else if (tags.file.format == ChunkFormat::Aiff &&
                   layout::isTextChunk(ChunkFormat::Aiff, chunk) && chunk.id != "COMT") {
            // An id may occur several times, as ANNO does, so each id keeps its positions in file
            // order.
            tags.texts[chunk.id].append(i);
        }
    }
    return tags;
}

// Sets a field of an INFO list in place: the first field of each of its ids takes the text (the
// track number has two, IPRT and ITRK, and each one the file has is updated), repeats go; a new
// field goes at the end of the list.
void setInfoField(QList<layout::InfoField> &info, const QList<QByteArray> &ids,
                  const QByteArray &text) {
    // The ids that already took the text. With the ids IPRT and ITRK and the text 4, a list of
    // IPRT, ITRK, IPRT ends as IPRT 4 and ITRK 4, and the second IPRT is removed.
    QSet<QByteArray> seen;
    // The index moves on only when a field stays. After removeAt the next field has slid into
    // place i and must be looked at too.
    for (qsizetype i = 0; i < info.size();) {
        if (!ids.contains(info[i].id)) {
            ++i;
        } else if (text.isEmpty() || seen.contains(info[i].id)) {
            info.removeAt(i);
        } else {
            seen.insert(info[i].id);
            info[i].text = text;
            ++i;
        }
    }
    // Nothing was there to update, so one field is added under the preferred id. The ids must not
    // be empty here; rewriteChunks calls this only when fieldIds found some.
    if (!text.isEmpty() && seen.isEmpty())
        info.append({ids.first(), text});
}

// Writes a whole new WAV or AIFF to out: it reads the tags, applies the update to them in memory,
// then lists the output chunks in the source's order. In that list an index of 0 or more copies
// the source chunk, and -1 stands for a new payload under the given id. Nothing goes to out before
// writeChunkFile, so an unreadable source is refused first.
bool rewriteChunks(const media::ByteSource &source, QIODevice &out, const TagUpdate &update,
                   TagUpdateOutcome &outcome) {
    QString error;
    std::optional<ChunkTags> tags = readChunkTags(source, &error);
    if (!tags) {
        outcome.error = QStringLiteral("the source is damaged: %1").arg(error);
        return false;
    }
    const ChunkFormat format = tags->file.format;
    outcome.opened = true;
    // Both flags are taken before any edit, as they describe the source and not the copy.
    outcome.hadId3Tag = tags->id3Index >= 0;
    outcome.hadEntries = tags->hasTextTag() || outcome.hadId3Tag;

    QList<layout::OutputChunk> chunks;
    // Clearing looks at neither the entries nor the cover of the update. Whatever isMetadataChunk
    // does not claim is copied in its old order.
    if (update.clearAll) {
        for (int i = 0; i < tags->file.chunks.size(); ++i)
            if (!layout::isMetadataChunk(format, tags->file.chunks[i]))
                chunks.append({i, {}, {}});
        if (!layout::writeChunkFile(source, tags->file, chunks, out, &error,
                                    &outcome.audioCopiedByKernel)) {
            outcome.error = error;
            return false;
        }
        return true;
    }

    // An edit does not start a text tag of the format's own: in a file without an INFO list or
    // AIFF text chunks, new values go to the ID3 tag only.
    const bool textTag = tags->hasTextTag();
    QMap<QByteArray, std::optional<QByteArray>> aiffTexts; // id: new text (none: removed)
    // Makes an empty tag on first need. id3Index stays -1, which marks the tag as new further
    // down.
    const auto ensureId3 = [&] {
        if (tags->id3)
            return;
        Id3Bytes created;
        created.tag = std::make_unique<TagLib::ID3v2::Tag>();
        tags->id3 = std::move(created);
    };
    for (const TagEntryEdit &entry : update.entries) {
        const QList<QByteArray> ids = fieldIds(format, entry.property);
        const QByteArray text = entry.value.toUtf8();
        bool inTextTag = false;
        // The text tag takes the entry only if it exists and has an id for this property. An empty
        // text removes the field there.
        if (!ids.isEmpty() && textTag) {
            if (format == ChunkFormat::Wave)
                setInfoField(tags->info, ids, text);
            else
                aiffTexts[ids.first()] =
                    text.isEmpty() ? std::nullopt : std::optional<QByteArray>(text);
            inTextTag = true;
        }
        // An existing ID3 tag gets each entry too, so that both tags agree. Without one, a tag is
        // made only for a value that found no other place: in a WAV with an INFO list, ALBUMARTIST
        // makes an ID3 tag, TITLE does not, and a removal never does. Once made, it takes the
        // later entries of the update as well.
        if (tags->id3 || (!inTextTag && !text.isEmpty())) {
            ensureId3();
            setProperty(*tags->id3->tag, entry.property, entry.value);
        }
    }
    // Pictures go into the ID3 tag in both formats, so a cover makes the tag if there is none.
    if (update.frontCover) {
        ensureId3();
        setId3Cover(tags->id3->tag.get(), *update.frontCover);
    }

    const bool newId3 = tags->id3 && tags->id3Index < 0;
    // Rendered only after all edits. A tag left without frames gives an empty payload, and both
    // places that use it below then leave the chunk out.
    const QByteArray id3Payload =
        tags->id3 && !tags->id3->tag->isEmpty() ? renderId3(*tags->id3->tag) : QByteArray();
    QSet<QByteArray> textsWritten;
    for (int i = 0; i < tags->file.chunks.size(); ++i) {
        const Chunk &chunk = tags->file.chunks[i];
        if (i == tags->infoIndex) {
            // A list left without fields is dropped: players refuse an empty LIST chunk.
            if (!tags->info.isEmpty())
                chunks.append({-1, "LIST", layout::renderInfoList(tags->info)});
            continue;
        }
        if (i == tags->id3Index) {
            if (!id3Payload.isEmpty())
                chunks.append({-1, chunk.id, id3Payload}); // the id the source used
            continue;
        }
        // For a WAV this map stays empty, so the lookup misses and the chunk is copied as it is.
        const auto text = aiffTexts.constFind(chunk.id);
        if (text != aiffTexts.constEnd()) {
            // The first chunk of the id takes the new text; repeated ones (ANNO) go.
            if (*text && !textsWritten.contains(chunk.id))
                chunks.append({-1, chunk.id, **text});
            textsWritten.insert(chunk.id);
            continue;
        }
        chunks.append({i, {}, {}});
        // New text chunks of an AIFF follow its COMM chunk.
        if (format == ChunkFormat::Aiff && chunk.id == "COMM") {
            // Only ids the source lacks are added here. An id it has is replaced at its own place
            // by the lookup above, wherever that chunk stands; adding it here too would write it
            // twice.
            for (auto t = aiffTexts.constBegin(); t != aiffTexts.constEnd(); ++t)
                if (*t && !tags->texts.contains(t.key())) {
                    chunks.append({-1, t.key(), **t});
                    textsWritten.insert(t.key());
                }
        }
    }
    // A tag read from the source has already been written at its old place, so only a new one goes
    // to the end. The spelling of its id differs between the two formats.
    if (newId3 && !id3Payload.isEmpty())
        chunks.append({-1, format == ChunkFormat::Wave ? "id3 " : "ID3 ", id3Payload});
    if (!layout::writeChunkFile(source, tags->file, chunks, out, &error,
                                &outcome.audioCopiedByKernel)) {
        outcome.error = error;
        return false;
    }
    return true;
}

// The written chunk file against its source and the update.
// Whether the written sample data is the source's: every byte, or, after the kernel's copy,
// its ends (a copy the kernel reported whole cannot differ in between).
bool samePayload(const media::ByteSource &written, std::uint64_t writtenAt,
                 const media::ByteSource &source, std::uint64_t sourceAt, std::uint64_t size,
                 bool copiedByKernel) {
    constexpr std::uint64_t kEnds = 64 * 1024;
    // Up to 131072 bytes the two ends would cover everything anyway, so the whole is compared.
    if (!copiedByKernel || size <= 2 * kEnds)
        return layout::sameBytes(written, writtenAt, source, sourceAt, size);
    // For 1000000 bytes copied by the kernel, bytes 0 to 65535 and 934464 to 999999 are compared.
    return layout::sameBytes(written, writtenAt, source, sourceAt, kEnds) &&
           layout::sameBytes(written, writtenAt + size - kEnds, source, sourceAt + size - kEnds,
                             kEnds);
}

// Returns an empty string when the copy holds what was asked, else a text for the first mismatch
// it reports. Of the source only the chunk layout and sample data are read, while the copy is read
// with its tags. The samples come first, then the removal or each entry in turn, then the cover.
QString checkChunks(const media::ByteSource &source, const media::ByteSource &written,
                    const TagUpdate &update, bool audioCopiedByKernel = false) {
    QString error;
    const auto before = layout::readChunkFile(source, &error);
    if (!before)
        return error;
    const auto after = readChunkTags(written, &error);
    if (!after)
        return QStringLiteral("the written copy does not read back: %1").arg(error);
    const int a = before->audioIndex();
    const int b = after->file.audioIndex();
    if (b < 0 || after->file.chunks[b].size != before->chunks[a].size ||
        !samePayload(written, after->file.chunks[b].payload(), source, before->chunks[a].payload(),
                     before->chunks[a].size, audioCopiedByKernel))
        return QStringLiteral("the written copy's sample data differs from the source's");
    const ChunkFormat format = after->file.format;
    if (update.clearAll) {
        for (const Chunk &chunk : after->file.chunks)
            if (layout::isMetadataChunk(format, chunk))
                return QStringLiteral("the %1 chunk is still there")
                    .arg(QString::fromLatin1(chunk.id));
        return {};
    }
    for (const TagEntryEdit &entry : update.entries) {
        bool found = false;
        // Judges one tag for one entry. After a removal the value must be gone. For a new text, a
        // tag that has the property must hold exactly that text, while a tag without it is no
        // error here; found remembers whether at least one tag had it right.
        const auto expect = [&](const std::optional<QString> &value, const char *where) {
            found = found || (value && *value == entry.value);
            if (entry.value.isEmpty() ? value.has_value() : value && *value != entry.value)
                error = QStringLiteral("the %1 of the written copy holds \"%2\" for %3, not \"%4\"")
                            .arg(QLatin1String(where), value.value_or(QString()), entry.property,
                                 entry.value);
        };
        const QList<QByteArray> ids = fieldIds(format, entry.property);
        if (!ids.isEmpty() && format == ChunkFormat::Wave && after->infoIndex >= 0) {
            // The first field with one of the ids speaks for the list, since setInfoField gave the
            // same text to all that it left.
            std::optional<QString> value;
            for (const auto &f : after->info)
                if (ids.contains(f.id) && !value)
                    value = chunkText(f.text);
            expect(value, "INFO list");
        }
        if (!ids.isEmpty() && format == ChunkFormat::Aiff && after->hasTextTag()) {
            std::optional<QString> value;
            // Looks under the preferred id alone, the one rewriteChunks writes.
            if (after->texts.contains(ids.first())) {
                QByteArray payload;
                if (readChunkPayload(written, after->file.chunks[after->texts[ids.first()].first()],
                                     &payload))
                    value = chunkText(payload);
            }
            expect(value, "text chunks");
        }
        // Asks TagLib's property map, so the check does not depend on which kind of frame holds
        // the value.
        if (after->id3)
            expect(propertyValue(after->id3->tag->properties(), entry.property), "ID3 chunk");
        if (!error.isEmpty())
            return error;
        // Catches a value that no tag took: expect passes over a tag without the property, so the
        // loss would otherwise go unseen.
        if (!entry.value.isEmpty() && !found)
            return QStringLiteral("no tag of the written copy holds %1").arg(entry.property);
    }
    if (update.frontCover &&
        !(after->id3 && hasId3Cover(after->id3->tag.get(), update.frontCover->data)))
        return QStringLiteral("the written copy has no front cover");
    return {};
}

// ---------------------------------------------------------------------------------------------
// FLAC and Ogg: TagLib edits the Vorbis comment in the copy.

std::unique_ptr<TagLib::FLAC::Picture> flacPicture(const TagPicture &picture) {
    // The picture belongs to the caller until addPicture takes it. It serves FLAC picture blocks
    // and Ogg alike, as Vorbis comments store the same picture structure.
    auto p = std::make_unique<TagLib::FLAC::Picture>();
    p->setType(TagLib::FLAC::Picture::FrontCover);
    p->setMimeType(toTag(picture.mimeType));
    p->setData(toVector(picture.data));
    // The picture block states the image's size and colour depth; readers that lay out covers
    // before decoding them rely on it. Only the header is read.
    QBuffer buffer;
    // The buffer need not be opened here: QImageReader opens a closed device for reading by
    // itself.
    buffer.setData(picture.data);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // Bytes whose size Qt cannot read still become a cover, only without the size and depth filled
    // in.
    if (size.isValid()) {
        p->setWidth(size.width());
        p->setHeight(size.height());
        const QImage::Format format = reader.imageFormat();
        if (format != QImage::Format_Invalid)
            p->setColorDepth(int(QImage::toPixelFormat(format).bitsPerPixel()));
    }
    return p;
}

// Works on a FLAC file and on a Vorbis comment, as both offer pictureList, removePicture and
// addPicture. Pictures of other types stay. The true makes removePicture delete the object, so the
// pointers in doomed are dead after the loop.
template <typename Owner> void replaceFrontCover(Owner *owner, const TagPicture &picture) {
    std::vector<TagLib::FLAC::Picture *> doomed;
    for (TagLib::FLAC::Picture *p : owner->pictureList())
        if (p->type() == TagLib::FLAC::Picture::FrontCover)
            doomed.push_back(p);
    for (TagLib::FLAC::Picture *p : doomed)
        owner->removePicture(p, true);
    owner->addPicture(flacPicture(picture).release()); // the owner keeps its pictures
}

// A match needs equal bytes in a picture of the front cover type; the same image stored under
// another type does not count.
template <typename Owner> bool hasFrontCover(Owner *owner, const QByteArray &data) {
    for (TagLib::FLAC::Picture *p : owner->pictureList())
        if (p->type() == TagLib::FLAC::Picture::FrontCover && fromVector(p->data()) == data)
            return true;
    return false;
}

// The picture type of a picture's bytes, by their signature; empty when none is known.
QString pictureMimeType(const TagLib::ByteVector &data) {
    // Sixteen bytes are enough: the test that reaches furthest, for WebP, ends at byte 12. Shorter
    // data simply fails the tests.
    const QByteArray bytes = fromVector(data.mid(0, 16));
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("image/png");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QStringLiteral("image/gif");
    if (bytes.startsWith("BM"))
        return QStringLiteral("image/bmp");
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    return {};
}

// The old COVERART field (a bare base64 picture, before METADATA_BLOCK_PICTURE) reaches us as a
// picture of the MIME type "image/" and the type "other": a save would write it out so. It is
// the album's cover: it gets the type of its bytes and the front cover type, as readers show it.
void mendLegacyCovers(TagLib::Ogg::XiphComment *xiph) {
    // A FLAC file without a Vorbis comment passes null here.
    if (!xiph)
        return;
    for (TagLib::FLAC::Picture *picture : xiph->pictureList()) {
        if (picture->mimeType() != "image/")
            continue;
        const QString mime = pictureMimeType(picture->data());
        // Bytes of an unknown kind keep their bare MIME type, but the picture type below is still
        // mended.
        if (!mime.isEmpty())
            picture->setMimeType(toTag(mime));
        if (picture->type() == TagLib::FLAC::Picture::Other)
            picture->setType(TagLib::FLAC::Picture::FrontCover);
    }
}

// Applies the entries in order. The true on addField replaces all old values of a field with the
// new one, and fields the update does not name stay, apart from the track totals below.
void editXiph(TagLib::Ogg::XiphComment *xiph, const TagUpdate &update) {
    for (const TagEntryEdit &entry : update.entries) {
        if (entry.value.isEmpty())
            xiph->removeFields(toTag(entry.property));
        else
            xiph->addField(toTag(entry.property), toTag(entry.value), true);
        // A track number with its total ("4/10"): a total field the comment already holds
        // takes the new total, so that no field is left naming the old one.
        const qsizetype slash = entry.value.indexOf(u'/');
        // In "4/10" the slash is at index 1 and the total is "10", which goes to TRACKTOTAL or
        // TOTALTRACKS where present, while TRACKNUMBER keeps "4/10". "4/" gives an empty total and
        // changes neither. A removal has no slash, so the totals stay.
        if (entry.property == u"TRACKNUMBER" && slash >= 0) {
            const QString total = entry.value.mid(slash + 1).trimmed();
            for (const char *key : {"TRACKTOTAL", "TOTALTRACKS"})
                if (!total.isEmpty() && xiph->contains(key))
                    xiph->addField(key, toTag(total), true);
        }
    }
}

// Returns an empty string if the comment matches the update. A missing comment is an error even
// for a removal, so checkFlacTags deals with a cleared file that has none before it calls this.
QString checkXiph(const TagLib::Ogg::XiphComment *xiph, const TagUpdate &update) {
    if (!xiph)
        return QStringLiteral("the written copy has no Vorbis comment");
    const TagLib::Ogg::FieldListMap &fields = xiph->fieldListMap();
    if (update.clearAll) {
        if (!fields.isEmpty())
            return QStringLiteral("the written copy still holds comment fields");
        return {};
    }
    for (const TagEntryEdit &entry : update.entries) {
        // TagLib keys this map by names in capitals, and find is exact, hence toUpper.
        const auto found = fields.find(toTag(entry.property.toUpper()));
        const std::optional<QString> value =
            found == fields.end() || found->second.isEmpty()
                ? std::nullopt
                : std::optional<QString>(fromTag(found->second.front()));
        // An absent value never equals a text, so a field that was not written fails here just as
        // a wrong one does.
        if (entry.value.isEmpty() ? value.has_value() : value != entry.value)
            return QStringLiteral("the written copy holds \"%1\" for %2, not \"%3\"")
                .arg(value.value_or(QString()), entry.property, entry.value);
    }
    return {};
}

QString updateFlac(TagLib::IOStream *stream, const TagUpdate &update, TagUpdateOutcome &outcome) {
    // The factory serves an ID3v2 tag that may stand before the FLAC stream. The false skips the
    // audio properties, which tag edits do not need.
    TagLib::FLAC::File file(stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid())
        return QStringLiteral("TagLib cannot read this FLAC file");
    outcome.opened = true;
    outcome.hadId3Tag = file.hasID3v2Tag();
    outcome.hadEntries = file.hasXiphComment();
    if (update.clearAll) {
        // FLAC pictures are metadata blocks of their own, apart from the tags that strip removes,
        // so both calls are needed.
        file.removePictures();
        file.strip(TagLib::FLAC::File::AllTags);
    } else {
        // The false means that no comment is made just for the mending; the true on the next call
        // makes one, so that editXiph always has a comment to write to.
        mendLegacyCovers(file.xiphComment(false));
        editXiph(file.xiphComment(true), update);
        if (update.frontCover)
            replaceFrontCover(&file, *update.frontCover);
    }
    if (!file.save())
        return QStringLiteral("TagLib could not save the file");
    return {};
}

QString checkFlacTags(TagLib::IOStream *stream, const TagUpdate &update) {
    TagLib::FLAC::File file(stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid())
        return QStringLiteral("the written copy is no FLAC file TagLib reads");
    if (update.clearAll) {
        if (!file.pictureList().isEmpty() || file.hasID3v2Tag() || file.hasID3v1Tag())
            return QStringLiteral("the written copy still holds tags or pictures");
        // A cleared file without a comment block is done. One that still has a block goes on to
        // checkXiph, which accepts it only if it holds no fields.
        if (!file.hasXiphComment())
            return {};
    }
    if (update.frontCover && !hasFrontCover(&file, update.frontCover->data))
        return QStringLiteral("the written copy has no front cover");
    return checkXiph(file.xiphComment(false), update);
}

// One body serves Vorbis, Opus and Speex, whose TagLib file classes each give a Vorbis comment
// from tag().
template <typename OggFile>
QString updateOgg(TagLib::IOStream *stream, const TagUpdate &update, TagUpdateOutcome &outcome) {
    OggFile file(stream, false);
    if (!file.isValid() || !file.tag())
        return QStringLiteral("TagLib cannot read this Ogg file");
    outcome.opened = true;
    // Must be asked before the edits, which change the same tag object.
    outcome.hadEntries = !file.tag()->isEmpty();
    TagLib::Ogg::XiphComment *xiph = file.tag();
    // The comment header is a required part of these streams, so clearing empties it and does not
    // take it out.
    if (update.clearAll) {
        xiph->removeAllFields();
        xiph->removeAllPictures();
    } else {
        // Mending has to come before the new cover: it turns an old COVERART picture into a front
        // cover, which replaceFrontCover then removes. In the other order the file would end with
        // two covers.
        mendLegacyCovers(xiph);
        editXiph(xiph, update);
        if (update.frontCover)
            replaceFrontCover(xiph, *update.frontCover);
    }
    if (!file.save())
        return QStringLiteral("TagLib could not save the file");
    return {};
}

template <typename OggFile>
QString checkOggTags(TagLib::IOStream *stream, const TagUpdate &update) {
    OggFile file(stream, false);
    if (!file.isValid() || !file.tag())
        return QStringLiteral("the written copy is no Ogg file TagLib reads");
    // Pictures are asked for apart from the fields: TagLib keeps them out of the field map, so
    // checkXiph would not see them.
    if (update.clearAll && !file.tag()->pictureList().isEmpty())
        return QStringLiteral("the written copy still holds pictures");
    if (update.frontCover && !hasFrontCover(file.tag(), update.frontCover->data))
        return QStringLiteral("the written copy has no front cover");
    return checkXiph(file.tag(), update);
}

// Picks the TagLib class by format. updateTags passes a stream over a file and updateTagsInMemory
// one over bytes, so both share the same edits. A format without a case gives an error text and
// leaves the stream alone.
QString updateTagLibStream(TagFormat format, TagLib::IOStream *stream, const TagUpdate &update,
                           TagUpdateOutcome &outcome) {
    switch (format) {
    case TagFormat::Flac:
        return updateFlac(stream, update, outcome);
    case TagFormat::OggVorbis:
        return updateOgg<TagLib::Ogg::Vorbis::File>(stream, update, outcome);
    case TagFormat::OggOpus:
        return updateOgg<TagLib::Ogg::Opus::File>(stream, update, outcome);
    case TagFormat::OggSpeex:
        return updateOgg<TagLib::Ogg::Speex::File>(stream, update, outcome);
    default:
        return QStringLiteral("no writer for this kind");
    }
}

// Has to know the same formats as updateTagLibStream: one that can be edited but has no case here
// would end in an error after each edit.
QString checkTagLibStream(TagFormat format, TagLib::IOStream *stream, const TagUpdate &update) {
    switch (format) {
    case TagFormat::Flac:
        return checkFlacTags(stream, update);
    case TagFormat::OggVorbis:
        return checkOggTags<TagLib::Ogg::Vorbis::File>(stream, update);
    case TagFormat::OggOpus:
        return checkOggTags<TagLib::Ogg::Opus::File>(stream, update);
    case TagFormat::OggSpeex:
        return checkOggTags<TagLib::Ogg::Speex::File>(stream, update);
    default:
        return QStringLiteral("no reader for this kind");
    }
}

// The structure and the audio payload of the source, checked before anything is written.
QString checkPayloadSource(TagFormat format, const media::ByteSource &source) {
    // Any format but FLAC is read as Ogg, so no other kind may come here; both callers have turned
    // the rest away before.
    QString error;
    if (format == TagFormat::Flac ? !layout::readFlacLayout(source, &error)
                                  : !layout::readOggLayout(source, &error))
        return QStringLiteral("the source is damaged: %1").arg(error);
    return {};
}

// FLAC is judged by the bytes of its frames, Ogg by the byte count and digest from the layout
// reader, so copiedByKernel matters for FLAC only. The two FLAC offsets may differ, since a larger
// tag pushes the frames back.
QString checkPayloadCopy(TagFormat format, const media::ByteSource &source,
                         const media::ByteSource &written, bool copiedByKernel = false) {
    QString error;
    if (format == TagFormat::Flac) {
        const auto before = layout::readFlacLayout(source, &error);
        const auto after = layout::readFlacLayout(written, &error);
        if (!before || !after)
            return QStringLiteral("the written copy does not read back: %1").arg(error);
        const std::uint64_t size = before->audioEnd - before->audioOffset;
        // Frames at their old place were not moved by the tag writer: after the kernel's copy
        // they are the source's, and their ends show it.
        const bool inPlace = copiedByKernel && after->audioOffset == before->audioOffset;
        if (after->audioEnd - after->audioOffset != size ||
            !samePayload(written, after->audioOffset, source, before->audioOffset, size, inPlace))
            return QStringLiteral("the written copy's audio frames differ from the source's");
        return {};
    }
    const auto before = layout::readOggLayout(source, &error);
    const auto after = layout::readOggLayout(written, &error);
    if (!before || !after)
        return QStringLiteral("the written copy does not read back: %1").arg(error);
    if (before->audioBytes != after->audioBytes || before->audioDigest != after->audioDigest)
        return QStringLiteral("the written copy's audio pages differ from the source's");
    return {};
}

// An ASF file keeps its title, author, copyright and description in the content description,
// and some writers (ffmpeg) repeat them as attributes under their own names ("title",
// "copyright", "date" for WM/Year ...), which other readers show over the content description.
// An edited field takes those repeats with it, so that no reader shows the old value.
void dropAsfRepeats(TagLib::File *file, const TagUpdate &update) {
    // The cast gives null for a file of another kind, so updateOther can call this without asking
    // first.
    auto *asf = dynamic_cast<TagLib::ASF::File *>(file);
    if (!asf || !asf->tag())
        return;
    struct Repeats {
        const char *property;
        std::array<const char *, 2> names; // lower case; unused slots are null
    };
    static constexpr Repeats kRepeats[] = {
        {"TITLE", {"title", nullptr}},
        {"ARTIST", {"author", "artist"}},
        {"COPYRIGHT", {"copyright", nullptr}},
        {"COMMENT", {"comment", "description"}},
        {"DATE", {"date", "year"}},
    };
    // The content description is no attribute: every name here is a repeat, except WM/Year,
    // which TagLib itself writes for DATE.
    QStringList doomed;
    // Names are only collected here, as removeItem changes the map being walked. Editing TITLE
    // marks an attribute "title" in any mix of capitals, and removing TITLE, an entry with an
    // empty value, marks it too.
    for (const auto &[name, attributes] : asf->tag()->attributeListMap()) {
        const QString shown = fromTag(name);
        if (shown == u"WM/Year")
            continue;
        for (const TagEntryEdit &entry : update.entries)
            for (const Repeats &r : kRepeats)
                if (entry.property == QLatin1String(r.property))
                    for (const char *repeat : r.names)
                        if (repeat &&
                            shown.compare(QLatin1String(repeat), Qt::CaseInsensitive) == 0)
                            doomed << shown;
    }
    for (const QString &name : doomed)
        asf->tag()->removeItem(toTag(name));
}

void clearAsf(TagLib::ASF::Tag *tag) {
    // The keys are copied first, because the loop below empties the map they come from.
    std::vector<TagLib::String> keys;
    for (const auto &[key, attributes] : tag->attributeListMap())
        keys.push_back(key);
    for (const TagLib::String &key : keys)
        tag->removeItem(key);
    tag->setTitle(TagLib::String());
    tag->setArtist(TagLib::String());
    tag->setCopyright(TagLib::String());
    tag->setComment(TagLib::String());
    tag->setRating(TagLib::String());
}

// What a cleared file still holds, by name; empty when it holds nothing.
QStringList leftAfterClearing(TagLib::File *file) {
    // Looks wider than the property map: unsupportedData names what TagLib found but cannot
    // express as a property, and for ASF the raw attributes are listed too.
    QStringList left;
    const TagLib::PropertyMap properties = file->properties();
    for (const auto &[key, values] : properties)
        left << fromTag(key);
    for (const TagLib::String &key : properties.unsupportedData())
        left << fromTag(key);
    if (auto *asf = dynamic_cast<TagLib::ASF::File *>(file)) {
        const TagLib::ASF::Tag *tag = asf->tag();
        for (const auto &[key, attributes] : tag->attributeListMap())
            left << fromTag(key);
        if (!tag->title().isEmpty() || !tag->artist().isEmpty() || !tag->copyright().isEmpty() ||
            !tag->comment().isEmpty() || !tag->rating().isEmpty())
            left << QStringLiteral("the content description");
    }
    // An ASF attribute can already be in the list through the property map or unsupportedData;
    // each name should appear once in the error message.
    left.removeDuplicates();
    return left;
}

// Other kinds: TagLib's own reading and writing, by the file's extension.
QString updateOther(const QString &path, const TagUpdate &update, TagUpdateOutcome &outcome) {
    // The false skips the audio properties. The file object belongs to ref and is gone when ref
    // is.
    TagLib::FileRef ref(QFile::encodeName(path).constData(), false);
    TagLib::File *file = ref.file();
    if (ref.isNull() || !file || !file->isValid())
        return QStringLiteral("not an audio file TagLib can write");
    outcome.opened = true;
    outcome.hadEntries = file->tag() && !file->tag()->isEmpty();
    if (file->readOnly())
        return QStringLiteral("the file cannot be written");
    if (update.clearAll) {
        if (auto *asf = dynamic_cast<TagLib::ASF::File *>(file)) {
            // Every attribute goes, not only those of the property map: pictures (WM/Picture),
            // WM/TrackNumber, WM/AudioSourceURL, the encoder's settings and custom items
            // (LYRICS, LABEL, MusicBrainz ids ...), and the content description's five texts.
            clearAsf(asf->tag());
            if (!file->save())
                return QStringLiteral("TagLib could not save the file");
            return {};
        }
    }
    // setProperties replaces the whole set, so an edit starts from what the file holds; an empty
    // map would drop the properties the update does not name. Clearing wants exactly that.
    TagLib::PropertyMap properties = update.clearAll ? TagLib::PropertyMap() : file->properties();
    for (const TagEntryEdit &entry : update.entries) {
        if (entry.value.isEmpty())
            properties.erase(toTag(entry.property));
        else
            properties.replace(toTag(entry.property), TagLib::StringList(toTag(entry.value)));
    }
    if (!update.clearAll)
        dropAsfRepeats(file, update);
    // setProperties gives back what the tag could not store. Only values being set are judged, so
    // an old property that is refused does not stop the edit. This and the artwork refusal return
    // before save, so the edits made in memory do not reach the file.
    const TagLib::PropertyMap refused = file->setProperties(properties);
    for (const TagEntryEdit &entry : update.entries)
        if (!entry.value.isEmpty() && refused.contains(toTag(entry.property)))
            return QStringLiteral("this file's tag cannot hold %1").arg(entry.property);
    if (update.frontCover)
        return QStringLiteral("this kind of file takes no artwork here");
    if (!file->save())
        return QStringLiteral("TagLib could not save the file");
    return {};
}

// Opens the file afresh by its name, so it sees what was written and not the objects updateOther
// edited.
QString checkOther(const QString &path, const TagUpdate &update) {
    TagLib::FileRef ref(QFile::encodeName(path).constData(), false);
    if (ref.isNull() || !ref.file()->isValid())
        return QStringLiteral("the written copy is no file TagLib reads");
    if (update.clearAll) {
        // A removal is checked too: nothing may be left of any tag.
        const QStringList left = leftAfterClearing(ref.file());
        if (!left.isEmpty())
            return QStringLiteral("the written copy still holds %1").arg(left.join(u", "));
        // leftAfterClearing sees only what TagLib shows, so for ASF the objects of the file are
        // read directly as well.
        if (dynamic_cast<TagLib::ASF::File *>(ref.file())) {
            QString error;
            const auto source = media::FileByteSource::open(path, &error);
            const auto objects = source ? layout::readAsfObjects(*source, &error) : std::nullopt;
            if (!objects)
                return QStringLiteral("the written copy does not read back: %1").arg(error);
            for (const layout::AsfObject &object : *objects)
                if (object.isXmp())
                    return QStringLiteral("the written copy still holds its XMP");
        }
        return {};
    }
    const TagLib::PropertyMap properties = ref.file()->properties();
    for (const TagEntryEdit &entry : update.entries) {
        const std::optional<QString> value = propertyValue(properties, entry.property);
        if (!update.clearAll && (entry.value.isEmpty() ? value.has_value() : value != entry.value))
            return QStringLiteral("the written copy holds \"%1\" for %2, not \"%3\"")
                .arg(value.value_or(QString()), entry.property, entry.value);
    }
    return {};
}

// The written copy reaches the disk now, or at the end of the command (see outputsync).
bool syncFile(const QString &path, QString *error) {
    return outputsync::syncOrDefer(path, error);
}

bool isAsfFile(const QString &path) {
    QFile file(path);
    // The length is given explicitly because the literal holds a zero byte, where a plain C string
    // would end. A file shorter than 16 bytes compares unequal.
    return file.open(QIODevice::ReadOnly) &&
           file.read(16) == QByteArray("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62"
                                       "\xCE\x6C",
                                       16);
}

bool isOgg(TagFormat format) {
    return format == TagFormat::OggVorbis || format == TagFormat::OggOpus ||
           format == TagFormat::OggSpeex;
}

} // namespace

// Names the format by its first bytes alone. None means undecided, and tagFormatOf then goes by
// the file name; Other is a firm answer for Ogg streams of further kinds.
std::optional<TagFormat> tagFormatOfBytes(const QByteArray &head) {
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return TagFormat::Wave;
    if (head.size() >= 12 && head.startsWith("FORM") &&
        (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC"))
        return TagFormat::Aiff;
    if (head.startsWith("fLaC"))
        return TagFormat::Flac;
    if (head.startsWith("ID3") && head.size() >= 10) {
        // FLAC behind an ID3v2 tag is rare but written by some taggers; the tag's end tells.
        return std::nullopt;
    }
    if (head.size() >= 28 && head.startsWith("OggS")) {
        // Byte 26 of an Ogg page counts its segments; a table with one byte for each follows the
        // 27-byte header, and then the first packet. With 1 segment the packet starts at byte 28,
        // with 255 at byte 282, so 290 bytes are the most this needs, within the 512 that
        // tagFormatOf reads. A packet beyond the end of the head comes out empty and gives Other.
        const int segments = quint8(head[26]);
        const QByteArray packet = head.mid(27 + segments, 8);
        if (packet.startsWith("\x01vorbis"))
            return TagFormat::OggVorbis;
        if (packet.startsWith("OpusHead"))
            return TagFormat::OggOpus;
        if (packet.startsWith("Speex   "))
            return TagFormat::OggSpeex;
        return TagFormat::Other; // Ogg FLAC and the rest go through TagLib's own choice
    }
    return std::nullopt;
}

// The bytes decide first. A suffix never makes a file WAV, AIFF, FLAC or Ogg, it only exposes a
// wrong name: a .wav with FLAC bytes is taken as FLAC, a .wav with unknown bytes is refused, and
// an .mp3 with unknown bytes is Other.
std::optional<TagFormat> tagFormatOf(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray head = file.read(512);
    if (head.startsWith("ID3") && head.size() >= 10) {
        // An ID3v2 size keeps seven bits in each of four bytes and leaves out the ten-byte header.
        // Bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the tag ends at 267, or at 277 if flag 0x10
        // in byte 5 announces a footer of ten more bytes.
        const auto b = [&](int i) { return qint64(quint8(head[i]) & 0x7f); };
        const qint64 end =
            10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9)) + ((quint8(head[5]) & 0x10) ? 10 : 0);
        // If FLAC does not follow the tag, tagFormatOfBytes gives none for a head that starts with
        // ID3, and the suffix decides.
        if (file.seek(end) && file.read(4) == "fLaC")
            return TagFormat::Flac;
    }
    if (const auto format = tagFormatOfBytes(head))
        return format;
    const QString suffix = QFileInfo(path).suffix().toLower();
    const char *named = nullptr;
    if (suffix == u"wav" || suffix == u"wave")
        named = "WAV";
    else if (suffix == u"aif" || suffix == u"aiff" || suffix == u"aifc")
        named = "AIFF";
    else if (suffix == u"flac")
        named = "FLAC";
    else if (suffix == u"ogg" || suffix == u"opus" || suffix == u"spx")
        named = "Ogg";
    if (named) {
        if (error)
            *error = QStringLiteral("%1 is named .%2 but its bytes are no %3 file")
                         .arg(QFileInfo(path).fileName(), suffix, QLatin1String(named));
        return std::nullopt;
    }
    return TagFormat::Other;
}

// Tells which of two contracts updateTags follows. For these formats it creates the target from
// the source; for the rest the target must already be a copy of the source, which is edited in
// place.
bool rewritesWholeFile(TagFormat format) {
    return format == TagFormat::Wave || format == TagFormat::Aiff;
}

// For WAV and AIFF, source and target must be different files, as opening the target empties it
// while the source is still to be read. saved becomes true only after the read-back check found
// nothing wrong. After an error the target may be left changed or incomplete; nothing here
// restores or deletes it.
TagUpdateOutcome updateTags(const QString &source, const QString &target, TagFormat format,
                            const TagUpdate &update, bool targetCopiedByKernel) {
    TagUpdateOutcome outcome;
    QString error;
    const std::unique_ptr<media::FileByteSource> input =
        media::FileByteSource::open(source, &error);
    if (!input) {
        outcome.error = error;
        return outcome;
    }
    if (rewritesWholeFile(format)) {
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            outcome.error = QStringLiteral("%1: %2").arg(target, out.errorString());
            return outcome;
        }
        const bool written = rewriteChunks(*input, out, update, outcome);
        // What Qt still buffers has to reach the system before syncFile can do its work, and the
        // file is closed before it is read back. If rewriteChunks failed, it has already filled
        // the error.
        const bool flushed = written && out.flush();
        out.close();
        if (!written)
            return outcome;
        if (!flushed || !syncFile(target, &error)) {
            outcome.error =
                flushed ? error : QStringLiteral("writing failed: %1").arg(out.errorString());
            return outcome;
        }
        const auto readBack = media::FileByteSource::open(target, &error);
        if (!readBack) {
            outcome.error = error;
            return outcome;
        }
        // Takes the flag writeChunkFile set for this copy. The targetCopiedByKernel parameter
        // speaks of a copy made before the call and has no say on this route.
        outcome.error = checkChunks(*input, *readBack, update, outcome.audioCopiedByKernel);
        outcome.saved = outcome.error.isEmpty();
        return outcome;
    }
    if (format == TagFormat::Other) {
        // Changes the target alone and does not compare it with the source. The order matters:
        // TagLib saves, then the XMP is cut out, then the file is synced and checked, as
        // checkOther refuses a cleared ASF file that still has XMP.
        outcome.error = updateOther(target, update, outcome);
        // The XMP object of an ASF file lies outside TagLib's tag: a removal takes it out here.
        if (outcome.error.isEmpty() && update.clearAll && isAsfFile(target) &&
            !layout::dropAsfXmp(target, &error))
            outcome.error = error;
        if (outcome.error.isEmpty() && !syncFile(target, &outcome.error))
            return outcome;
        if (outcome.error.isEmpty())
            outcome.error = checkOther(target, update);
        outcome.saved = outcome.error.isEmpty();
        return outcome;
    }
    outcome.error = checkPayloadSource(format, *input);
    if (!outcome.error.isEmpty())
        return outcome;
    const QByteArray name = QFile::encodeName(target);
    {
        // The inner block ends the stream's life, and so closes the file, before the sync and the
        // read-back.
        TagLib::FileStream stream(name.constData());
        if (!stream.isOpen() || stream.readOnly()) {
            outcome.error = QStringLiteral("%1 cannot be opened for writing").arg(target);
            return outcome;
        }
        outcome.error = updateTagLibStream(format, &stream, update, outcome);
    }
    if (!outcome.error.isEmpty() || !syncFile(target, &outcome.error))
        return outcome;
    const auto readBack = media::FileByteSource::open(target, &error);
    if (!readBack) {
        outcome.error = error;
        return outcome;
    }
    // Audio first, then tags: TagLib reads the copy again only if the audio matched.
    outcome.error = checkPayloadCopy(format, *input, *readBack, targetCopiedByKernel);
    if (outcome.error.isEmpty()) {
        // The true opens the file for reading only, so this check cannot change what it judges.
        TagLib::FileStream stream(name.constData(), true);
        outcome.error = checkTagLibStream(format, &stream, update);
    }
    outcome.saved = outcome.error.isEmpty();
    return outcome;
}

// Makes the same edits and checks on bytes, without files or syncing. The error pointer must not
// be null, for it is written on each route; on success it ends up empty. The new bytes are
// returned only if the checks passed.
std::optional<QByteArray> updateTagsInMemory(const QByteArray &bytes, TagFormat format,
                                             const TagUpdate &update, QString *error) {
    TagUpdateOutcome outcome;
    const media::MemoryByteSource input(bytes.constData(), std::uint64_t(bytes.size()));
    QByteArray result;
    if (rewritesWholeFile(format)) {
        QBuffer out(&result);
        out.open(QIODevice::WriteOnly);
        if (!rewriteChunks(input, out, update, outcome)) {
            *error = outcome.error;
            return std::nullopt;
        }
        out.close();
        // No kernel flag is passed on, so checkChunks compares every byte of the sample data.
        const media::MemoryByteSource written(result.constData(), std::uint64_t(result.size()));
        *error = checkChunks(input, written, update);
    } else if (format == TagFormat::Flac || isOgg(format)) {
        *error = checkPayloadSource(format, input);
        if (!error->isEmpty())
            return std::nullopt;
        // TagLib edits a copy of the bytes, so input still shows the original when the two are
        // compared below.
        TagLib::ByteVectorStream stream(toVector(bytes));
        *error = updateTagLibStream(format, &stream, update, outcome);
        if (!error->isEmpty())
            return std::nullopt;
        result = fromVector(*stream.data());
        const media::MemoryByteSource written(result.constData(), std::uint64_t(result.size()));
        *error = checkPayloadCopy(format, input, written);
        if (error->isEmpty()) {
            // A new stream over the finished bytes makes the check parse them from the start,
            // apart from the stream that was edited.
            TagLib::ByteVectorStream again(toVector(result));
            *error = checkTagLibStream(format, &again, update);
        }
    } else {
        *error = QStringLiteral("only WAV, AIFF, FLAC and Ogg are edited in memory");
    }
    if (!error->isEmpty())
        return std::nullopt;
    return result;
}

} // namespace audio
