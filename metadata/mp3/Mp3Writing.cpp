#include "metadata/mp3/Mp3Writing.h"

#include "metadata/MetadataEdit.h"
#include "metadata/mp3/Mp3TagEdit.h"
#include "metadata/writers/ArtworkBytes.h"
#include "metadata/writers/FieldRows.h"
#include "metadata/writers/OutputFile.h"
#include "platform/OutputSync.h"
#include "platform/id3/ApeTag.h"
#include "platform/id3/Id3File.h"
#include "platform/id3/Id3Writer.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace writers {
namespace {

using metadata::mp3::EditedTag;
using metadata::mp3::TagEdit;

// The APE items that hold the same fields as the frames a save edits; an APE tag the file keeps
// gets the edit too, so that no reader shows the old value from it.
using F = metadata::MetadataField;
constexpr FieldRow kApeRows[] = {
    {F::Title, "Title"},      {F::Subtitle, "Subtitle"},   {F::Artist, "Artist"},
    {F::Album, "Album"},      {F::Composer, "Composer"},   {F::RecordingDate, "Record Date"},
    {F::ReleaseYear, "Year"}, {F::Copyright, "Copyright"}, {F::Publisher, "Publisher"},
    {F::Comments, "Comment"}, {F::Lyrics, "Lyricist"},     {F::AlbumArtist, "Album Artist"},
    {F::Track, "Track"},      {F::DiscNumber, "Disc"},     {F::Genre, "Genre"},
};

// The APE items of the frame edits as resolved: each applied frame's field, at its APE place.
QList<std::pair<QString, QString>> apeEdits(const EditedTag &edited) {
    QList<std::pair<QString, QString>> items;
    for (const auto &e : edited.applied)
        for (const FieldRow &row : kApeRows)
            if (e.id == metadata::identifierIn(row.field, metadata::Container::Id3))
                items.append({QString::fromLatin1(row.place), e.text});
    return items;
}

constexpr qint64 kCopyBuffer = 1 << 20;
// A front tag larger than this is refused rather than read into memory.
constexpr qint64 kMaxTagSize = 64 * 1024 * 1024;

// A file the writer writes into, every write checked: a short write (a full disk) fails it.
class CheckedFile {
public:
    explicit CheckedFile(const QString &path) : file_(path) {}

    bool open(QString *error) {
        // Unbuffered: each write reaches the system at once, and its failure says why. Opened
        // without O_TRUNC, and emptied only when it is not empty already: ext4 takes a truncating
        // open for a file being replaced and starts writing it back at its close, which would
        // cost a batch of small saves a disk write each.
        if (file_.open(QIODevice::ReadWrite | QIODevice::Unbuffered) &&
            (file_.size() == 0 || file_.resize(0)))
            return true;
        *error = QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString());
        return false;
    }
    bool write(const QByteArray &bytes, QString *error) {
        errno = 0;
        if (file_.write(bytes) == bytes.size())
            return true;
        return failed(error);
    }
    // Copies `size` bytes of `source` from `from` on: by the kernel (copy_file_range, no byte
    // through this process) where the offsets allow and it can copy between the two files, else
    // through a buffer from where it stopped.
    bool copy(QFile &source, qint64 from, qint64 size, QString *error) {
        loff_t in = loff_t(from);
        loff_t out = loff_t(file_.pos());
        // At shifted offsets (a tag of another size) the buffer loop is faster on ext4 than the
        // kernel's copy (37 against 54 ms for a 48 MB MP3): the kernel copies where the audio
        // keeps its offset within a page.
        constexpr loff_t kPage = 4096;
        while (size > 0 && in % kPage == out % kPage) {
            const ssize_t n =
                ::copy_file_range(source.handle(), &in, file_.handle(), &out, size_t(size), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EIO))
                return failed(error);
            if (n <= 0)
                break;
            size -= n;
        }
        from = qint64(in);
        if (!file_.seek(qint64(out)))
            return failed(error);
        if (size == 0)
            return true;
        if (!source.seek(from)) {
            *error =
                QStringLiteral("cannot read %1: %2").arg(source.fileName(), source.errorString());
            return false;
        }
        while (size > 0) {
            const QByteArray chunk = source.read(qMin(size, kCopyBuffer));
            if (chunk.isEmpty()) {
                *error = QStringLiteral("cannot read %1: %2")
                             .arg(source.fileName(), source.errorString().isEmpty()
                                                         ? QStringLiteral("it became shorter")
                                                         : source.errorString());
                return false;
            }
            if (!write(chunk, error))
                return false;
            size -= chunk.size();
        }
        return true;
    }
    // Flushes the file and syncs it to the disk (or leaves the sync to the end of the command,
    // see outputsync), where a full disk shows at the latest.
    bool finish(QString *error) {
        errno = 0;
        QString why;
        if (file_.flush() && outputsync::syncOrDefer(file_.handle(), &why)) {
            file_.close();
            if (file_.error() == QFileDevice::NoError)
                return true;
        }
        return failed(error);
    }

