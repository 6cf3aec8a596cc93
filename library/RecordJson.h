#pragma once

#include "library/IKImageItem.h"

#include <QJsonObject>

// A record as JSON, for the command line and for export: the record's field names as keys and
// every non-empty field as value (texts as strings, numbers as numbers, dates in the colon form,
// positions as their sign texts and magnitudes, the artwork as its byte length, the item list as
// identifiers and values).
namespace library {

QJsonObject recordToJson(const IKImageItem &record);

} // namespace library
