/*
 * Turns an audio file's tags into one dictionary of text entries, with artwork, ID3v2 tag size
 * and, for FLAC, stream facts. AudioFile::open picks a reader by the file name's suffix, and the
 * reader returns a Contents that the AudioFile takes over. Where a file holds several tag
 * containers, the order of merging matters: a later container overwrites the entries it shares
 * with an earlier one, and addYear runs after them so that a stated year wins over a derived one.
 * Text and pictures are copied out of TagLib's objects, which live no longer than the reader's
 * local file object.
 */
#include "platform/audio/AudioFile.h"

#include "platform/audio/AudioLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <array>

namespace audio {
namespace {

// Without the NUL padding some writers leave at the end of a text, and without blanks.
QString toQString(const TagLib::String &text) {
    // The text crosses over as UTF-8. The NULs go first because trimmed() does not count them as
    // blanks: "Rock " followed by two NULs becomes "Rock " and then "Rock".
    QString value = QString::fromStdString(text.to8Bit(true));
    while (!value.isEmpty() && value.back() == QChar(0))
        value.chop(1);
    return value.trimmed();
}

QByteArray toBytes(const TagLib::ByteVector &bytes) {
    // Makes a deep copy, so the bytes stay valid after the TagLib file that owns the picture is
    // closed.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// TagLib's unified property names and the info dictionary entries they fill.
struct PropertyEntry {
    const char *property;
    const char *entry;
};
// Two properties may fill the same entry, and the order of the rows then decides which one wins in
// addProperties.
constexpr PropertyEntry kProperties[] = {
    {"ALBUM", InfoKey::Album},
    {"ARTIST", InfoKey::Artist},
    {"TITLE", InfoKey::Title},
    {"SUBTITLE", InfoKey::Subtitle},
    {"TRACKNUMBER", InfoKey::TrackNumber},
    {"ALBUMARTIST", InfoKey::AlbumArtist},
    {"DATE", InfoKey::RecordedDate},
    {"YEAR", InfoKey::Year},
    {"COPYRIGHT", InfoKey::Copyright},
    {"COMPOSER", InfoKey::Composer},
    {"COMMENT", InfoKey::Comments},
    {"DESCRIPTION", InfoKey::Comments},
    {"LYRICIST", InfoKey::Lyricist},
    {"GENRE", InfoKey::Genre},
    {"DISCNUMBER", InfoKey::DiscNumber},
    {"LABEL", InfoKey::Publisher}, // TagLib's name for ID3's TPUB and the Vorbis LABEL
};

// RIFF INFO list fields (Multimedia Programming Interface and Data Specifications 1.0, and
// the IPRT/ITRK/IMUS fields later writers added) and the entries they fill.
struct InfoField {
    const char *id;
    const char *entry;
};
constexpr InfoField kInfoFields[] = {
    {"IPRD", InfoKey::Album},       {"IART", InfoKey::Artist},      {"INAM", InfoKey::Title},
    {"IPRT", InfoKey::TrackNumber}, {"ITRK", InfoKey::TrackNumber}, {"ICRD", InfoKey::RecordedDate},
    {"ICOP", InfoKey::Copyright},   {"IMUS", InfoKey::Composer},    {"ICMT", InfoKey::Comments},
    {"IGNR", InfoKey::Genre},
};

// Merges one tag container into the dictionary. Only the first value of a property is used, and it
// replaces what an earlier call put there, so callers add the preferred container last. A
// DESCRIPTION is the exception: it gives way to a comment already present, even one from an
// earlier container.
void addProperties(InfoDictionary &info, const TagLib::PropertyMap &properties) {
    for (const PropertyEntry &p : kProperties) {
        const auto found = properties.find(TagLib::String(p.property));
        if (found == properties.end() || found->second.isEmpty())
            continue;
        const QString value = toQString(found->second.front());
        // COMMENT comes before DESCRIPTION in the table; a file with both keeps its comment.
        const bool laterComment = qstrcmp(p.property, "DESCRIPTION") == 0 &&
                                  info.contains(QLatin1String(InfoKey::Comments));
        // An empty text is not inserted, so it neither creates a blank entry nor wipes out a value
        // from another container.
        if (!value.isEmpty() && !laterComment)
            info.insert(QLatin1String(p.entry), value);
    }
}

void addInfoChunk(InfoDictionary &info, const TagLib::RIFF::Info::Tag *tag) {
    // The caller passes null when the file has no INFO list, and the dictionary then stays as it
    // is.
    if (!tag)
        return;
    // IPRT and ITRK both fill the track number; when a file has both, the later row, ITRK, wins. A
    // field without text leaves the entry alone.
    for (const InfoField &f : kInfoFields) {
        const QString value = toQString(tag->fieldText(TagLib::ByteVector(f.id, 4)));
        if (!value.isEmpty())
            info.insert(QLatin1String(f.entry), value);
    }
}

// The year of a recording date, as the desktop's service derives it.
void addYear(InfoDictionary &info) {
    // Only four digits at the very start count: "2019-05-04" gives "2019", while "May 2019" gives
    // no year.
    static const QRegularExpression leadingYear(QStringLiteral("^([0-9]{4})"));
    // A year the tags state themselves is kept, whatever the recording date says.
    if (info.contains(QLatin1String(InfoKey::Year)))
        return;
    // Without a recording date value() returns an empty string, which does not match, so no year
    // is added.
    const QRegularExpressionMatch m =
        leadingYear.match(info.value(QLatin1String(InfoKey::RecordedDate)));
    if (m.hasMatch())
        info.insert(QLatin1String(InfoKey::Year), m.captured(1));
}

// Picks the artwork among the ID3v2 pictures. A front cover ends the search at once; otherwise the
// first picture with data is returned, so "back, front" gives the front and "back, artist" gives
// the back.
std::optional<QByteArray> id3Picture(TagLib::ID3v2::Tag *tag) {
    if (!tag)
        return std::nullopt;
    const TagLib::ID3v2::FrameList frames = tag->frameListMap()["APIC"];
    std::optional<QByteArray> first;
    for (const TagLib::ID3v2::Frame *frame : frames) {
        // The cast gives null for a frame that TagLib holds as some other class, and such a frame
        // is passed over.
        const auto *picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(frame);
        if (!picture || picture->picture().isEmpty())
            continue;
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            return toBytes(picture->picture());
        if (!first)
            first = toBytes(picture->picture());
    }
    return first;
}

// Makes the same choice as id3Picture for the picture type that FLAC files and Xiph comments
// share; readFlac and readOgg both use it.
std::optional<QByteArray> flacPicture(const TagLib::List<TagLib::FLAC::Picture *> &pictures) {
    std::optional<QByteArray> first;
    for (const TagLib::FLAC::Picture *picture : pictures) {
        if (!picture || picture->data().isEmpty())
            continue;
        if (picture->type() == TagLib::FLAC::Picture::FrontCover)
            return toBytes(picture->data());
        if (!first)
            first = toBytes(picture->data());
    }
    return first;
}

// The flag is asked for separately because TagLib can hand out a tag object for a file that has no
// such tag. The size counts the tag's header as well as its frames.
std::optional<qint64> id3Size(TagLib::ID3v2::Tag *tag, bool present) {
    if (!present || !tag || !tag->header())
        return std::nullopt;
    return static_cast<qint64>(tag->header()->completeTagSize());
}

std::optional<AudioFile::StreamFacts> flacStreamFacts(const QString &path) {
    // The facts come from a second, separate pass over the file through the layout reader, since
    // TagLib was told not to read audio properties.
    const auto source = media::FileByteSource::open(path, nullptr);
    const auto flac = source ? layout::readFlacLayout(*source, nullptr) : std::nullopt;
    // A rate of 0 would make the facts useless, so none are reported.
    if (!flac || flac->sampleRate == 0)
        return std::nullopt;
    AudioFile::StreamFacts facts;
    facts.sampleRate = flac->sampleRate;
    facts.channels = flac->channels;
    // Average bit rate of the frames, rounded to the nearest whole number: 1,000,000 bytes at
    // 44100 Hz with 441,000 samples last 10 seconds and give 800,000 bits per second. A stream
    // that states 0 samples keeps the rate 0, which also avoids dividing by zero.
    if (flac->totalSamples > 0)
        facts.bitRate = qint64(double(flac->audioEnd - flac->audioOffset) * 8.0 * flac->sampleRate /
                                   double(flac->totalSamples) +
                               0.5);
    return facts;
}

QString lowerSuffix(const QString &path) {
    return QFileInfo(path).suffix().toLower();
}

std::optional<AudioFile::Contents> readWav(const QByteArray &name) {
    // The second argument turns off the reading of audio properties; only tags are needed here.
    TagLib::RIFF::WAV::File file(name.constData(), false);
    if (!file.isValid())
        return std::nullopt;
    AudioFile::Contents contents;
    InfoDictionary info;
    // The INFO list goes in first and the ID3v2 tag second, so the ID3v2 text wins where both have
    // an entry and INFO fills the gaps.
    addInfoChunk(info, file.hasInfoTag() ? file.InfoTag() : nullptr);
    if (file.hasID3v2Tag())
        addProperties(info, file.ID3v2Tag()->properties());
    addYear(info);
    contents.info = info;
    contents.id3TagSize = id3Size(file.ID3v2Tag(), file.hasID3v2Tag());
    contents.artwork = file.hasID3v2Tag() ? id3Picture(file.ID3v2Tag()) : std::nullopt;
    return contents;
}

std::optional<AudioFile::Contents> readFlac(const QByteArray &name) {
    TagLib::FLAC::File file(name.constData(), false);
    if (!file.isValid())
        return std::nullopt;
    AudioFile::Contents contents;
    InfoDictionary info;
    // The ID3v2 tag is only a fallback here: the Vorbis comments are added after it and overwrite
    // the entries both have.
    if (file.hasID3v2Tag())
        addProperties(info, file.ID3v2Tag()->properties());
    if (file.hasXiphComment())
        addProperties(info, file.xiphComment()->properties());
    // A FLAC file's publisher is not one of its fields (the save does not write it): a LABEL
    // there is not shown as one.
    info.remove(QLatin1String(InfoKey::Publisher));
    addYear(info);
    contents.info = info;
    contents.id3TagSize = id3Size(file.ID3v2Tag(), file.hasID3v2Tag());
    contents.artwork = flacPicture(file.pictureList());
    // The file's own picture blocks come first; a picture from the ID3v2 tag is used only when
    // they give none.
    if (!contents.artwork && file.hasID3v2Tag())
        contents.artwork = id3Picture(file.ID3v2Tag());
    // The name is decoded again because the layout reader opens files by QString, while TagLib
    // needed the encoded bytes.
    contents.streamFacts = flacStreamFacts(QFile::decodeName(name));
    return contents;
}

std::optional<AudioFile::Contents> readAiff(const QByteArray &name) {
    TagLib::RIFF::AIFF::File file(name.constData(), false);
    if (!file.isValid())
        return std::nullopt;
    AudioFile::Contents contents;
    InfoDictionary info;
    if (file.hasID3v2Tag())
        addProperties(info, file.tag()->properties());
    addYear(info);
    contents.info = info;
    contents.id3TagSize = id3Size(file.tag(), file.hasID3v2Tag());
    contents.artwork = file.hasID3v2Tag() ? id3Picture(file.tag()) : std::nullopt;
    return contents;
}

// Serves Vorbis and Opus alike, since tag() yields a Xiph comment for either file class. The ID3v2
// size and the stream facts stay unset.
template <typename OggFile> std::optional<AudioFile::Contents> readOgg(const QByteArray &name) {
    OggFile file(name.constData(), false);
    if (!file.isValid())
        return std::nullopt;
    AudioFile::Contents contents;
    InfoDictionary info;
    // Without a comment the dictionary is empty but present, which differs from a file that cannot
    // be read.
    if (TagLib::Ogg::XiphComment *comment = file.tag()) {
        addProperties(info, comment->properties());
        contents.artwork = flacPicture(comment->pictureList());
    }
    addYear(info);
    contents.info = info;
    return contents;
}

// WMA: the ASF tag's properties by TagLib's names. Its DATE is WM/Year, the release year: no
// recording date is kept there.
std::optional<AudioFile::Contents> readAsf(const QByteArray &name) {
    TagLib::ASF::File file(name.constData(), false);
    if (!file.isValid() || !file.tag())
        return std::nullopt;
    AudioFile::Contents contents;
    InfoDictionary info;
    addProperties(info, file.tag()->properties());
    // take() removes the recording date and its text becomes the year, replacing one already
    // there. The year is not cut to four digits here, as addYear is not called.
    if (const QString year = info.take(QLatin1String(InfoKey::RecordedDate)); !year.isEmpty())
        info.insert(QLatin1String(InfoKey::Year), year);
    const TagLib::ASF::AttributeListMap &attributes = file.tag()->attributeListMap();
    // Some writers (ffmpeg) keep the content description's fields, and the year, as attributes
    // of their own names instead ("title", "Description", "date"): read where the tag has none.
    struct Repeat {
        const char *entry;
        std::array<const char *, 2> names; // unused slots are null
    };
    static constexpr Repeat kRepeats[] = {
        {InfoKey::Title, {"title", nullptr}},
        {InfoKey::Artist, {"author", "artist"}},
        {InfoKey::Copyright, {"copyright", nullptr}},
        {InfoKey::Comments, {"description", "comment"}},
        {InfoKey::Year, {"date", "year"}},
    };
    // Each row fills a gap only, so an entry found among the tag's properties is never replaced.
    for (const Repeat &r : kRepeats) {
        if (info.contains(QLatin1String(r.entry)))
            continue;
        // All attributes are walked, not looked up, because the names are compared without regard
        // to case and the map's own lookup is exact.
        for (const auto &[name, values] : attributes) {
            const QString shown = QString::fromStdString(name.to8Bit(true));
            const bool named = std::any_of(r.names.begin(), r.names.end(), [&](const char *n) {
                return n && shown.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
            });
            // Only text attributes count; one of another type with a matching name is passed over.
            // An empty text does not end the search, so an empty "artist" still lets a filled
            // "author" supply the entry.
            if (named && !values.isEmpty() &&
                values.front().type() == TagLib::ASF::Attribute::UnicodeType)
                if (const QString text = toQString(values.front().toString()); !text.isEmpty()) {
                    info.insert(QLatin1String(r.entry), text);
                    break;
                }
        }
    }
    contents.info = info;
    if (attributes.contains("WM/Picture")) {
        for (const TagLib::ASF::Attribute &attribute : attributes["WM/Picture"]) {
            const TagLib::ASF::Picture picture = attribute.toPicture();
            if (!picture.isValid() || picture.picture().isEmpty())
                continue;
            // The first usable picture is kept for now, a front cover replaces it, and the break
            // below then stops any later one from taking its place.
            if (!contents.artwork || picture.type() == TagLib::ASF::Picture::FrontCover)
                contents.artwork = toBytes(picture.picture());
            if (picture.type() == TagLib::ASF::Picture::FrontCover)
                break;
        }
    }
    return contents;
}

// Sun/NeXT audio: a header (".snd", offset, size, encoding, rate, channels) and an optional
// annotation that carries no agreed fields.
std::optional<AudioFile::Contents> readAu(const QString &path) {
    QFile file(path);
    // Only the four magic bytes are checked. The dictionary set below is empty, not absent, so
    // callers see a readable file without entries.
    if (!file.open(QIODevice::ReadOnly) || file.read(4) != QByteArrayLiteral(".snd"))
        return std::nullopt;
    AudioFile::Contents contents;
    contents.info = InfoDictionary();
    return contents;
}

} // namespace

AudioFile::AudioFile(Contents contents)
    : id3TagSize_(contents.id3TagSize), info_(std::move(contents.info)),
      artwork_(std::move(contents.artwork)), streamFacts_(contents.streamFacts) {}

std::unique_ptr<AudioFile> AudioFile::open(const QString &path, QString *error) {
    const QFileInfo fileInfo(path);
    // Checked up front so that a missing or unreadable file gets its own message, apart from a
    // file of the wrong kind.
    if (!fileInfo.isFile() || !fileInfo.isReadable()) {
        if (error)
            *error = QStringLiteral("cannot open %1").arg(path);
        return nullptr;
    }
    const QByteArray name = QFile::encodeName(path);
    const QString suffix = lowerSuffix(path);
    std::optional<Contents> contents;
    // The suffix alone decides the reader and the contents are not probed: a FLAC file named
    // "song.wav" goes to the WAV reader. Upper case is no obstacle, as the suffix was lowered.
    if (suffix == u"wav" || suffix == u"wave")
        contents = readWav(name);
    else if (suffix == u"flac")
        contents = readFlac(name);
    else if (suffix == u"aif" || suffix == u"aiff" || suffix == u"aifc")
        contents = readAiff(name);
    else if (suffix == u"ogg" || suffix == u"oga")
        contents = readOgg<TagLib::Ogg::Vorbis::File>(name);
    else if (suffix == u"opus")
        contents = readOgg<TagLib::Ogg::Opus::File>(name);
    else if (suffix == u"au" || suffix == u"snd")
        contents = readAu(path);
    else if (suffix == u"wma")
        contents = readAsf(name);
    // Reached both when no reader fits the suffix and when the reader refused the file, so the two
    // share one message.
    if (!contents) {
        if (error)
            *error = QStringLiteral("%1 is no audio file that can be read").arg(path);
        return nullptr;
    }
    return std::make_unique<AudioFile>(std::move(*contents));
}

} // namespace audio
