#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The groups read from a picture's own container rather than from Exiv2: "{JFIF}" from a JPEG's
// APP0 segment and "{PNG}" from a PNG's chunks and
// "{GIF}" from a GIF's blocks. Every length is checked against what remains.
namespace image::detail {

// "JFIFVersion" (a list such as 1, 0, 1), "DensityUnit", "XDensity", "YDensity",
// "IsProgressive"; empty when the bytes are no JFIF JPEG.
QVariantMap jfifGroup(const QByteArray &jpeg);
// "InterlaceType", "Gamma", "XPixelsPerMeter", "YPixelsPerMeter", "sRGBIntent" and the standard
// text keywords ("Title", "Author", "Description", "Copyright", "CreationTime", "Software",
// "Comment" ...); empty when the bytes are no PNG.
QVariantMap pngGroup(const QByteArray &png);
// "LoopCount" (0 loops forever; absent for a picture that plays once), "DelayTime" and
// "UnclampedDelayTime" (the first frame's, in seconds), "HasGlobalColorMap", "FrameCount";
// empty when the bytes are no GIF.
QVariantMap gifGroup(const QByteArray &gif);

// What an EPS's document structuring comments say (Adobe DSC 3.0), read from its PostScript
// part (after the binary header of a DOS EPS): the size of %%BoundingBox in points, which is its
// pixel size at 72 dpi, and its %%Title. Empty values when there are none.
struct EpsFacts {
    int width = 0;
    int height = 0;
    QString title;
};
EpsFacts epsFacts(const QByteArray &eps);

} // namespace image::detail
