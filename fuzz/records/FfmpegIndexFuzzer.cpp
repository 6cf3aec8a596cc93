// Feeds one input, written to a scratch file (the first byte chooses its extension, which
// libavformat weighs when it guesses the format), to the FFmpeg module's index probe: the
// attributes libavformat gives a file the index's own probes leave to it. Each must be in range.

#include "fuzz/FuzzScratch.h"
#include "platform/media/FfmpegModule.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString scratch() {
    static const QString folder = fuzzScratchFolder("ffindex");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    static const char *suffixes[] = {"mp3", "aac", "ac3", "ogg", "mkv", "avi",
                                     "flv", "ts",  "mpg", "wma", "amr", "au"};
    const QString path = QDir(scratch()).filePath(
        QStringLiteral("in.") +
        QLatin1String(suffixes[data[0] % (sizeof suffixes / sizeof *suffixes)]));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    QString error;
    const media::ffmpeg::ModuleTable *module = media::ffmpeg::module(&error);
    if (!module)
        std::abort();
    QVariantMap attributes;
    module->probeIndexAttributes(attributes, path, qint64(size - 1));
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (it.value().typeId() == QMetaType::Double &&
            (!std::isfinite(it.value().toDouble()) || it.value().toDouble() < 0))
            std::abort();
    }
    return 0;
}
