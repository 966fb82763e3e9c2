/*
 * Holds the DAAP property tables and the converters that write a track's values into a content
 * buffer. A row is found by name or by sub-table and meta bit; its converter then takes the rows,
 * an index, the context and the buffer, reads the track through the context's reader and adds an
 * element under the row's code. Converters return 0 when a value cannot be had and 1 when the row
 * is dealt with, which includes leaving it out on purpose. Two flags in the context stop
 * converters that write several elements at once from repeating them.
 */
#include "mediacore/library/LMDAAPPropertyTable.h"

#include "mediacore/runtime/LMTextEncoding.h"
#include "mediacore/sharing/ShContentBuffer.h"

#include <strings.h>

#include <cstring>

namespace {

// 66 years with 17 leap days are 24107 days, times 86400 seconds.
constexpr uint32_t kSecondsFrom1904To1970 = 2082844800;

// The common guard of the converters. It also gives null when the reader has no track, so a
// converter that gets a reader back can query it without testing again.
const LMDAAPItemReader* readerOf(const LMDAAPPropertyRow* rows, LMDAAPWriteContext* context,
                                 ShContentBuffer* buffer) {
    if (!rows || !context || !buffer || !context->reader || !context->reader->hasTrack()) return nullptr;
    return context->reader;
}

// A library date (seconds since 1904) as DAAP seconds since 1970.
uint32_t wireDate(uint64_t libraryDate, int32_t offset) {
    // The sum is done in signed 64 bits, so a negative offset works. Traced: 2082931200 with
    // offset 0 gives 86400, one day after the start of 1970; with offset -3600 it gives 82800.
    return uint32_t(int64_t(libraryDate) + offset - kSecondsFrom1904To1970);
}

// A value stored under another type counts as absent. This keeps a converter from writing, say, a
// date as a number after a property ID in the tables has been changed to one of a different type.
std::optional<LMDAAPItemReader::MetadataValue> descriptorValue(const LMDAAPItemReader* reader, uint32_t propertyId,
                                                                uint32_t wantedType) {
    auto value = reader->metadataValue(propertyId);
    if (!value || value->valueType != wantedType) return std::nullopt;
    return value;
}

// One fixed signature, so that every converter can stand in the tables as a function pointer. The
// index is not checked against the table's length; it must come from a row of the same `rows`
// array.
#define CONVERTER(name) \
    int32_t name(const LMDAAPPropertyRow* rows, uint32_t index, LMDAAPWriteContext* context, ShContentBuffer* buffer)

// Accepts value type 11 only, the type that LMDAAPConvertDescriptorValue also treats as a date.
// The context's time offset is added to the date.
CONVERTER(LMDAAPConvertDescriptorDate) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto value = descriptorValue(reader, rows[index].propertyId, 11);
    if (!value) return 0;
    buffer->addInt(rows[index].dmapCode, wireDate(value->value, context->timeOffset));
    return 1;
}

// Scales so that 255 becomes 100, widening first so that the product does not overflow. The
// division cuts toward zero: -128 gives -12800 / 255 = -50, which goes out as the byte 0xCE.
// Readers of the element have to take it as signed.
CONVERTER(LMDAAPConvertRelativeVolume) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto volume = reader->volumeAdjustment();
    if (!volume) return 0;
    buffer->addByte(rows[index].dmapCode, uint8_t(int8_t(int32_t(*volume) * 100 / 255)));
    return 1;
}

// A rate at or below zero is sent as 0, so a negative number is never converted to unsigned.
CONVERTER(LMDAAPConvertSampleRate) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto rate = reader->sampleRate();
    if (!rate) return 0;
    buffer->addInt(rows[index].dmapCode, *rate > 0 ? uint32_t(*rate) : 0);
    return 1;
}

// Traced: 3 GiB goes out as it is, while 5 GiB has a 1 above bit 31 and goes out as 0xFFFFFFFF.
// The cap avoids the plain low half, which would show 5 GiB as 1 GiB.
CONVERTER(LMDAAPConvertSize) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto size = reader->fileSize();
    if (!size) return 0;
    // Sizes from 4 GiB up do not fit; the long-size row carries them whole.
    buffer->addInt(rows[index].dmapCode, (*size >> 32) != 0 ? 0xFFFFFFFFu : uint32_t(*size));
    return 1;
}

// The stored number has value type 4 but the element holds 16 bits. The cap sends 70000 as 65535,
// where a bare cast would give 4464.
CONVERTER(LMDAAPConvertTrackNumber) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto value = descriptorValue(reader, rows[index].propertyId, 4);
    if (!value) return 0;
    buffer->addShort(rows[index].dmapCode, uint16_t(value->value > 65535 ? 65535 : value->value));
    return 1;
}

// Capped for the same reason as the track number: 300 is sent as 255, where a bare cast would give
// 44.
CONVERTER(LMDAAPConvertUserRating) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto value = descriptorValue(reader, rows[index].propertyId, 3);
    if (!value) return 0;
    buffer->addByte(rows[index].dmapCode, uint8_t(value->value > 255 ? 255 : value->value));
    return 1;
}

