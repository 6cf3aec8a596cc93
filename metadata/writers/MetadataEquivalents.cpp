#include "metadata/writers/MetadataEquivalents.h"

#include "platform/media/Identifiers.h"
#include "platform/media/MetadataBoxes.h"

#include <QHash>

#include <array>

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

// The places one field can live in an MPEG-4 or QuickTime file. ffmpeg writes the QuickTime keys
// under their plain names ("title") when asked to keep its own tags, cameras and Apple's tools
// under the reverse-DNS ones; QuickTime movies keep title, artist and album in the user data as
// well as, or instead of, the item list. The description's iTunes item has two codes: "desc"
// (what ffmpeg and iTunes write) and "\xA9des".
struct FieldPlaces {
    std::array<const char *, 8> identifiers; // unused slots are null
};

constexpr FieldPlaces kFieldPlaces[] = {
    {{"itsk/%A9nam", "udta/%A9nam", "mdta/com.apple.quicktime.title", "mdta/title", "uiso/titl",
      "common/title"}},
    {{"itsk/%A9ART", "udta/%A9ART", "mdta/com.apple.quicktime.artist", "mdta/artist",
      "common/artist"}},
    {{"itsk/%A9alb", "udta/%A9alb", "mdta/com.apple.quicktime.album", "mdta/album",
      "common/albumName"}},
    {{"mdta/com.apple.quicktime.director", "itsk/%A9dir", "udta/%A9dir", "mdta/director"}},
    {{"mdta/com.apple.quicktime.performer", "itsk/%A9prf", "udta/%A9prf", "mdta/performer"}},
    {{"mdta/com.apple.quicktime.producer", "itsk/%A9prd", "udta/%A9prd", "mdta/producer",
      "mdta/com.apple.proapps.manufacturer"}},
    {{"common/publisher", "itsk/%A9pub", "mdta/com.apple.quicktime.publisher", "mdta/publisher",
      "id3/TPUB"}},
    {{"common/copyrights", "itsk/cprt", "mdta/com.apple.quicktime.copyright", "mdta/copyright",
      "udta/%A9cpy", "uiso/cprt", "id3/TCOP"}},
    {{"mdta/com.apple.quicktime.keywords", "mdta/keywords", "udta/%A9key", "uiso/kywd"}},
    {{"common/description", "itsk/desc", "itsk/%A9des", "mdta/com.apple.quicktime.description",
      "mdta/description", "udta/%A9des", "uiso/dscp"}},
    // The genre as text, and as ID3v1's number that iTunes also writes.
    {{"itsk/%A9gen", "itsk/gnre"}},
    {{"common/artwork", "itsk/covr", "mdta/com.apple.quicktime.artwork", "id3/APIC"}},
};

const FieldPlaces *placesOf(const QString &identifier) {
    for (const FieldPlaces &places : kFieldPlaces)
        for (const char *id : places.identifiers)
            if (id && identifier == QLatin1String(id))
                return &places;
    return nullptr;
}

// The identifier an edited item is written under in an output of `fileType`: a common-key item
// becomes the output type's own item.
QString writtenIdentifier(const media::MetadataItem &item, const QString &fileType) {
    if (item.keySpace != QLatin1String(media::KeySpace::Common))
        return item.identifier();
    QString keySpace;
    QByteArray key;
    if (!media::nativeItemForCommonKey(item.key, fileType, &keySpace, &key))
        return item.identifier();
    return media::MetadataItem::identifierFor(keySpace, key);
}

bool isEmptyValue(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty();
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isEmpty();
    return false;
}

// `place` with the edited value, in the form `place` holds: pictures and raw bytes stay bytes,
// everything else becomes text (user data and 3GPP boxes hold text records).
media::MetadataItem withEditedValue(media::MetadataItem place, const media::MetadataItem &edit) {
    const bool editIsBytes = edit.value.typeId() == QMetaType::QByteArray ||
                             edit.value.typeId() == QMetaType::QVariantMap;
    const bool placeIsBytes = place.value.typeId() == QMetaType::QByteArray ||
                              place.value.typeId() == QMetaType::QVariantMap;
    if (editIsBytes && placeIsBytes) {
        place.value = edit.dataValue();
        if (!edit.dataType.isEmpty())
            place.dataType = edit.dataType;
        return place;
    }
    place.value = editIsBytes ? QString::fromUtf8(edit.dataValue()) : edit.stringValue();
    if (place.dataType != QLatin1String(media::kCMMetadataBaseDataType_UTF16))
        place.dataType = QLatin1String(media::kCMMetadataBaseDataType_UTF8);
    return place;
}

} // namespace

QStringList placesOfSameField(const QString &identifier) {
    const FieldPlaces *places = placesOf(identifier);
    if (!places)
        return {identifier};
    QStringList out;
    for (const char *id : places->identifiers)
        if (id)
            out.append(QLatin1String(id));
    return out;
}

media::MetadataItemList mergeEditedItems(const media::MetadataItemList &edits,
                                         const media::MetadataItemList &source,
                                         const QString &fileType) {
    media::MetadataItemList out = edits;
    // Each identifier of the source that an edit speaks for, the edit, and the key space the
    // edit is written in.
    struct Speaker {
        const media::MetadataItem *edit;
        QString writtenKeySpace;
    };
    QHash<QString, Speaker> editOf;
    QSet<QString> writtenPlaces;
    for (const media::MetadataItem &edit : edits) {
        const QString written = writtenIdentifier(edit, fileType);
        QString keySpace;
        media::MetadataItem::parseIdentifier(written, &keySpace, nullptr);
        writtenPlaces.insert(edit.identifier());
        writtenPlaces.insert(written);
        for (const QString &place : placesOfSameField(edit.identifier()))
            editOf.insert(place, {&edit, keySpace});
    }
    for (const media::MetadataItem &existing : source) {
        const QString id = existing.identifier();
        const auto speaker = editOf.constFind(id);
        if (speaker == editOf.cend()) {
            out.append(existing);
            continue;
        }
        // The edit itself takes the place of the file's items in its own key space (the item
        // list's "desc" and "\xA9des" are one description there); the other key spaces keep their
        // items with the new value.
        if (writtenPlaces.contains(id) || existing.keySpace == speaker->writtenKeySpace ||
            isEmptyValue(speaker->edit->value))
            continue;
        out.append(withEditedValue(existing, *speaker->edit));
    }
    return out;
}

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
