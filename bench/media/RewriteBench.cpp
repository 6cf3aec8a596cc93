// Times one title change of IN into OUT inside the process (open, export, rename), without the
// start-up of the command-line program, and prints the seconds.

#include "platform/media/Asset.h"
#include "platform/media/ExportSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The program's own name counts, so IN and OUT make three.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: bench_media_rewrite IN OUT\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    const auto asset = media::Asset::open(args[1]);
    if (!asset)
        return 1;
    auto items = asset->metadata();
    // Old titles are taken out before the new one goes in, so the output carries a single title
    // item; all other items are passed on as read.
    items.removeIf([](const media::MetadataItem &i) {
        return i.identifier() == QStringLiteral("itsk/%A9nam");
    });
    items.prepend(
        media::MetadataItem::fromIdentifier(QStringLiteral("itsk/%A9nam"), QStringLiteral("X")));
    auto session =
        media::ExportSession::create(asset, QLatin1String(media::AVAssetExportPresetPassthrough));
    session->setOutputPath(args[2]);
    session->setOutputFileType(QLatin1String(media::AVFileTypeMPEG4));
    session->setMetadata(items);
    // No completion callback is needed, since the next call blocks until the export has ended. The
    // time is printed even for a failed export; only the exit code tells the two apart.
    session->exportAsynchronously({});
    session->waitUntilFinished();
    std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e9);
    return session->status() == media::ExportStatus::Completed ? 0 : 1;
}
