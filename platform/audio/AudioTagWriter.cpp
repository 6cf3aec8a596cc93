#include "platform/audio/AudioTagWriter.h"

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/oggfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <QFile>

#include <memory>
#include <vector>

namespace audio {
namespace {

TagLib::String toTag(const QString &text) {
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

TagLib::ByteVector toBytes(const QByteArray &bytes) {
    return TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size()));
}

std::unique_ptr<TagLib::FLAC::Picture> flacPicture(const TagPicture &picture) {
    auto p = std::make_unique<TagLib::FLAC::Picture>();
    p->setType(TagLib::FLAC::Picture::FrontCover);
    p->setMimeType(toTag(picture.mimeType));
    p->setData(toBytes(picture.data));
    return p;
}

void setXiphCover(TagLib::Ogg::XiphComment *xiph, const TagPicture &picture) {
    std::vector<TagLib::FLAC::Picture *> doomed;
    for (TagLib::FLAC::Picture *p : xiph->pictureList())
        if (p->type() == TagLib::FLAC::Picture::FrontCover)
            doomed.push_back(p);
    for (TagLib::FLAC::Picture *p : doomed)
        xiph->removePicture(p, true);
    xiph->addPicture(flacPicture(picture).release()); // the comment owns its pictures
}

void setId3Cover(TagLib::ID3v2::Tag *tag, const TagPicture &picture) {
    std::vector<TagLib::ID3v2::Frame *> doomed;
    for (TagLib::ID3v2::Frame *frame : tag->frameList("APIC")) {
        auto *apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
        if (apic && apic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            doomed.push_back(frame);
    }
    for (TagLib::ID3v2::Frame *frame : doomed)
        tag->removeFrame(frame, true);
    auto apic = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    apic->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    apic->setMimeType(toTag(picture.mimeType));
    apic->setPicture(toBytes(picture.data));
    tag->addFrame(apic.release()); // the tag owns its frames
}

void clearId3(TagLib::ID3v2::Tag *tag) {
    if (!tag)
        return;
    // Frame lists are shared copies of the tag's own list: remove one at a time from the front.
    while (!tag->frameList().isEmpty())
        tag->removeFrame(tag->frameList().front(), true);
}

TagLib::Ogg::XiphComment *xiphOf(TagLib::File *file) {
    if (auto *f = dynamic_cast<TagLib::Ogg::Vorbis::File *>(file))
        return f->tag();
    if (auto *f = dynamic_cast<TagLib::Ogg::Opus::File *>(file))
        return f->tag();
    if (auto *f = dynamic_cast<TagLib::Ogg::Speex::File *>(file))
        return f->tag();
    if (auto *f = dynamic_cast<TagLib::Ogg::FLAC::File *>(file))
        return f->tag();
    return nullptr;
}

// The front cover in the file's own picture place; false where this kind has none we write.
bool setFrontCover(TagLib::File *file, const TagPicture &picture) {
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
        std::vector<TagLib::FLAC::Picture *> doomed;
        for (TagLib::FLAC::Picture *p : flac->pictureList())
            if (p->type() == TagLib::FLAC::Picture::FrontCover)
                doomed.push_back(p);
        for (TagLib::FLAC::Picture *p : doomed)
            flac->removePicture(p, true);
        flac->addPicture(flacPicture(picture).release());
        return true;
    }
    if (auto *xiph = xiphOf(file)) {
        setXiphCover(xiph, picture);
        return true;
    }
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file)) {
        setId3Cover(wav->ID3v2Tag(), picture);
        return true;
    }
    if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(file)) {
        setId3Cover(aiff->tag(), picture);
        return true;
    }
    return false;
}

void clearAll(TagLib::File *file) {
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
        flac->removePictures();
        flac->strip(TagLib::FLAC::File::AllTags);
        return;
    }
    if (auto *xiph = xiphOf(file)) {
        xiph->removeAllFields();
        xiph->removeAllPictures();
        return;
    }
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file)) {
        clearId3(wav->ID3v2Tag());
        wav->InfoTag()->setProperties(TagLib::PropertyMap());
        return;
    }
    if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(file)) {
        clearId3(aiff->tag());
        return;
    }
    file->setProperties(TagLib::PropertyMap());
}

bool hadId3(TagLib::File *file) {
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file))
        return flac->hasID3v2Tag();
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file))
        return wav->hasID3v2Tag();
    if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(file))
        return aiff->hasID3v2Tag();
    return false;
}

bool hadEntries(TagLib::File *file) {
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file))
        return flac->hasXiphComment();
    return file->tag() != nullptr;
}

} // namespace

TagUpdateOutcome updateTags(const QString &path, const TagUpdate &update) {
    TagUpdateOutcome outcome;
    TagLib::FileRef ref(QFile::encodeName(path).constData(), false);
    TagLib::File *file = ref.file();
    if (ref.isNull() || !file || !file->isValid()) {
        outcome.error = QStringLiteral("not an audio file TagLib can write");
        return outcome;
    }
    outcome.opened = true;
    outcome.hadId3Tag = hadId3(file);
    outcome.hadEntries = hadEntries(file);
    if (file->readOnly()) {
        outcome.error = QStringLiteral("the file cannot be written");
        return outcome;
    }

    if (update.clearAll) {
        clearAll(file);
    } else {
        if (!update.entries.isEmpty()) {
            TagLib::PropertyMap properties = file->properties();
            for (const auto &entry : update.entries) {
                const TagLib::String key = toTag(entry.property);
                if (entry.value.isEmpty())
                    properties.erase(key);
                else
                    properties.replace(key, TagLib::StringList(toTag(entry.value)));
            }
            const TagLib::PropertyMap refused = file->setProperties(properties);
            for (const auto &entry : update.entries) {
                if (!entry.value.isEmpty() && refused.contains(toTag(entry.property))) {
                    outcome.error =
                        QStringLiteral("this file's tag cannot hold %1").arg(entry.property);
                    return outcome;
                }
            }
        }
        if (update.frontCover && !setFrontCover(file, *update.frontCover)) {
            outcome.error = QStringLiteral("this kind of file takes no artwork here");
            return outcome;
        }
    }
    outcome.saved = file->save();
    if (!outcome.saved)
        outcome.error = QStringLiteral("TagLib could not save the file");
    return outcome;
}

} // namespace audio
