/*
 * Reads tags from media files or bytes through TagLib and turns the frames or atoms into metadata
 * items carrying a key, a key space and a value. The file and byte entry points wrap their source
 * in a TagLib stream and meet in one function, which picks the MP4 or the ID3 reader by the name's
 * extension. A source that can't be opened or has no tag gives a reading without items, not an
 * error. Track gain takes a separate path, through TagLib's own type detection and its unified
 * property names.
 */
#include "platform/media/PFMetadataItem.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/privateframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/urllinkframe.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace pf {

namespace {

// The true asks for UTF-8; with false, to8Bit gives Latin-1, which can't hold most scripts.
std::string utf8(const TagLib::String& s) { return s.to8Bit(true); }

Value data(const TagLib::ByteVector& bytes) { return Value::data(bytes.data(), bytes.size()); }

std::string commonKeyForID3(const std::string& id) {
    // Frames outside this table, such as TCOM, get the empty string and stay reachable by their
    // own id.
    static const std::map<std::string, std::string> keys = {
        {"TIT2", PFMetadataCommonKeyTitle}, {"TPE1", PFMetadataCommonKeyArtist},
        {"TALB", PFMetadataCommonKeyAlbumName}, {"APIC", PFMetadataCommonKeyArtwork}};
    auto it = keys.find(id);
    return it == keys.end() ? "" : it->second;
}

std::string commonKeyForStore(const std::string& key) {
    // The literals for ART and alb are split after the escape because A and a are hex digits and
    // would be read as part of \xA9; the n of nam is not, so it needs no split.
    static const std::map<std::string, std::string> keys = {
        {"\xC2\xA9nam", PFMetadataCommonKeyTitle}, {"\xC2\xA9""ART", PFMetadataCommonKeyArtist},
        {"\xC2\xA9""alb", PFMetadataCommonKeyAlbumName}, {"covr", PFMetadataCommonKeyArtwork}};
    auto it = keys.find(key);
    return it == keys.end() ? "" : it->second;
}

void readID3(TagLib::ID3v2::Tag* tag, MetadataReading& out) {
    // The tag is null when the file has none, as ID3v2Tag(false) does not create one. The format
    // is listed only past this point, so an empty tag adds neither format nor items.
    if (!tag || tag->isEmpty()) return;
    out.formats.push_back(PFMetadataFormatID3Metadata);
    for (TagLib::ID3v2::Frame* frame : tag->frameList()) {
        std::string id(frame->frameID().data(), frame->frameID().size());
        Value value;
        Value extra = Value::dictionary();
        // The user text and user link classes derive from the plain text and link classes, so they
        // must be tested first; the other way round their descriptions would be lost.
        if (auto* text = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame)) {
            // TagLib keeps the description as field 0 and the value as field 1, so a frame with
            // just a description yields an empty string.
            value = text->fieldList().size() > 1 ? utf8(text->fieldList()[1]) : std::string();
            extra.setObjectForKey(utf8(text->description()), PFMetadataExtraAttributeInfoKey);
        } else if (auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame)) {
            value = utf8(text->toString());
        } else if (auto* link = dynamic_cast<TagLib::ID3v2::UserUrlLinkFrame*>(frame)) {
            value = utf8(link->url());
            extra.setObjectForKey(utf8(link->description()), PFMetadataExtraAttributeInfoKey);
        } else if (auto* link = dynamic_cast<TagLib::ID3v2::UrlLinkFrame*>(frame)) {
            value = utf8(link->url());
        } else if (auto* priv = dynamic_cast<TagLib::ID3v2::PrivateFrame*>(frame)) {
            value = data(priv->data());
            extra.setObjectForKey(utf8(priv->owner()), PFMetadataExtraAttributeInfoKey);
        } else if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame)) {
            value = data(picture->picture());
            extra.setObjectForKey(utf8(picture->mimeType()), "mimeType");
        } else {
            // Frames this layer does not know keep their raw body.
            value = data(frame->render().mid(TagLib::ID3v2::Frame::headerSize(tag->header()->majorVersion())));
        }
        auto item = make<PFMetadataItem>(Value(id), PFMetadataKeySpaceID3, std::move(value));
        item->setCommonKey(commonKeyForID3(id));
        item->setExtraAttributes(std::move(extra));
        out.items.push_back(item);
    }
}