// The text comes from one of two places. With data kind 1 it is the extension of the URL's path,
// otherwise the file type's four characters. A URL without a usable extension is not an error: the
// element is left out and the result is still 1.
CONVERTER(LMDAAPConvertFormat) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    std::string format;
    if (context->dataKind == 1) {
        auto url = reader->url();
        if (!url) return 0;
        // The query and fragment go first, since they may hold dots and slashes of their own:
        // "/music/song.mp3?v=1.2" is cut to "/music/song.mp3" and gives "mp3".
        std::string path = url->substr(0, url->find_first_of("?#"));
        size_t dot = path.rfind('.');
        size_t slash = path.rfind('/');
        // A dot before the last slash belongs to a folder: "/a.b/song" has no extension.
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 1;
        format = path.substr(dot + 1);
        // The element holds one to four characters here; a longer ending such as "playlist" is
        // dropped whole, not cut.
        if (format.empty() || format.size() > 4) return 1;
    } else {
        auto type = reader->fileType();
        if (!type) return 0;
        // Reads from the high byte down and stops at the first space, so the type 'MP3 ' gives
        // "mp3". Letters are lowered on this path only; a URL's extension keeps its case.
        for (int shift = 24; shift >= 0; shift -= 8) {
            char c = char((*type >> shift) & 0xFF);
            if (c == ' ') break;
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            format.push_back(c);
        }
    }
    buffer->addCString(rows[index].dmapCode, format.c_str());
    return 1;
}

// One converter for many rows, told apart by their codes. A row added to the tables with this
// converter also needs a case here, or it falls to the default and returns 0 without writing.
CONVERTER(LMDAAPConvertTrackCore) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    const uint32_t code = rows[index].dmapCode;
    switch (code) {
    // The two identifiers have no fallback: without one nothing is written and the result is 0.
    case LMFourCC("miid"):
        if (auto id = reader->locationId()) buffer->addInt(code, *id);
        else return 0;
        return 1;
    case LMFourCC("mper"):
        if (auto id = reader->persistentId()) buffer->addLong(code, *id);
        else return 0;
        return 1;
    // Unlike the identifiers, an unknown flag or status is written as 0, so these elements are
    // present for each track.
    case LMFourCC("asdb"): buffer->addByte(code, reader->isDisabled().value_or(false) ? 1 : 0); return 1;
    case LMFourCC("ashp"): buffer->addByte(code, reader->hasBeenPlayed().value_or(false) ? 1 : 0); return 1;
    case LMFourCC("asrs"): buffer->addByte(code, reader->ratingStatus().value_or(0)); return 1;
    // Album ratings are a constant 0 and do not depend on the track.
    case LMFourCC("aslr"):
    case LMFourCC("asas"): buffer->addByte(code, 0); return 1;
    default: return 0;  // the cloud rows: this library keeps no cloud state
    }
}

// Cuts to 16 bits before widening, so the upper half of the 32-bit element is zero.
CONVERTER(LMDAAPConvertNormVolume) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto value = descriptorValue(reader, rows[index].propertyId, 3);
    if (!value) return 0;
    buffer->addInt(rows[index].dmapCode, uint32_t(uint16_t(value->value)));
    return 1;
}

// Serves two rows from one pair: "mcti" takes the first number, the other code the second. A track
// read outside a container has no pair; that gives 1 with nothing written.
CONVERTER(LMDAAPConvertContainerIds) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto entry = reader->containerEntry();
    if (!entry) return 1;
    buffer->addInt(rows[index].dmapCode, rows[index].dmapCode == LMFourCC("mcti") ? entry->first : entry->second);
    return 1;
}

// The value comes from the context, not from the track, yet a reader with a track is still
// required.
CONVERTER(LMDAAPConvertDataKind) {
    if (!readerOf(rows, context, buffer)) return 0;
    buffer->addByte(rows[index].dmapCode, context->dataKind);
    return 1;
}

// Has content only for data kind 1. For other kinds the row is left out with result 1, while a
// missing URL under kind 1 gives 0.
CONVERTER(LMDAAPConvertDataURL) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    if (context->dataKind != 1) return 1;
    auto url = reader->url();
    if (!url) return 0;
    buffer->addCString(rows[index].dmapCode, url->c_str());
    return 1;
}

// The byte is a constant, so this one does without readerOf and works without a track.
CONVERTER(LMDAAPConvertItemKind) {
    if (!rows || !context || !buffer) return 0;
    buffer->addByte(rows[index].dmapCode, 2);
    return 1;
}

// The width follows the value, not the row: 0 is left out, anything below 4294967296 takes four
// bytes, and from there on eight. A receiver has to go by the element's length.
CONVERTER(LMDAAPConvertStoreId) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto value = descriptorValue(reader, rows[index].propertyId, 5);
    if (!value) return 0;
    if (value->value == 0) return 1;
    if ((value->value >> 32) == 0) buffer->addInt(rows[index].dmapCode, uint32_t(value->value));
    else buffer->addLong(rows[index].dmapCode, value->value);
    return 1;
}

// The rows "ascd" and "ascs" both lead here, and whichever is asked for first writes both elements
// in this fixed order. A request for just one of them therefore yields the pair.
CONVERTER(LMDAAPConvertCodec) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    if (context->codecWritten) return 1;
    // Set before the codec is read, so a track without one is not queried again for the second
    // row. The flag stays set in the context; one that is reused for another track needs it
    // cleared, or the codec is missing there.
    context->codecWritten = 1;
    auto codec = reader->audioCodec();
    // A first number of 0 or 1 means no elements at all.
    if (!codec || codec->first <= 1) return 1;
    buffer->addInt(LMFourCC("ascd"), codec->first);
    buffer->addInt(LMFourCC("ascs"), codec->second);
    return 1;
}

