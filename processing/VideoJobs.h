#pragma once

#include "processing/BatchJobFrame.h"
#include "processing/JobChoices.h"

#include <QString>

// Compress, Convert and Extract audio: the three video jobs on exports and their batch jobs
// (runVideoJob in processing/VideoJob.h runs them).
namespace processing {

// What the video jobs share. The jobs take videos only, by the extension of the item's path.
bool isVideoItem(const IKImageItem &item);
// Records the item as skipped ("not a video") and returns false, for a job to return.
bool skipNonVideo(const IKImageItem &item, BatchContext &context);
// Refuses (and records) an output that would be the source itself: the storage location may
// hold the sources, and removing the "earlier output" would delete the source.
bool refuseOverSource(const IKImageItem &item, const QString &output, BatchContext &context);
// Reveals `path` in the file viewer rooted at the storage location; empty shows the folder.
void revealOutput(const QString &path, const BatchContext &context);

// The job operations. Each starts one export and returns; the export runs on, and a failed or
// cancelled one logs "Export failed: %@" with its error.
// Re-encodes with `preset`, the file type by the file-type rule, optimised for network use.
void compressVideo(const QString &sourcePath, const QString &outputPath, const QString &preset,
                   BatchContext &context);
// Copies the streams into the container the output path's extension names; `revealWhenDone`
// reveals the output once its export has completed.
void convertVideo(const QString &sourcePath, const QString &outputPath, BatchContext &context,
                  bool revealWhenDone = false);
// Writes the sound track as AAC in an M4A file.
void extractAudioTrack(const QString &sourcePath, const QString &m4aOutputPath,
                       BatchContext &context);

// The jobs run by the batch workers: skip items that are not videos by their extension, build the
// output path, remove an earlier output there, start the export and reveal by the job's rule.
BatchJob compressJob(VideoQuality quality);
BatchJob convertJob(OutputFileType type);
BatchJob extractJob();

} // namespace processing
