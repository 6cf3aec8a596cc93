// Every field of the field table that a container's row says it holds, saved alone into a copy
// of a file tagged in every field: listing the copy shows the new value under that field and
// every other field as it was, and an independent reader (mutagen, or exiftool for the video
// items) finds the value where that format's convention keeps it.

#include "core/MetadataField.h"
#include "metadata/Containers.h"
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using metadata::Container;
using metadata::MetadataField;

namespace {

using F = MetadataField;

const QString kPython = QStringLiteral("/usr/bin/python3");

// One file per row of the container registry, of a kind that row takes (two for the rows that
// take several kinds).
struct Sample {
    const char *row;
    const char *file;
};
constexpr Sample kSamples[] = {
    {"mp3", "s.mp3"}, {"m4a", "s.m4a"},   {"flac", "s.flac"}, {"wav", "s.wav"}, {"aiff", "s.aiff"},
    {"au", "s.au"},   {"ogg", "s.ogg"},   {"ogg", "s.opus"},  {"wma", "s.wma"}, {"other", "s.caf"},
    {"mxf", "s.mxf"}, {"video", "s.mp4"}, {"video", "s.mov"},
};

// The text every file starts with in a field, and the distinct one the save writes. Fields that
// share a place in some container (ID3's TPE2 holds the album artist and the band) start alike.
struct Value {
    MetadataField field;
    const char *base;
    const char *edited;
};
const Value kValues[] = {
    {F::Title, "Base title", "Tïtle ☆ neu"},
    {F::Subtitle, "Base subtitle", "Sübtitle ☆"},
    {F::Artist, "Base artist", "Ärtist ☆"},
    {F::Album, "Base album", "Albüm ☆"},
    {F::AlbumArtist, "Base album artist", "Älbum Ärtist ☆"},
    {F::Track, "1/2", "7/9"},
    {F::DiscNumber, "1/2", "2/3"},
    {F::Genre, "Base genre", "Musique ☆"},
    {F::Composer, "Base composer", "Cömposer ☆"},
    {F::Director, "Base director", "Dïrector ☆"},
    {F::Actor, "Base actor", "Äctor ☆"},
    {F::Producer, "Base producer", "Pröducer ☆"},
    {F::RecordingDate, "2001:01:01 01:01:01", "2011:02:03 04:05:06"},
    {F::ReleaseYear, "1970", "1987"},
    {F::Publisher, "Base publisher", "Püblisher ☆"},
    {F::Copyright, "Base copyright", "© Cöpyright ☆"},
    {F::Keywords, "base,keywords", "kéy,wörds"},
    {F::Description, "Base description", "Déscription ☆"},
    {F::Band, "Base album artist", "Bänd ☆"},
    {F::Comments, "Base comments", "Cömments ☆"},
    {F::Lyrics, "Base lyricist", "Lÿricist ☆"},
    {F::Latitude, "1.5", "12.5"},
    {F::Longitude, "2.5", "-45.25"},
    {F::Altitude, "3", "100"},
};

const Value *valueOf(MetadataField field) {
    for (const Value &v : kValues)
        if (v.field == field)
            return &v;
    return nullptr;
}

bool isPosition(MetadataField field) {
    return field == F::Latitude || field == F::Longitude || field == F::Altitude;
}

// Where an independent reader finds each field a sample holds: field_places.py's place names
// (ID3 frames, "ID3 " ones in a WAV or AIFF chunk, "INFO " RIFF fields, "AIFF " text chunks,
// MPEG-4 atoms, Vorbis comment names), "exif:" exiftool's group and tag. The AIFF sample, as
// ffmpeg makes it, has an ID3 chunk and no text chunks: every field goes into the ID3 chunk.
struct Place {
    const char *file;
    MetadataField field;
    const char *place;
};
const Place kPlaces[] = {
    {"s.mp3", F::Title, "TIT2"},
    {"s.mp3", F::Subtitle, "TIT3"},
    {"s.mp3", F::Artist, "TPE1"},
    {"s.mp3", F::Album, "TALB"},
    {"s.mp3", F::AlbumArtist, "TPE2"},
    {"s.mp3", F::Track, "TRCK"},
    {"s.mp3", F::DiscNumber, "TPOS"},
    {"s.mp3", F::Genre, "TCON"},
    {"s.mp3", F::Composer, "TCOM"},
    {"s.mp3", F::RecordingDate, "TRDA"},
    {"s.mp3", F::ReleaseYear, "TYER"},
    {"s.mp3", F::Publisher, "TPUB"},
    {"s.mp3", F::Copyright, "TCOP"},
    {"s.mp3", F::Band, "TPE2"},
    {"s.mp3", F::Comments, "COMM"},
    {"s.mp3", F::Lyrics, "TEXT"},

    {"s.m4a", F::Title, "\u00a9nam"},
    {"s.m4a", F::Subtitle, "\u00a9st3"},
    {"s.m4a", F::Artist, "\u00a9ART"},
    {"s.m4a", F::Album, "\u00a9alb"},
    {"s.m4a", F::AlbumArtist, "aART"},
    {"s.m4a", F::Track, "trkn"},
    {"s.m4a", F::DiscNumber, "disk"},
    {"s.m4a", F::Genre, "\u00a9gen"},
    {"s.m4a", F::Composer, "\u00a9wrt"},
    {"s.m4a", F::RecordingDate, "----:com.apple.iTunes:RECORDINGDATE"},
    {"s.m4a", F::ReleaseYear, "\u00a9day"},
    {"s.m4a", F::Publisher, "\u00a9pub"},
    {"s.m4a", F::Copyright, "cprt"},
    {"s.m4a", F::Comments, "\u00a9cmt"},
    {"s.m4a", F::Lyrics, "\u00a9lyr"},

    {"s.flac", F::Title, "TITLE"},
    {"s.flac", F::Subtitle, "SUBTITLE"},
    {"s.flac", F::Artist, "ARTIST"},
    {"s.flac", F::Album, "ALBUM"},
    {"s.flac", F::AlbumArtist, "ALBUMARTIST"},
    {"s.flac", F::Track, "TRACKNUMBER"},
    {"s.flac", F::DiscNumber, "DISCNUMBER"},
    {"s.flac", F::Genre, "GENRE"},
    {"s.flac", F::Composer, "COMPOSER"},
    {"s.flac", F::RecordingDate, "DATE"},
    {"s.flac", F::ReleaseYear, "YEAR"},
    {"s.flac", F::Copyright, "COPYRIGHT"},
    {"s.flac", F::Comments, "COMMENT"},
    {"s.flac", F::Lyrics, "LYRICIST"},

    {"s.wav", F::Title, "INFO INAM"},
    {"s.wav", F::Subtitle, "ID3 TIT3"},
    {"s.wav", F::Artist, "INFO IART"},
    {"s.wav", F::Album, "INFO IPRD"},
    {"s.wav", F::AlbumArtist, "ID3 TPE2"},
    {"s.wav", F::Track, "INFO IPRT"},
    {"s.wav", F::DiscNumber, "ID3 TPOS"},
    {"s.wav", F::Genre, "INFO IGNR"},
    {"s.wav", F::Composer, "INFO IMUS"},
    {"s.wav", F::RecordingDate, "INFO ICRD"},
    {"s.wav", F::ReleaseYear, "ID3 TXXX:YEAR"},
    {"s.wav", F::Publisher, "ID3 TPUB"},
    {"s.wav", F::Copyright, "INFO ICOP"},
    {"s.wav", F::Band, "ID3 TPE2"},
    {"s.wav", F::Comments, "INFO ICMT"},
    {"s.wav", F::Lyrics, "ID3 TEXT"},

    {"s.aiff", F::Title, "ID3 TIT2"},
    {"s.aiff", F::Subtitle, "ID3 TIT3"},
    {"s.aiff", F::Artist, "ID3 TPE1"},
    {"s.aiff", F::Album, "ID3 TALB"},
    {"s.aiff", F::AlbumArtist, "ID3 TPE2"},
    {"s.aiff", F::Track, "ID3 TRCK"},
    {"s.aiff", F::DiscNumber, "ID3 TPOS"},
    {"s.aiff", F::Genre, "ID3 TCON"},
    {"s.aiff", F::Composer, "ID3 TCOM"},
    {"s.aiff", F::RecordingDate, "ID3 TDRC"},
    {"s.aiff", F::ReleaseYear, "ID3 TXXX:YEAR"},
    {"s.aiff", F::Publisher, "ID3 TPUB"},
    {"s.aiff", F::Copyright, "ID3 TCOP"},
    {"s.aiff", F::Band, "ID3 TPE2"},
    {"s.aiff", F::Comments, "ID3 COMM"},
    {"s.aiff", F::Lyrics, "ID3 TEXT"},

    {"s.mp4", F::Title, "exif:ItemList:Title"},
    {"s.mp4", F::Artist, "exif:ItemList:Artist"},
    {"s.mp4", F::Album, "exif:ItemList:Album"},
    {"s.mp4", F::Director, "exif:Keys:Director"},
    {"s.mp4", F::Actor, "exif:Keys:Performer"},
    {"s.mp4", F::Producer, "exif:Keys:Producer"},
    {"s.mp4", F::RecordingDate, "exif:UserData:DateTimeOriginal"},
    {"s.mp4", F::Publisher, "exif:ItemList:Publisher"},
    {"s.mp4", F::Copyright, "exif:ItemList:Copyright"},
    {"s.mp4", F::Keywords, "exif:Keys:Keywords"},
    {"s.mp4", F::Description, "exif:ItemList:Description"},
    {"s.mp4", F::Genre, "exif:ItemList:Genre"},
    {"s.mp4", F::Latitude, "exif:UserData:LocationInformation"},
    {"s.mp4", F::Longitude, "exif:UserData:LocationInformation"},
    {"s.mp4", F::Altitude, "exif:UserData:LocationInformation"},
};

// mutagen's names of the ASF attributes: the content description's "Title", "Author",
// "Copyright" and "Description", and the WM/ attributes (WM/Year the release year).
const Place kWmaPlaces[] = {
    {"s.wma", F::Title, "Title"},
    {"s.wma", F::Subtitle, "WM/SubTitle"},
    {"s.wma", F::Artist, "Author"},
    {"s.wma", F::Album, "WM/AlbumTitle"},
    {"s.wma", F::AlbumArtist, "WM/AlbumArtist"},
    {"s.wma", F::Track, "WM/TrackNumber"},
    {"s.wma", F::DiscNumber, "WM/PartOfSet"},
    {"s.wma", F::Genre, "WM/Genre"},
    {"s.wma", F::Composer, "WM/Composer"},
    {"s.wma", F::ReleaseYear, "WM/Year"},
    {"s.wma", F::Publisher, "WM/Publisher"},
    {"s.wma", F::Copyright, "Copyright"},
    {"s.wma", F::Comments, "Description"},
    {"s.wma", F::Lyrics, "WM/Writer"},
};

// The Ogg kinds keep the Vorbis comment names of FLAC, and a MOV the items of an MP4; the
// publisher and the band (beside the album artist, as in ID3) have names there too.
QList<Place> allPlaces() {
    QList<Place> places(std::begin(kPlaces), std::end(kPlaces));
    for (const Place &p : kPlaces) {
        if (qstrcmp(p.file, "s.flac") == 0) {
            places.append({"s.ogg", p.field, p.place});
            places.append({"s.opus", p.field, p.place});
        } else if (qstrcmp(p.file, "s.mp4") == 0) {
            places.append({"s.mov", p.field, p.place});
        }
    }
    for (const Place &p : kWmaPlaces)
        places.append(p);
    for (const char *ogg : {"s.ogg", "s.opus"}) {
        places.append({ogg, F::Publisher, "LABEL"});
        places.append({ogg, F::Band, "ALBUMARTIST"});
    }
    return places;
}

const containers::ContainerRow &rowOf(const Sample &sample) {
    return *containers::byName(sample.row);
}

bool holds(const Sample &sample, MetadataField field) {
    return metadata::identifierIn(field, rowOf(sample).form) != nullptr;
}

// Two fields whose container keeps them in one place change together. A position's three
// numbers share one place too, but it is written whole: each keeps its own value.
bool sharePlace(const Sample &sample, MetadataField a, MetadataField b) {
    const char *pa = metadata::identifierIn(a, rowOf(sample).form);
    const char *pb = metadata::identifierIn(b, rowOf(sample).form);
    return pa && pb && qstrcmp(pa, pb) == 0 && !(isPosition(a) && isPosition(b));
}

// The record's text of a field as `list --json` gives it.
QString listed(const QJsonObject &record, MetadataField field) {
    const QString key = field == F::RecordingDate ? QStringLiteral("recordDateText")
                                                  : QLatin1String(metadata::factsOf(field).name);
    const QJsonValue value = record[key];
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
}

// What a reader's text must show for `written`: dates compared by their digits, a position by
// its number within the reader's text, keywords kept as bytes decoded.
bool readerShows(MetadataField field, QString text, const QString &written) {
    if (text.startsWith(u"base64:"))
        text = QString::fromUtf8(QByteArray::fromBase64(text.mid(7).toLatin1()));
    if (field == F::RecordingDate) {
        static const QRegularExpression nonDigits(QStringLiteral("[^0-9]"));
        return QString(text).remove(nonDigits) == QString(written).remove(nonDigits);
    }
    if (isPosition(field))
        return text.contains(written);
    return text == written;
}

class FieldRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs) ||
            testsupport::run(kPython, {u"-c"_qs, u"import mutagen"_qs}).exitCode != 0)
            GTEST_SKIP() << "needs ffmpeg, exiftool and /usr/bin/python3 with mutagen";
    }

    testsupport::RunResult save(const QString &storage, const QStringList &arguments) {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{u"--storage"_qs, storage, u"save"_qs} + arguments);
    }

    // The records `list --json` makes of `paths`, by file name.
    static QMap<QString, QJsonObject> records(const QStringList &paths) {
        const auto listed =
            testsupport::run(testsupport::cliPath(), QStringList{u"--json"_qs, u"list"_qs} + paths);
        QMap<QString, QJsonObject> byName;
        for (const auto &r : QJsonDocument::fromJson(listed.out).array())
            byName.insert(r.toObject()[u"name"].toString(), r.toObject());
        return byName;
    }

    // Each file's places and texts as the independent readers see them.
    static QMap<QString, QMap<QString, QString>> readerPlaces(const QStringList &paths) {
        QMap<QString, QMap<QString, QString>> out;
        QStringList audio;
        for (const QString &path : paths) {
            if (path.endsWith(u".mp4") || path.endsWith(u".mov")) {
                const QJsonObject exif = writertest::exifTags(path);
                auto &places = out[QFileInfo(path).fileName()];
                for (auto it = exif.begin(); it != exif.end(); ++it)
                    places.insert(u"exif:"_qs + it.key(), it.value().toVariant().toString());
            } else {
                audio << path;
            }
        }
        if (audio.isEmpty())
            return out;
        const auto result = testsupport::run(
            kPython,
            QStringList{testsupport::sourceDir() + u"/tests/writers/field_places.py"_qs} + audio);
        const QJsonObject files = QJsonDocument::fromJson(result.out).object();
        for (auto file = files.begin(); file != files.end(); ++file) {
            const QJsonObject places = file.value().toObject();
            for (auto it = places.begin(); it != places.end(); ++it)
                out[file.key()].insert(it.key(), it.value().toString());
        }
        return out;
    }

    QTemporaryDir work;
};

