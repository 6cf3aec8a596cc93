// Memory of a large media list: imports FOLDER repeatedly into one list until it holds COUNT
// records, then prints the resident set size before and after.
//   bench_import_memory FOLDER [COUNT]

#include "library/MediaList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

long residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_import_memory FOLDER [COUNT]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const qsizetype count = argc > 2 ? QByteArray(argv[2]).toLongLong() : 100000;
    const long before = residentKilobytes();
    MediaList list;
    QElapsedTimer timer;
    timer.start();
    while (list.size() < count) {
        const qsizetype previous = list.size();
        // Several imports at once, as several drops would run them.
        for (int i = 0; i < 4; ++i)
            list.startImport({folder});
        list.waitForImports();
        if (list.size() == previous)
            break;
    }
    const long after = residentKilobytes();
    std::printf(
        "records %lld  seconds %.1f  rss before %ld KB  after %ld KB  per record %.0f bytes\n",
        static_cast<long long>(list.size()), timer.elapsed() / 1000.0, before, after,
        list.size() ? (after - before) * 1024.0 / static_cast<double>(list.size()) : 0.0);
    return 0;
}
