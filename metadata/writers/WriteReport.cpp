/*
 * Collects the outcome of each output as one line under a mutex and passes it to an optional
 * listener; the three outcome methods differ only in the fields they fill before calling add().
 */
#include "metadata/writers/WriteReport.h"

#include <QMutexLocker>

namespace writers {

void WriteReport::succeeded(const QString &source, const QString &output) {
    add({source, output, false, QString()});
}

void WriteReport::failed(const QString &source, const QString &output, const QString &reason) {
    add({source, output, true, reason});
}

void WriteReport::skipped(const QString &source, const QString &reason) {
    add({source, QString(), false, reason, true});
}

void WriteReport::add(OutputLine line) {
    // Copied under the lock but called after its release: the mutex is not recursive, so a
    // listener that calls lines() would otherwise deadlock.
    Listener listener;
    {
        QMutexLocker lock(&mutex_);
        lines_.append(line);
        listener = listener_;
    }
    if (listener)
        listener(line);
}

QList<OutputLine> WriteReport::lines() const {
    QMutexLocker lock(&mutex_);
    return lines_;
}

int WriteReport::failureCount() const {
    QMutexLocker lock(&mutex_);
    int count = 0;
    for (const auto &line : lines_)
        count += line.failed ? 1 : 0;
    return count;
}

void WriteReport::setListener(Listener listener) {
    QMutexLocker lock(&mutex_);
    listener_ = std::move(listener);
}

} // namespace writers
