/*
 * Maps the words a user types for a video command to ready-made jobs. Each option table is built
 * on its first use and handed out by reference, and one lookup and one joining function serve them
 * all, so a new row is at once both accepted and listed. The tables are kept apart because a word
 * has a meaning only within its own: "0.2" stands in three of them, for three different jobs.
 */
#include "cli/JobOptions.h"

#include <QStringList>

namespace cli {

using processing::FrameInterval;
using processing::OutputFileType;
using processing::RotationAngle;
using processing::SpeedFactor;
using processing::VideoJob;
using processing::VideoQuality;

const QList<JobOption> &qualityOptions() {
    static const QList<JobOption> options = {
        {"high", VideoJob::compress(VideoQuality::High)},
        {"medium", VideoJob::compress(VideoQuality::Medium)},
        {"low", VideoJob::compress(VideoQuality::Low)},
    };
    return options;
}

const QList<JobOption> &formatOptions() {
    static const QList<JobOption> options = {
        {"mp4", VideoJob::convert(OutputFileType::Mp4)},
        {"mov", VideoJob::convert(OutputFileType::Mov)},
        {"m4v", VideoJob::convert(OutputFileType::M4v)},
    };
    return options;
}

const QList<JobOption> &angleOptions() {
    static const QList<JobOption> options = {
        {"90", VideoJob::rotate(RotationAngle::Degrees90)},
        {"180", VideoJob::rotate(RotationAngle::Degrees180)},
        {"270", VideoJob::rotate(RotationAngle::Degrees270)},
    };
    return options;
}

const QList<JobOption> &speedUpOptions() {
    static const QList<JobOption> options = {
        {"0.2", VideoJob::speedUp(SpeedFactor::X0_2)},
        {"0.5", VideoJob::speedUp(SpeedFactor::X0_5)},
        {"1", VideoJob::speedUp(SpeedFactor::X1)},
        {"2", VideoJob::speedUp(SpeedFactor::X2)},
        {"4", VideoJob::speedUp(SpeedFactor::X4)},
        {"8", VideoJob::speedUp(SpeedFactor::X8)},
    };
    return options;
}

const QList<JobOption> &slowDownOptions() {
    static const QList<JobOption> options = {
        {"0.2", VideoJob::slowDown(SpeedFactor::X0_2)},
        {"0.5", VideoJob::slowDown(SpeedFactor::X0_5)},
    };
    return options;
}

// The words are seconds between frames, so "0.2" is 1 / 0.2 = 5 frames per second.
const QList<JobOption> &intervalOptions() {
    static const QList<JobOption> options = {
        {"0.2", VideoJob::extractFrames(FrameInterval::FivePerSecond)},
        {"1", VideoJob::extractFrames(FrameInterval::EverySecond)},
        {"5", VideoJob::extractFrames(FrameInterval::Every5Seconds)},
        {"10", VideoJob::extractFrames(FrameInterval::Every10Seconds)},
        {"30", VideoJob::extractFrames(FrameInterval::Every30Seconds)},
    };
    return options;
}

// Compares text, not numbers: "MP4" finds "mp4", but "1.0" does not find "1". An unknown word
// gives nullopt, which the caller has to check before using the job.
std::optional<processing::VideoJob> jobForWord(const QList<JobOption> &options,
                                               const QString &word) {
    for (const JobOption &option : options)
        if (word.compare(QLatin1String(option.word), Qt::CaseInsensitive) == 0)
            return option.job;
    return std::nullopt;
}

// Keeps the order of the table: the qualities give "high|medium|low".
QString wordsOf(const QList<JobOption> &options) {
    QStringList words;
    for (const JobOption &option : options)
        words << QLatin1String(option.word);
    return words.join(u'|');
}

} // namespace cli
