#pragma once

#include "platform/media/Transcoder.h"
#include "processing/BatchJobFrame.h"

#include <QString>
#include <QStringList>

#include <array>

// The video edits: sound removal, caption removal, the sepia effect, rotation, speed change and
// merging. Each job fills in a media::VideoEdit and hands it to one export; the engine does the
// rest. They run in the batch frame like the other video jobs, in the window and on the command
// line.
namespace processing {

// The menu item titles and what they give.
// "right (clockwise) by 90 degrees" ... : 1, 2 or 3 clockwise quarter turns; another title 1.
int quarterTurnsForRotateTitle(const QString &menuItemTitle);
// Speed up: "0.2X", "0.5X", "1X", "2X", "4X", "8X"; slow down: "0.2X", "0.5X". Another title 1.
double speedForSpeedUpTitle(const QString &menuItemTitle);
double speedForSlowDownTitle(const QString &menuItemTitle);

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
BatchJob rotateJob(const QString &menuItemTitle);
BatchJob speedUpJob(const QString &menuItemTitle);
BatchJob slowDownJob(const QString &menuItemTitle);
// One export for the whole selection, started at its last item.
BatchJob mergeJob();

// The actions behind the menu items; null when the no-selection alert was shown instead.
using EditAction = std::shared_ptr<BatchRun> (*)(const BatchInput &, const QString &,
                                                 const WindowHooks &,
                                                 std::shared_ptr<VideoExporter>, WorkerMode);
std::shared_ptr<BatchRun> removeSound(const BatchInput &input, const QString &menuItemTitle,
                                      const WindowHooks &hooks,
                                      std::shared_ptr<VideoExporter> exporter,
                                      WorkerMode mode = WorkerMode::Thread);
std::shared_ptr<BatchRun> removeCaptions(const BatchInput &input, const QString &menuItemTitle,
                                         const WindowHooks &hooks,
                                         std::shared_ptr<VideoExporter> exporter,
                                         WorkerMode mode = WorkerMode::Thread);
std::shared_ptr<BatchRun> applySepia(const BatchInput &input, const QString &menuItemTitle,
                                     const WindowHooks &hooks,
                                     std::shared_ptr<VideoExporter> exporter,
                                     WorkerMode mode = WorkerMode::Thread);
std::shared_ptr<BatchRun> rotateVideos(const BatchInput &input, const QString &menuItemTitle,
                                       const WindowHooks &hooks,
                                       std::shared_ptr<VideoExporter> exporter,
                                       WorkerMode mode = WorkerMode::Thread);
std::shared_ptr<BatchRun> speedUpVideos(const BatchInput &input, const QString &menuItemTitle,
                                        const WindowHooks &hooks,
                                        std::shared_ptr<VideoExporter> exporter,
                                        WorkerMode mode = WorkerMode::Thread);
std::shared_ptr<BatchRun> slowDownVideos(const BatchInput &input, const QString &menuItemTitle,
                                         const WindowHooks &hooks,
                                         std::shared_ptr<VideoExporter> exporter,
                                         WorkerMode mode = WorkerMode::Thread);
std::shared_ptr<BatchRun> mergeVideos(const BatchInput &input, const QString &menuItemTitle,
                                      const WindowHooks &hooks,
                                      std::shared_ptr<VideoExporter> exporter,
                                      WorkerMode mode = WorkerMode::Thread);

} // namespace processing
