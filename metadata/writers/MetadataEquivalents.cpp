#include "metadata/writers/MetadataEquivalents.h"

namespace writers {
namespace {

struct Equivalent {
    const char *common;
    const char *container;
};

constexpr Equivalent kEquivalents[] = {
    {"common/publisher", "itsk/%A9pub"},
    {"common/publisher", "mdta/com.apple.quicktime.publisher"},
    {"common/publisher", "id3/TPUB"},
    {"common/copyrights", "itsk/cprt"},
    {"common/copyrights", "mdta/com.apple.quicktime.copyright"},
    {"common/copyrights", "udta/%A9cpy"},
    {"common/copyrights", "uiso/cprt"},
    {"common/copyrights", "id3/TCOP"},
    {"common/description", "itsk/%A9des"},
    {"common/description", "mdta/com.apple.quicktime.description"},
    {"common/description", "udta/%A9des"},
    {"common/description", "uiso/dscp"},
    {"common/artwork", "itsk/covr"},
    {"common/artwork", "mdta/com.apple.quicktime.artwork"},
    {"common/artwork", "id3/APIC"},
    {"common/creationDate", "mdta/com.apple.quicktime.creationdate"},
    {"common/creationDate", "itsk/%A9day"},
};

} // namespace

QSet<QString> replacedIdentifiers(const media::MetadataItemList &items) {
    QSet<QString> replaced;
    for (const auto &item : items) {
        const QString id = item.identifier();
        replaced.insert(id);
        for (const auto &e : kEquivalents)
            if (id == QLatin1String(e.common))
                replaced.insert(QString::fromLatin1(e.container));
    }
    return replaced;
}

} // namespace writers
