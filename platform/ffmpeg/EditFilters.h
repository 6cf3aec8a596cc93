#pragma once

// The filter descriptions of the video edits, made from numbers only (never from text a user
// typed): orientation, colour matrix, speed, and the normalising chains of a merge.
extern "C" {
#include <libavformat/avformat.h>
}

#include <QString>

#include <array>
#include <optional>

namespace media::ffmpeg {

// How a stored picture is shown: mirrored left to right first (when `mirrored`), then turned
// `turns` quarter turns clockwise.
struct Orientation {
    int turns = 0;
    bool mirrored = false;
    bool operator==(const Orientation &) const = default;
};

// The orientation the stream's display matrix gives, read whole: any quarter turn, mirrored or
// not (a negative determinant). Upright without a matrix; a matrix at another angle counts as its
// nearest quarter turn.
Orientation orientationOf(const AVStream *stream);
// The display matrix's orientation from its nine 16.16 / 2.30 fixed-point entries.
Orientation orientationOfMatrix(const int32_t matrix[9]);
// `orientation` followed by `turns` more clockwise quarter turns.
Orientation turnedFurther(Orientation orientation, int turns);
// "hflip,transpose=clock" and the like: the filters that show the pictures as `orientation`
// says; empty when upright.
QString orientationFilters(Orientation orientation);

// The picture edits of one source.
struct PictureEdit {
    Orientation orientation; // of the source, applied when not upright
    int quarterTurns = 0;    // clockwise, after the source's own orientation
    std::optional<std::array<double, 9>> colorMatrix;
    double speed = 1.0;
    AVRational sourceFrameRate{0, 0};
};
// The filters for `edit`, comma-separated; empty when there is nothing to do.
QString pictureFilters(const PictureEdit &edit);
// The frame rate of the edited pictures: the source's for a speed-up (pictures beyond it are
// dropped), the source's times the speed for a slow-down (every picture kept).
AVRational outputFrameRate(const PictureEdit &edit);
// The "atempo" chain for `speed` (each stage within 0.5 to 2, as the filter takes), which keeps
// the pitch; empty at 1.
QString soundFilters(double speed);

// What a merge brings every clip to.
struct MergeTarget {
    int width = 0;
    int height = 0;
    AVRational frameRate{0, 0};
    int sampleRate = 0;
    int channels = 0;
};
int mergeSampleRate(int sourceRate);
// A clip of displayed size `width` x `height` (upright) fitted into the target with black bars.
QString mergePictureFilters(Orientation orientation, int width, int height,
                            const MergeTarget &target);
QString blackPicture(const MergeTarget &target, double seconds);
// A clip's sound at the target's rate and channels, padded or cut to exactly `samples`.
QString mergeSoundFilters(const MergeTarget &target, qint64 samples);
QString silence(const MergeTarget &target, qint64 samples);

} // namespace media::ffmpeg
