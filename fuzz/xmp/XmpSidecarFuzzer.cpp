// Reads fuzzed bytes as an XMP sidecar and takes the import's values from what parses; every
// coordinate read must be a signed number of degrees within its range.
#include "metadata/xmp/XmpSidecar.h"
#include "platform/image/XmpPacket.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    Exiv2::XmpParser::initialize();
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto packet = image::XmpPacket::decode(bytes);
    if (!packet)
        return 0;
    const xmp::SidecarValues values = xmp::valuesOf(*packet);
    if (values.latitude && !(std::fabs(*values.latitude) <= 90))
        std::abort();
    if (values.longitude && !(std::fabs(*values.longitude) <= 180))
        std::abort();
    if (values.located() != (values.latitude.has_value() && values.longitude.has_value()))
        std::abort();
    return 0;
}
