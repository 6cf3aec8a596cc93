/*
 * Builds each container's rows from the shared field table, and picks out of a row list those that
 * an edit touches.
 */
#include "metadata/writers/FieldRows.h"

#include <QSet>

#include <array>
#include <vector>

namespace writers {

QList<FieldWrite> editedRows(std::span<const FieldRow> rows, const metadata::MetadataEdit &edit) {
    QList<FieldWrite> writes;
    QSet<QString> written;
    for (const FieldRow &row : rows) {
        const auto text = edit.fields.constFind(row.field);
        if (text == edit.fields.cend())
            continue;
        const QString place = QString::fromUtf8(row.place);
        // Only rows whose field is edited get this far, so when the band is edited without the
        // album artist, TPE2 is still free for it.
        if (written.contains(place))
            continue;
        written.insert(place);
        writes.append({row.field, place, *text});
    }
    return writes;
}

std::span<const FieldRow> fieldRowsOf(metadata::Container container) {
    // Built once, on the first call, and constant afterwards, so returned spans stay valid across
    // later calls.
    static const auto tables = [] {
        std::array<std::vector<FieldRow>, metadata::kContainerCount> rows;
        for (const metadata::FieldFacts &f : metadata::fieldTable())
            for (int c = 0; c < metadata::kContainerCount; ++c)
                if (f.identifiers[c])
                    rows[c].push_back({f.field, f.identifiers[c]});
        return rows;
    }();
    return tables[static_cast<int>(container)];
}

} // namespace writers
