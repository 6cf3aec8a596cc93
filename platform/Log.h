#pragma once

#include <QString>

#include <functional>
#include <memory>

// The diagnostic log: the program's own log lines ("unknow", "Export failed: %@" ...), written to
// standard error. Tests install a sink to capture them.
namespace Log {

void line(const QString &text);

using Sink = std::function<void(const QString &)>;
// Replaces the destination of every later line; an empty sink restores standard error.
void setSink(Sink sink);

// Captures the lines logged while it lives (tests), then restores the previous sink.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;
    QStringList lines() const;
    bool contains(const QString &text) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace Log
