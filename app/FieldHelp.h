#pragma once

#include <QString>

// What the detail panes' fields mean and how each container stores them, for their tooltips
// and accessible descriptions.
namespace FieldHelp {

// The help text of a pane field by outlet ("mediaTitle", "titlelab"); empty for other names.
QString forOutlet(const QString &outlet);

} // namespace FieldHelp
