// Times one batch rename of every file in a folder, as the window's worker runs it: the
// snapshot of records (name and path), then tools::renameFiles in custom-text mode with the
// running number.
//
//   bench_rename FOLDER [TEXT]     prints "renamed N files in S s (R files/s)"
#include "tools/BatchRename.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [TEXT]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    tools::RenameRequest request;
    request.options.mode = tools::RenameMode::CustomText;
    request.options.customText =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Trip");
    request.options.appendNumber = true;
    request.storageLocation = folder.absolutePath();
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        tools::RenameSource source;
        source.fileName = name;
        source.filePath = folder.absoluteFilePath(name);
        request.sources.append(source);
    }
    QElapsedTimer timer;
    timer.start();
    const tools::RenameReport report = tools::renameFiles(request);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("renamed %d files in %.3f s (%.0f files/s), %d failed\n", report.renamed, seconds,
                report.renamed / seconds, report.failed);
    return report.failed == 0 ? 0 : 1;
}
