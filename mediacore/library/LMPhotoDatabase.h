#pragma once

#include "mediacore/library/LMStringPool.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMBufferedStream;
struct LMFixedAllocator;
struct LMPhotoLibrary;

// A computer that shares its photos sends its photo database: a tree of tagged chunks in either
// byte order, read here into an in-memory library of images, albums, thumbnail descriptions and
// thumbnail files that the shell's photo client walks and queries by ID. The values marked
// "kept" mean nothing to the library; they are handed to the photo client unchanged.
// No lock: the owner serialises all use.

inline constexpr uint32_t kLMPhotoLibraryTag = LMFourCC("lmil");
inline constexpr OSStatus kLMPhotoFormatErr = -208;
inline constexpr OSStatus kLMPhotoPositionErr = -40;
inline constexpr uint32_t kLMPhotoLibraryFirstID = 100;
inline constexpr int32_t kLMPhotoThumbnailPoolCount = 20;
inline constexpr int32_t kLMPhotoFileReferenceSize = 1044;

// Parse options.
inline constexpr uint32_t kLMPhotoParseSkipImageData = 0x1;  // no image texts, thumbnails or faces; no reference counts
inline constexpr uint32_t kLMPhotoParseSkipSpecialThumbnails = 0x2;  // formats 5, 6 and 900 or above

// Album types with a meaning of their own; types of kLMPhotoAlbumTypeNoItems or above hold no items.
inline constexpr uint8_t kLMPhotoAlbumTypeLibrary = 1;
inline constexpr uint8_t kLMPhotoAlbumTypeEvent = 12;
inline constexpr uint8_t kLMPhotoAlbumTypeFaces = 15;
inline constexpr uint8_t kLMPhotoAlbumTypeNoItems = 18;

// One face area of an image: a rectangle in the image's unit square.
struct LMPhotoFaceArea {
    LMPhotoFaceArea* next;
    uint32_t faceAlbumID;
    uint16_t kind;
    float x, y, width, height;
};

// One thumbnail of an image: where its bytes lie in the thumbnail file of its format.
struct LMPhotoThumbnail {
    LMPhotoThumbnail* next;
    uint32_t formatID;
    uint32_t fileOffset;
    uint32_t size;
    uint32_t secondSize;  // the size when the file gives none
    int16_t paddingA, paddingB;
    int32_t extentA, extentB;  // padding taken off
    uint32_t value;  // kept, ordinary formats
    uint32_t specialValue;  // kept, formats 5 and 900 to 999
    uint8_t flags;  // kept; set, the texts live in the shared pools
    LMStringPool* pool;  // holds the two texts
    uint32_t fileNameKey;  // UTF-16
    uint32_t secondTextKey;  // UTF-8
};

struct LMPhotoImage {
    LMPhotoImage* next;
    LMPhotoLibrary* library;
    uint32_t imageID;
    uint32_t chunkPosition;  // of its chunk in the file
    uint64_t value64;  // kept
    uint64_t value64b, value64c;  // kept from format version 3, else 0
    uint8_t byteA, byteB;  // kept
    uint32_t value1;  // kept
    uint32_t creationDate;  // seconds since 1904
    uint32_t secondDate;  // the creation date when the file gives none
    uint32_t artworkRevision;  // with the ID, names the image's artwork
    uint32_t value4, value5, value6, value7, value8;  // kept
    uint32_t duration;  // not 0: a movie
    uint32_t titleKey;  // UTF-8 pool
    int32_t referenceCount;  // the image list's, plus one per album item
    LMPhotoThumbnail* thumbnails;  // in file order
    int32_t thumbnailCount;
    LMPhotoFaceArea* faceAreas;  // in file order
    int32_t faceAreaCount;
};

struct LMPhotoAlbum {
    LMPhotoAlbum* next;
    LMPhotoLibrary* library;
    uint32_t albumID;
    uint8_t type;
    uint8_t byte2;  // kept
    uint8_t bytes[4];  // kept
    uint16_t value1;  // kept
    uint32_t value3, value4, value5, value6;  // kept
    uint16_t value7;  // kept
    uint8_t block[16];  // kept
    uint64_t value64a, value64b;  // kept
    uint32_t keyImageID;  // the image that stands for the album
    uint32_t nameKey;  // UTF-8 pool
    uint32_t secondTextKey;  // UTF-16 pool
    uint32_t dataObjectKey;  // UTF-8 pool
    int32_t itemCount;
    int32_t itemCapacity;
    LMPhotoImage** items;  // itemCapacity slots, the first itemCount filled
};

