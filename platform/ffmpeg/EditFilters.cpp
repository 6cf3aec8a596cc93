/*
 * Turns numeric edit settings into comma-separated FFmpeg filter descriptions, and reads
 * orientations out of display matrices. Orientations are composed as small integer matrices and
 * then mapped back to a mirror flag and a turn count, from which the flip and transpose filters
 * are written. One set of builders serves the edit of a single source; the other brings clips to a
 * common target, with generated black or silence in the same format for a clip lacking a track.
 * The functions keep no state between calls.
 */
#include "platform/ffmpeg/EditFilters.h"

extern "C" {
#include <libavutil/display.h>
}

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace media::ffmpeg {

namespace {

// The 2 x 2 part of a display matrix in its own convention: a point (x, y) of the stored
// picture is shown at (a x + c y, b x + d y), with y pointing down.
struct Linear {
    int a, b, c, d;
    bool operator==(const Linear &) const = default;
};

// First p, then q.
Linear then(Linear p, Linear q) {
    // The matrix product is taken in row order, so the arguments are not interchangeable: a mirror
    // followed by one turn gives {0, -1, -1, 0}, while the turn followed by the mirror gives {0,
    // 1, 1, 0}.
    return {p.a * q.a + p.b * q.c, p.a * q.b + p.b * q.d, p.c * q.a + p.d * q.c,
            p.c * q.b + p.d * q.d};
}

Linear quarterTurns(int turns) {
    // The remainder of a negative number is negative in C++, so 4 is added before the second
    // remainder: -1 becomes 3, one anticlockwise turn.
    switch (((turns % 4) + 4) % 4) {
    case 1:
        return {0, 1, -1, 0}; // right goes down: a clockwise quarter turn on screen
    case 2:
        return {-1, 0, 0, -1};
    case 3:
        return {0, -1, 1, 0};
    default:
        return {1, 0, 0, 1};
    }
}

Linear linearOf(Orientation orientation) {
    const Linear mirror{-1, 0, 0, 1};
    return orientation.mirrored ? then(mirror, quarterTurns(orientation.turns))
                                : quarterTurns(orientation.turns);
}

std::optional<Orientation> orientationOfLinear(Linear linear) {
    // The four turns and their four mirrored forms are eight different matrices, so at most one
    // candidate matches and the search order does not affect the result.
    for (const bool mirrored : {false, true})
        for (int turns = 0; turns < 4; ++turns)
            if (linearOf({turns, mirrored}) == linear)
                return Orientation{turns, mirrored};
    return std::nullopt;
}

QString number(double value) {
    // Twelve significant digits with a point as decimal separator whatever the locale; a decimal
    // comma would be read as the end of a filter.
    return QString::number(value, 'g', 12);
}

} // namespace

Orientation orientationOfMatrix(const int32_t matrix[9]) {
    // Entries a, b, c, d are 16.16 fixed point; a quarter-turn matrix has each at -1, 0 or 1.
    const auto unit = [](int32_t value) {
        return std::clamp(int(std::lround(value / 65536.0)), -1, 1);
    };
    // Rounding lets slightly tilted or enlarged matrices match here. At 10 degrees the entries
    // 0.98 and 0.17 round to 1 and 0, so the picture counts as upright; at 45 degrees all four
    // round to 1 or -1 and nothing matches.
    if (const auto exact = orientationOfLinear(
            {unit(matrix[0]), unit(matrix[1]), unit(matrix[3]), unit(matrix[4])}))
        return *exact;
    // Another angle: the nearest quarter turn (av_display_rotation_get counts anticlockwise).
    const double determinant = double(matrix[0]) * matrix[4] - double(matrix[1]) * matrix[3];
    const double angle = av_display_rotation_get(matrix);
    // A matrix that cannot be inverted has no angle and gives NaN, which must not reach lround; it
    // counts as no turn. An angle of 50 gives -0.56, rounded to -1 and stored as 3.
    const int turns = std::isfinite(angle) ? int(std::lround(-angle / 90.0)) : 0;
    return {((turns % 4) + 4) % 4, determinant < 0};
}

Orientation orientationOf(const AVStream *stream) {
    const auto *matrix = reinterpret_cast<const int32_t *>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    return matrix ? orientationOfMatrix(matrix) : Orientation{};
}

Orientation turnedFurther(Orientation orientation, int turns) {
    // The product of two of the eight matrices is again one of the eight, so the search succeeds
    // for any turn count. Three turns and two more give one, and the mirror flag stays.
    return orientationOfLinear(then(linearOf(orientation), quarterTurns(turns)))
        .value_or(Orientation{});
}

QString orientationFilters(Orientation orientation) {
    QStringList filters;
    if (orientation.mirrored)
        filters << QStringLiteral("hflip");
    // Expects turns from 0 to 3, as the functions above return them; another value adds no turning
    // filter.
    switch (orientation.turns) {
    case 1:
        filters << QStringLiteral("transpose=clock");
        break;
    case 2:
        filters << QStringLiteral("hflip") << QStringLiteral("vflip");
        break;
    case 3:
        filters << QStringLiteral("transpose=cclock");
        break;
    default:
        break;
    }
    // A mirror and a half turn: hflip twice is nothing.
    if (filters.size() >= 2 && filters[0] == QLatin1String("hflip") &&
        filters[1] == QLatin1String("hflip"))
        filters.remove(0, 2);
    return filters.join(u',');
}

QString pictureFilters(const PictureEdit &edit) {
    QStringList filters;
    // The turn goes first and the retiming last. The source's own orientation and the extra turns
    // are merged beforehand, so a source turned once and edited by three more turns needs no
    // filter.
    const QString turn = orientationFilters(turnedFurther(edit.orientation, edit.quarterTurns));
    if (!turn.isEmpty())
        filters << turn;
    if (edit.colorMatrix) {
        // The nine values go row by row: the first three are the shares of red, green and blue in
        // the new red.
        const auto &m = *edit.colorMatrix;
        filters << QStringLiteral(
                       "colorchannelmixer=rr=%1:rg=%2:rb=%3:gr=%4:gg=%5:gb=%6:br=%7:bg=%8:bb=%9")
                       .arg(number(m[0]), number(m[1]), number(m[2]), number(m[3]), number(m[4]),
                            number(m[5]), number(m[6]), number(m[7]), number(m[8]));
    }
    if (edit.speed != 1.0) {
        // At speed 2 the times are halved and fps then drops the surplus pictures to keep the
        // source's rate. At 0.5 the times are doubled and no fps filter follows, so no picture is
        // duplicated.
        filters << QStringLiteral("setpts=PTS*%1").arg(number(1.0 / edit.speed));
        const AVRational rate = outputFrameRate(edit);
        if (edit.speed > 1.0 && rate.num > 0)
            filters << QStringLiteral("fps=%1/%2").arg(rate.num).arg(rate.den);
    }
    return filters.join(u',');
}

AVRational outputFrameRate(const PictureEdit &edit) {
    const AVRational source = edit.sourceFrameRate;
    // A rate of 0/0 means that none is prescribed, either because the speed is unchanged or the
    // source's rate is unknown.
    if (source.num <= 0 || source.den <= 0 || edit.speed == 1.0)
        return {0, 0};
    if (edit.speed > 1.0)
        return source;
    // The speed becomes a fraction with terms up to 1000, so 30000/1001 at 0.5 gives exactly
    // 15000/1001. The reduction then holds both terms to 1048576.
    AVRational slowed = av_mul_q(source, av_d2q(edit.speed, 1000));
    av_reduce(&slowed.num, &slowed.den, slowed.num, slowed.den, 1 << 20);
    return slowed;
}

QString soundFilters(double speed) {
    // Zero or a negative speed must leave here, since dividing it by 0.5 would never lift it to
    // the 0.5 that ends the second loop.
    if (speed == 1.0 || speed <= 0)
        return {};
    QStringList stages;
    double rest = speed;
    // Speed 5 gives 2, 2 and 1.25; speed 0.2 gives 0.5, 0.5 and 0.8. A rest of exactly 2 leaves
    // the loop and becomes the last stage.
    while (rest > 2.0) {
        stages << QStringLiteral("atempo=2");
        rest /= 2.0;
    }
    while (rest < 0.5) {
        stages << QStringLiteral("atempo=0.5");
        rest /= 0.5;
    }
    if (std::abs(rest - 1.0) > 1e-9)
        stages << QStringLiteral("atempo=%1").arg(number(rest));
    return stages.join(u',');
}

int mergeSampleRate(int sourceRate) {
    // The AAC encoder's rates.
    constexpr int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000,
                              24000, 22050, 16000, 12000, 11025, 8000};
    for (const int rate : kRates)
        if (rate == sourceRate)
            return rate;
    return 48000;
}

