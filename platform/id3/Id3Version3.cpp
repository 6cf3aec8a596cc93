#include "platform/id3/Id3Version3.h"

#include <id3/tag.h>

#include <QHash>
#include <QSet>

namespace id3 {
namespace {

const QSet<QByteArray> &version3Frames() {
    static const QSet<QByteArray> ids = [] {
        QSet<QByteArray> set;
        ID3_FrameInfo info;
        for (int id = 1; id < ID3FID_LASTFRAMEID; ++id) {
            const char *name = info.LongName(static_cast<ID3_FrameID>(id));
            if (name && *name)
                set.insert(QByteArray(name));
        }
        return set;
    }();
    return ids;
}

bool hasFrame(const QList<Frame> &frames, const char *id) {
    for (const Frame &f : frames)
        if (f.id == id)
            return true;
    return false;
}

Frame textFrame(const char *id, const QString &text, TextEncoding encoding) {
    Frame frame = Frame::textFrame(QByteArray(id), text);
    frame.encoding = encoding;
    return frame;
}

// "2001-02-03T04:05:06" into TYER "2001", TDAT "0302" and TIME "0405", each only where the tag
// does not hold that frame already.
void splitRecordingTime(const Frame &tdrc, const QList<Frame> &frames, QList<Frame> *out) {
    const QString text = tdrc.text.trimmed();
    if (text.size() >= 4 && !hasFrame(frames, "TYER"))
        out->append(textFrame("TYER", text.left(4), tdrc.encoding));
    if (text.size() >= 10 && !hasFrame(frames, "TDAT"))
        out->append(textFrame("TDAT", text.mid(8, 2) + text.mid(5, 2), tdrc.encoding));
    if (text.size() >= 16 && !hasFrame(frames, "TIME"))
        out->append(textFrame("TIME", text.mid(11, 2) + text.mid(14, 2), tdrc.encoding));
}

} // namespace

bool isVersion3Frame(const QByteArray &id) {
    return version3Frames().contains(id);
}

QList<Frame> framesForVersion3(const QList<Frame> &frames, QStringList *dropped) {
    QList<Frame> out;
    for (const Frame &frame : frames) {
        if (isVersion3Frame(frame.id)) {
            out.append(frame);
        } else if (frame.id == "TDRC") {
            splitRecordingTime(frame, frames, &out);
        } else if (frame.id == "TDOR") {
            if (!hasFrame(frames, "TORY") && frame.text.trimmed().size() >= 4)
                out.append(textFrame("TORY", frame.text.trimmed().left(4), frame.encoding));
        } else if (frame.id.startsWith('T') && frame.id != "TXXX") {
            Frame named = textFrame("TXXX", frame.text, frame.encoding);
            named.description = QString::fromLatin1(frame.id);
            out.append(named);
        } else if (dropped) {
            dropped->append(QString::fromLatin1(frame.id));
        }
    }
    return out;
}

} // namespace id3
