// The index's own probes on one input taken as a whole file: the ISO base media probe, then the
// WAV, AIFF and FLAC one. Each either declines, leaving the attributes as they were, or gives
// attributes in their ranges.

#include "platform/index/AudioIndexProbe.h"
#include "platform/index/IsoIndexProbe.h"
#include "platform/index/MetadataIndex.h"
#include "platform/media/ByteSource.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const QVariantMap &attributes) {
    using namespace MetadataIndex;
    if (const QVariant d = attributes.value(QLatin1String(DurationSeconds)); d.isValid())
        if (!std::isfinite(d.toDouble()) || d.toDouble() <= 0)
            std::abort();
    for (const char *name :
         {AudioSampleRate, AudioChannelCount, PixelWidth, PixelHeight, AudioBitRate})
        if (const QVariant v = attributes.value(QLatin1String(name));
            v.isValid() && v.toLongLong() <= 0)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const media::MemoryByteSource source(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    QVariantMap iso;
    if (!MetadataIndex::probeIsoAttributes(iso, source) && !iso.isEmpty())
        std::abort();
    check(iso);
    QVariantMap audio;
    if (!MetadataIndex::probeAudioAttributes(audio, source) && !audio.isEmpty())
        std::abort();
    check(audio);
    return 0;
}
