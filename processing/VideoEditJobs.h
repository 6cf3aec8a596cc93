#pragma once

#include "platform/media/Transcoder.h"
#include "processing/BatchJobFrame.h"
#include "processing/JobChoices.h"

#include <QString>
#include <QStringList>

#include <array>

// The video edits: sound removal, caption removal, the sepia effect, rotation, speed change and
// merging. Each job fills in a media::VideoEdit and hands it to one export; the engine does the
// rest. They run in the batch frame like the other video jobs, in the window and on the command
// line.
namespace processing {

// The sepia tone at `intensity` (0 leaves the colours, 1 is full sepia): the blend
// (1 - intensity) * identity + intensity * the standard sepia matrix, row by row.
std::array<double, 9> sepiaMatrix(double intensity);
inline constexpr double kSepiaIntensity = 0.8;

// The edits the jobs ask for.
media::VideoEdit removeSoundEdit();    // first video copied, no sound, captions kept
media::VideoEdit removeCaptionsEdit(); // picture and sound copied, no subtitle or caption track
media::VideoEdit sepiaEdit();          // every picture re-encoded in sepia, sound copied
media::VideoEdit rotateEdit(int quarterTurns); // upright + the turn, baked; sound copied
media::VideoEdit speedEdit(double speed);      // picture and sound retimed, pitch kept
media::VideoEdit mergeEdit(const QStringList &clips);

// Where a merge writes: storage/MergeVideo.ext, else storage/stem_MergeVideo.ext, with the stem
// and extension of the last selected video (a sound file at the end does not make the merged
// video an .mp3). Empty when both names are taken: neither is ever replaced.
QString mergeOutputPath(const QList<const IKImageItem *> &clips, const QString &storage);

// The jobs for the batch workers.
BatchJob removeSoundJob();
BatchJob removeCaptionsJob();
BatchJob sepiaJob();
BatchJob rotateJob(RotationAngle angle);
BatchJob speedUpJob(SpeedFactor factor);
BatchJob slowDownJob(SpeedFactor factor);
// One export for the whole selection, started at its last item.
BatchJob mergeJob();

} // namespace processing
