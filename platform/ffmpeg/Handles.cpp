/*
 * Turns FFmpeg error codes into readable messages, sets the process-wide log level once, and
 * allocates frames and packets straight into their owning handles, which are null when the
 * allocation fails.
 */
#include "platform/ffmpeg/Handles.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace media::ffmpeg {

QString errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

QString failure(const QString &what, int code) {
    return QStringLiteral("%1 (%2)").arg(what, errorText(code));
}

void quietLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

Frame makeFrame() {
    return Frame(av_frame_alloc());
}
Packet makePacket() {
    return Packet(av_packet_alloc());
}

} // namespace media::ffmpeg
