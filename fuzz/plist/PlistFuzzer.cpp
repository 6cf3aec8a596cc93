// Reads fuzzed bytes as a property list; what reads and writes as XML must read back.
#include "platform/plist/PropertyList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QVariant> value = plist::read(bytes);
    if (!value)
        return 0;
    // Dates before 1901 or after 2038 and integers written back from libplist's unsigned form
    // can refuse to write; a value that writes must read back.
    const std::optional<QByteArray> xml = plist::toXml(*value);
    if (!xml)
        return 0;
    const std::optional<QVariant> again = plist::read(*xml);
    if (!again)
        std::abort();
    return 0;
}