CONVERTER(LMDAAPConvertLongDescription) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto text = reader->longDescription();
    if (!text) return 0;
    // An ill-formed unit becomes U+FFFD, three bytes: never more than four per unit.
    const std::string utf8 = LMUTF16ToUTF8(*text);
    buffer->addCString(rows[index].dmapCode, utf8.c_str());
    return 1;
}

// Only 0, 1 and 2 go out; a missing advisory and any higher value both become 0.
CONVERTER(LMDAAPConvertContentRating) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    uint8_t advisory = reader->advisory().value_or(0);
    buffer->addByte(rows[index].dmapCode, advisory <= 2 ? advisory : 0);
    return 1;
}

// Written only when true, so absence means no video and a 0 is never sent. Either source is
// enough: a media kind of 2 shares a bit with the mask and passes without the attribute.
CONVERTER(LMDAAPConvertHasVideo) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    if (reader->hasVideoAttribute() || (reader->mediaKind().value_or(0) & 0xC62) != 0)
        buffer->addByte(rows[index].dmapCode, 1);
    return 1;
}

// Two rows whose codes differ only in the case of the last letter share this converter. After the
// mask, "aeMK" keeps just the low eight bits: a kind of 0x10002 goes out there as 0x02, and whole
// as 0x10002 under "aeMk".
CONVERTER(LMDAAPConvertMediaKind) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    uint32_t kind = reader->mediaKind().value_or(0) & 0x1F7D5FF;
    if (rows[index].dmapCode == LMFourCC("aeMK")) buffer->addByte(rows[index].dmapCode, uint8_t(kind));
    else buffer->addInt(rows[index].dmapCode, kind);
    return 1;
}

// Five rows, one in the first sub-table and four in the second, share this converter. The first
// one reached writes all five elements, and the context flag turns the other four into no-ops.
CONVERTER(LMDAAPConvertGapless) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    if (context->gaplessWritten) return 1;
    // As with the codec flag, it is set before the read, so a track without gapless data is asked
    // once per context.
    context->gaplessWritten = 1;
    auto values = reader->gapless();
    if (!values) return 1;
    buffer->addInt(LMFourCC("aeGH"), values->heuristic);
    buffer->addInt(LMFourCC("aeGD"), values->encoderDrain);
    buffer->addLong(LMFourCC("aeGU"), values->duration);
    buffer->addLong(LMFourCC("aeGR"), values->resynch);
    buffer->addInt(LMFourCC("aeGE"), values->encoderDelay);
    return 1;
}

// A fixed zero in two bytes, whatever the track holds.
CONVERTER(LMDAAPConvertExtraData) {
    if (!readerOf(rows, context, buffer)) return 0;
    buffer->addShort(rows[index].dmapCode, 0);
    return 1;
}

// Dates up to 100000 are left out with result 1. Larger ones are converted with offset 0, so the
// context's time offset does not move a release date as it does the dates in
// LMDAAPConvertDescriptorDate.
CONVERTER(LMDAAPConvertDateReleased) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto value = descriptorValue(reader, rows[index].propertyId, 11);
    if (!value) return 0;
    if (value->value > 100000) buffer->addInt(rows[index].dmapCode, wireDate(value->value, 0));
    return 1;
}

// The general form: the stored value type picks the width, from one byte for type 2 to eight for
// type 5, and an unlisted type gives 0. Zero is left out with result 1. For type 11 the zero test
// comes before wireDate, which would otherwise turn an empty date into a large wrapped number.
CONVERTER(LMDAAPConvertDescriptorValue) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto value = reader->metadataValue(rows[index].propertyId);
    if (!value) return 0;
    const uint32_t code = rows[index].dmapCode;
    switch (value->valueType) {
    case 2: if (value->value) buffer->addByte(code, uint8_t(value->value)); return 1;
    case 3: if (value->value) buffer->addShort(code, uint16_t(value->value)); return 1;
    case 4: if (value->value) buffer->addInt(code, uint32_t(value->value)); return 1;
    case 5: if (value->value) buffer->addLong(code, value->value); return 1;
    case 11: if (value->value) buffer->addInt(code, wireDate(value->value, context->timeOffset)); return 1;
    default: return 0;
    }
}

// The flag "asbk" is written either way, but the position "asbo" only for a bookmarkable track.
CONVERTER(LMDAAPConvertBookmark) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    const bool bookmarkable = reader->isBookmarkable().value_or(false);
    if (rows[index].dmapCode == LMFourCC("asbk")) buffer->addByte(rows[index].dmapCode, bookmarkable ? 1 : 0);
    // This platform keeps no bookmark position: a track that keeps one reports 0.
    else if (bookmarkable) buffer->addInt(rows[index].dmapCode, 0);
    return 1;
}

// The persistent id of the track's album or artist record, in eight bytes; nothing without one.
int32_t writeGroupId(const LMDAAPPropertyRow* rows, uint32_t index, LMDAAPWriteContext* context,
                     ShContentBuffer* buffer, std::optional<uint64_t> (LMDAAPItemReader::*group)() const) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    // The member pointer picks the id to read, so the album and artist rows share one body and
    // differ only in what they pass in.
    if (auto id = (reader->*group)()) buffer->addLong(rows[index].dmapCode, *id);
    return 1;
}