private:
    bool failed(QString *error) {
        const QString reason =
            errno != 0 ? QString::fromLocal8Bit(strerror(errno)) : file_.errorString();
        *error = QStringLiteral("cannot write %1: %2").arg(file_.fileName(), reason);
        return false;
    }

    QFile file_;
};

std::optional<id3::Tag> readTagAt(QFile &file, qint64 at, qint64 size, QString *error) {
    if (size > kMaxTagSize) {
        *error = QStringLiteral("its ID3v2 tag is larger than %1 MiB").arg(kMaxTagSize >> 20);
        return std::nullopt;
    }
    if (!file.seek(at)) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.read(size);
    QString why;
    std::optional<id3::Tag> tag = id3::parseTag(bytes, &why, true);
    if (!tag || !tag->damage.isEmpty()) {
        *error = QStringLiteral("its ID3v2 tag is damaged (%1)")
                     .arg(tag             ? tag->damage
                          : why.isEmpty() ? QStringLiteral("unreadable")
                                          : why);
        return std::nullopt;
    }
    return tag;
}

// What the copy must hold: the new tag (none for a removal), the source's audio bytes, and the
// APE tag the source had at its end (kept on a save, its items of edited fields edited).
struct Plan {
    QByteArray tag;
    qint64 audioStart = 0;
    qint64 audioSize = 0;
    QByteArray ape;
    std::optional<EditedTag> edited;
};

// Files of other kinds that carry an .mp3 name: an ID3 tag in front of them would make them
// unreadable to their own readers.
struct ForeignKind {
    qint64 offset;
    const char *signature;
    const char *kind;
};
constexpr ForeignKind kForeignKinds[] = {
    {4, "ftyp", "an MPEG-4 file"}, {0, "RIFF", "a RIFF (WAV or AVI) file"},
    {0, "FORM", "an AIFF file"},   {0, "fLaC", "a FLAC file"},
    {0, "OggS", "an Ogg file"},    {0, "\x1a\x45\xdf\xa3", "a Matroska or WebM file"},
    {0, "caff", "a CAF file"},
};

QString foreignKind(QFile &source, qint64 audioStart) {
    source.seek(audioStart);
    const QByteArray head = source.read(12);
    for (const ForeignKind &k : kForeignKinds)
        if (head.mid(k.offset, qstrlen(k.signature)) == k.signature)
            return QString::fromLatin1(k.kind);
    return {};
}

std::optional<Plan> planOf(QFile &source, const TagEdit *edit, QString *error) {
    QString why;
    const std::optional<id3::FileLayout> layout = id3::readFileLayout(source, &why);
    if (!layout) {
        *error = QStringLiteral("refused: %1").arg(why);
        return std::nullopt;
    }
    if (const QString kind = foreignKind(source, layout->audioStart); !kind.isEmpty()) {
        *error = QStringLiteral("refused: %1 is %2 named .mp3").arg(source.fileName(), kind);
        return std::nullopt;
    }
    Plan plan;
    plan.audioStart = layout->audioStart;
    plan.audioSize = layout->audioSize();
    if (!edit)
        return plan;

    std::optional<id3::Tag> front;
    QList<id3::Tag> later;
    for (qint64 at = 0; at < layout->audioStart;) {
        const qint64 size = id3::tagSizeFromHeader([&] {
            source.seek(at);
            return source.read(10);
        }());
        auto tag = readTagAt(source, at, size, &why);
        if (!tag) {
            *error = QStringLiteral("refused: %1").arg(why);
            return std::nullopt;
        }
        if (at == 0)
            front = std::move(tag);
        else
            later.append(*tag);
        at += size;
    }
    plan.edited =
        metadata::mp3::editedTag(front, later, layout->id3v1, layout->lyrics, *edit, &why);
    if (plan.edited && layout->apeStart >= 0) {
        source.seek(layout->apeStart);
        plan.ape = source.read(layout->apeSize);
        // An APE tag whose items do not parse stays as it is.
        if (const auto updated = id3::apeWithItems(plan.ape, apeEdits(*plan.edited)))
            plan.ape = *updated;
    }
    const auto tag = plan.edited ? id3::serializeVersion3(plan.edited->frames, &why) : std::nullopt;
    if (!tag) {
        *error = QStringLiteral("refused: %1").arg(why);
        return std::nullopt;
    }
    plan.tag = *tag;
    return plan;
}

