#pragma once

#include "core/IKImageItem.h"

#include <QJsonObject>

// A record as JSON, for the command line and for export: plain keys that say what each field
// holds ("title", "albumArtist", "track", "duration", "location" ..., listed in README) and
// every non-empty field as value (texts as strings, numbers as numbers, dates in the colon form,
// positions as signed numbers, the artwork as its byte length, the item list as identifiers and
// values).
namespace library {

QJsonObject recordToJson(const IKImageItem &record);

} // namespace library