CONVERTER(LMDAAPConvertAlbumId) {
    return writeGroupId(rows, index, context, buffer, &LMDAAPItemReader::albumPersistentId);
}

CONVERTER(LMDAAPConvertArtistId) {
    return writeGroupId(rows, index, context, buffer, &LMDAAPItemReader::artistPersistentId);
}

// A missing quality leaves the element out, while a stored 0 is sent.
CONVERTER(LMDAAPConvertHDVideo) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    if (auto quality = reader->videoQuality()) buffer->addByte(rows[index].dmapCode, *quality);
    return 1;
}

// A track without chapters leaves both rows out with result 1. One with chapters sets "aeHC" to 1
// and gives 0 for the other row.
CONVERTER(LMDAAPConvertChapters) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    if (!reader->hasChapterData()) return 1;
    if (rows[index].dmapCode == LMFourCC("aeHC")) {
        buffer->addByte(rows[index].dmapCode, 1);
        return 1;
    }
    // The flattened chapter data: this platform's content-data query does not give it.
    return 0;
}

// Only tracks whose media kind has both tested bits, 0x10000 and 0x2, get the array; 0x10002
// passes, 0x2 alone does not. The others return 1 before the ids are even read.
CONVERTER(LMDAAPConvertStoreIdsArray) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    const uint32_t kind = reader->mediaKind().value_or(0);
    if ((kind & 0x10000) == 0 || (kind & 0x2) == 0) return 1;
    auto ids = reader->storeIds();
    if (!ids) return 0;
    if (ids->empty()) return 1;
    // Each id is an element of its own: eight bytes of header and eight of value.
    if (ids->size() > UINT32_MAX / 16) return 0;
    // The header states the length of what follows, so the size is worked out before an id is
    // written: three ids give 48. The limit tested above keeps the product within 32 bits. Adding
    // anything else to the elements means changing the 16 in both places.
    buffer->addContainerHeader(rows[index].dmapCode, uint32_t(ids->size() * 16));
    for (uint64_t id : *ids) buffer->addLong(LMFourCC("aeAi"), id);
    return 1;
}

// Reports the codec of the stream with the largest picture. With 1280x720 (921600) and 1920x1080
// (2073600) the second wins; of two equal areas the first stays. The products are 64-bit, because
// 65536x65536 would be 0 in 32 bits. An empty list writes nothing and still returns 1.
CONVERTER(LMDAAPConvertVideoCodec) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto streams = reader->videoStreams();
    if (!streams) return 0;
    const LMDAAPItemReader::VideoStream* largest = nullptr;
    for (const auto& stream : *streams)
        if (!largest || uint64_t(stream.width) * stream.height > uint64_t(largest->width) * largest->height)
            largest = &stream;
    if (largest) buffer->addInt(rows[index].dmapCode, largest->codec);
    return 1;
}

// A constant 0: the row is answered without a checksum being computed.
CONVERTER(LMDAAPConvertArtworkChecksum) {
    if (!readerOf(rows, context, buffer)) return 0;
    buffer->addInt(rows[index].dmapCode, 0);
    return 1;
}

// An unknown count is treated as 0, and 0 is left out.
CONVERTER(LMDAAPConvertArtworkCount) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    uint16_t count = reader->artworkCount().value_or(0);
    if (count != 0) buffer->addShort(rows[index].dmapCode, count);
    return 1;
}

// Maps the location kind to a small code: none gives 0, 'FILE' 1, 'DWNL' 2 and anything else 5.
// The element is written even when the kind is unknown.
CONVERTER(LMDAAPConvertDownloadStatus) {
    const LMDAAPItemReader* reader = readerOf(rows, context, buffer);
    if (!reader) return 0;
    auto kind = reader->locationKind();
    uint8_t status = !kind ? 0 : *kind == LMFourCC("FILE") ? 1 : *kind == LMFourCC("DWNL") ? 2 : 5;
    buffer->addByte(rows[index].dmapCode, status);
    return 1;
}

// Answers 0 for each track, so none is offered as a seed.
CONVERTER(LMDAAPConvertMerrowSeed) {
    if (!readerOf(rows, context, buffer)) return 0;
    buffer->addByte(rows[index].dmapCode, 0);
    return 1;
}

#undef CONVERTER

