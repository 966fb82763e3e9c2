/*
 * Parses a little- or big-endian photo database of nested tagged chunks into linked records, and
 * serves lookups and removals on the result. LMPhotoDatabaseParse reads the file header and then
 * its sections; a section's list leads to images, albums or thumbnail files, and those to their
 * data objects, all through one Reader that tracks the position. Records come from the library's
 * fixed allocators and their texts live in string pools, referred to by key. Album items resolve
 * to images already in the library, so images have to be read before the albums that list them.
 * Sorted indexes are caches, built on lookup and dropped when a list changes.
 */
#include "mediacore/library/LMPhotoDatabase.h"

#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/runtime/LMBufferedStream.h"
#include "mediacore/runtime/LMFixedAllocator.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/runtime/LMTextEncoding.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace {

// The file's tags read as little-endian words: "mhfd" is the text a little-endian file starts with.
constexpr uint32_t tagOf(const char (&text)[5]) {
    // The first character lands in the low byte: "mhfd" gives 0x6466686D, whatever the host's byte
    // order.
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

constexpr uint32_t kFileTag = tagOf("mhfd");
// A big-endian file holds the same word with its bytes reversed, so its text starts with "dfhm".
constexpr uint32_t kSwappedFileTag = tagOf("dfhm");
constexpr uint32_t kSectionTag = tagOf("mhsd");
constexpr uint32_t kImageListTag = tagOf("mhli");
constexpr uint32_t kAlbumListTag = tagOf("mhla");
constexpr uint32_t kFileListTag = tagOf("mhlf");
constexpr uint32_t kImageTag = tagOf("mhii");
constexpr uint32_t kObjectTag = tagOf("mhod");
constexpr uint32_t kThumbnailTag = tagOf("mhni");
constexpr uint32_t kFaceAreasTag = tagOf("mhaf");
constexpr uint32_t kFaceAreaTag = tagOf("miaf");
constexpr uint32_t kAlbumTag = tagOf("mhba");
constexpr uint32_t kAlbumItemTag = tagOf("mhia");
constexpr uint32_t kThumbnailFileTag = tagOf("mhif");

// Fixed parts of the chunks.
constexpr uint32_t kFileFixed = 132, kSectionFixed = 96, kListFixed = 92, kImageFixed = 152, kObjectFixed = 24,
                   kThumbnailFixed = 76, kThumbnailFileFixed = 124, kFaceAreasFixed = 96, kAlbumFixed = 148,
                   kAlbumItemFixed = 40, kStringFixed = 12, kFaceEntryRead = 60, kFaceEntryMinimum = 28;
// Every chunk opens with its tag, header length and a third word.
constexpr uint32_t kChunkMinimum = 12;

// Also the longest string body readString accepts: 10,485,760 bytes.
constexpr uint32_t kScratchSize = 10u << 20;
// No larger than the scratch buffer, which takes the bytes that are read over.
constexpr uint32_t kSkipStep = 32768;
constexpr uint32_t kWindowSize = 32768;
// UTF-16 text bound for a UTF-8 pool is cut to this many bytes, that is 255 units, before it is
// converted.
constexpr int32_t kUTF16StoredAsUTF8Bytes = 510;
constexpr int32_t kNameReadLimit = 2046;

constexpr uint16_t kSectionImages = 1, kSectionAlbums = 2, kSectionFiles = 3;
// A type number has meaning only within its parent: 1 is a title under an image but a name under
// an album.
constexpr uint16_t kObjectTitle = 1, kObjectThumbnail = 2, kObjectFileName = 3, kObjectThumbnailText = 4,
                   kObjectSpecialThumbnail = 5, kObjectFaceAreas = 6, kObjectAlbumName = 1, kObjectAlbumText = 2,
                   kObjectAlbumData = 100;
constexpr uint8_t kEncodingUTF8 = 1, kEncodingUTF16 = 2;

// The tag is set by LMPhotoLibraryCreate and cleared on disposal. It can be tested only while the
// record's memory is still allocated.
bool isValid(const LMPhotoLibrary* library) { return library && library->tag == kLMPhotoLibraryTag; }

// Key 0 stands for no string, so callers can pass a key that was never set.
void releaseKey(LMStringPool* pool, uint32_t key) {
    if (key) (void)LMStringPoolRelease(pool, key);
}

// The range is open at the top. readThumbnail's choice between its two value fields uses a
// narrower test: 6 and 1000 are special here but not there.
bool isSpecialFormat(uint32_t format) { return format == 5 || format == 6 || format >= 900; }

// The parse of one file: the stream, its byte order, where the read stands and the scratch buffer.
struct Reader {
    LMPhotoLibrary* library;
    uint32_t options;
    LMBufferedStream* stream;
    bool swapped = false;
    uint64_t position = 0;  // where the parse stands
    // An absolute stream position like `position`, not a count from the file header.
    uint64_t end = 0;  // the data's length
    // The scratch buffer, then a window of bytes read ahead: a chunk's parts are many small reads,
    // and each read of the stream is a stream command.
    std::unique_ptr<uint8_t[]> scratch;
    // Where the stream itself stands. It runs ahead of `position` after a window fill, and
    // comparing the two shows when the stream must be moved.
    uint64_t streamPosition = 0;
    uint64_t windowPosition = 0;
    uint32_t windowLength = 0;

    // The window lies behind the scratch bytes in the same allocation, so reading into scratch
    // never overwrites bytes read ahead.
    uint8_t* window() { return scratch.get() + kScratchSize; }

    // Serves from the window what it can, then refills it or, for a large remainder, reads
    // straight into the destination. With 40 bytes left in the window, a read of 100 copies 40,
    // fills the window at the new position and copies the other 60. On failure `position` may
    // already have moved by the bytes that were copied.
    OSStatus read(void* destination, uint32_t count) {
        auto* out = static_cast<uint8_t*>(destination);
        while (count > 0) {
            if (position >= windowPosition && position < windowPosition + windowLength) {
                uint32_t offset = uint32_t(position - windowPosition);
                uint32_t take = std::min(count, windowLength - offset);
                std::memcpy(out, window() + offset, take);
                out += take;
                position += take;
                count -= take;
                continue;
            }
            // The stream and the parse part ways after read-ahead or a step back in moveTo; moving
            // only then saves a stream command.
            if (streamPosition != position) {
                if (OSStatus status = LMBufferedStreamSetPosition(stream, position)) return status;
                streamPosition = position;
            }
            // A remainder of at least a full window gains nothing from the extra copy. The window
            // keeps its old contents, which still match windowPosition.
            bool direct = count >= kWindowSize;
            uint32_t n = direct ? count : kWindowSize;
            OSStatus status = LMBufferedStreamRead(stream, &n, direct ? out : window());
            streamPosition += n;
            if (direct) {
                // A direct read is not retried, so a short count without an error has to be turned
                // into an end-of-file error here.
                position += n;
                if (status == kLMNoErr && n < count) status = kLMEOFErr;
                return status;
            }
            // The loop's next pass copies from the window. If it is still too short, another fill
            // follows, and one that gets no bytes ends the read.
            windowPosition = position;
            windowLength = n;
            // A short window is fine while it holds what is wanted.
            if (n == 0) return status != kLMNoErr ? status : kLMEOFErr;
            if (status != kLMNoErr && status != kLMEOFErr) return status;
        }
        return kLMNoErr;
    }
    // Reads the bytes rather than jumping, so a truncated file is noticed here. A negative count
    // means a child or body ran past the end its parent gave it; several callers rely on this as
    // their bounds check.
    OSStatus skip(int64_t count) {
        if (count < 0) return kLMPhotoFormatErr;
        while (count > 0) {
            uint32_t step = uint32_t(std::min<int64_t>(count, kSkipStep));
            if (OSStatus status = read(scratch.get(), step)) return status;
            count -= step;
        }
        return kLMNoErr;
    }
    // Going back only resets `position`; the next read finds the bytes in the window or moves the
    // stream. openChunk needs this when a header is shorter than the fixed part already read.
    OSStatus moveTo(uint64_t target) {
        if (target >= position) return skip(int64_t(target - position));
        position = target;
        return kLMNoErr;
    }
    // These getters copy the bytes because a field need not be aligned for its type. `swapped`
    // must be settled before they are used.
    uint16_t u16(const uint8_t* p) const {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return swapped ? uint16_t(v >> 8 | v << 8) : v;
    }
    uint32_t u32(const uint8_t* p) const {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return swapped ? __builtin_bswap32(v) : v;
    }
    uint64_t u64(const uint8_t* p) const {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return swapped ? __builtin_bswap64(v) : v;
    }
    float f32(const uint8_t* p) const {
        // The byte order is put right on the integer bits before they are taken as a float.
        uint32_t bits = u32(p);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

// A chunk's fixed part as read, and the bounds it must keep.
struct Chunk {
    uint64_t start = 0;
    uint32_t headerLength = 0;
    uint32_t third = 0;  // total length, entry count or entry size by chunk
    uint64_t end = 0;  // start + total for chunks that carry one
    // Sized for the larger of the image and album parts, the biggest fixedSize passed to
    // openChunk. A new chunk kind with a longer fixed part must enlarge it.
    uint8_t fixed[kImageFixed > kAlbumFixed ? kImageFixed : kAlbumFixed];
};

// Reads a chunk's fixed part, checks its tag and bounds and moves to the end of its header.
// `hasTotal` chunks carry their total length as the third word; the others end with their parent.
OSStatus openChunk(Reader& reader, uint32_t tag, uint32_t fixedSize, uint64_t parentEnd, bool hasTotal, Chunk& chunk) {
    chunk.start = reader.position;
    if (OSStatus status = reader.read(chunk.fixed, fixedSize)) return status;
    if (reader.u32(chunk.fixed) != tag) return kLMPhotoFormatErr;
    chunk.headerLength = reader.u32(chunk.fixed + 4);
    chunk.third = reader.u32(chunk.fixed + 8);
    // The sum is made in 64 bits, so a huge length cannot wrap round. With start 132, header 96
    // and total 1000, the chunk ends at 1132 and the read moves on to 228.
    chunk.end = hasTotal ? chunk.start + chunk.third : parentEnd;
    if (chunk.headerLength < kChunkMinimum || chunk.end > parentEnd || chunk.start + chunk.headerLength > chunk.end)
        return kLMPhotoFormatErr;
    return reader.moveTo(chunk.start + chunk.headerLength);
}

// A count of children of at least 12 bytes each must fit in what is left of their parent.
bool countFits(const Reader& reader, uint64_t parentEnd, uint32_t count) {
    // 120 bytes left allow at most 10 children. The test keeps a false count from driving a long
    // loop or a large allocation; each child still checks its own bounds.
    return parentEnd >= reader.position && count <= (parentEnd - reader.position) / kChunkMinimum;
}

// Callers walk list links and test fields they have not set, so they count on the allocator
// handing out zeroed records.
template <typename T>
T* allocate(LMFixedAllocator* allocator) {
    return static_cast<T*>(LMFixedAllocatorAlloc(allocator));
}

// The text of a string object, as the pool wants it.
enum class Stored { utf8, utf16 };

// Reads a 12-byte string head and its text, converts the text to the encoding the pool holds and
// swaps the new key for the one in `*key`. `*key` must therefore be zero or a key of this same
// pool on entry.
OSStatus readString(Reader& reader, uint64_t objectEnd, Stored as, LMStringPool* pool, uint32_t* key,
                    uint8_t* encodingOut = nullptr) {
    uint8_t head[kStringFixed];
    if (OSStatus status = reader.read(head, kStringFixed)) return status;
    uint32_t length = reader.u32(head);
    uint8_t encoding = head[4];
    if (encodingOut) *encodingOut = encoding;
    // objectEnd still includes the object's padding. A text that runs into the padding passes here
    // and is refused by closeObject, whose skip count turns negative.
    if (length > kScratchSize || objectEnd < reader.position || length > objectEnd - reader.position)
        return kLMPhotoFormatErr;
    uint8_t* text = reader.scratch.get();
    if (OSStatus status = reader.read(text, length)) return status;
    if (encoding == kEncodingUTF16) {
        // A stray last byte is dropped, so 7 bytes become 6, and the units are then brought into
        // the host's order when the file is swapped.
        length &= ~1u;
        if (reader.swapped)
            for (uint32_t i = 0; i + 1 < length; i += 2) std::swap(text[i], text[i + 1]);
    }
    std::u16string units;
    std::string utf8;
    const void* bytes = text;
    int32_t byteCount = int32_t(length);
    // A 600-byte UTF-16 text is cut to 510 bytes, or 255 units, before conversion. Text that
    // already has the pool's encoding is added whole.
    if (as == Stored::utf8 && encoding == kEncodingUTF16) {
        byteCount = std::min(byteCount, kUTF16StoredAsUTF8Bytes);
        units.resize(size_t(byteCount) / 2);
        std::memcpy(units.data(), text, units.size() * 2);
        utf8 = LMUTF16ToUTF8(units);
        bytes = utf8.data();
        byteCount = int32_t(utf8.size());
    } else if (as == Stored::utf16 && encoding != kEncodingUTF16) {
        units = LMUTF8ToUTF16(std::string_view(reinterpret_cast<const char*>(text), length));
        bytes = units.data();
        byteCount = int32_t(units.size() * 2);
    }
    // When an object type occurs twice under one parent, the later text replaces the earlier one
    // and its key is given back.
    releaseKey(pool, *key);
    *key = 0;
    // Only running out of memory ends the parse; on other pool errors the parse goes on.
    return LMStringPoolAddBytes(pool, bytes, byteCount, key) == kLMMemFullErr ? kLMMemFullErr : kLMNoErr;
}

// Returns the one record for a format, so thumbnails and the file list share it in whichever order
// they come. `*status` matters only when the result is null.
LMPhotoFile* findOrCreateFile(LMPhotoLibrary* library, uint32_t formatID, OSStatus* status) {
    *status = kLMNoErr;
    for (LMPhotoFile* file = library->firstFile; file; file = file->next)
        if (file->formatID == formatID) return file;
    auto* file = allocate<LMPhotoFile>(library->fileAllocator);
    // The pool is set up before the record is linked, so each file in the list has one to dispose
    // of.
    if (!file || LMStringPoolInitRecord(&file->pool, 0) != kLMNoErr) {
        if (file) LMFixedAllocatorFree(library->fileAllocator, file);
        *status = kLMMemFullErr;
        return nullptr;
    }
    file->library = library;
    file->formatID = formatID;
    file->next = library->firstFile;
    library->firstFile = file;
    library->fileCount += 1;
    return file;
}

// An `mhod` chunk: its header, then the body the caller reads, then the padding.
struct Object {
    // The body runs from the end of the header to chunk.end less the padding. With total 60,
    // header 24 and padding 2, it covers offsets 24 to 57.
    Chunk chunk;
    uint16_t type = 0;
    uint8_t padding = 0;
};

OSStatus openObject(Reader& reader, uint64_t parentEnd, Object& object) {
    if (OSStatus status = openChunk(reader, kObjectTag, kObjectFixed, parentEnd, true, object.chunk)) return status;
    object.type = reader.u16(object.chunk.fixed + 12);
    object.padding = object.chunk.fixed[15];
    // The header and padding together must fit in the object, or closeObject's target would lie
    // before the body.
    if (object.chunk.start + object.chunk.headerLength + object.padding > object.chunk.end) return kLMPhotoFormatErr;
    return kLMNoErr;
}

// After the body: what is left of it, then the padding.
OSStatus closeObject(Reader& reader, const Object& object) {
    // The signed difference turns negative when the body read too far, and skip then reports a
    // format error.
    if (OSStatus status = reader.skip(int64_t(object.chunk.end - object.padding) - int64_t(reader.position)))
        return status;
    return reader.skip(object.padding);
}

// A chunk's data objects: each opened, its body read by `body` (which may read nothing: the
// object is then read over), then closed.
template <typename Body>
OSStatus readObjects(Reader& reader, uint64_t parentEnd, uint32_t count, Body body) {
    for (uint32_t i = 0; i < count; ++i) {
        Object object;
        if (OSStatus status = openObject(reader, parentEnd, object)) return status;
        // The body gets the object's full end, padding included; closeObject makes the exact check
        // afterwards.
        if (OSStatus status = body(object.type, object.chunk.end)) return status;
        if (OSStatus status = closeObject(reader, object)) return status;
    }
    return kLMNoErr;
}

// Reads the thumbnail chunk nested in an image's data object. The image's ID must be final by now,
// since it picks the string pool.
OSStatus readThumbnail(Reader& reader, uint64_t parentEnd, LMPhotoImage* image) {
    Chunk chunk;
    if (OSStatus status = openChunk(reader, kThumbnailTag, kThumbnailFixed, parentEnd, true, chunk)) return status;
    LMPhotoLibrary* library = reader.library;
    const uint8_t* f = chunk.fixed;
    uint32_t children = reader.u32(f + 12);
    uint32_t format = reader.u32(f + 16);
    if (format == 4) library->hasFormat4Thumbnails = 1;
    // The whole chunk is passed over, leaving no record and no change to the image's thumbnail
    // count.
    if ((reader.options & kLMPhotoParseSkipSpecialThumbnails) && isSpecialFormat(format))
        return reader.skip(int64_t(chunk.end) - int64_t(reader.position));
    if (!countFits(reader, chunk.end, children)) return kLMPhotoFormatErr;
    auto* thumbnail = allocate<LMPhotoThumbnail>(library->thumbnailAllocator);
    if (!thumbnail) return kLMMemFullErr;
    thumbnail->formatID = format;
    thumbnail->fileOffset = reader.u32(f + 20);
    thumbnail->size = reader.u32(f + 24);
    thumbnail->paddingA = int16_t(reader.u16(f + 28));
    thumbnail->paddingB = int16_t(reader.u16(f + 30));
    // The stored extent is unsigned and includes the padding, which is signed: 130 stored with
    // padding 2 gives 128.
    thumbnail->extentA = int32_t(reader.u16(f + 32)) - thumbnail->paddingA;
    thumbnail->extentB = int32_t(reader.u16(f + 34)) - thumbnail->paddingB;
    uint32_t secondSize = reader.u32(f + 40);
    // Zero in the file means there is no separate second size, so the first one stands in.
    thumbnail->secondSize = secondSize ? secondSize : thumbnail->size;
    thumbnail->flags = f[44];
    // Only one of the two fields is filled, each from its own place in the chunk.
    if (format == 5 || (format >= 900 && format <= 999))
        thumbnail->specialValue = reader.u32(f + 48);
    else
        thumbnail->value = reader.u32(f + 36);
    // A file's own pool is used only for formats from 900 up, with perFormatPools set and no
    // flags. Otherwise the image ID spreads the texts over the shared pools.
    if (format < 900 || !library->perFormatPools || thumbnail->flags) {
        thumbnail->pool = &library->thumbnailPools[image->imageID % kLMPhotoThumbnailPoolCount];
    } else {
        OSStatus status;
        LMPhotoFile* file = findOrCreateFile(library, format, &status);
        if (!file) {
            // The thumbnail is not linked to the image yet, so it has to be freed here.
            LMFixedAllocatorFree(library->thumbnailAllocator, thumbnail);
            return status;
        }
        thumbnail->pool = &file->pool;
    }
    // Appending keeps the file's order. From here the image's list holds the thumbnail, so a
    // failure in its texts needs no cleanup of its own.
    LMPhotoThumbnail** tail = &image->thumbnails;
    while (*tail) tail = &(*tail)->next;
    *tail = thumbnail;
    image->thumbnailCount += 1;
    return readObjects(reader, chunk.end, children, [&](uint16_t type, uint64_t end) {
        if (type == kObjectFileName) return readString(reader, end, Stored::utf16, thumbnail->pool, &thumbnail->fileNameKey);
        if (type == kObjectThumbnailText)
            return readString(reader, end, Stored::utf8, thumbnail->pool, &thumbnail->secondTextKey);
        return kLMNoErr;
    });
}

// The third word is the size of one entry, not a total, so the chunk is bounded by its object.
// Entries are not held to that end one by one; if they overrun it, closeObject refuses the object.
OSStatus readFaceAreas(Reader& reader, uint64_t parentEnd, LMPhotoImage* image) {
    Chunk chunk;
    if (OSStatus status = openChunk(reader, kFaceAreasTag, kFaceAreasFixed, parentEnd, false, chunk)) return status;
    uint32_t entrySize = chunk.third;
    uint32_t count = reader.u32(chunk.fixed + 12);
    // The fields read below reach up to offset 28, so a shorter entry would leave some of them
    // unread.
    if (entrySize < kFaceEntryMinimum || !countFits(reader, parentEnd, count)) return kLMPhotoFormatErr;
    LMPhotoFaceArea** tail = &image->faceAreas;
    while (*tail) tail = &(*tail)->next;
    uint8_t entry[kFaceEntryRead];
    for (uint32_t i = 0; i < count; ++i) {
        // Longer entries are allowed: with a size of 80, 60 bytes are read and the other 20
        // skipped below.
        uint32_t take = std::min(entrySize, kFaceEntryRead);
        if (OSStatus status = reader.read(entry, take)) return status;
        if (reader.u32(entry) != kFaceAreaTag) return kLMPhotoFormatErr;
        auto* area = allocate<LMPhotoFaceArea>(reader.library->faceAreaAllocator);
        if (!area) return kLMMemFullErr;
        area->faceAlbumID = reader.u32(entry + 4);
        area->kind = reader.u16(entry + 8);
        area->x = reader.f32(entry + 12);
        area->y = reader.f32(entry + 16);
        area->width = reader.f32(entry + 20);
        area->height = reader.f32(entry + 24);
        *tail = area;
        tail = &area->next;
        image->faceAreaCount += 1;
        if (OSStatus status = reader.skip(int64_t(entrySize) - take)) return status;
    }
    return kLMNoErr;
}

// Adds a record at the end of its list; the list's sorted index no longer holds.
template <typename Record>
void appendRecord(LMPhotoLibrary* library, Record* record, Record*& first, Record*& last, int32_t& count,
                  Record**& index) {
    record->library = library;
    (last ? last->next : first) = record;
    last = record;
    count += 1;
    // The index has room for the old count only. Kept, it would make findByID's binary search,
    // which starts from the new count, read past its end.
    LMMemFree(index);
    index = nullptr;
}

// Needed after a removal, since an index may still hold a pointer to the record about to be freed.
void dropIndexes(LMPhotoLibrary* library) {
    LMMemFree(library->imageIndex);
    library->imageIndex = nullptr;
    LMMemFree(library->albumIndex);
    library->albumIndex = nullptr;
}

// Reads one image with its data objects. The record joins the library before its objects are read,
// so if one fails the image stays in the list and goes when the library is disposed of.
OSStatus readImage(Reader& reader, uint64_t parentEnd, uint16_t version) {
    Chunk chunk;
    if (OSStatus status = openChunk(reader, kImageTag, kImageFixed, parentEnd, true, chunk)) return status;
    // chunkPosition keeps only 32 bits, so an image that starts beyond them is refused rather than
    // cut.
    if (chunk.start > UINT32_MAX) return kLMPhotoPositionErr;
    LMPhotoLibrary* library = reader.library;
    const uint8_t* f = chunk.fixed;
    uint32_t children = reader.u32(f + 12);
    if (!countFits(reader, chunk.end, children)) return kLMPhotoFormatErr;
    auto* image = allocate<LMPhotoImage>(library->imageAllocator);
    if (!image) return kLMMemFullErr;
    image->imageID = reader.u32(f + 16);
    // A stored ID of zero is replaced from nextID, which the parse loads from the header before it
    // reads a section.
    if (image->imageID == 0) image->imageID = library->nextID++;
    image->chunkPosition = uint32_t(chunk.start);
    image->value64 = reader.u64(f + 20);
    image->byteA = f[32];
    image->byteB = f[33];
    image->value1 = reader.u32(f + 36);
    image->creationDate = reader.u32(f + 40);
    image->artworkRevision = reader.u32(f + 44);
    image->value4 = reader.u32(f + 48);
    image->value5 = reader.u32(f + 52);
    image->value6 = reader.u32(f + 56);
    image->value7 = reader.u32(f + 60);
    image->value8 = reader.u32(f + 64);
    image->duration = reader.u32(f + 68);
    // Earlier versions leave these two fields as the allocator gave them.
    if (version >= 3) {
        image->value64b = reader.u64(f + 72);
        image->value64c = reader.u64(f + 80);
    }
    uint32_t secondDate = reader.u32(f + 88);
    image->secondDate = secondDate ? secondDate : image->creationDate;
    // Starts at one; readAlbum adds one for each album slot that takes the image.
    image->referenceCount = 1;
    appendRecord(library, image, library->firstImage, library->lastImage, library->imageCount, library->imageIndex);
    return readObjects(reader, chunk.end, children, [&](uint16_t type, uint64_t end) {
        // The body reads nothing, and closeObject then passes over the object: the image keeps its
        // numbers but gets no title, thumbnails or face areas.
        if (reader.options & kLMPhotoParseSkipImageData) return kLMNoErr;
        if (type == kObjectTitle) return readString(reader, end, Stored::utf8, &library->utf8Pool, &image->titleKey);
        if (type == kObjectThumbnail || type == kObjectSpecialThumbnail) return readThumbnail(reader, end, image);
        if (type == kObjectFaceAreas) return readFaceAreas(reader, end, image);
        return kLMNoErr;
    });
}

// An album's data objects come first and its items after them, both inside the album's chunk.
// Items are matched with images already read; an ID not found is dropped without an error.
OSStatus readAlbum(Reader& reader, uint64_t parentEnd) {
    Chunk chunk;
    if (OSStatus status = openChunk(reader, kAlbumTag, kAlbumFixed, parentEnd, true, chunk)) return status;
    LMPhotoLibrary* library = reader.library;
    const uint8_t* f = chunk.fixed;
    uint32_t children = reader.u32(f + 12);
    uint32_t items = reader.u32(f + 16);
    // Each count is tested alone against the same space. Chunks that do not fit together fail
    // later, at their own bounds checks.
    if (!countFits(reader, chunk.end, children) || !countFits(reader, chunk.end, items)) return kLMPhotoFormatErr;
    auto* album = allocate<LMPhotoAlbum>(library->albumAllocator);
    if (!album) return kLMMemFullErr;
    album->albumID = reader.u32(f + 20);
    if (album->albumID == 0) album->albumID = library->nextID++;
    album->value1 = reader.u16(f + 28);
    album->type = f[30];
    album->byte2 = f[31];
    std::memcpy(album->bytes, f + 32, sizeof album->bytes);
    album->value3 = reader.u32(f + 36);
    album->value4 = reader.u32(f + 40);
    std::memcpy(album->block, f + 44, sizeof album->block);
    album->value64a = reader.u64(f + 60);
    album->value5 = reader.u32(f + 68);
    album->value6 = reader.u32(f + 80);
    album->keyImageID = reader.u32(f + 84);
    album->value7 = reader.u16(f + 88);
    album->value64b = reader.u64(f + 92);
    appendRecord(library, album, library->firstAlbum, library->lastAlbum, library->albumCount, library->albumIndex);
    // Types from kLMPhotoAlbumTypeNoItems up get no array. Their capacity stays zero, so the loop
    // below reads their items over and keeps none.
    if (album->type < kLMPhotoAlbumTypeNoItems && items > 0) {
        // Cleared because the loop below tests a slot for null before filling it. The file's item
        // count is the capacity, and itemCount grows only as images are found.
        album->items = static_cast<LMPhotoImage**>(LMMemAllocClear(items * sizeof(LMPhotoImage*)));
        if (!album->items) return kLMMemFullErr;
        album->itemCapacity = int32_t(items);
    }
    OSStatus status = readObjects(reader, chunk.end, children, [&](uint16_t type, uint64_t end) {
        if (type == kObjectAlbumName) return readString(reader, end, Stored::utf8, &library->utf8Pool, &album->nameKey);
        if (type == kObjectAlbumText)
            return readString(reader, end, Stored::utf16, &library->utf16Pool, &album->secondTextKey);
        if (type != kObjectAlbumData) return kLMNoErr;
        // Only a UTF-8 data block is the album's data object.
        uint32_t key = 0;
        uint8_t encoding = 0;
        // The text goes under a local key first, because its encoding is known only after the
        // read. A block in another encoding is given back, and an earlier data object stays in
        // place.
        OSStatus read = readString(reader, end, Stored::utf8, &library->utf8Pool, &key, &encoding);
        if (read == kLMNoErr && encoding == kEncodingUTF8) {
            releaseKey(&library->utf8Pool, album->dataObjectKey);
            album->dataObjectKey = key;
        } else {
            releaseKey(&library->utf8Pool, key);
        }
        return read;
    });
    if (status != kLMNoErr) return status;
    for (uint32_t i = 0; i < items; ++i) {
        Chunk item;
        if (OSStatus status = openChunk(reader, kAlbumItemTag, kAlbumItemFixed, chunk.end, true, item)) return status;
        uint32_t imageID = reader.u32(item.fixed + 16);
        if (OSStatus status = reader.skip(int64_t(item.end) - int64_t(reader.position))) return status;
        // The first indexed lookup builds the image index. Later items reuse it, as reading albums
        // does not change the image list.
        LMPhotoImage* image = LMPhotoLibraryFindImage(library, imageID, true);
        // Dropped items leave no gap: if the second of three IDs is unknown, the first and third
        // fill slots 0 and 1. An ID listed twice is kept twice.
        if (!image || album->itemCount >= album->itemCapacity || album->items[album->itemCount]) continue;
        album->items[album->itemCount++] = image;
        // This count is left alone when the parse skips image data.
        if (!(reader.options & kLMPhotoParseSkipImageData)) image->referenceCount += 1;
    }
    return kLMNoErr;
}

OSStatus readThumbnailFile(Reader& reader, uint64_t parentEnd) {
    Chunk chunk;
    if (OSStatus status = openChunk(reader, kThumbnailFileTag, kThumbnailFileFixed, parentEnd, true, chunk))
        return status;
    OSStatus status;
    // The record may exist already, made by a thumbnail of this format. If the file lists a format
    // twice, the later size wins.
    LMPhotoFile* file = findOrCreateFile(reader.library, reader.u32(chunk.fixed + 16), &status);
    if (!file) return status;
    file->thumbnailSize = reader.u32(chunk.fixed + 20);
    // Its data objects mean nothing here.
    return reader.skip(int64_t(chunk.end) - int64_t(reader.position));
}

OSStatus readSection(Reader& reader, uint64_t parentEnd, uint16_t version) {
    Chunk section;
    if (OSStatus status = openChunk(reader, kSectionTag, kSectionFixed, parentEnd, true, section)) return status;
    uint16_t kind = reader.u16(section.fixed + 12);
    uint32_t listTag = kind == kSectionImages ? kImageListTag : kind == kSectionAlbums ? kAlbumListTag : kFileListTag;
    // A section of unknown kind is passed over whole: the read stands at the end of its header, so
    // total less header leads to its end.
    if (kind != kSectionImages && kind != kSectionAlbums && kind != kSectionFiles)
        return reader.skip(int64_t(section.third) - int64_t(section.headerLength));
    Chunk list;
    // A list's third word is its entry count, so the section's end bounds it.
    if (OSStatus status = openChunk(reader, listTag, kListFixed, section.end, false, list)) return status;
    uint32_t count = list.third;
    if (!countFits(reader, section.end, count)) return kLMPhotoFormatErr;
    // The children follow one another directly, and the next section is read from where the last
    // child ended.
    for (uint32_t i = 0; i < count; ++i) {
        OSStatus status = kind == kSectionImages   ? readImage(reader, section.end, version)
                          : kind == kSectionAlbums ? readAlbum(reader, section.end)
                                                   : readThumbnailFile(reader, section.end);
        if (status != kLMNoErr) return status;
    }
    return kLMNoErr;
}

bool isEmpty(const LMPhotoLibrary* library) {
    return !library->firstImage && !library->firstAlbum && !library->firstFile;
}

template <typename Record>
void freeList(Record* first, LMFixedAllocator* allocator) {
    while (first) {
        Record* next = first->next;
        LMFixedAllocatorFree(allocator, first);
        first = next;
    }
}

// The sorted index of a list, built when first asked for; null when it cannot be made.
template <typename Record>
Record** sortedIndex(Record* first, int32_t count, Record**& index, uint32_t Record::*id) {
    if (index || count == 0) return index;
    // The array belongs to the library through `index`, and callers only borrow it. It holds until
    // the next append or removal.
    index = static_cast<Record**>(LMMemAlloc(size_t(count) * sizeof(Record*)));
    if (!index) return nullptr;
    int32_t n = 0;
    for (Record* record = first; record && n < count; record = record->next) index[n++] = record;
    std::sort(index, index + n, [id](const Record* a, const Record* b) {
        // Equal IDs are ordered by address, which gives the sort a strict order even with
        // duplicates.
        return a->*id != b->*id ? a->*id < b->*id : std::less<const Record*>()(a, b);
    });
    return index;
}

// Looks an ID up by binary search, or by walking the list when the index is unwanted or cannot be
// built. With duplicate IDs the walk returns the first in list order, while the search may return
// another.
template <typename Record>
Record* findByID(Record* first, int32_t count, Record**& index, uint32_t Record::*id, uint32_t wanted, bool useIndex) {
    if (useIndex) {
        if (Record** sorted = sortedIndex(first, count, index, id)) {
            int32_t lo = 0, hi = count - 1;
            while (hi - lo > 1) {
                int32_t mid = (lo + hi) / 2;
                uint32_t value = sorted[mid]->*id;
                if (value == wanted) return sorted[mid];
                if (value < wanted)
                    lo = mid;
                else
                    hi = mid;
            }
            // The search stops with two neighbours left that may not have been compared. For IDs
            // 3, 7, 9, 12 and 12 wanted, it tests 7 and 9, ends with lo 2 and hi 3 and finds 12
            // here.
            for (int32_t i = lo; i <= hi; ++i)
                if (sorted[i]->*id == wanted) return sorted[i];
            return nullptr;
        }
    }
    for (Record* record = first; record; record = record->next)
        if (record->*id == wanted) return record;
    return nullptr;
}

}  // namespace

// Makes an empty library, or returns null if a part of it cannot be set up. A fileReference must
// point to at least as many bytes as the library's field holds, since that many are copied.
LMPhotoLibrary* LMPhotoLibraryCreate(const void* fileReference) {
    auto* library = new (std::nothrow) LMPhotoLibrary();
    if (!library) return nullptr;
    // After the first failure no further part is set up, so disposal can meet null allocators and
    // tests for them.
    bool ok = LMStringPoolInitRecord(&library->utf8Pool, 0) == kLMNoErr &&
              LMStringPoolInitRecord(&library->utf16Pool, 0) == kLMNoErr;
    for (LMStringPool& pool : library->thumbnailPools) ok = ok && LMStringPoolInitRecord(&pool, 0) == kLMNoErr;
    ok = ok && LMFixedAllocatorCreate(sizeof(LMPhotoImage), 500, &library->imageAllocator) == kLMNoErr &&
         LMFixedAllocatorCreate(sizeof(LMPhotoThumbnail), 500, &library->thumbnailAllocator) == kLMNoErr &&
         LMFixedAllocatorCreate(sizeof(LMPhotoFaceArea), 500, &library->faceAreaAllocator) == kLMNoErr &&
         LMFixedAllocatorCreate(sizeof(LMPhotoAlbum), 50, &library->albumAllocator) == kLMNoErr &&
         LMFixedAllocatorCreate(sizeof(LMPhotoFile), 50, &library->fileAllocator) == kLMNoErr;
    // Has to come before the failure path: LMPhotoLibraryDisposeRecord ignores a library without
    // its tag, and the half-made one would leak.
    library->tag = kLMPhotoLibraryTag;
    if (!ok) {
        LMPhotoLibraryDisposeRecord(library);
        return nullptr;
    }
    library->nextID = kLMPhotoLibraryFirstID;
    library->libraryID = LMGenerateUniqueID(nullptr);
    if (fileReference) {
        std::memcpy(library->fileReference, fileReference, sizeof library->fileReference);
        library->hasFileReference = 1;
    }
    return library;
}

// Reads a whole database from the stream's current position to its end. A failure midway leaves
// the records read so far in the library, and once it holds any it cannot be parsed into again;
// the caller disposes of it.
OSStatus LMPhotoDatabaseParse(LMPhotoLibrary* library, uint32_t options, uint16_t* reserved, uint16_t* version,
                              LMBufferedStream* stream) {
    if (reserved) *reserved = 0;
    if (version) *version = 0;
    if (!stream || !isValid(library) || !isEmpty(library)) return kLMParamErr;
    Reader reader{library, options, stream, false, 0, 0, nullptr};
    // One allocation holds the scratch buffer and the window behind it. It is freed with the
    // reader on each return.
    reader.scratch.reset(new (std::nothrow) uint8_t[kScratchSize + kWindowSize]);
    if (!reader.scratch) return kLMMemFullErr;
    if (OSStatus status = LMBufferedStreamGetPosition(stream, &reader.position)) return status;
    // The window starts out empty, so the first read has to fill it.
    reader.streamPosition = reader.windowPosition = reader.position;
    if (OSStatus status = LMBufferedStreamGetLength(stream, &reader.end)) return status;

    uint8_t header[kFileFixed];
    uint64_t start = reader.position;
    if (OSStatus status = reader.read(header, kFileFixed)) return status;
    uint32_t tag;
    // Compared as raw bytes in host order, because this very test decides whether later fields are
    // swapped.
    std::memcpy(&tag, header, sizeof tag);
    if (tag == kSwappedFileTag)
        reader.swapped = true;
    else if (tag != kFileTag)
        return kLMPhotoFormatErr;
    uint32_t headerLength = reader.u32(header + 4);
    uint32_t totalLength = reader.u32(header + 8);
    uint32_t reservedWord = reader.u32(header + 12);
    uint32_t formatVersion = reader.u32(header + 16);
    uint32_t sections = reader.u32(header + 20);
    // Reported before the checks below, so the caller learns both values even when the file is
    // then refused.
    if (reserved) *reserved = uint16_t(reservedWord);
    if (version) *version = uint16_t(formatVersion);
    // The file must fill the stream exactly: from position 16 in a stream of 5016 bytes the total
    // has to be 5000. Extra bytes at the end are refused as well as missing ones.
    if (totalLength != reader.end - start) return kLMEOFErr;
    if (reservedWord != 0 || sections == 0 || headerLength < kChunkMinimum || headerLength > totalLength)
        return kLMPhotoFormatErr;
    // Loaded before the sections, since images and albums stored without an ID take theirs from
    // it.
    library->nextID = reader.u32(header + 28);
    library->value1 = reader.u32(header + 52);
    library->value2 = reader.u32(header + 56);
    uint64_t libraryID = reader.u64(header + 60);
    library->libraryID = libraryID ? libraryID : LMGenerateUniqueID(nullptr);
    library->value3 = reader.u16(header + 76);
    if (OSStatus status = reader.moveTo(start + headerLength)) return status;
    for (uint32_t i = 0; i < sections; ++i)
        if (OSStatus status = readSection(reader, reader.end, uint16_t(formatVersion))) return status;
    // The stream is left where the parse ended, not where the window read to.
    return LMBufferedStreamSetPosition(stream, reader.position);
}

// On success the caller owns the library and must dispose of it. On a failed parse the partly
// filled library is disposed of here and `*out` stays null.
OSStatus LMPhotoLibraryCreateFromBytes(const void* bytes, uint64_t length, LMPhotoLibrary** out) {
    if (!out || (!bytes && length > 0)) return kLMParamErr;
    *out = nullptr;
    LMPhotoLibrary* library = LMPhotoLibraryCreate();
    if (!library) return kLMMemFullErr;
    // Gives the stream a non-null address for empty input, which then fails in the parse for want
    // of a header.
    static const uint8_t nothing = 0;
    LMBufferedStream stream{};
    OSStatus status = LMBufferedStreamOpenMemory(&stream, bytes ? bytes : &nothing, length);
    if (status == kLMNoErr) {
        status = LMPhotoDatabaseParse(library, 0, nullptr, nullptr, &stream);
        (void)LMBufferedStreamClose(&stream);
    }
    if (status != kLMNoErr) {
        LMPhotoLibraryDisposeRecord(library);
        return status;
    }
    *out = library;
    return kLMNoErr;
}

// Frees the library and all its records, so image and album pointers taken from it end here. Null
// is ignored.
void LMPhotoLibraryDisposeRecord(LMPhotoLibrary* library) {
    if (!isValid(library)) return;
    library->tag = 0;
    // Item arrays and file pools are allocations of their own, reached only through the records.
    // They must go before the allocators that hold those records.
    for (LMPhotoAlbum* album = library->firstAlbum; album; album = album->next) LMMemFree(album->items);
    for (LMPhotoFile* file = library->firstFile; file; file = file->next) (void)LMStringPoolDispose(&file->pool);
    dropIndexes(library);
    // Every record lives in its allocator's blocks: disposing the allocators frees them all.
    for (LMFixedAllocator* allocator : {library->imageAllocator, library->thumbnailAllocator,
                                        library->faceAreaAllocator, library->albumAllocator, library->fileAllocator})
        if (allocator) LMFixedAllocatorDispose(allocator);
    (void)LMStringPoolDispose(&library->utf8Pool);
    (void)LMStringPoolDispose(&library->utf16Pool);
    // Texts are not released key by key; they go with their pools.
    for (LMStringPool& pool : library->thumbnailPools) (void)LMStringPoolDispose(&pool);
    delete library;
}

LMPhotoImage* LMPhotoLibraryFirstImage(const LMPhotoLibrary* library) {
    return isValid(library) ? library->firstImage : nullptr;
}

LMPhotoImage* LMPhotoImageNext(const LMPhotoImage* image) { return image ? image->next : nullptr; }

int32_t LMPhotoLibraryGetAlbumCount(const LMPhotoLibrary* library) { return isValid(library) ? library->albumCount : 0; }

uint32_t LMPhotoAlbumGetID(const LMPhotoAlbum* album) { return album ? album->albumID : 0; }

// Takes a non-const library because an indexed lookup may build the index. unsortedMode forces the
// list walk whatever the caller asks for.
LMPhotoImage* LMPhotoLibraryFindImage(LMPhotoLibrary* library, uint32_t imageID, bool useIndex) {
    if (!isValid(library)) return nullptr;
    return findByID(library->firstImage, library->imageCount, library->imageIndex, &LMPhotoImage::imageID, imageID,
                    useIndex && !library->unsortedMode);
}

LMPhotoAlbum* LMPhotoLibraryFindAlbum(LMPhotoLibrary* library, uint32_t albumID, bool useIndex) {
    if (!isValid(library)) return nullptr;
    return findByID(library->firstAlbum, library->albumCount, library->albumIndex, &LMPhotoAlbum::albumID, albumID,
                    useIndex && !library->unsortedMode);
}

// Writes the name as UTF-16 with its length in unit 0 and no terminator: "Trip" gives 4 followed
// by four units.
OSStatus LMPhotoItemCopyName(const LMPhotoAlbum* album, UStr255 name) {
    if (!album || !name || !isValid(album->library)) return kLMParamErr;
    // Leaves an empty name behind if the pool read fails.
    name[0] = 0;
    char bytes[kNameReadLimit];
    int32_t copied = 0;
    OSStatus status = LMStringPoolCopyBytes(&album->library->utf8Pool, album->nameKey, bytes, &copied, kNameReadLimit);
    if (status != kLMNoErr) return status;
    std::u16string units = LMUTF8ToUTF16(std::string_view(bytes, size_t(copied)));
    // One unit is taken by the length, so longer names are cut to what remains.
    size_t n = std::min<size_t>(units.size(), kUStr255Units - 1);
    std::memcpy(name + 1, units.data(), n * sizeof(UniChar));
    name[0] = UniChar(n);
    return kLMNoErr;
}

LMPhotoImage* LMPhotoAlbumGetImageAtIndex(const LMPhotoAlbum* album, int32_t index) {
    if (!album || index < 0 || index >= album->itemCount) return nullptr;
    return album->items[index];
}

// Unlinks and frees the album, after which the caller's pointer is dead. The images it listed stay
// in the library.
OSStatus LMPhotoAlbumRemove(LMPhotoAlbum* album) {
    if (!album || !isValid(album->library)) return kLMParamErr;
    LMPhotoLibrary* library = album->library;
    LMPhotoAlbum* previous = nullptr;
    // `link` points at the pointer that leads to the album, so the first one needs no special
    // case. `previous` is kept for lastAlbum and is null when the only album goes.
    LMPhotoAlbum** link = &library->firstAlbum;
    while (*link && *link != album) {
        previous = *link;
        link = &(*link)->next;
    }
    // An album not in its library's list is refused before anything has changed.
    if (!*link) return kLMParamErr;
    *link = album->next;
    if (library->lastAlbum == album) library->lastAlbum = previous;
    library->albumCount -= 1;
    // Each key goes back to the pool that readAlbum took it from; a key means nothing in another
    // pool.
    releaseKey(&library->utf8Pool, album->nameKey);
    releaseKey(&library->utf16Pool, album->secondTextKey);
    releaseKey(&library->utf8Pool, album->dataObjectKey);
    LMMemFree(album->items);
    dropIndexes(library);
    library->modified = 1;
    // Comes last, because the steps above still read the album's keys and items.
    LMFixedAllocatorFree(library->albumAllocator, album);
    return kLMNoErr;
}

// Removes the record of one format. Its pool may hold thumbnail texts, so those thumbnails are
// detached before the pool and the record are freed; they stay with their images but lose their
// texts.
OSStatus LMPhotoFileRemove(LMPhotoFile* file) {
    if (!file || !isValid(file->library)) return kLMParamErr;
    LMPhotoLibrary* library = file->library;
    // Files are added at the front and no last pointer is kept, so relinking is enough.
    LMPhotoFile** link = &library->firstFile;
    while (*link && *link != file) link = &(*link)->next;
    if (!*link) return kLMParamErr;
    *link = file->next;
    library->fileCount -= 1;
    // Thumbnails whose texts lived with the file keep no pointer into it.
    for (LMPhotoImage* image = library->firstImage; image; image = image->next)
        for (LMPhotoThumbnail* thumbnail = image->thumbnails; thumbnail; thumbnail = thumbnail->next)
            if (thumbnail->pool == &file->pool) {
                thumbnail->pool = nullptr;
                // The keys belonged to the file's pool and would be meaningless without it.
                thumbnail->fileNameKey = thumbnail->secondTextKey = 0;
            }
    (void)LMStringPoolDispose(&file->pool);
    dropIndexes(library);
    library->modified = 1;
    LMFixedAllocatorFree(library->fileAllocator, file);
    return kLMNoErr;
}

// Accepts only a data value and passes its bytes on without copying them. The stream over them is
// closed before the call returns.
OSStatus LMLibraryServices::photoLibraryCreateFromData(const pf::Value& data, LMPhotoLibrary** out) {
    if (out) *out = nullptr;
    if (!out || !data.isData()) return kLMParamErr;
    const pf::Bytes& bytes = data.dataValue();
    return LMPhotoLibraryCreateFromBytes(bytes.data(), bytes.size(), out);
}

void LMLibraryServices::photoLibraryDispose(LMPhotoLibrary* library) { LMPhotoLibraryDisposeRecord(library); }
