// Feeds one input to the routing of files by kind: up to the first NUL it is a file name (its
// extension picks the lists), the rest the file's first bytes. classifyBytes reads the bytes
// alone, classify a scratch file of that name. The answers must agree with each other: a file
// named as no audio or video kind is not read, and a mislabelled one names its own extension.

#include "core/MediaKinds.h"
#include "fuzz/FuzzScratch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

QString scratch() {
    static const QString folder = fuzzScratchFolder("kinds");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const auto *bytes = reinterpret_cast<const char *>(data);
    const void *nul = std::memchr(bytes, 0, size);
    const std::size_t nameLength = nul ? std::size_t(static_cast<const char *>(nul) - bytes) : size;
    QString name = QString::fromUtf8(bytes, qsizetype(std::min<std::size_t>(nameLength, 64)));
    name.replace(u'/', u'_');
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QStringLiteral("file");
    const QByteArray head(bytes + std::min(size, nameLength + 1),
                          qsizetype(size - std::min(size, nameLength + 1)));

    const MediaKinds::Content content = MediaKinds::classifyBytes(head, head.mid(10));
    (void)MediaKinds::contentName(content);
    (void)MediaKinds::contentFitsExtension(content, QFileInfo(name).suffix());

    const QString path = QDir(scratch()).filePath(name);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0; // a name the file system refuses
        file.write(head);
    }
    const MediaKinds::FileKind byName = MediaKinds::classify(path, MediaKinds::Look::NameOnly);
    const MediaKinds::FileKind kind = MediaKinds::classify(path);
    QFile::remove(path);
    if (byName.category != kind.category || byName.content != MediaKinds::Content::Unknown)
        std::abort();
    if (!kind.isAudioOrVideo() &&
        (kind.content != MediaKinds::Content::Unknown || kind.isMislabelled()))
        std::abort();
    if (kind.isMislabelled() &&
        !kind.mislabelled.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive))
        std::abort();
    return 0;
}
