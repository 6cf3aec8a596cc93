/*
 * Turns each job choice into the value the job works with, through one switch per enum and without
 * any state. No switch has a default case, so a compiler that warns about unhandled enumerators
 * can point to a new one that is missing here. The return after each switch is reached only by a
 * value that no case names.
 */
#include "processing/JobChoices.h"

#include "platform/media/ExportTypes.h"

namespace processing {

QString presetFor(VideoQuality quality) {
    switch (quality) {
    case VideoQuality::High:
        return QString::fromLatin1(media::AVAssetExportPresetHighestQuality);
    case VideoQuality::Medium:
        return QString::fromLatin1(media::AVAssetExportPresetMediumQuality);
    case VideoQuality::Low:
        return QString::fromLatin1(media::AVAssetExportPresetLowQuality);
    }
    // An unnamed value gives an empty preset name here, whereas the other functions fall back to
    // one of their regular results.
    return {};
}

QString extensionFor(OutputFileType type) {
    switch (type) {
    case OutputFileType::Mp4:
        return QStringLiteral("mp4");
    case OutputFileType::Mov:
        return QStringLiteral("mov");
    case OutputFileType::M4v:
        return QStringLiteral("m4v");
    }
    return QStringLiteral("mp4");
}

int quarterTurnsFor(RotationAngle angle) {
    switch (angle) {
    case RotationAngle::Degrees90:
        return 1;
    case RotationAngle::Degrees180:
        return 2;
    case RotationAngle::Degrees270:
        return 3;
    }
    return 1;
}

double speedOf(SpeedFactor factor) {
    switch (factor) {
    case SpeedFactor::X0_2:
        return 0.2;
    case SpeedFactor::X0_5:
        return 0.5;
    case SpeedFactor::X1:
        return 1;
    case SpeedFactor::X2:
        return 2;
    case SpeedFactor::X4:
        return 4;
    case SpeedFactor::X8:
        return 8;
    }
    return 1;
}

double secondsOf(FrameInterval interval) {
    switch (interval) {
    case FrameInterval::FivePerSecond:
        // The result is the gap between pictures, not a rate: five per second is 1 / 5 = 0.2
        // seconds.
        return 0.2;
    case FrameInterval::EverySecond:
        return 1;
    case FrameInterval::Every5Seconds:
        return 5;
    case FrameInterval::Every10Seconds:
        return 10;
    case FrameInterval::Every30Seconds:
        return 30;
    }
    return 1;
}

} // namespace processing