QString mergePictureFilters(Orientation orientation, int width, int height,
                            const MergeTarget &target) {
    // The smaller ratio wins so that both sides fit. A 1080 x 1920 clip in 1920 x 1080 is scaled
    // by 0.5625 to 608 x 1080 and padded by 656 on the left. Sizes and offsets stay even because
    // yuv420p stores colour at half resolution. The width and height must be above zero, and the
    // target's sides at least 2.
    const double scale = std::min(double(target.width) / width, double(target.height) / height);
    const int fittedWidth = std::clamp(int(std::lround(width * scale / 2.0)) * 2, 2, target.width);
    const int fittedHeight =
        std::clamp(int(std::lround(height * scale / 2.0)) * 2, 2, target.height);
    QStringList filters;
    // The turn precedes the scaling because the width and height describe the picture after it.
    const QString turn = orientationFilters(orientation);
    if (!turn.isEmpty())
        filters << turn;
    filters << QStringLiteral("scale=%1:%2:flags=bicubic").arg(fittedWidth).arg(fittedHeight)
            << QStringLiteral("setsar=1")
            << QStringLiteral("pad=%1:%2:%3:%4:color=black")
                   .arg(target.width)
                   .arg(target.height)
                   .arg((target.width - fittedWidth) / 2 & ~1)
                   .arg((target.height - fittedHeight) / 2 & ~1)
            << QStringLiteral("fps=%1/%2").arg(target.frameRate.num).arg(target.frameRate.den)
            << QStringLiteral("format=yuv420p");
    return filters.join(u',');
}

