#pragma once

#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

namespace writers {

// One output of a save or removal: where it went, and why it failed when it did.
struct OutputLine {
    QString source;
    QString output;
    bool failed = false;
    QString reason;
    // Left alone with the reason ("unchanged"): counted neither as written nor as failed.
    bool skipped = false;
};

// What a command did, one line per item, filled as the writers finish (exports finish on their
// own threads, so every member is safe to call from any thread).
class WriteReport {
public:
    using Listener = std::function<void(const OutputLine &)>;

    void succeeded(const QString &source, const QString &output);
    void failed(const QString &source, const QString &output, const QString &reason);
    void skipped(const QString &source, const QString &reason);

    QList<OutputLine> lines() const;
    int failureCount() const;
    // Called once per line as it is added, on the thread that adds it.
    void setListener(Listener listener);

private:
    void add(OutputLine line);

    mutable QMutex mutex_;
    QList<OutputLine> lines_;
    Listener listener_;
};

} // namespace writers
