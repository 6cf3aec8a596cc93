/*
 * Describes a video job as a plain value and turns it into the function the batch runs. The
 * factories set the kind together with the one choice that kind uses, and batchJobFor reads back
 * just that choice when it selects the job. runVideoJob joins the two steps by passing the
 * selected job to runProcessingAction with the input, hooks, exporter and worker mode.
 */
#include "processing/VideoJob.h"

#include "processing/PictureJobs.h"
#include "processing/VideoEditJobs.h"
#include "processing/VideoJobs.h"

namespace processing {

VideoJob VideoJob::compress(VideoQuality quality) {
    VideoJob job;
    job.kind = Kind::Compress;
    job.quality = quality;
    return job;
}

VideoJob VideoJob::convert(OutputFileType type) {
    VideoJob job;
    job.kind = Kind::Convert;
    job.fileType = type;
    return job;
}

VideoJob VideoJob::rotate(RotationAngle angle) {
    VideoJob job;
    job.kind = Kind::Rotate;
    job.angle = angle;
    return job;
}

VideoJob VideoJob::speedUp(SpeedFactor factor) {
    VideoJob job;
    job.kind = Kind::SpeedUp;
    job.speed = factor;
    return job;
}

VideoJob VideoJob::slowDown(SpeedFactor factor) {
    VideoJob job;
    job.kind = Kind::SlowDown;
    job.speed = factor;
    return job;
}

VideoJob VideoJob::extractFrames(FrameInterval interval) {
    VideoJob job;
    job.kind = Kind::ExtractFrames;
    job.interval = interval;
    return job;
}

// Meant for kinds without a choice, such as Merge or Gif. A kind that has one, such as Rotate,
// would run with the field's default value.
VideoJob VideoJob::plain(Kind kind) {
    VideoJob job;
    job.kind = kind;
    return job;
}

BatchJob batchJobFor(const VideoJob &job) {
    switch (job.kind) {
    case VideoJob::Kind::Compress:
        return compressJob(job.quality);
    case VideoJob::Kind::Convert:
        return convertJob(job.fileType);
    case VideoJob::Kind::ExtractAudio:
        return extractJob();
    case VideoJob::Kind::RemoveSound:
        return removeSoundJob();
    case VideoJob::Kind::RemoveCaptions:
        return removeCaptionsJob();
    case VideoJob::Kind::Sepia:
        return sepiaJob();
    case VideoJob::Kind::Rotate:
        return rotateJob(job.angle);
    case VideoJob::Kind::SpeedUp:
        return speedUpJob(job.speed);
    case VideoJob::Kind::SlowDown:
        return slowDownJob(job.speed);
    case VideoJob::Kind::Merge:
        return mergeJob();
    case VideoJob::Kind::Gif:
        return gifJob();
    case VideoJob::Kind::ExtractFrames:
        return extractFramesJob(job.interval);
    }
    // Reached only if kind holds a value outside the cases above. Leaving out a default label lets
    // compilers that check enum switches report a new kind that has no case.
    return {};
}

std::shared_ptr<BatchRun> runVideoJob(const BatchInput &input, const VideoJob &job,
                                      const WindowHooks &hooks,
                                      std::shared_ptr<media::Exporter> exporter, WorkerMode mode) {
    return runProcessingAction(input, hooks, std::move(exporter), batchJobFor(job), mode);
}

} // namespace processing
