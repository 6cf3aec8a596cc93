/*
 * Gives one spelling to the texts that name metadata items and the types of their values. An
 * identifier is a key space prefix, a slash and a key, so the same key can appear under several
 * prefixes and mean separate items. Some keys also have a bare constant without the prefix, for
 * code that holds the key space apart. The constants are plain C strings: compare their contents,
 * since == on two of them compares addresses. The spelling, case included, is part of the value.
 */
#pragma once

// The metadata vocabulary of the media engine: identifier texts, key texts and data type texts,
// spelled as the program has always named them. One definition each, so that a reader can grep a
// name and land here.
namespace media {

// Common key space ("comn", identifier prefix "common/").
inline constexpr const char *AVMetadataCommonIdentifierTitle = "common/title";
inline constexpr const char *AVMetadataCommonIdentifierCreator = "common/creator";
inline constexpr const char *AVMetadataCommonIdentifierSubject = "common/subject";
inline constexpr const char *AVMetadataCommonIdentifierDescription = "common/description";
inline constexpr const char *AVMetadataCommonIdentifierPublisher = "common/publisher";
inline constexpr const char *AVMetadataCommonIdentifierContributor = "common/contributor";
// Camel case here, while the QuickTime key for the same idea ends in "creationdate", all lower
// case. Changing only the prefix does not turn one into the other.
inline constexpr const char *AVMetadataCommonIdentifierCreationDate = "common/creationDate";
inline constexpr const char *AVMetadataCommonIdentifierLastModifiedDate = "common/lastModifiedDate";
inline constexpr const char *AVMetadataCommonIdentifierType = "common/type";
inline constexpr const char *AVMetadataCommonIdentifierFormat = "common/format";
inline constexpr const char *AVMetadataCommonIdentifierIdentifier = "common/identifier";
inline constexpr const char *AVMetadataCommonIdentifierSource = "common/source";
inline constexpr const char *AVMetadataCommonIdentifierLanguage = "common/language";
inline constexpr const char *AVMetadataCommonIdentifierRelation = "common/relation";
inline constexpr const char *AVMetadataCommonIdentifierLocation = "common/location";
inline constexpr const char *AVMetadataCommonIdentifierCopyrights = "common/copyrights";
inline constexpr const char *AVMetadataCommonIdentifierAlbumName = "common/albumName";
inline constexpr const char *AVMetadataCommonIdentifierAuthor = "common/author";
inline constexpr const char *AVMetadataCommonIdentifierArtist = "common/artist";
inline constexpr const char *AVMetadataCommonIdentifierArtwork = "common/artwork";
inline constexpr const char *AVMetadataCommonIdentifierMake = "common/make";
inline constexpr const char *AVMetadataCommonIdentifierModel = "common/model";
inline constexpr const char *AVMetadataCommonIdentifierSoftware = "common/software";

// Bare keys: each is the text of an identifier above without "common/", so "common/" + "albumName"
// gives "common/albumName". Not every identifier has one: subject, contributor, lastModifiedDate,
// type, format, identifier, source, language, relation and author are missing from this group.
inline constexpr const char *AVMetadataCommonKeyTitle = "title";
inline constexpr const char *AVMetadataCommonKeyCreator = "creator";
inline constexpr const char *AVMetadataCommonKeyDescription = "description";
inline constexpr const char *AVMetadataCommonKeyPublisher = "publisher";
inline constexpr const char *AVMetadataCommonKeyCreationDate = "creationDate";
inline constexpr const char *AVMetadataCommonKeyCopyrights = "copyrights";
inline constexpr const char *AVMetadataCommonKeyAlbumName = "albumName";
inline constexpr const char *AVMetadataCommonKeyArtist = "artist";
inline constexpr const char *AVMetadataCommonKeyArtwork = "artwork";
inline constexpr const char *AVMetadataCommonKeyMake = "make";
inline constexpr const char *AVMetadataCommonKeyModel = "model";
inline constexpr const char *AVMetadataCommonKeySoftware = "software";
inline constexpr const char *AVMetadataCommonKeyLocation = "location";

// QuickTime metadata key space ("mdta"): reverse-DNS keys.
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataTitle =
    "mdta/com.apple.quicktime.title";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataArtist =
    "mdta/com.apple.quicktime.artist";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataAlbum =
    "mdta/com.apple.quicktime.album";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataAuthor =
    "mdta/com.apple.quicktime.author";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataKeywords =
    "mdta/com.apple.quicktime.keywords";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataDirector =
    "mdta/com.apple.quicktime.director";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataPerformer =
    "mdta/com.apple.quicktime.performer";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataProducer =
    "mdta/com.apple.quicktime.producer";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataPublisher =
    "mdta/com.apple.quicktime.publisher";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataCopyright =
    "mdta/com.apple.quicktime.copyright";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataDescription =
    "mdta/com.apple.quicktime.description";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataCreationDate =
    "mdta/com.apple.quicktime.creationdate";
// ISO 6709 writes a position as one text, such as "+48.8577+002.2950/": latitude, then longitude,
// each with its sign, and a closing slash. The capitals in the key count when it is compared.
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataLocationISO6709 =
    "mdta/com.apple.quicktime.location.ISO6709";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataMake =
    "mdta/com.apple.quicktime.make";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataModel =
    "mdta/com.apple.quicktime.model";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataSoftware =
    "mdta/com.apple.quicktime.software";
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataArtwork =
    "mdta/com.apple.quicktime.artwork";
// The one key of this group outside "com.apple.quicktime.". Code that needs the bare key must cut
// just "mdta/"; cutting the longer prefix would miss this one.
inline constexpr const char *AVMetadataIdentifierQuickTimeMetadataProAppsManufacturer =
    "mdta/com.apple.proapps.manufacturer";

// Bare keys again, equal to the identifiers above after "mdta/":
// "mdta/com.apple.quicktime.director" becomes "com.apple.quicktime.director". The two forms never
// compare equal, so match like with like.
inline constexpr const char *AVMetadataQuickTimeMetadataKeyDirector =
    "com.apple.quicktime.director";
inline constexpr const char *AVMetadataQuickTimeMetadataKeyPerformer =
    "com.apple.quicktime.performer";
inline constexpr const char *AVMetadataQuickTimeMetadataKeyProducer =
    "com.apple.quicktime.producer";
inline constexpr const char *AVMetadataQuickTimeMetadataKeyKeywords =
    "com.apple.quicktime.keywords";
inline constexpr const char *AVMetadataQuickTimeMetadataKeyCreationDate =
    "com.apple.quicktime.creationdate";
inline constexpr const char *AVMetadataQuickTimeMetadataKeyLocationISO6709 =
    "com.apple.quicktime.location.ISO6709";

// QuickTime user data key space ("udta"): four-byte codes, 0xA9 written "%A9".
inline constexpr const char *AVMetadataIdentifierQuickTimeUserDataFullName = "udta/%A9nam";
// The escape makes the text longer than the code: "%A9day" is six characters for the four bytes A9
// 64 61 79. A lone A9 byte is not valid UTF-8, which the escaped form avoids.
inline constexpr const char *AVMetadataIdentifierQuickTimeUserDataCreationDate = "udta/%A9day";
inline constexpr const char *AVMetadataIdentifierQuickTimeUserDataLocationISO6709 = "udta/%A9xyz";
inline constexpr const char *AVMetadataIdentifierQuickTimeUserDataKeywords = "udta/%A9key";
// A plain ASCII code, so it needs no escape. It differs from "%A9day" above, and from "uiso/date"
// below, which has the same four letters in another key space.
inline constexpr const char *AVMetadataIdentifierQuickTimeUserDataDate = "udta/date";

// ISO and 3GPP user data key space ("uiso").
inline constexpr const char *AVMetadataIdentifier3GPUserDataTitle = "uiso/titl";
inline constexpr const char *AVMetadataIdentifier3GPUserDataDescription = "uiso/dscp";
inline constexpr const char *AVMetadataIdentifier3GPUserDataCopyright = "uiso/cprt";
inline constexpr const char *AVMetadataIdentifierISOUserDataCopyright = "uiso/cprt";
inline constexpr const char *AVMetadataIdentifier3GPUserDataPerformer = "uiso/perf";
inline constexpr const char *AVMetadataIdentifier3GPUserDataAuthor = "uiso/auth";
inline constexpr const char *AVMetadataIdentifier3GPUserDataGenre = "uiso/gnre";
inline constexpr const char *AVMetadataIdentifier3GPUserDataKeywordList = "uiso/kywd";
// One box for two facts: the album title and an optional track number after it.
inline constexpr const char *AVMetadataIdentifier3GPUserDataAlbumAndTrack = "uiso/albm";
// The box stores the year as a 16-bit integer, not as text: 2021 is 07 E5.
inline constexpr const char *AVMetadataIdentifier3GPUserDataRecordingYear = "uiso/yrrc";
// Binary, unlike the text of "%A9xyz": the coordinates are 16.16 fixed point, so 48.5 degrees is
// 0x00308000.
inline constexpr const char *AVMetadataIdentifier3GPUserDataLocation = "uiso/loci";
inline constexpr const char *AVMetadataIdentifierISOUserDataDate = "uiso/date";

// iTunes key space ("itsk").
inline constexpr const char *AVMetadataIdentifieriTunesMetadataSongName = "itsk/%A9nam";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataAlbum = "itsk/%A9alb";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataArtist = "itsk/%A9ART";
// No A9 byte in this one. "aART" and "%A9ART" are separate items, album artist and artist, and a
// match that ignored case or dropped the escape would still have to keep them apart.
inline constexpr const char *AVMetadataIdentifieriTunesMetadataAlbumArtist = "itsk/aART";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataPublisher = "itsk/%A9pub";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataCopyright = "itsk/cprt";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataUserComment = "itsk/%A9cmt";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataDescription = "itsk/%A9des";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataTrackSubTitle = "itsk/%A9st3";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataLyrics = "itsk/%A9lyr";
// The code does not spell the name: "wrt" is the composer.
inline constexpr const char *AVMetadataIdentifieriTunesMetadataComposer = "itsk/%A9wrt";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataDirector = "itsk/%A9dir";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataPerformer = "itsk/%A9prf";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataProducer = "itsk/%A9prd";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataEncodingTool = "itsk/%A9too";
// The value is binary, holding number and total as 16-bit big-endian integers after two zero
// bytes, with two more at the end: track 3 of 12 is 00 00 00 03 00 0C 00 00.
inline constexpr const char *AVMetadataIdentifieriTunesMetadataTrackNumber = "itsk/trkn";
// Laid out like the track number but without the last two bytes: disc 1 of 2 is 00 00 00 01 00 02.
inline constexpr const char *AVMetadataIdentifieriTunesMetadataDiscNumber = "itsk/disk";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataReleaseDate = "itsk/%A9day";
inline constexpr const char *AVMetadataIdentifieriTunesMetadataCoverArt = "itsk/covr";

// These bare keys hold the raw byte A9 where the identifiers have "%A9", so "itsk/" + key gives
// the identifier only for a code without that byte, as with "trkn". For the others the byte has to
// be escaped first. Decode them as Latin-1, since UTF-8 rejects a lone A9.
inline constexpr const char *AVMetadataiTunesMetadataKeyTrackNumber = "trkn";
inline constexpr const char *AVMetadataiTunesMetadataKeyComposer = "\xA9wrt";
// The literal is split because a hex escape takes every hex digit that follows: in "\xA9day" the d
// and the a would join the number, giving a value too large for a char. Joined after the escape is
// read, the two parts make the four bytes A9 64 61 79.
inline constexpr const char *AVMetadataiTunesMetadataKeyReleaseDate = "\xA9"
                                                                      "day";
// Split for the same reason, as c is a hex digit. The l of "lyr" and the w of "wrt" are not, so
// those keys stay in one piece.
inline constexpr const char *AVMetadataiTunesMetadataKeyUserComment = "\xA9"
                                                                      "cmt";
inline constexpr const char *AVMetadataiTunesMetadataKeyLyrics = "\xA9lyr";

// Freeform iTunes items ("----" with mean and name): key space "itlk", key mean + "." + name,
// "itlk/com.apple.iTunes.WWW".
inline constexpr const char *KeySpaceiTunesLongForm = "itlk";

// ID3 key space ("org.id3", identifier prefix "id3/").
inline constexpr const char *AVMetadataIdentifierID3MetadataAlbumTitle = "id3/TALB";
inline constexpr const char *AVMetadataIdentifierID3MetadataLeadPerformer = "id3/TPE1";
inline constexpr const char *AVMetadataIdentifierID3MetadataTitleDescription = "id3/TIT2";
inline constexpr const char *AVMetadataIdentifierID3MetadataBand = "id3/TPE2";
inline constexpr const char *AVMetadataIdentifierID3MetadataAttachedPicture = "id3/APIC";
// The bare key of the band identifier above: "id3/" + "TPE2". ID3 frame names are plain ASCII, so
// no escaping stands between the two forms.
inline constexpr const char *AVMetadataID3MetadataKeyBand = "TPE2";
inline constexpr const char *AVMetadataIdentifierID3MetadataOriginalArtist = "id3/TOPE";
inline constexpr const char *AVMetadataIdentifierID3MetadataPublisher = "id3/TPUB";
inline constexpr const char *AVMetadataIdentifierID3MetadataCopyright = "id3/TCOP";
// A comment frame carries a language and a short description besides its text, and a tag may hold
// several that differ in these.
inline constexpr const char *AVMetadataIdentifierID3MetadataComments = "id3/COMM";
inline constexpr const char *AVMetadataIdentifierID3MetadataSubTitle = "id3/TIT3";
// Despite its letters, "TEXT" is the lyricist and not a general text frame.
inline constexpr const char *AVMetadataIdentifierID3MetadataLyricist = "id3/TEXT";
inline constexpr const char *AVMetadataIdentifierID3MetadataComposer = "id3/TCOM";
// Text, where the iTunes track number is binary: track 3 of 12 is "3/12", and the total may be
// absent.
inline constexpr const char *AVMetadataIdentifierID3MetadataTrackNumber = "id3/TRCK";
// A frame of ID3v2.3; ID3v2.4 replaced it with TDRC, which has no constant here.
inline constexpr const char *AVMetadataIdentifierID3MetadataRecordingDates = "id3/TRDA";

// Data types of metadata item values.
inline constexpr const char *kCMMetadataBaseDataType_RawData =
    "com.apple.metadata.datatype.raw-data";
inline constexpr const char *kCMMetadataBaseDataType_UTF8 = "com.apple.metadata.datatype.UTF-8";
inline constexpr const char *kCMMetadataBaseDataType_UTF16 = "com.apple.metadata.datatype.UTF-16";
// The picture types lack the "com.apple.metadata.datatype." prefix of the others, so a test for
// that prefix does not cover them.
inline constexpr const char *kCMMetadataBaseDataType_JPEG = "public.jpeg";
inline constexpr const char *kCMMetadataBaseDataType_PNG = "public.png";
inline constexpr const char *kCMMetadataBaseDataType_BMP = "com.microsoft.bmp";
// The name says SInt but the text says "int". Width and sign are both part of the type: 200 fits
// uint8, while int8 ends at 127.
inline constexpr const char *kCMMetadataBaseDataType_SInt8 = "com.apple.metadata.datatype.int8";
inline constexpr const char *kCMMetadataBaseDataType_SInt16 = "com.apple.metadata.datatype.int16";
inline constexpr const char *kCMMetadataBaseDataType_SInt32 = "com.apple.metadata.datatype.int32";
inline constexpr const char *kCMMetadataBaseDataType_SInt64 = "com.apple.metadata.datatype.int64";
// The same bytes read differently by sign: FF is 255 here and -1 as int8.
inline constexpr const char *kCMMetadataBaseDataType_UInt8 = "com.apple.metadata.datatype.uint8";
inline constexpr const char *kCMMetadataBaseDataType_UInt16 = "com.apple.metadata.datatype.uint16";
inline constexpr const char *kCMMetadataBaseDataType_UInt32 = "com.apple.metadata.datatype.uint32";
inline constexpr const char *kCMMetadataBaseDataType_UInt64 = "com.apple.metadata.datatype.uint64";
// Holds whole numbers exactly up to 16777216; 16777217 already rounds to its neighbour. Float64 is
// exact up to 2 to the power 53.
inline constexpr const char *kCMMetadataBaseDataType_Float32 =
    "com.apple.metadata.datatype.float32";
inline constexpr const char *kCMMetadataBaseDataType_Float64 =
    "com.apple.metadata.datatype.float64";

} // namespace media
