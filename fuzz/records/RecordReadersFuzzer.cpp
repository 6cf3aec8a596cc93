// Feeds one input, written to a scratch file under one of the list's extensions (chosen by the
// first byte), to the import of a chosen file: the container row for the extension, its reader,
// the reading table over the items, and the index facts. Every record must hold facts a file of
// that size can have: a length that is finite and not negative, no bit rate of 0 shown, and for
// an MP3 no more seconds than its bytes can hold (24-byte frames of 1152 samples at 8 kHz).

#include "core/IKImageItem.h"
#include "core/MediaKinds.h"
#include "fuzz/FuzzScratch.h"
#include "library/MediaImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString scratch() {
    static const QString folder = fuzzScratchFolder("records");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    static int argc = 1;
    static char name[] = "fuzz_record_readers";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static const char *suffixes[] = {"mp3", "wav", "aiff", "flac", "ogg", "opus", "m4a", "mp4",
                                     "mov", "m4v", "wma",  "mkv",  "avi", "caf",  "3gp", "mxf"};
    const char *suffix = suffixes[data[0] % (sizeof suffixes / sizeof *suffixes)];
    const QString path = QDir(scratch()).filePath(QStringLiteral("in.") + QLatin1String(suffix));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    const IKImageItemPtr record = library::importMediaFile(path, library::ImportSource::ChosenFile);
    if (!record)
        return 0;
    const double seconds = record->fileduration();
    if (!std::isfinite(seconds) || seconds < 0)
        std::abort();
    if (record->fileBitRate() == QLatin1String("0 bps"))
        std::abort();
    // (A file of another kind under the .mp3 name is read as its bytes say.)
    const bool mpegAudio =
        MediaKinds::classifyBytes(QByteArray(reinterpret_cast<const char *>(data + 1),
                                             qsizetype(std::min<std::size_t>(size - 1, 4096)))) ==
        MediaKinds::Content::Mp3;
    if (QLatin1String(suffix) == QLatin1String("mp3") && mpegAudio &&
        seconds > double(size) * 6 + 1)
        std::abort();
    return 0;
}
