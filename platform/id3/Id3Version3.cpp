/*
 * Maps older and newer ID3v2 frames to the forms an ID3v2.3 tag holds, driven by two constant
 * tables. The first table is searched by identifier alone; the second selects one of three
 * conversions for a whole frame. The list conversion walks its input once and appends to a new
 * list, so converted frames take the place of their source and order is kept. Tests for an
 * existing version 2.3 frame look at the complete input, so a TYER standing after a TDRC still
 * wins. The writer calls the conversion before serialising, and again for the sub-frames of
 * ID3v2.4 chapters.
 */
#include "platform/id3/Id3Version3.h"

// Frame names of ID3v2.2 (id3.org/id3v2-00, section 4) and their ID3v2.3 counterparts
// (id3v2.3.0, section 4), plus the iTunes frames of both versions; the ID3v2.4 frames that
// ID3v2.3 holds in another form (id3v2.4.0-changes).
namespace id3 {
namespace {

struct OldFrameId {
    const char *v22;
    const char *v23;
};
constexpr OldFrameId kOldFrameIds[] = {
    {"BUF", "RBUF"},
    {"CNT", "PCNT"},
    {"COM", "COMM"},
    {"CRA", "AENC"},
    {"ETC", "ETCO"},
    {"EQU", "EQUA"},
    {"GEO", "GEOB"},
    {"IPL", "IPLS"},
    {"LNK", "LINK"},
    {"MCI", "MCDI"},
    {"MLL", "MLLT"},
    {"PIC", "APIC"},
    {"POP", "POPM"},
    {"REV", "RVRB"},
    {"RVA", "RVAD"},
    {"SLT", "SYLT"},
    {"STC", "SYTC"},
    {"TAL", "TALB"},
    {"TBP", "TBPM"},
    {"TCM", "TCOM"},
    {"TCO", "TCON"},
    {"TCR", "TCOP"},
    {"TDA", "TDAT"},
    {"TDY", "TDLY"},
    {"TEN", "TENC"},
    {"TFT", "TFLT"},
    {"TIM", "TIME"},
    {"TKE", "TKEY"},
    {"TLA", "TLAN"},
    {"TLE", "TLEN"},
    {"TMT", "TMED"},
    {"TOA", "TOPE"},
    {"TOF", "TOFN"},
    {"TOL", "TOLY"},
    {"TOR", "TORY"},
    {"TOT", "TOAL"},
    {"TP1", "TPE1"},
    {"TP2", "TPE2"},
    {"TP3", "TPE3"},
    {"TP4", "TPE4"},
    {"TPA", "TPOS"},
    {"TPB", "TPUB"},
    {"TRC", "TSRC"},
    {"TRD", "TRDA"},
    {"TRK", "TRCK"},
    {"TSI", "TSIZ"},
    {"TSS", "TSSE"},
    {"TT1", "TIT1"},
    {"TT2", "TIT2"},
    {"TT3", "TIT3"},
    {"TXT", "TEXT"},
    {"TXX", "TXXX"},
    {"TYE", "TYER"},
    {"UFI", "UFID"},
    {"ULT", "USLT"},
    {"WAF", "WOAF"},
    {"WAR", "WOAR"},
    {"WAS", "WOAS"},
    {"WCM", "WCOM"},
    {"WCP", "WCOP"},
    {"WPB", "WPUB"},
    {"WXX", "WXXX"},
    // iTunes: compilation, sort orders, grouping, movement, podcast.
    {"TCP", "TCMP"},
    {"TST", "TSOT"},
    {"TSA", "TSOA"},
    {"TSP", "TSOP"},
    {"TS2", "TSO2"},
    {"TSC", "TSOC"},
    {"GP1", "GRP1"},
    {"MVN", "MVNM"},
    {"MVI", "MVIN"},
    {"PCS", "PCST"},
    {"TDS", "TDES"},
    {"TID", "TGID"},
    {"WFD", "WFED"},
};

// How an ID3v2.4 frame becomes its ID3v2.3 form.
enum class Conversion { Rename, RecordingTime, OriginalYear };
// A Rename entry needs a non-null `v23`, because it is compared and copied as a string; the other
// conversions never read it.
struct NewFrameForm {
    const char *v24;
    const char *v23; // for Rename
    Conversion conversion;
};
constexpr NewFrameForm kNewFrameForms[] = {
    {"TDRC", nullptr, Conversion::RecordingTime},
    {"TDOR", nullptr, Conversion::OriginalYear},
    {"TIPL", "IPLS", Conversion::Rename},
};

bool hasFrame(const QList<Frame> &frames, const char *id) {
    for (const Frame &f : frames)
        if (f.id == id)
            return true;
    return false;
}

// The result has no stored origin (version 0), so the writer builds its body from `text` and
// `encoding` instead of copying stored bytes.
Frame textFrame(const char *id, const QString &text, TextEncoding encoding) {
    Frame frame = Frame::textFrame(QByteArray(id), text);
    frame.encoding = encoding;
    return frame;
}

// "2001-02-03T04:05:06" into TYER "2001", TDAT "0302" and TIME "0405", each only where the tag
// does not hold that frame already.
void splitRecordingTime(const Frame &tdrc, const QList<Frame> &frames, QList<Frame> *out) {
    // Each length test covers the last character its frame reads: "2001-02" has 7 characters and
    // gives TYER alone, while "2001-02-03" has 10 and gives TDAT "0302" too, day before month.
    const QString text = tdrc.text.trimmed();
    if (text.size() >= 4 && !hasFrame(frames, "TYER"))
        out->append(textFrame("TYER", text.left(4), tdrc.encoding));
    if (text.size() >= 10 && !hasFrame(frames, "TDAT"))
        out->append(textFrame("TDAT", text.mid(8, 2) + text.mid(5, 2), tdrc.encoding));
    if (text.size() >= 16 && !hasFrame(frames, "TIME"))
        out->append(textFrame("TIME", text.mid(11, 2) + text.mid(14, 2), tdrc.encoding));
}

} // namespace

// The match is exact and case-sensitive. The writer also uses it for the identifier inside a LNK
// body, where an empty result makes it pad the old name with a space.
QByteArray version3IdOf22(const QByteArray &id) {
    for (const OldFrameId &o : kOldFrameIds) {
        if (id == o.v22)
            return QByteArray(o.v23);
    }
    return {};
}

std::optional<QList<Frame>> framesForVersion3(const QList<Frame> &frames, QString *error) {
    QList<Frame> out;
    for (const Frame &frame : frames) {
        // One such frame fails the whole list, which lets writeTag stop before it opens its
        // output.
        if (frame.id.size() != 4) {
            if (error)
                *error = QStringLiteral("the ID3v2.2 frame %1 has no ID3v2.3 form")
                             .arg(QString::fromLatin1(frame.id));
            return std::nullopt;
        }
        const NewFrameForm *form = nullptr;
        // Frames read from version 2.2 or 2.3 tags skip the table, so a TDRC found in an ID3v2.3
        // tag stays a TDRC.
        if (frame.stored.version == 4 || !frame.isFromTag()) {
            for (const NewFrameForm &f : kNewFrameForms)
                if (frame.id == f.v24)
                    form = &f;
        }
        // An opaque body is still encrypted or compressed, so there is no decoded text to split
        // and the frame passes through under its own identifier.
        if (!form || frame.stored.opaque) {
            out.append(frame);
            continue;
        }
        switch (form->conversion) {
        case Conversion::RecordingTime:
            splitRecordingTime(frame, frames, &out);
            break;
        case Conversion::OriginalYear:
            // "1999-05-01" becomes TORY "1999".
            if (!hasFrame(frames, "TORY") && frame.text.trimmed().size() >= 4)
                out.append(textFrame("TORY", frame.text.trimmed().left(4), frame.encoding));
            break;
        case Conversion::Rename:
            // Checking `out` as well covers duplicates: of two TIPL frames the first becomes IPLS
            // and the second keeps its name.
            if (hasFrame(frames, form->v23) || hasFrame(out, form->v23)) {
                out.append(frame); // the version 2.3 frame is there: this one stays as it is
            } else {
                // The copy keeps `stored`, so the writer still starts from the original body and
                // re-encodes its strings where version 2.3 lacks the encoding.
                Frame renamed = frame;
                renamed.id = QByteArray(form->v23);
                out.append(renamed);
            }
            break;
        }
    }
    return out;
}

} // namespace id3
