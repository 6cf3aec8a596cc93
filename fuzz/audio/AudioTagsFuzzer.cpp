// Feeds one input to the own-format tag writer on a memory copy and to the TagLib-facing
// reader. The first byte chooses a header put in front (none, RIFF/WAVE, FORM/AIFF, fLaC) and
// the edit (one field, a removal, album artist with a cover, a field cleared), so that the
// fuzzer reaches the chunk and block walks without having to find a valid header first.
// Whatever the writer accepts must read back as the same kind of file.

#include "fuzz/FuzzScratch.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioTagWriter.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString scratch() {
    static const QString folder = fuzzScratchFolder("audio");
    return folder;
}

audio::TagUpdate updateFor(int choice) {
    audio::TagUpdate update;
    switch (choice & 3) {
    case 0:
        update.entries = {{QStringLiteral("TITLE"), QStringLiteral("A title")}};
        break;
    case 1:
        update.clearAll = true;
        break;
    case 2:
        update.entries = {{QStringLiteral("ALBUMARTIST"), QStringLiteral("Various")}};
        update.frontCover =
            audio::TagPicture{QByteArray("\x89PNG\r\n\x1a\n", 8), QStringLiteral("image/png")};
        break;
    default:
        update.entries = {{QStringLiteral("TITLE"), QString()},
                          {QStringLiteral("DATE"), QStringLiteral("2021-05-06")},
                          {QStringLiteral("TRACKNUMBER"), QStringLiteral("3/12")}};
        break;
    }
    return update;
}

const char *suffixOf(audio::TagFormat format) {
    switch (format) {
    case audio::TagFormat::Wave:
        return "wav";
    case audio::TagFormat::Aiff:
        return "aiff";
    case audio::TagFormat::Flac:
        return "flac";
    case audio::TagFormat::OggOpus:
        return "opus";
    default:
        return "ogg";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    static const QByteArray prefixes[] = {QByteArray(), QByteArray("RIFF\xff\xff\xff\x7fWAVE", 12),
                                          QByteArray("FORM\x7f\xff\xff\xff"
                                                     "AIFF",
                                                     12),
                                          QByteArray("fLaC", 4)};
    const int choice = data[0];
    const QByteArray input =
        prefixes[choice & 3] +
        QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const std::optional<audio::TagFormat> format = audio::tagFormatOfBytes(input);
    if (!format || *format == audio::TagFormat::Other)
        return 0;
    QString error;
    const std::optional<QByteArray> written =
        audio::updateTagsInMemory(input, *format, updateFor(choice >> 2), &error);
    if (written && audio::tagFormatOfBytes(*written) != format)
        std::abort();
    if (choice & 0x10) {
        const QString path =
            QDir(scratch()).filePath(QStringLiteral("in.") + QLatin1String(suffixOf(*format)));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(written && (choice & 0x20) ? *written : input);
        file.close();
        audio::AudioFile::open(path);
    }
    return 0;
}