QString blackPicture(const MergeTarget &target, double seconds) {
    // The chain starts with a source filter and so needs no input. Its size, rate, pixel shape and
    // format equal those of mergePictureFilters, so one encoder can take both.
    return QStringLiteral("color=c=black:s=%1x%2:r=%3/%4:d=%5,setsar=1,format=yuv420p")
        .arg(target.width)
        .arg(target.height)
        .arg(target.frameRate.num)
        .arg(target.frameRate.den)
        .arg(number(seconds));
}

namespace {
QString layoutName(int channels) {
    return channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo");
}
QString soundFormat(const MergeTarget &target) {
    return QStringLiteral("aformat=sample_fmts=fltp:sample_rates=%1:channel_layouts=%2")
        .arg(target.sampleRate)
        .arg(layoutName(target.channels));
}
} // namespace

QString mergeSoundFilters(const MergeTarget &target, qint64 samples) {
    // apad fills a short clip up to the count and atrim cuts a long one down to it; neither alone
    // would give the exact length. Resampling comes first because the count is in samples at the
    // target's rate.
    return QStringLiteral("aresample=%1,%2,apad=whole_len=%3,atrim=end_sample=%3")
        .arg(target.sampleRate)
        .arg(soundFormat(target))
        .arg(samples);
}

QString silence(const MergeTarget &target, qint64 samples) {
    // anullsrc never ends by itself, so the trim sets the length.
    return QStringLiteral("anullsrc=r=%1:cl=%2,atrim=end_sample=%3,%4")
        .arg(target.sampleRate)
        .arg(layoutName(target.channels))
        .arg(samples)
        .arg(soundFormat(target));
}

} // namespace media::ffmpeg
