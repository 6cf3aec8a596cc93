#pragma once

#include <QByteArray>
#include <QString>

// Text from files and servers (tag values, release notes) on its way to a terminal. A control
// character (ESC starting a terminal sequence, a carriage return that writes over the line, C1
// controls) or a bidirectional control (U+202E turns the rest of the line around) is shown as
// an escape instead of being acted on, so that what is printed is what the text holds.
namespace cli {

// `text` with each such character as "\x1b" (below U+0100) or "\u{202e}"; a backslash doubles.
// Line feeds stay when `keepLineFeeds` is set (release notes), else they are "\n"; tabs are
// "\t" unless kept too.
QString terminalText(const QString &text, bool keepLineFeeds = false);

// JSON text as QJsonDocument writes it, with the bidirectional controls in its strings written
// as \u escapes (the control characters below U+0020 already are): the value read back is the
// same, and a terminal that shows the JSON shows it as it is.
QByteArray escapedJson(const QByteArray &json);

} // namespace cli
