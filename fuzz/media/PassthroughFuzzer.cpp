// Feeds arbitrary bytes to the pass-through writer as a source file: laying out the output,
// mapping chunk offsets and copying must fail cleanly on anything that is not a sound movie,
// and whatever it writes must read back. The export check then reads the source's and the
// output's sample tables, and a removal is written and checked too.

#include "fuzz/FuzzScratch.h"
#include "platform/media/ExportCheck.h"
#include "platform/media/ExportTypes.h"
#include "platform/media/IsoFile.h"
#include "platform/media/PassthroughWriter.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString scratch() {
    static const QString folder = fuzzScratchFolder("passthrough");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString in = QDir(scratch()).filePath(QStringLiteral("in.mp4"));
    const QString out = QDir(scratch()).filePath(QStringLiteral("out.mp4"));
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    static const media::MetadataItemList kItems = {
        media::MetadataItem::fromIdentifier(QStringLiteral("itsk/%A9nam"),
                                            QStringLiteral("Fuzzed")),
        media::MetadataItem::fromIdentifier(QStringLiteral("mdta/com.apple.quicktime.creationdate"),
                                            QStringLiteral("2019-05-12T10:20:30+0200")),
    };
    for (const bool optimize : {false, true}) {
        QFile::remove(out);
        media::PassthroughJob job;
        job.sourcePath = in;
        job.outputPath = out;
        job.fileType =
            QLatin1String(optimize ? media::AVFileTypeQuickTimeMovie : media::AVFileTypeMPEG4);
        job.metadata = kItems;
        job.optimizeForNetworkUse = optimize;
        const media::PassthroughOutcome outcome = media::writePassthrough(job);
        if (outcome.ok) {
            // The writer checked this itself; a success that does not read back is a bug.
            auto written = media::FileByteSource::open(out, nullptr);
            if (!written || !media::readIsoAsset(*written, nullptr))
                std::abort();
            media::ExportExpectation check;
            check.sourcePath = in;
            check.fileType = job.fileType;
            check.metadata = kItems;
            check.samePayload = true;
            media::verifyExportedFile(out, check, nullptr);
        }
    }
    QFile::remove(out);
    media::PassthroughJob removal;
    removal.sourcePath = in;
    removal.outputPath = out;
    removal.fileType = QLatin1String(media::AVFileTypeAppleM4V);
    removal.dropAllMetadata = true;
    if (media::writePassthrough(removal).ok) {
        media::ExportExpectation check;
        check.sourcePath = in;
        check.fileType = removal.fileType;
        check.dropAllMetadata = true;
        check.samePayload = true;
        // A removal that still holds metadata is a bug.
        QString error;
        if (!media::verifyExportedFile(out, check, &error) &&
            error.contains(QLatin1String("still holds")))
            std::abort();
    }
    return 0;
}
