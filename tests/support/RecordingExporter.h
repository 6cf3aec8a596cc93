#pragma once

#include "platform/media/Exporter.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace testsupport {

// An exporter that records every request and exports nothing. It hands out the metadata it was
// given per path, and completes each export at once (or, holding, when released) with `status`,
// or failed for a source named by failFor. With `writesOutputs` a completed export leaves a copy
// of its source at the output, as the metadata writers' callers expect to find one.
class RecordingExporter : public media::Exporter {
public:
    struct Behaviour {
        bool holdCompletions = false;
        bool writesOutputs = true;
    };
    struct Export {
        media::ExportRequest request;
        bool outputExisted = false; // a file was at the output when the export started
        // The request's parts the writer tests read.
        QString source, output, fileType;
        media::MetadataItemList metadata;
    };

    RecordingExporter() = default;
    explicit RecordingExporter(Behaviour behaviour) : behaviour_(behaviour) {}

    std::optional<media::MetadataItemList> metadataOf(const QString &path, QString *error) override;
    ProgressReader start(const media::ExportRequest &request, Completion completion,
                         const Cancellable &cancellable = {}) override;
    void waitForAll() override {}

    // Exports of a source of this file name fail with `error` ("disk full").
    void failFor(const QString &sourceName, const QString &error = QStringLiteral("disk full"));
    // Runs the held completions.
    void release();
    QList<Export> exports() const;

    QMap<QString, media::MetadataItemList> sourceMetadata;
    media::ExportStatus status = media::ExportStatus::Completed;
    QString error;

private:
    Behaviour behaviour_;
    mutable QMutex mutex_;
    QMap<QString, QString> failures_;
    QList<Export> exports_;
    std::vector<std::function<void()>> held_;
};

} // namespace testsupport

namespace testsupport {

// The base of the tests' own exporters that only start exports: they read no metadata and
// leave nothing to wait for.
class TestExporter : public media::Exporter {
public:
    std::optional<media::MetadataItemList> metadataOf(const QString &, QString *) override {
        return std::nullopt;
    }
    void waitForAll() override {}
};

} // namespace testsupport
