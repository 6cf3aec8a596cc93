// Reads fuzzed bytes as a metadata list and builds, for every entry, the edit the reload
// would hand an audio and a video file's writer. Each entry is either taken or refused with a
// reason; nothing may crash, and a refusal without a reason is a fault.
#include "metadata/lists/MetadataList.h"
#include "metadata/lists/MetadataReload.h"
#include "platform/plist/PropertyList.h"

#include <cstdint>
#include <cstdlib>

namespace {

IKImageItem recordNamed(const char *name) {
    IKImageItem item;
    item.setFilePath(QStringLiteral("/nowhere/") + QLatin1String(name));
    item.setFileName(QLatin1String(name));
    item.setFileTitle(QStringLiteral("Title"));
    item.setFileComments(QStringLiteral("Comment"));
    item.setFileCreateDateStr(QStringLiteral("2020:01:02 03:04:05"));
    item.setLatitudeFormat(QStringLiteral("-"));
    item.setLongtitudeFormat(QStringLiteral("+"));
    item.setFilelatitude(33.86);
    item.setFilelongtitude(151.21);
    return item;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const IKImageItem song = recordNamed("song.mp3");
    static const IKImageItem clip = recordNamed("clip.mov");
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QVariant> root = plist::read(bytes);
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return 0;
    const QVariantMap list = root->toMap();
    int seen = 0;
    for (auto it = list.cbegin(); it != list.cend() && seen < 64; ++it, ++seen) {
        for (const IKImageItem *item : {&song, &clip}) {
            QString refusal;
            const auto edit = metadatalist::editForEntry(*item, it.value(), &refusal);
            if (!edit && refusal.isEmpty())
                std::abort();
        }
    }
    return 0;
}
