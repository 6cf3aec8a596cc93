#pragma once

// ID3 identifiers that the audio readers name and the media engine's vocabulary
// (platform/media/Identifiers.h) does not: the framework's constants and their texts.
namespace metadata {

inline constexpr const char *AVMetadataIdentifierID3MetadataOriginalArtist = "id3/TOPE";
inline constexpr const char *AVMetadataIdentifierID3MetadataPublisher = "id3/TPUB";
inline constexpr const char *AVMetadataIdentifierID3MetadataCopyright = "id3/TCOP";
inline constexpr const char *AVMetadataIdentifierID3MetadataComments = "id3/COMM";
inline constexpr const char *AVMetadataIdentifierID3MetadataSubTitle = "id3/TIT3";
inline constexpr const char *AVMetadataIdentifierID3MetadataLyricist = "id3/TEXT";
inline constexpr const char *AVMetadataIdentifierID3MetadataComposer = "id3/TCOM";
inline constexpr const char *AVMetadataIdentifierID3MetadataTrackNumber = "id3/TRCK";
inline constexpr const char *AVMetadataIdentifierID3MetadataRecordingDates = "id3/TRDA";

} // namespace metadata
