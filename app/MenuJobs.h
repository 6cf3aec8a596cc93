#pragma once

#include "processing/VideoJob.h"

#include <QString>

#include <optional>

// The video menu items as jobs: the window's menus offer each job's choices by title ("Medium
// video quality", "right (clockwise) by 90 degrees", "2X" ...); here, at the window's surface,
// a command id and the item's untranslated title become the job the service runs.
namespace menujobs {

// The job of the command `command` run from the item titled `title`. A command without a
// choice gives its job whatever the title; an unknown title gives a choice command its first
// choice (Convert: MP4, Rotate: 90 degrees, Speed: 1X, frames: one a second), except Compress,
// which has no default quality. None for a command that is no video job.
std::optional<processing::VideoJob> jobForMenuItem(const QString &command, const QString &title);

} // namespace menujobs
