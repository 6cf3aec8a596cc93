#pragma once

// The metadata boxes of a movie and the items they hold, both ways:
//   "itsk"  moov/udta/meta (handler mdir)/ilst/<code>/data
//   "itlk"  the same list's freeform "----" items (mean, name, data)
//   "mdta"  meta (handler mdta) with keys and ilst by key index, in moov or moov/udta
//   "udta"  moov/udta/<code>: QuickTime user data, text records for codes starting with 0xA9
//   "uiso"  moov/udta/<titl|dscp|cprt|perf|auth|gnre|kywd|albm|yrrc|date|loci>: ISO/3GPP boxes
// References: QuickTime File Format (metadata atoms, user data atoms, well-known types),
// 3GPP TS 26.244 (asset information boxes), ISO/IEC 14496-12 (udta, meta).

#include "platform/media/BoxReader.h"
#include "platform/media/MetadataItem.h"

#include <optional>

namespace media {

// Appends the items of moov/udta and moov/meta, in file order. False with `error` when a box
// that holds items does not fit; values that do not decode become raw bytes.
bool readMovieMetadata(const BoxNode &moov, MetadataItemList *items, QString *error);

// True for the moov children (and moov/udta children) that hold items: these are dropped when
// the movie is written with a new item list.
bool isMetadataUserDataChild(std::uint32_t type, QByteArrayView payload);
bool isMetadataMovieChild(std::uint32_t type, QByteArrayView payload);

// The boxes an item list becomes in an output of `fileType` (ExportTypes.h).
struct MetadataBoxes {
    std::vector<BoxNode> userData;    // children of moov/udta, the iTunes meta among them
    std::optional<BoxNode> movieMeta; // moov/meta with the QuickTime metadata keys
};
// Items of the common key space go to the output type's own representation; items of key
// spaces an ISO file cannot hold (ID3, audio file info) are left out. False with `error` when an
// item's value cannot be written under its key.
bool buildMetadataBoxes(const MetadataItemList &items, const QString &fileType,
                        MetadataBoxes *boxes, QString *error);

// ISO 6709 text of a 3GPP location ("+37.3318-122.0312+010.000/") and back.
QString iso6709Text(double latitude, double longitude, double altitude);
bool parseIso6709(const QString &text, double *latitude, double *longitude, double *altitude);

// The key space and key a common-key-space item is written under in `fileType`.
bool nativeItemForCommonKey(const QByteArray &commonKey, const QString &fileType, QString *keySpace,
                            QByteArray *key);

} // namespace media
