// Opens every file named on the command line as an asset and reads its metadata items, then
// prints files per second. Used by run-media-bench.sh beside `exiftool -fast`.

#include "platform/media/Asset.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList files = QCoreApplication::arguments().mid(1);
    QElapsedTimer timer;
    timer.start();
    qsizetype items = 0, failed = 0;
    for (const QString &f : files) {
        const auto asset = media::Asset::open(f);
        if (!asset) {
            ++failed;
            continue;
        }
        for (const auto &item : asset->metadata())
            items += item.stringValue().isEmpty() ? 0 : 1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%lld files, %lld text items, %lld failed, %.3f s, %.0f files/s\n",
                (long long)files.size(), (long long)items, (long long)failed, seconds,
                double(files.size()) / seconds);
    return failed ? 1 : 0;
}
