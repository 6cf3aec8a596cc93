// Reads fuzzed bytes as a metadata table. A table that reads must come back cell for cell when
// written again and read back (the writer's quoting and guards undo exactly), and its rows are
// matched with an audio and a video file as the reload matches them; a refusal must name its
// reason. Nothing may crash.
#include "metadata/lists/CsvTable.h"
#include "metadata/lists/MetadataTable.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

IKImageItemPtr recordNamed(const char *name) {
    auto item = std::make_shared<IKImageItem>();
    item->setFilePath(QStringLiteral("/nowhere/") + QLatin1String(name));
    item->setFileName(QLatin1String(name));
    item->setFileTitle(QStringLiteral("Title"));
    item->setFileCreateDateStr(QStringLiteral("2020:01:02 03:04:05"));
    return item;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const QList<IKImageItemPtr> items = {recordNamed("song.mp3"), recordNamed("clip.mov")};
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<csv::Table> table = csv::parse(bytes, 0, &error);
    if (!table) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    // Written again and read back: the header's names as they stand, the cells as the reload
    // reads them (unguarded).
    QByteArray again;
    csv::Writer writer(
        [&again](const QByteArray &b) {
            again += b;
            return true;
        },
        table->separator);
    const auto values = [](const QStringList &cells) {
        QStringList out;
        for (const QString &cell : cells)
            out << csv::unguardedCell(cell);
        return out;
    };
    writer.writeRow(table->header);
    for (const csv::Row &row : table->rows)
        writer.writeRow(values(row.cells));
    const std::optional<csv::Table> back = csv::parse(again, table->separator, &error);
    if (!back || values(back->header) != table->header || back->rows.size() != table->rows.size())
        std::abort();
    for (qsizetype i = 0; i < table->rows.size(); ++i)
        if (values(back->rows[i].cells) != values(table->rows[i].cells))
            std::abort();
    const metadatalist::TableEntries found = metadatalist::entriesFromTable(*table, items, {0, 1});
    for (const metadatalist::Refusal &f : found.failures)
        if (f.reason.isEmpty())
            std::abort();
    return 0;
}