// Re-opens the staged copy with our own reader before it takes the output's name: the tag
// parses and holds the edits, a removal left no tag, and the audio has the source's size.
bool verify(const QString &path, const Plan &plan, const TagEdit *edit, QString *error) {
    QFile file(path);
    QString why;
    std::optional<id3::FileLayout> layout;
    if (file.open(QIODevice::ReadOnly))
        layout = id3::readFileLayout(file, &why);
    else
        why = file.errorString();
    if (!layout) {
        *error = QStringLiteral("the written copy does not read back: %1").arg(why);
        return false;
    }
    if (layout->audioSize() != plan.audioSize) {
        *error = QStringLiteral("the written copy holds %1 bytes of audio instead of %2")
                     .arg(layout->audioSize())
                     .arg(plan.audioSize);
        return false;
    }
    if (!edit) {
        if (layout->hasTags()) {
            *error = QStringLiteral("the written copy still holds a tag");
            return false;
        }
        return true;
    }
    QList<id3::Frame> frames;
    if (layout->frontTagSize > 0) {
        const auto tag = readTagAt(file, 0, layout->frontTagSize, &why);
        if (!tag || tag->majorVersion != 3) {
            *error = QStringLiteral("the written tag does not read back: %1").arg(why);
            return false;
        }
        frames = tag->frames;
    }
    why = metadata::mp3::missingEdit(frames, *plan.edited, *edit);
    if (why.isEmpty() && !plan.ape.isEmpty()) {
        QByteArray ape;
        if (layout->apeStart >= 0 && file.seek(layout->apeStart))
            ape = file.read(layout->apeSize);
        if (ape != plan.ape)
            why = QStringLiteral("the APE tag read back is not the one written");
    }
    if (!why.isEmpty()) {
        *error = QStringLiteral("the written copy fails its check: %1").arg(why);
        return false;
    }
    return true;
}

// Builds the copy under a temporary name (the new tag, then the source's audio), checks it and
// renames it into place. `edit` is none for a removal.
void writeMp3(const IKImageItem &item, const std::optional<QString> &createdDate,
              const WriterContext &context, const TagEdit *edit) {
    const QString output = outputPathFor(context, item);
    if (!reserveOutput(context, item, output))
        return;
    const SourceDates sourceDates = readSourceDates(item.filePath());
    QString error;
    QFile source(item.filePath());
    if (!source.open(QIODevice::ReadOnly))
        return context.report->failed(
            item.filePath(), output,
            QStringLiteral("cannot read %1: %2").arg(item.filePath(), source.errorString()));
    const std::optional<Plan> plan = planOf(source, edit, &error);
    if (!plan)
        return context.report->failed(item.filePath(), output, error);

    StagedCopy staged(item.filePath(), output);
    if (!staged.create(&error, false))
        return context.report->failed(item.filePath(), output, error);
    CheckedFile copy(staged.path());
    const bool written = copy.open(&error) && copy.write(plan->tag, &error) &&
                         copy.copy(source, plan->audioStart, plan->audioSize, &error) &&
                         copy.write(plan->ape, &error) && copy.finish(&error);
    if (!written || !verify(staged.path(), *plan, edit, &error) || !staged.commit(&error))
        return context.report->failed(item.filePath(), output, error);
    finishOutput(context, item, output, fileDateRule(sourceDates, createdDate));
}

} // namespace

void saveMp3Tags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                 const WriterContext &context) {
    // The frames of the edited fields, by the field table's ID3 places, in its order.
    TagEdit frames;
    for (const auto &write : editedRows(fieldRowsOf(metadata::Container::Id3), edit))
        frames.frames.append({write.place.toLatin1(), write.text});
    if (const auto artwork = artworkToWrite(item, edit.artwork))
        frames.cover = metadata::mp3::CoverEdit{artwork->bytes, artwork->mimeType};
    writeMp3(item, edit.createdDate, context, &frames);
}

void removeMp3Tags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                   const WriterContext &context) {
    writeMp3(item, edit.createdDate, context, nullptr);
}

} // namespace writers
