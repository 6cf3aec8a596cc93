#pragma once

#include <functional>

class AppDelegate;
namespace tools {
struct MediaBatch;
}

// Runs one of the media list's date or copy commands over the media table's selection, in list
// order, and has the status line follow its report until the last copy is written.
void runMediaDateCommand(AppDelegate &d,
                         const std::function<int(const tools::MediaBatch &)> &command);