void readStore(TagLib::MP4::Tag* tag, MetadataReading& out) {
    if (!tag || tag->isEmpty()) return;
    out.formats.push_back(PFMetadataFormatStoreMetadata);
    for (const auto& [name, element] : tag->itemMap()) {
        // TagLib keeps the atom name's bytes as Latin-1; the key is UTF-8 here ("©nam").
        std::string key = utf8(name);
        Value value;
        // The atoms' kinds are told apart by what they hold; pairs by their well-known names.
        if (key == "trkn" || key == "disk") {
            // Track 3 of 12 becomes the array [3, 12].
            value = Value::array({int64_t(element.toIntPair().first), int64_t(element.toIntPair().second)});
        } else if (!element.toStringList().isEmpty()) {
            // Several strings in one atom become one value: "A" and "B" give "A, B".
            value = utf8(element.toStringList().toString(", "));
        } else if (!element.toCoverArtList().isEmpty()) {
            value = data(element.toCoverArtList().front().data());
        } else if (!element.toByteVectorList().isEmpty()) {
            value = data(element.toByteVectorList().front());
        } else if (element.isValid()) {
            value = int64_t(element.toInt());
        } else {
            // An atom that TagLib could not read into a valid item is left out altogether.
            continue;
        }
        auto item = make<PFMetadataItem>(Value(key), PFMetadataKeySpaceStore, std::move(value));
        item->setCommonKey(commonKeyForStore(key));
        out.items.push_back(item);
    }
}

std::string lowerExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    // The parameter is unsigned char because tolower is undefined for negative values, which bytes
    // of UTF-8 names can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

MetadataReading readStream(TagLib::IOStream* stream, const std::string& nameHint) {
    MetadataReading out;
    std::string ext = lowerExtension(nameHint);
    // The choice rests on the name alone: "Song.M4A" goes to the MP4 reader, while an unknown or
    // absent extension goes to the MPEG reader below.
    if (ext == "mp4" || ext == "m4a" || ext == "m4v" || ext == "mov" || ext == "m4b") {
        // TagLib does not take ownership of a stream passed in, so the caller's stream has to
        // outlive this object. The false skips reading the audio properties, which the tags don't
        // need.
        TagLib::MP4::File file(stream, false);
        if (file.isValid()) readStore(file.tag(), out);
        return out;
    }
    TagLib::MPEG::File file(stream, TagLib::ID3v2::FrameFactory::instance(), false);
    // A buffer holding just an ID3 tag has no audio to make the file valid, so the presence of the
    // tag is enough.
    if (file.isValid() || file.hasID3v2Tag()) readID3(file.ID3v2Tag(false), out);
    return out;
}

}  // namespace

MetadataReading readMetadataOfFile(const std::string& path) {
    TagLib::FileStream stream(path.c_str(), true);
    if (!stream.isOpen()) return {};
    return readStream(&stream, path);
}

// The made-up name exists for its extension, which leads to the MPEG branch.
MetadataReading readID3Tag(const Bytes& tag) { return readMetadataOfBytes(tag, "tag.mp3"); }

MetadataReading readMetadataOfBytes(const Bytes& bytes, const std::string& nameHint) {
    TagLib::ByteVector vector(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()));
    TagLib::ByteVectorStream stream(vector);
    return readStream(&stream, nameHint);
}


std::optional<float> readTrackGainOfFile(const std::string& path) {
    TagLib::FileRef file(path.c_str(), false);
    if (file.isNull() || !file.file()) return std::nullopt;
    // TagLib gives the ID3 user text frame, the Vorbis comment and the MP4 atom under one name.
    const TagLib::PropertyMap properties = file.file()->properties();
    auto found = properties.find("REPLAYGAIN_TRACK_GAIN");
    if (found == properties.end() || found->second.isEmpty()) return std::nullopt;
    // "-6.50 dB"; the unit is optional.
    const std::string text = found->second.front().to8Bit(true);
    char* end = nullptr;
    const double gain = std::strtod(text.c_str(), &end);
    // Text without a leading number leaves end at the start and counts as no gain, as do "inf" and
    // "nan", which strtod accepts. For "-6.50 dB" parsing stops at the space and gives -6.5.
    if (end == text.c_str() || !std::isfinite(gain)) return std::nullopt;
    return float(gain);
}

}  // namespace pf
