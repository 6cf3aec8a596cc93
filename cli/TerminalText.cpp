/*
 * Turns control and bidirectional characters into visible escapes. One function builds a new
 * string code point by code point; the other edits finished JSON bytes and leaves the escapes
 * already there alone. Both rely on the same two character tests, but the JSON loop has its own
 * upper bound, which must grow with them.
 */
#include "cli/TerminalText.h"

#include <QList>

namespace cli {
namespace {

bool isBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool isControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

} // namespace

QString terminalText(const QString &text, bool keepLineFeeds) {
    QString out;
    out.reserve(text.size());
    for (const uint code : text.toUcs4()) {
        const char32_t c = code;
        // Doubling keeps a typed "\x1b" apart from a real ESC. Line feed, tab and carriage return
        // are tested before isControl, which would also match them.
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (c == u'\n') {
            out += keepLineFeeds ? QStringLiteral("\n") : QStringLiteral("\\n");
        } else if (c == u'\t') {
            out += keepLineFeeds ? QStringLiteral("\t") : QStringLiteral("\\t");
        } else if (c == u'\r') {
            out += QStringLiteral("\\r");
        } else if (isControl(c)) {
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QChar(u'0'));
        } else if (isBidiControl(c)) {
            out += QStringLiteral("\\u{%1}").arg(uint(c), 4, 16, QChar(u'0'));
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

QByteArray escapedJson(const QByteArray &json) {
    // In JSON these characters can stand only inside strings, where a \u escape means the same.
    QByteArray out = json;
    for (char32_t c = 0x80; c <= 0x206F; ++c) {
        if (!isControl(c) && !isBidiControl(c))
            continue;
        out.replace(QString::fromUcs4(&c, 1).toUtf8(),
                    QStringLiteral("\\u%1").arg(uint(c), 4, 16, QChar(u'0')).toLatin1());
    }
    return out;
}

} // namespace cli
