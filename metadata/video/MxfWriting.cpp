/*
 * Saves an item by staging a copy of its source and committing it to the output path; of the edit,
 * only the created date is used.
 */
#include "metadata/video/MxfWriting.h"

#include "metadata/writers/OutputFile.h"

namespace writers {

void copyMxfWithCreatedDate(const IKImageItem &item, const metadata::MetadataEdit &edit,
                            const WriterContext &context) {
    const QString output = outputPathFor(context, item);
    if (!reserveOutput(context, item, output))
        return;
    const SourceDates sourceDates = readSourceDates(item.filePath());
    const ChosenDates dates = fileDateRule(sourceDates, edit.createdDate);
    StagedCopy copy(item.filePath(), output);
    QString error;
    // A failed create skips the commit, so the report carries the first failure's message and
    // finishOutput is not reached.
    if (!copy.create(&error) || !copy.commit(&error)) {
        context.report->failed(item.filePath(), output, error);
        return;
    }
    finishOutput(context, item, output, dates);
}

} // namespace writers
