/*
 * Gathers facts about finished media files for the tests to compare. Stream and container data
 * come from ffprobe's JSON, run as an outside program and copied into plain structs, while the
 * x264 settings and the ISO box order are read from the file's own bytes. Failures are not
 * reported as errors: they come back as ok = false, an empty text or a shorter list, so a test has
 * to check those before it relies on other values.
 */
#include "tests/processing/MediaProbe.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace probe {

// Points into streams, so the result lasts only as long as this FileFacts and until the list is
// changed; null when no stream has the type.
const StreamFacts *FileFacts::first(const QString &type) const {
    for (const StreamFacts &stream : streams)
        if (stream.type == type)
            return &stream;
    return nullptr;
}

int FileFacts::count(const QString &type) const {
    int n = 0;
    for (const StreamFacts &stream : streams)
        n += stream.type == type;
    return n;
}

namespace {

// Turns ffprobe's fraction into a number: "30000/1001" gives about 29.97. The "0/0" of a stream
// without a rate gives 0 instead of a division by zero.
double rate(const QString &text) {
    const QStringList parts = text.split(u'/');
    if (parts.size() != 2 || parts[1].toDouble() == 0)
        return 0;
    return parts[0].toDouble() / parts[1].toDouble();
}

} // namespace

FileFacts inspect(const QString &path, bool packets) {
    QStringList arguments{"-v", "error", "-of", "json", "-show_format", "-show_streams"};
    if (packets)
        arguments += {"-show_entries", "packet=stream_index,size"};
    arguments << path;
    const testsupport::RunResult result = testsupport::run(QStringLiteral("ffprobe"), arguments);
    FileFacts facts;
    if (result.exitCode != 0)
        return facts;
    const QJsonObject root = QJsonDocument::fromJson(result.out).object();
    const QJsonObject format = root.value("format").toObject();
    // Output that is not JSON parses to an empty object, so it too ends with ok = false.
    facts.ok = !format.isEmpty();
    facts.formatName = format.value("format_name").toString();
    // ffprobe writes durations and bit rates as JSON strings, hence the detour through toString; a
    // missing value becomes 0.
    facts.duration = format.value("duration").toString().toDouble();
    facts.bitRate = format.value("bit_rate").toString().toLongLong();
    facts.tags = format.value("tags").toObject();
    facts.majorBrand = facts.tags.value("major_brand").toString();
    facts.compatibleBrands = facts.tags.value("compatible_brands").toString();
    for (const QJsonValue &value : root.value("streams").toArray()) {
        const QJsonObject stream = value.toObject();
        StreamFacts s;
        s.type = stream.value("codec_type").toString();
        s.codec = stream.value("codec_name").toString();
        s.codecTag = stream.value("codec_tag_string").toString();
        s.width = stream.value("width").toInt();
        s.height = stream.value("height").toInt();
        s.channels = stream.value("channels").toInt();
        s.duration = stream.value("duration").toString().toDouble();
        s.frameRate = rate(stream.value("avg_frame_rate").toString());
        for (const QJsonValue &side : stream.value("side_data_list").toArray())
            if (side.toObject().contains("rotation"))
                s.rotation = side.toObject().value("rotation").toDouble();
        facts.streams.append(s);
    }
    // Without the packets option the array is missing and the loop does nothing.
    for (const QJsonValue &value : root.value("packets").toArray()) {
        const QJsonObject packet = value.toObject();
        const int index = packet.value("stream_index").toInt();
        // stream_index serves as the position in streams, which was filled in ffprobe's order just
        // above.
        if (index >= 0 && index < facts.streams.size())
            facts.streams[index].packetSizes.append(packet.value("size").toString().toInt());
    }
    return facts;
}

QString x264Settings(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype start = bytes.indexOf("x264 - core");
    if (start < 0)
        return {};
    // The settings text ends at a zero byte; if none follows, at most 2048 bytes are taken.
    const qsizetype end = bytes.indexOf('\0', start);
    return QString::fromLatin1(bytes.mid(start, end < 0 ? 2048 : end - start));
}

QStringList topLevelBoxes(const QString &path) {
    QFile file(path);
    QStringList boxes;
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    const qint64 total = file.size();
    qint64 offset = 0;
    // A box header needs 8 bytes; the limit of 64 boxes bounds the walk on odd files.
    while (offset + 8 <= total && boxes.size() < 64) {
        file.seek(offset);
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            break;
        // Sizes are big-endian and include the header: 00 00 00 20 is 32, so the next box starts
        // 32 bytes on.
        quint64 size = (quint64(quint8(header[0])) << 24) | (quint8(header[1]) << 16) |
                       (quint8(header[2]) << 8) | quint8(header[3]);
        boxes << QString::fromLatin1(header.mid(4, 4));
        // Size 1 means that the real size is in the 8 bytes after the type; size 0 means that the
        // box runs to the end of the file.
        if (size == 1 && header.size() == 16) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | quint8(header[i]);
        } else if (size == 0) {
            break;
        }
        // A size below 8 cannot even cover the header, and 0 would read the same box again.
        if (size < 8)
            break;
        offset += qint64(size);
    }
    return boxes;
}

testsupport::ClipShape clip(double seconds, const QString &size, const QStringList &codecs) {
    testsupport::ClipShape shape;
    shape.seconds = seconds;
    shape.size = size;
    shape.frameRate = 25;
    shape.detailed = true;
    shape.sampleRate = 48000;
    shape.codecs = codecs;
    return shape;
}

bool setRotation(const QString &path, int degrees) {
    return testsupport::run(
               QStringLiteral("exiftool"),
               {"-q", "-overwrite_original", QStringLiteral("-Rotation=%1").arg(degrees), path})
               .exitCode == 0;
}

} // namespace probe
