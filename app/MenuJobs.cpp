/*
 * Turns a menu command and the title of the chosen item into a video job by searching a fixed
 * table from top to bottom. A row matches on its command together with its title, or on the
 * command alone when it has no title. Supporting another choice therefore means adding a row, and
 * its place in the table matters. The table is built once and only read afterwards, and callers
 * receive a copy of the job found.
 */
#include "app/MenuJobs.h"

namespace menujobs {

namespace {

using processing::FrameInterval;
using processing::OutputFileType;
using processing::RotationAngle;
using processing::SpeedFactor;
using processing::VideoJob;
using processing::VideoQuality;
using Kind = VideoJob::Kind;

// One row of the table. The command must always match, because titles repeat between commands:
// "0.2X" gives a speed-up job under one command and a slow-down job under another.
struct TitledJob {
    const char *command;
    const char *title; // null: any title
    VideoJob job;
};

// Builds the table on the first call and returns the same one from then on. Within a command, the
// row with a null title must stay last, since the search stops at the first match and a titled row
// below it would never be reached. Compress has no such row, so a title it does not list finds
// nothing.
const QList<TitledJob> &titledJobs() {
    static const QList<TitledJob> jobs = {
        {"CompressSelectedMediaFileAction", "High video quality",
         VideoJob::compress(VideoQuality::High)},
        {"CompressSelectedMediaFileAction", "Medium video quality",
         VideoJob::compress(VideoQuality::Medium)},
        {"CompressSelectedMediaFileAction", "Low video quality",
         VideoJob::compress(VideoQuality::Low)},
        {"ConvertSelectedMediaFileFormatAction", "Convert to MP4",
         VideoJob::convert(OutputFileType::Mp4)},
        {"ConvertSelectedMediaFileFormatAction", "Convert to MOV",
         VideoJob::convert(OutputFileType::Mov)},
        {"ConvertSelectedMediaFileFormatAction", "Convert to M4V",
         VideoJob::convert(OutputFileType::M4v)},
        {"ConvertSelectedMediaFileFormatAction", nullptr, VideoJob::convert(OutputFileType::Mp4)},
        {"RotateVideoMediaFileAction", "right (clockwise) by 90 degrees",
         VideoJob::rotate(RotationAngle::Degrees90)},
        {"RotateVideoMediaFileAction", "right (clockwise) by 180 degrees",
         VideoJob::rotate(RotationAngle::Degrees180)},
        {"RotateVideoMediaFileAction", "right (clockwise) by 270 degrees",
         VideoJob::rotate(RotationAngle::Degrees270)},
        {"RotateVideoMediaFileAction", nullptr, VideoJob::rotate(RotationAngle::Degrees90)},
        {"SpeedSelectedMediaFileFormatAction", "0.2X", VideoJob::speedUp(SpeedFactor::X0_2)},
        {"SpeedSelectedMediaFileFormatAction", "0.5X", VideoJob::speedUp(SpeedFactor::X0_5)},
        {"SpeedSelectedMediaFileFormatAction", "1X", VideoJob::speedUp(SpeedFactor::X1)},
        {"SpeedSelectedMediaFileFormatAction", "2X", VideoJob::speedUp(SpeedFactor::X2)},
        {"SpeedSelectedMediaFileFormatAction", "4X", VideoJob::speedUp(SpeedFactor::X4)},
        {"SpeedSelectedMediaFileFormatAction", "8X", VideoJob::speedUp(SpeedFactor::X8)},
        {"SpeedSelectedMediaFileFormatAction", nullptr, VideoJob::speedUp(SpeedFactor::X1)},
        {"SlowdownSelectedMediaFileFormatAction", "0.2X", VideoJob::slowDown(SpeedFactor::X0_2)},
        {"SlowdownSelectedMediaFileFormatAction", "0.5X", VideoJob::slowDown(SpeedFactor::X0_5)},
        {"SlowdownSelectedMediaFileFormatAction", nullptr, VideoJob::slowDown(SpeedFactor::X1)},
        {"ExtractImagesSelectedMediaFileAction", "5 pics per second",
         VideoJob::extractFrames(FrameInterval::FivePerSecond)},
        {"ExtractImagesSelectedMediaFileAction", "1 pic per second",
         VideoJob::extractFrames(FrameInterval::EverySecond)},
        {"ExtractImagesSelectedMediaFileAction", "1 pic every 5 seconds",
         VideoJob::extractFrames(FrameInterval::Every5Seconds)},
        {"ExtractImagesSelectedMediaFileAction", "1 pic every 10 seconds",
         VideoJob::extractFrames(FrameInterval::Every10Seconds)},
        {"ExtractImagesSelectedMediaFileAction", "1 pic every 30 seconds",
         VideoJob::extractFrames(FrameInterval::Every30Seconds)},
        {"ExtractImagesSelectedMediaFileAction", nullptr,
         VideoJob::extractFrames(FrameInterval::EverySecond)},
        {"ExtractSelectedMediaFileAction", nullptr, VideoJob::plain(Kind::ExtractAudio)},
        {"removeSoundFromMediaFileFormatAction", nullptr, VideoJob::plain(Kind::RemoveSound)},
        {"removeCaptionMediaFileFormatAction", nullptr, VideoJob::plain(Kind::RemoveCaptions)},
        {"AddVideoEffectsMediaFileAction", nullptr, VideoJob::plain(Kind::Sepia)},
        {"MergeSelectedMediaFileFormatAction", nullptr, VideoJob::plain(Kind::Merge)},
        {"ConvertSelectedMediaFileToGIFAction", nullptr, VideoJob::plain(Kind::Gif)},
    };
    return jobs;
}

} // namespace

// Titles are compared exactly, including case, so a translated title counts as unknown. For
// example, the slow-down command with "2X" passes its "0.2X" and "0.5X" rows and ends at its
// untitled row, which gives X1.
std::optional<processing::VideoJob> jobForMenuItem(const QString &command, const QString &title) {
    // The titled rows of a command come before its row for any title.
    for (const TitledJob &row : titledJobs())
        if (command == QLatin1String(row.command) &&
            (!row.title || title == QLatin1String(row.title)))
            return row.job;
    // Reached for an unlisted command and also for Compress with an unknown title; the caller
    // cannot tell the two apart from the result.
    return std::nullopt;
}

} // namespace menujobs
