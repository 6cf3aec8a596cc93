#pragma once

#include "processing/VideoJob.h"

#include <QList>
#include <QString>

#include <optional>

// The words the processing commands of the command line take for a job's choice
// ("compress --quality medium", "rotate --angle 90" ...) and the jobs they give.
namespace cli {

struct JobOption {
    const char *word;
    processing::VideoJob job;
};

const QList<JobOption> &qualityOptions();  // compress --quality high|medium|low
const QList<JobOption> &formatOptions();   // convert --to mp4|mov|m4v
const QList<JobOption> &angleOptions();    // rotate --angle 90|180|270
const QList<JobOption> &speedUpOptions();  // speed --factor 0.2|0.5|1|2|4|8
const QList<JobOption> &slowDownOptions(); // slow-down --factor 0.2|0.5
const QList<JobOption> &intervalOptions(); // extract-frames --interval 0.2|1|5|10|30

// The job of `word` (any letter case); none for a word the table does not have.
std::optional<processing::VideoJob> jobForWord(const QList<JobOption> &options,
                                               const QString &word);
// "high|medium|low": the words in the table's order, for the usage texts.
QString wordsOf(const QList<JobOption> &options);

} // namespace cli