TEST_F(FieldRoundTrip, EveryFieldAFormatHoldsIsListedAndReadWhereItsConventionPutsIt) {
    // Every registry row has a sample, every field a value, and every cell an independent place.
    const QList<Place> places = allPlaces();
    for (const containers::ContainerRow &row : containers::rows()) {
        bool sampled = false;
        for (const Sample &s : kSamples)
            sampled = sampled || qstrcmp(s.row, row.name) == 0;
        EXPECT_TRUE(sampled) << "no sample file for the row " << row.name;
    }
    for (const metadata::FieldFacts &f : metadata::fieldTable()) {
        ASSERT_NE(valueOf(f.field), nullptr) << f.label;
        for (const Sample &s : kSamples) {
            if (!holds(s, f.field))
                continue;
            bool placed = false;
            for (const Place &p : places)
                placed = placed || (qstrcmp(p.file, s.file) == 0 && p.field == f.field);
            EXPECT_TRUE(placed) << s.file << " holds " << f.label << " but names no place";
        }
    }

    // The sources, tagged in every field their container holds.
    const QString sources = QDir(work.path()).filePath(u"sources"_qs);
    const QString base = QDir(work.path()).filePath(u"base"_qs);
    QDir().mkpath(sources);
    QDir().mkpath(base);
    QStringList sourcePaths, basePaths;
    QStringList baseEdit;
    for (const metadata::FieldFacts &f : metadata::fieldTable())
        baseEdit << QLatin1String(f.option) << QString::fromUtf8(valueOf(f.field)->base);
    for (const Sample &s : kSamples) {
        const QString name = QString::fromLatin1(s.file);
        bool holdsAny = false;
        for (const metadata::FieldFacts &f : metadata::fieldTable())
            holdsAny = holdsAny || holds(s, f.field);
        if (!holdsAny)
            continue;
        ASSERT_TRUE(writertest::makeMedia(QDir(sources).filePath(name))) << s.file;
        sourcePaths << QDir(sources).filePath(name);
        basePaths << QDir(base).filePath(name);
    }
    const auto tagged = save(base, baseEdit + sourcePaths);
    for (const QString &path : basePaths)
        ASSERT_TRUE(QFile::exists(path)) << tagged.out.constData();
    const auto baseRecords = records(basePaths);

    int round = 0;
    for (const metadata::FieldFacts &f : metadata::fieldTable()) {
        SCOPED_TRACE(f.label);
        const QString edited = QString::fromUtf8(valueOf(f.field)->edited);
        QStringList inputs, outputs;
        QList<const Sample *> samples;
        const QString storage = QDir(work.path()).filePath(QStringLiteral("r%1").arg(++round));
        QDir().mkpath(storage);
        for (const Sample &s : kSamples) {
            if (!holds(s, f.field))
                continue;
            samples << &s;
            inputs << QDir(base).filePath(QString::fromLatin1(s.file));
            outputs << QDir(storage).filePath(QString::fromLatin1(s.file));
        }
        if (samples.isEmpty())
            continue;
        const auto saved = save(storage, QStringList{QLatin1String(f.option), edited} + inputs);
        EXPECT_EQ(saved.exitCode, 0) << saved.out.constData() << saved.err.constData();
        const auto shown = records(outputs);
        const auto read = readerPlaces(outputs);
        for (const Sample *s : samples) {
            const QString name = QString::fromLatin1(s->file);
            SCOPED_TRACE(s->file);
            ASSERT_TRUE(shown.contains(name)) << saved.out.constData();
            const QJsonObject &record = shown[name];
            const QJsonObject &before = baseRecords[name];
            // Our own listing: the value under its field, every other field as it was.
            EXPECT_EQ(listed(record, f.field).toStdString(), edited.toStdString());
            for (const metadata::FieldFacts &g : metadata::fieldTable()) {
                if (g.field == f.field)
                    continue;
                const QString expected =
                    sharePlace(*s, f.field, g.field) ? edited : listed(before, g.field);
                EXPECT_EQ(listed(record, g.field).toStdString(), expected.toStdString())
                    << "beside it: " << g.label;
            }
            // The independent reader: the value where the format's convention keeps it.
            for (const Place &p : places) {
                if (qstrcmp(p.file, s->file) != 0 || p.field != f.field)
                    continue;
                const QString place = QString::fromUtf8(p.place);
                const QString text = read.value(name).value(place);
                EXPECT_TRUE(readerShows(f.field, text, edited))
                    << p.place << " holds \"" << text.toStdString() << "\"";
            }
        }
    }
}

} // namespace
