#pragma once

#include <QString>

namespace writers {

// The location text of a video ("uiso/loci"): an ISO 6709 position written from the pane's
// three fields, each given a "+" unless it holds a "-", joined without separators.
// "-33.86", "151.2", "5" give "-33.86+151.2+5"; an empty altitude leaves a lone "+".
QString locationText(const QString &latitude, const QString &longitude, const QString &altitude);

} // namespace writers