// The meta bit, not the position, identifies a row: bit 53 is absent, so bit 54 stands at index
// 53. Rows may share a property ID or a converter, and many have no converter at all, so code that
// calls through a row has to test the pointer first.
const LMDAAPPropertyRow kSubTable1[] = {
    {1ull << 0, "daap.songalbum", 1, 3, LMFourCC("asal"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 1, "daap.songartist", 1, 4, LMFourCC("asar"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 2, "daap.songbitrate", 1, 5, LMFourCC("asbr"), 2, nullptr, (3u << 16) | 0x0001},
    {1ull << 3, "daap.songcomment", 1, 14, LMFourCC("ascm"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 4, "daap.songcompilation", 1, 31, LMFourCC("asco"), 2, nullptr, (1u << 16) | 0x0101},
    {1ull << 5, "daap.songcomposer", 1, 18, LMFourCC("ascp"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 6, "daap.songdateadded", 1, 16, LMFourCC("asda"), 2, LMDAAPConvertDescriptorDate, (10u << 16) | 0x0001},
    {1ull << 7, "daap.songdatemodified", 1, 10, LMFourCC("asdm"), 2, LMDAAPConvertDescriptorDate, (10u << 16) | 0x0101},
    {1ull << 8, "daap.songdisccount", 1, 49, LMFourCC("asdc"), 2, nullptr, (3u << 16) | 0x0101},
    {1ull << 9, "daap.songdiscnumber", 1, 24, LMFourCC("asdn"), 2, nullptr, (3u << 16) | 0x0101},
    {1ull << 10, "daap.songeqpreset", 1, 17, LMFourCC("aseq"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 11, "daap.songgenre", 1, 8, LMFourCC("asgn"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 12, "daap.songdescription", 1, 9, LMFourCC("asdt"), 1, nullptr, (9u << 16) | 0x0001},
    {1ull << 13, "daap.songrelativevolume", 1, 74, LMFourCC("asrv"), 0, LMDAAPConvertRelativeVolume, (2u << 16) | 0x0101},
    {1ull << 14, "daap.songsamplerate", 1, 6, LMFourCC("assr"), 2, LMDAAPConvertSampleRate, (5u << 16) | 0x0001},
    {1ull << 15, "daap.songsize", 1, 12, LMFourCC("assz"), 2, LMDAAPConvertSize, (5u << 16) | 0x0101},
    {1ull << 16, "daap.songstarttime", 1, 50, LMFourCC("asst"), 2, nullptr, (5u << 16) | 0x0101},
    {1ull << 17, "daap.songstoptime", 1, 51, LMFourCC("assp"), 2, nullptr, (5u << 16) | 0x0101},
    {1ull << 18, "daap.songtime", 1, 13, LMFourCC("astm"), 2, nullptr, (5u << 16) | 0x0101},
    {1ull << 19, "daap.songtrackcount", 1, 52, LMFourCC("astc"), 2, nullptr, (3u << 16) | 0x0101},
    {1ull << 20, "daap.songtracknumber", 1, 11, LMFourCC("astn"), 2, LMDAAPConvertTrackNumber, (3u << 16) | 0x0101},
    {1ull << 21, "daap.songuserrating", 1, 25, LMFourCC("asur"), 2, LMDAAPConvertUserRating, (1u << 16) | 0x0101},
    {1ull << 22, "daap.songyear", 1, 7, LMFourCC("asyr"), 2, nullptr, (3u << 16) | 0x0101},
    {1ull << 23, "daap.songformat", 1, 0, LMFourCC("asfm"), 0, LMDAAPConvertFormat, (9u << 16) | 0x0101},
    {1ull << 24, "dmap.itemid", 1, 27, LMFourCC("miid"), 2, LMDAAPConvertTrackCore, (0u << 16) | 0x0001},
    {1ull << 25, "dmap.itemname", 1, 2, LMFourCC("minm"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 26, "dmap.persistentid", 1, 28, LMFourCC("mper"), 2, LMDAAPConvertTrackCore, (0u << 16) | 0x0001},
    {1ull << 27, "daap.songdisabled", 1, 125, LMFourCC("asdb"), 2, LMDAAPConvertTrackCore, (1u << 16) | 0x0101},
    {1ull << 28, "com.zelto.lumora.norm-volume", 1, 20, LMFourCC("aeNV"), 0, LMDAAPConvertNormVolume, (5u << 16) | 0x0101},
    {1ull << 29, "com.zelto.lumora.smart-playlist", 2, 0, LMFourCC("aeSP"), 0, nullptr, (1u << 16) | 0x0101},
    {1ull << 30, "dmap.containeritemid", 1, 30, LMFourCC("mcti"), 2, LMDAAPConvertContainerIds, (0u << 16) | 0x0101},
    {1ull << 31, "daap.songdatakind", 1, 48, LMFourCC("asdk"), 2, LMDAAPConvertDataKind, (1u << 16) | 0x0101},
    {1ull << 32, "daap.songdataurl", 1, 0, LMFourCC("asul"), 0, LMDAAPConvertDataURL, (9u << 16) | 0x0101},
    {1ull << 33, "daap.songbeatsperminute", 1, 35, LMFourCC("asbt"), 2, nullptr, (3u << 16) | 0x0101},
    {1ull << 34, "dmap.itemkind", 1, 0, LMFourCC("mikd"), 0, LMDAAPConvertItemKind, (0u << 16) | 0x0101},
    {1ull << 35, "daap.baseplaylist", 2, 0, LMFourCC("abpl"), 0, nullptr, (1u << 16) | 0x0101},
    {1ull << 36, "dmap.parentcontainerid", 1, 36, LMFourCC("mpco"), 2, LMDAAPConvertContainerIds, (0u << 16) | 0x0101},
    {1ull << 37, "daap.songgrouping", 1, 39, LMFourCC("agrp"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 38, "com.zelto.lumora.lmrs-songid", 1, 41, LMFourCC("aeSI"), 2, LMDAAPConvertStoreId, (5u << 16) | 0x0001},
    {1ull << 39, "com.zelto.lumora.lmrs-artistid", 1, 42, LMFourCC("aeAI"), 2, LMDAAPConvertStoreId, (5u << 16) | 0x0001},
    {1ull << 40, "com.zelto.lumora.lmrs-playlistid", 1, 43, LMFourCC("aePI"), 2, LMDAAPConvertStoreId, (5u << 16) | 0x0001},
    {1ull << 41, "com.zelto.lumora.lmrs-composerid", 1, 44, LMFourCC("aeCI"), 2, LMDAAPConvertStoreId, (5u << 16) | 0x0001},
    {1ull << 42, "com.zelto.lumora.lmrs-genreid", 1, 45, LMFourCC("aeGI"), 2, LMDAAPConvertStoreId, (5u << 16) | 0x0001},
    {1ull << 43, "daap.songcodectype", 1, 46, LMFourCC("ascd"), 2, LMDAAPConvertCodec, (5u << 16) | 0x0101},
    {1ull << 44, "daap.songcodecsubtype", 1, 47, LMFourCC("ascs"), 2, LMDAAPConvertCodec, (5u << 16) | 0x0101},
    {1ull << 45, "com.zelto.lumora.lmrs-storefrontid", 1, 53, LMFourCC("aeSF"), 2, LMDAAPConvertStoreId, (5u << 16) | 0x0001},
    {1ull << 46, "daap.playlistshufflemode", 2, 0, LMFourCC("apsm"), 0, nullptr, (1u << 16) | 0x0101},
    {1ull << 47, "daap.playlistrepeatmode", 2, 0, LMFourCC("aprm"), 0, nullptr, (1u << 16) | 0x0101},
    {1ull << 48, "dmap.haschildcontainers", 2, 0, 0x668D6368, 0, nullptr, (0u << 16) | 0x0101},
    {1ull << 49, "com.zelto.lumora.is-podcast", 3, 57, LMFourCC("aePC"), 0, nullptr, (1u << 16) | 0x0101},
    {1ull << 50, "daap.songcategory", 1, 55, LMFourCC("asct"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 51, "daap.songcontentdescription", 1, 54, LMFourCC("ascn"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 52, "daap.songlongcontentdescription", 1, 0, LMFourCC("aslc"), 0, LMDAAPConvertLongDescription, (9u << 16) | 0x0101},
    {1ull << 54, "daap.songcontentrating", 1, 0, LMFourCC("ascr"), 0, LMDAAPConvertContentRating, (1u << 16) | 0x0101},
    {1ull << 55, "com.zelto.lumora.has-video", 1, 0, LMFourCC("aeHV"), 0, LMDAAPConvertHasVideo, (1u << 16) | 0x0101},
    {1ull << 56, "com.zelto.lumora.mediakind", 1, 60, LMFourCC("aeMK"), 2, LMDAAPConvertMediaKind, (1u << 16) | 0x0101},
    {1ull << 57, "com.zelto.lumora.series-name", 1, 62, LMFourCC("aeSN"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 58, "com.zelto.lumora.network-name", 1, 66, LMFourCC("aeNN"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 59, "com.zelto.lumora.episode-num-str", 1, 64, LMFourCC("aeEN"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 60, "com.zelto.lumora.episode-sort", 1, 65, LMFourCC("aeES"), 2, nullptr, (5u << 16) | 0x0101},
    {1ull << 61, "com.zelto.lumora.season-num", 1, 63, LMFourCC("aeSU"), 2, nullptr, (5u << 16) | 0x0101},
    {1ull << 62, "com.zelto.lumora.gapless-heur", 1, 0, LMFourCC("aeGH"), 0, LMDAAPConvertGapless, (5u << 16) | 0x0101},
    {1ull << 63, "daap.songalbumartist", 1, 71, LMFourCC("asaa"), 1, nullptr, (9u << 16) | 0x0101},
};
// The bits start again at 0, so a meta bit means nothing without its sub-table number. Property ID
// 12 stands here for "asls" and in the first table for "assz": the same size with and without the
// 32-bit cap. One row has code 0, so a search by code must not take 0 for a missing row.
const LMDAAPPropertyRow kSubTable2[] = {
    {1ull << 0, "com.zelto.lumora.gapless-enc-dr", 1, 0, LMFourCC("aeGD"), 0, LMDAAPConvertGapless, (5u << 16) | 0x0101},
    {1ull << 1, "com.zelto.lumora.gapless-dur", 1, 0, LMFourCC("aeGU"), 0, LMDAAPConvertGapless, (7u << 16) | 0x0101},
    {1ull << 2, "com.zelto.lumora.gapless-resy", 1, 0, LMFourCC("aeGR"), 0, LMDAAPConvertGapless, (7u << 16) | 0x0101},
    {1ull << 3, "com.zelto.lumora.gapless-enc-del", 1, 0, LMFourCC("aeGE"), 0, LMDAAPConvertGapless, (5u << 16) | 0x0101},
    {1ull << 5, "daap.songgapless", 1, 70, LMFourCC("asgp"), 0, nullptr, (1u << 16) | 0x0101},
    {1ull << 6, "com.zelto.lumora.special-playlist", 2, 165, LMFourCC("aePS"), 2, nullptr, (1u << 16) | 0x0101},
    {1ull << 7, "daap.songextradata", 1, 0, LMFourCC("ased"), 0, LMDAAPConvertExtraData, (3u << 16) | 0x0101},
    {1ull << 8, "daap.songdatereleased", 1, 34, LMFourCC("asdr"), 2, LMDAAPConvertDateReleased, (10u << 16) | 0x0101},
    {1ull << 9, "daap.songdatepurchased", 1, 32, LMFourCC("asdp"), 2, LMDAAPConvertDescriptorValue, (10u << 16) | 0x0101},
    {1ull << 10, "daap.songhasbeenplayed", 1, 95, LMFourCC("ashp"), 0, LMDAAPConvertTrackCore, (1u << 16) | 0x0001},
    {1ull << 11, "daap.sortname", 1, 78, LMFourCC("assn"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 12, "daap.sortartist", 1, 80, LMFourCC("assa"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 13, "daap.sortalbumartist", 1, 81, LMFourCC("assl"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 14, "daap.sortalbum", 1, 79, LMFourCC("assu"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 15, "daap.sortcomposer", 1, 82, LMFourCC("assc"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 16, "daap.sortseriesname", 1, 83, LMFourCC("asss"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 17, "daap.bookmarkable", 1, 94, LMFourCC("asbk"), 0, LMDAAPConvertBookmark, (1u << 16) | 0x0101},
    {1ull << 18, "daap.songbookmark", 1, 93, LMFourCC("asbo"), 0, LMDAAPConvertBookmark, (5u << 16) | 0x0001},
    {1ull << 19, "daap.songpodcasturl", 1, 85, LMFourCC("aspu"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 20, "com.zelto.lumora.content-rating", 1, 89, LMFourCC("aeCR"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 22, "daap.songalbumid", 1, 77, LMFourCC("asai"), 2, LMDAAPConvertAlbumId, (7u << 16) | 0x0101},
    {1ull << 23, "daap.songlongsize", 1, 12, LMFourCC("asls"), 2, nullptr, (7u << 16) | 0x0101},
    {1ull << 24, "com.zelto.lumora.saved-merrow", 2, 0, LMFourCC("aeSG"), 0, nullptr, (1u << 16) | 0x0101},
    {1ull << 25, "dmap.editcommandssupported", 2, 0, LMFourCC("meds"), 0, nullptr, (5u << 16) | 0x0101},
    {1ull << 26, "com.zelto.lumora.is-hd-video", 1, 0, LMFourCC("aeHD"), 0, LMDAAPConvertHDVideo, (1u << 16) | 0x0101},
    {1ull << 31, "com.zelto.lumora.has-chapter-data", 1, 0, LMFourCC("aeHC"), 0, LMDAAPConvertChapters, (0u << 16) | 0x0101},
    {1ull << 32, "com.zelto.lumora.flat-chapter-data", 1, 0, LMFourCC("aeCD"), 0, LMDAAPConvertChapters, (0u << 16) | 0x0101},
    {1ull << 33, "com.zelto.lumora.store-pers-id", 1, 114, LMFourCC("aeSE"), 2, nullptr, (7u << 16) | 0x0001},
    {1ull << 40, "com.zelto.lumora.xid", 1, 119, LMFourCC("aeXD"), 1, nullptr, (9u << 16) | 0x0001},
    {1ull << 41, "com.zelto.lumora.extended-media-kind", 1, 60, LMFourCC("aeMk"), 2, LMDAAPConvertMediaKind, (5u << 16) | 0x0101},
    {1ull << 42, "com.zelto.lumora.adam-ids-array", 1, 0, LMFourCC("aeAD"), 0, LMDAAPConvertStoreIdsArray, (12u << 16) | 0x0001},
    {1ull << 43, "com.zelto.lumora.movie-info-xml", 1, 84, LMFourCC("aeMX"), 1, nullptr, (9u << 16) | 0x0101},
    {1ull << 44, "daap.songuserplaycount", 1, 22, LMFourCC("aspc"), 2, nullptr, (5u << 16) | 0x0001},
    {1ull << 45, "daap.groupalbumcount", 0, 0, LMFourCC("agac"), 0, nullptr, (5u << 16) | 0x0101},
    {1ull << 46, "daap.songartistid", 1, 142, LMFourCC("asri"), 2, LMDAAPConvertArtistId, (7u << 16) | 0x0101},
    {1ull << 47, "com.zelto.lumora.artworkchecksum", 1, 0, LMFourCC("aeCS"), 2, LMDAAPConvertArtworkChecksum, (5u << 16) | 0x0101},
    {1ull << 52, "daap.songdateplayed", 1, 23, LMFourCC("aspl"), 2, LMDAAPConvertDescriptorDate, (10u << 16) | 0x0001},
    {1ull << 53, "daap.songprimaryvideocodec", 1, 176, LMFourCC("asvc"), 2, LMDAAPConvertVideoCodec, (5u << 16) | 0x0101},
    {1ull << 54, "dmap.remotepersistentid", 2, 0, LMFourCC("mrpr"), 2, nullptr, (7u << 16) | 0x0001},
    {1ull << 55, "com.zelto.lumora.playlist-contains-media-type", 0, 177, 0, 2, nullptr, (5u << 16) | 0x0101},
    {1ull << 56, "com.zelto.lumora.playlist-contains-media-type-count", 0, 0, LMFourCC("aeMC"), 0, nullptr, (5u << 16) | 0x0101},
    {1ull << 57, "daap.groupmatchedqueryalbumcount", 0, 0, LMFourCC("agma"), 0, nullptr, (5u << 16) | 0x0101},
    {1ull << 58, "daap.groupmatchedqueryitemcount", 0, 0, LMFourCC("agmi"), 0, nullptr, (5u << 16) | 0x0101},
    {1ull << 59, "daap.songuserskipcount", 1, 68, LMFourCC("askp"), 2, nullptr, (5u << 16) | 0x0001},
    {1ull << 60, "daap.songartworkcount", 1, 37, LMFourCC("asac"), 2, LMDAAPConvertArtworkCount, (3u << 16) | 0x0001},
    {1ull << 61, "daap.songlastskipdate", 1, 69, LMFourCC("askd"), 2, LMDAAPConvertDescriptorDate, (10u << 16) | 0x0001},
};
// Most rows here go to LMDAAPConvertTrackCore, which decides by code; its default case answers the
// cloud codes with 0.
const LMDAAPPropertyRow kSubTable3[] = {
    {1ull << 0, "dmap.downloadstatus", 1, 130, LMFourCC("mdst"), 2, LMDAAPConvertDownloadStatus, (1u << 16) | 0x0001},
    {1ull << 1, "daap.songexcludefromshuffle", 1, 112, LMFourCC("ases"), 0, nullptr, (1u << 16) | 0x0101},
    {1ull << 2, "com.zelto.lumora.cloud-id", 1, 129, LMFourCC("aeCd"), 2, LMDAAPConvertTrackCore, (7u << 16) | 0x0001},
    {1ull << 3, "com.zelto.lumora.cloud-user-id", 1, 132, LMFourCC("aeCU"), 2, LMDAAPConvertTrackCore, (7u << 16) | 0x0001},
    {1ull << 5, "com.zelto.lumora.cloud-status", 1, 0, LMFourCC("aeCM"), 0, LMDAAPConvertTrackCore, (1u << 16) | 0x0001},
    {1ull << 6, "daap.songuserratingstatus", 1, 0, LMFourCC("asrs"), 0, LMDAAPConvertTrackCore, (1u << 16) | 0x0101},
    {1ull << 7, "daap.songalbumuserrating", 1, 90, LMFourCC("aslr"), 0, LMDAAPConvertTrackCore, (1u << 16) | 0x0101},
    {1ull << 8, "daap.songalbumuserratingstatus", 1, 90, LMFourCC("asas"), 0, LMDAAPConvertTrackCore, (1u << 16) | 0x0101},
    {1ull << 14, "com.zelto.lumora.cloud-flavor-id", 1, 137, LMFourCC("aeCF"), 2, LMDAAPConvertTrackCore, (7u << 16) | 0x0001},
    {1ull << 15, "com.zelto.lumora.cloud-library-kind", 1, 138, LMFourCC("aeCK"), 2, LMDAAPConvertTrackCore, (1u << 16) | 0x0001},
    {1ull << 17, "com.zelto.lumora.can-be-merrow-seed", 1, 0, LMFourCC("aeGs"), 2, LMDAAPConvertMerrowSeed, (1u << 16) | 0x0001},
    {1ull << 18, "com.zelto.lumora.media-kind-listing", 2, 0, LMFourCC("aeml"), 0, nullptr, (0u << 16) | 0x0001},
};

// Takes the length from the array's type, so a new row is counted by itself and passing a mere
// pointer does not compile.
template <size_t N> constexpr uint32_t countOf(const LMDAAPPropertyRow (&)[N]) { return uint32_t(N); }

}  // namespace

// Sub-tables are numbered from 1. Any other number gives null and a count of 0, so a loop over the
// count needs no separate null test.
const LMDAAPPropertyRow* LMDAAPPropertySubTable(uint32_t subTable, uint32_t* rowCount) {
    const LMDAAPPropertyRow* rows = nullptr;
    uint32_t count = 0;
    switch (subTable) {
    case 1: rows = kSubTable1, count = countOf(kSubTable1); break;
    case 2: rows = kSubTable2, count = countOf(kSubTable2); break;
    case 3: rows = kSubTable3, count = countOf(kSubTable3); break;
    default: break;
    }
    if (rowCount) *rowCount = count;
    return rows;
}

// Compares without regard to case, from the first sub-table to the last, and returns the first
// hit. *subTable is written only on a hit; on null it keeps what the caller had in it.
const LMDAAPPropertyRow* LMDAAPFindPropertyByName(const std::string& name, uint32_t* subTable) {
    for (uint32_t table = 1; table <= kLMDAAPSubTableCount; ++table) {
        uint32_t count = 0;
        const LMDAAPPropertyRow* rows = LMDAAPPropertySubTable(table, &count);
        for (uint32_t i = 0; i < count; ++i) {
            if (strcasecmp(rows[i].name, name.c_str()) != 0) continue;
            if (subTable) *subTable = table;
            return &rows[i];
        }
    }
    return nullptr;
}

// Expects the mask and not the bit's number: 1ull << 24 in sub-table 1 finds "dmap.itemid", while
// 24 itself has two bits set and finds nothing. A mask that combines several properties matches no
// row, so callers look up one bit at a time.
const LMDAAPPropertyRow* LMDAAPFindPropertyByMeta(uint32_t subTable, uint64_t metaBit) {
    uint32_t count = 0;
    const LMDAAPPropertyRow* rows = LMDAAPPropertySubTable(subTable, &count);
    for (uint32_t i = 0; i < count; ++i)
        if (rows[i].metaBit == metaBit) return &rows[i];
    return nullptr;
}

// Traced: sub-table 2 with bit 23 finds "daap.songlongsize" and gives 12. A 0 can mean that there
// is no such row or that the row has no property ID, as with "daap.songformat";
// LMDAAPFindPropertyByMeta tells the two apart.
uint32_t LMDAAPPropertyIdForMeta(uint32_t subTable, uint64_t metaBit) {
    const LMDAAPPropertyRow* row = LMDAAPFindPropertyByMeta(subTable, metaBit);
    return row ? row->propertyId : 0;
}
