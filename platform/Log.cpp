/*
 * Passes log lines to one process-wide sink, or to standard error as UTF-8 while no sink is set. A
 * single mutex guards the sink; Capture replaces it on construction and puts the earlier one back
 * on destruction.
 */
#include "platform/Log.h"

#include <QMutex>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace Log {
namespace {

QMutex &sinkMutex() {
    static QMutex mutex;
    return mutex;
}

Sink &currentSink() {
    static Sink sink;
    return sink;
}

} // namespace

void line(const QString &text) {
    // The lock is held while the sink runs and is not recursive, so a sink must not log or call
    // setSink() itself.
    QMutexLocker lock(&sinkMutex());
    if (currentSink()) {
        currentSink()(text);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
}

void setSink(Sink sink) {
    QMutexLocker lock(&sinkMutex());
    currentSink() = std::move(sink);
}

struct Capture::State {
    QMutex mutex;
    QStringList lines;
    Sink previous;
};

Capture::Capture() : state_(std::make_unique<State>()) {
    QMutexLocker lock(&sinkMutex());
    state_->previous = currentSink();
    // The sink keeps a bare pointer to the state, so nested captures must end in reverse order of
    // creation.
    State *state = state_.get();
    currentSink() = [state](const QString &text) {
        QMutexLocker inner(&state->mutex);
        state->lines.append(text);
    };
}

Capture::~Capture() {
    {
        QMutexLocker lock(&sinkMutex());
        currentSink() = state_->previous;
    }
}

QStringList Capture::lines() const {
    QMutexLocker lock(&state_->mutex);
    return state_->lines;
}

bool Capture::contains(const QString &text) const {
    return lines().contains(text);
}

} // namespace Log
