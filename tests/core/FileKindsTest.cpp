// The output file-type table and the file kinds agree: every name an output is written under is
// listed as the kind the output is, and its bytes fit that name, so that no output of ours is
// later refused as mislabelled or left out of the media list.
#include "core/MediaKinds.h"
#include "platform/media/ExportTypes.h"
#include "platform/media/FileTypes.h"

#include <gtest/gtest.h>

using MediaKinds::Content;

namespace {

Content contentWritten(const media::FileType &type) {
    if (type.iso)
        return Content::Mpeg4;
    const QLatin1String id(type.id);
    if (id == QLatin1String(media::FileTypeMatroska))
        return Content::Matroska;
    if (id == QLatin1String(media::FileTypeMPEG2TransportStream))
        return Content::MpegTransportStream;
    if (id == QLatin1String(media::FileTypeAVI))
        return Content::Avi;
    return Content::Unknown;
}

} // namespace

TEST(FileKinds, EveryOutputNameIsListedAsWhatTheOutputIs) {
    for (const media::FileType &type : media::fileTypes()) {
        SCOPED_TRACE(type.id);
        const Content content = contentWritten(type);
        ASSERT_NE(content, Content::Unknown);
        QStringList names;
        for (const char *extension : type.extensions)
            if (extension)
                names << QLatin1String(extension);
        if (type.alsoWrittenAs)
            names << QLatin1String(type.alsoWrittenAs);
        ASSERT_FALSE(names.isEmpty());
        for (const QString &name : names) {
            const QString path = u"/out/a."_qs + name;
            const MediaKinds::FileKind kind =
                MediaKinds::classify(path, MediaKinds::Look::NameOnly);
            EXPECT_EQ(kind.isVideo(), type.video) << name.toStdString();
            EXPECT_EQ(kind.isAudio(), !type.video) << name.toStdString();
            EXPECT_TRUE(MediaKinds::contentFitsExtension(content, name)) << name.toStdString();
            EXPECT_EQ(media::fileTypeForOutput(path), &type) << name.toStdString();
        }
    }
}
