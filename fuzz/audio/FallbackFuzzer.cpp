// Feeds one input, written to a scratch file, to the readers of the files that are not ISO base
// media: the first byte chooses the header put in front (none, ID3v2.3, FORM/AIFF, caff) so
// that the fuzzer reaches the ID3, AIFF and CAF readers without having to find a header first.

#include "fuzz/FuzzScratch.h"
#include "platform/media/FallbackReaders.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString scratch() {
    static const QString folder = fuzzScratchFolder("fallback");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    static const QByteArray prefixes[] = {QByteArray(),
                                          QByteArray("ID3\x03\x00\x00\x00\x00\x02\x00", 10),
                                          QByteArray("FORM\x7f\xff\xff\xff"
                                                     "AIFF",
                                                     12),
                                          QByteArray("caff\x00\x01\x00\x00", 8)};
    static const char *suffixes[] = {"bin", "mp3", "aiff", "caf"};
    const int choice = data[0] & 3;
    const QString path =
        QDir(scratch()).filePath(QStringLiteral("in.") + QLatin1String(suffixes[choice]));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(prefixes[choice]);
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    QString error;
    media::readOtherAsset(path, &error);
    return 0;
}
