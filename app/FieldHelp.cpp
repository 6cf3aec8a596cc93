/*
 * Finds the help text of a detail pane field in a constant table keyed by outlet name. The pane
 * builder asks for it once for each field it makes and uses the answer as tooltip and accessible
 * description. The names have to match the builder's letter for letter, unusual spellings such as
 * mediaAatitude included, because a mismatch raises no error and just leaves the field without
 * help. The texts follow the captions on screen, so mediaMake is described as the director.
 */
#include "app/FieldHelp.h"

#include "platform/Localization.h"

#include <QLatin1String>

namespace FieldHelp {
namespace {

// Holds plain pointers to string literals, which lets the whole table be a compile-time constant
// with nothing to build or free at run time.
struct Help {
    // Compared as Latin-1 during the lookup, so names should stay plain ASCII.
    const char *outlet;
    const char *text;
};

// One row per field: what it holds, then where each container keeps it.
constexpr Help kHelp[] = {
    // The video pane.
    {"mediaTitle", "The video's title. MP4, MOV and M4V: the \u00a9nam item, the QuickTime title "
                   "key and the \u00a9nam user data."},
    {"mediaAlumArtis", "The album the video belongs to. MP4, MOV and M4V: the \u00a9alb item."},
    {"mediaArtist", "The artist. MP4, MOV and M4V: the \u00a9ART item and user data."},
    {"mediaMake", "The director. MP4, MOV and M4V: the QuickTime director key and the \u00a9dir "
                  "item."},
    {"mediaModel", "The actor or performer. MP4, MOV and M4V: the QuickTime performer key."},
    {"mediaProducer", "The producer. MP4, MOV and M4V: the QuickTime producer key."},
    {"mediaCreatedDate", "The file's creation date, as yyyy:MM:dd HH:mm:ss in local time. The "
                         "copy gets this date as its file dates."},
    {"mediaShootDate", "When the video was shot, as yyyy:MM:dd HH:mm:ss in local time. MP4, MOV "
                       "and M4V: the QuickTime creation date and the date user data."},
    {"mediaReleaseYear", "The publisher. MP4, MOV and M4V: the publisher item."},
    {"mediaCopyright", "The copyright notice. MP4, MOV and M4V: the \u00a9cpy item and the "
                       "copyright user data."},
    {"mediakeywords", "Keywords, separated by commas. MP4, MOV and M4V: the QuickTime keywords "
                      "key."},
    {"mediaSoftware", "A description of the video. MP4, MOV and M4V: the description items "
                      "(desc, \u00a9des) and the QuickTime description key."},
    {"mediaLatitude", "Latitude in decimal degrees, negative south of the equator. Written as "
                      "the ISO 6709 location of the video."},
    {"mediaLongtitude", "Longitude in decimal degrees, negative west of Greenwich. Written as "
                        "the ISO 6709 location of the video."},
    {"mediaGenre", "The genre, as a name (\u201cDocumentary\u201d). MP4, MOV and M4V: \u00a9gen."},
    {"mediaAatitude", "Altitude in metres, negative below sea level."},
    // The audio pane.
    {"titlelab", "The track's title. MP3: TIT2. M4A: \u00a9nam. FLAC and Ogg: TITLE. WAV: INAM "
                 "and the ID3 title. AIFF: NAME and the ID3 title."},
    {"subtitlelab", "The subtitle. MP3: TIT3. M4A: \u00a9st3. FLAC and Ogg: SUBTITLE."},
    {"artistlab", "The performing artist. MP3: TPE1. M4A: \u00a9ART. FLAC and Ogg: ARTIST. "
                  "WAV: IART. AIFF: AUTH."},
    {"abulmlab", "The album. MP3: TALB. M4A: \u00a9alb. FLAC and Ogg: ALBUM. WAV: IPRD."},
    {"ablumAristlab", "The album artist. MP3: TPE2 (the frame the band shares). M4A: aART. FLAC "
                      "and Ogg: ALBUMARTIST. WAV and AIFF: TPE2 in their ID3 chunk."},
    {"trackNumberField", "The track number, as \u201c3\u201d or \u201c3/12\u201d. MP3: TRCK. "
                         "M4A: trkn (numbers only). FLAC and Ogg: TRACKNUMBER. WAV: ITRK. AIFF: "
                         "TRCK in its ID3 chunk."},
    {"discNumberField", "The disc number, as \u201c1\u201d or \u201c1/2\u201d. MP3: TPOS. M4A: "
                        "disk (numbers only). FLAC and Ogg: DISCNUMBER. WMA: WM/PartOfSet. WAV "
                        "and AIFF: TPOS in their ID3 chunk."},
    {"genrelab", "The genre, as a name (\u201cRock\u201d). MP3: TCON. M4A: \u00a9gen. FLAC and "
                 "Ogg: GENRE. WAV: IGNR. AIFF: TCON in its ID3 chunk. WMA: WM/Genre."},
    {"composerlab", "The composer. MP3: TCOM. M4A: \u00a9wrt. FLAC and Ogg: COMPOSER."},
    {"createdDatelab", "The file's creation date, as yyyy:MM:dd HH:mm:ss in local time. The "
                       "copy gets this date as its file dates."},
    {"recordDatelab", "When it was recorded. MP3: TRDA. M4A: the RECORDINGDATE item. FLAC and "
                      "Ogg: DATE. WAV: ICRD. AIFF: TDRC in its ID3 chunk. WMA has none."},
    {"releaseYearlab", "The release year. MP3: TYER. M4A: \u00a9day. FLAC and Ogg: YEAR. WAV "
                       "and AIFF: a TXXX YEAR frame in their ID3 chunk. WMA: WM/Year."},
    {"copyrightlab", "The copyright notice. MP3: TCOP. M4A: cprt. FLAC and Ogg: COPYRIGHT. "
                     "WAV: ICOP. AIFF: the (c) chunk."},
    {"publishlab", "The publisher or label. MP3: TPUB. M4A: \u00a9pub. Ogg: LABEL. WAV and AIFF: "
                   "TPUB in their ID3 chunk. WMA: WM/Publisher. FLAC has no publisher field."},
    {"bandlab", "The band or orchestra. MP3, WAV and AIFF: TPE2, the frame it shares with the "
                "album artist (given two texts, the album artist's is written and the band "
                "reported). Ogg: ALBUMARTIST, likewise. M4A, FLAC and WMA have no band field."},
    {"commentslab", "A comment. MP3: COMM without description. M4A: \u00a9cmt. FLAC and Ogg: "
                    "COMMENT. WAV: ICMT. AIFF: ANNO."},
    {"lyricslab", "The lyricist. MP3: TEXT. M4A: \u00a9lyr. FLAC and Ogg: LYRICIST."},
};

} // namespace

// Walks the table from the top and translates the first row whose outlet is equal, case included.
// "titlelab" passes the sixteen video rows and matches the first audio row. A second row for the
// same outlet would have no effect. Translating at the call, not in the table, means the text
// comes out in the language in force when the panes are built.
QString forOutlet(const QString &outlet) {
    for (const Help &help : kHelp)
        if (outlet == QLatin1String(help.outlet))
            return tr(help.text);
    // An unknown or empty name ends here with an empty string, which Qt shows as no tooltip at
    // all.
    return {};
}

} // namespace FieldHelp