// The thumbnails of one format live in one file; its record keeps that file's texts.
struct LMPhotoFile {
    LMPhotoFile* next;
    LMPhotoLibrary* library;
    uint32_t formatID;
    uint32_t thumbnailSize;
    LMStringPool pool;
};

struct LMPhotoLibrary {
    uint32_t tag;  // 'lmil'
    uint8_t modified;
    uint8_t unsortedMode;  // set, lookups walk the lists
    uint8_t hasFormat4Thumbnails;
    uint8_t perFormatPools;  // set, thumbnails of formats 900 and above keep their texts with their file
    LMPhotoImage* firstImage;
    LMPhotoImage* lastImage;
    int32_t imageCount;
    LMPhotoImage** imageIndex;  // by ID, equal IDs by address; null until a lookup needs it
    LMPhotoAlbum* firstAlbum;
    LMPhotoAlbum* lastAlbum;
    int32_t albumCount;
    LMPhotoAlbum** albumIndex;
    uint32_t nextID;
    uint32_t value1, value2;  // kept
    uint16_t value3;  // kept
    uint64_t libraryID;
    LMPhotoFile* firstFile;
    int32_t fileCount;
    uint8_t hasFileReference;
    uint8_t fileReference[kLMPhotoFileReferenceSize];
    LMStringPool utf8Pool;
    LMStringPool utf16Pool;
    LMStringPool thumbnailPools[kLMPhotoThumbnailPoolCount];  // by image ID modulo 20
    LMFixedAllocator* imageAllocator;
    LMFixedAllocator* thumbnailAllocator;
    LMFixedAllocator* faceAreaAllocator;
    LMFixedAllocator* albumAllocator;
    LMFixedAllocator* fileAllocator;
};

// An empty library (next ID 100, a new unique 64-bit ID); `fileReference`, when given, is the
// 1044-byte reference of the file it came from. Null when memory is short.
LMPhotoLibrary* LMPhotoLibraryCreate(const void* fileReference = nullptr);
// Reads a database from `stream` into an empty library; `reserved` and `version` (either may be
// null) take the low 16 bits of the header's reserved word and format version. On failure the
// records read so far stay in the library.
OSStatus LMPhotoDatabaseParse(LMPhotoLibrary* library, uint32_t options, uint16_t* reserved, uint16_t* version,
                              LMBufferedStream* stream);
// The real entries behind LMPhotoLibraryCreateFromData and LMPhotoLibraryDispose
// (LMLibraryServices.h), which reach them through the services.
OSStatus LMPhotoLibraryCreateFromBytes(const void* bytes, uint64_t length, LMPhotoLibrary** out);
void LMPhotoLibraryDisposeRecord(LMPhotoLibrary* library);

LMPhotoImage* LMPhotoLibraryFirstImage(const LMPhotoLibrary* library);
LMPhotoImage* LMPhotoImageNext(const LMPhotoImage* image);
int32_t LMPhotoLibraryGetAlbumCount(const LMPhotoLibrary* library);
uint32_t LMPhotoAlbumGetID(const LMPhotoAlbum* album);
// The first record of that ID in file order; with `useIndex` through the sorted index (the
// record of lowest address among equal IDs), built on first use.
LMPhotoImage* LMPhotoLibraryFindImage(LMPhotoLibrary* library, uint32_t imageID, bool useIndex);
LMPhotoAlbum* LMPhotoLibraryFindAlbum(LMPhotoLibrary* library, uint32_t albumID, bool useIndex);
// The album's name as UTF-16; -50 without an album or output.
OSStatus LMPhotoItemCopyName(const LMPhotoAlbum* album, UStr255 name);
// Null past the album's item count.
LMPhotoImage* LMPhotoAlbumGetImageAtIndex(const LMPhotoAlbum* album, int32_t index);
// Unlink and free one record with its texts; the library is marked modified.
OSStatus LMPhotoAlbumRemove(LMPhotoAlbum* album);
OSStatus LMPhotoFileRemove(LMPhotoFile* file);
