/*
 * Turns plain structs into the bytes of a photo database, and a parsed library back into text. A
 * Chunk starts as a zeroed header, gets its fields at fixed offsets and then takes finished
 * children as bytes, so a file grows from the innermost chunk outwards. write() makes the file
 * header and passes images, albums and files through section(), which calls one chunk function per
 * item. finish() fills in total lengths, so it comes after the children. find() and patch32()
 * change single words of a written file, and describe() prints what the parser made of it.
 */
#pragma once

// Writes photo databases in either byte order for the parser's tests, its benchmark, its fuzz
// seeds and the periphery tool: no packaged program writes them. Every chunk's header length is
// its fixed part's unless a test asks for another.

#include "mediacore/library/LMPhotoDatabase.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/runtime/LMTextEncoding.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace photofixture {

// sample() fills this by position in a braced list, so a member added anywhere but at the end
// shifts the values there.
struct Thumbnail {
    // Format 5 puts the thumbnail in a data object of type 5; other formats go in type 2.
    uint32_t format = 1019;
    uint32_t offset = 0;
    uint32_t size = 0;
    // Signed here but stored as the same 16 bits, so -1 is written as 0xFFFF.
    int16_t paddingA = 0, paddingB = 0;
    uint16_t extentA = 0, extentB = 0;  // padding included
    uint8_t flags = 0;
    // An empty name writes no string object and a child count of 0.
    std::u16string fileName;
};

struct FaceArea {
    uint32_t faceAlbumID = 0;
    uint16_t kind = 0;
    float x = 0, y = 0, width = 0, height = 0;
};

// The child count is no member: imageChunk() derives it from the title, thumbnails and faces, so a
// wrong count has to be patched into the written bytes.
struct Image {
    uint32_t id = 0;
    uint32_t created = 0;
    uint32_t secondDate = 0;
    uint32_t duration = 0;
    uint64_t value64 = 0, value64b = 0, value64c = 0;
    std::string title;  // written as UTF-8; empty writes no title object
    std::u16string utf16Title;  // when given, the title is written as UTF-16 instead
    std::vector<Thumbnail> thumbnails;
    std::vector<FaceArea> faces;
    uint32_t objectPadding = 0;  // after every data object's body
    // A length of 80, for example, keeps value64b (offsets 72 to 79) but cuts value64c and
    // secondDate (offsets 80 and 88).
    uint32_t headerLength = 152;  // longer: zeros follow the fixed part; shorter: it is cut
};

struct Album {
    uint32_t id = 0;
    uint8_t type = 2;
    uint32_t keyImageID = 0;
    std::string name;
    // Written in this order, one item chunk each; duplicates and IDs that no image has are written
    // as they stand.
    std::vector<uint32_t> items;  // image IDs
};

struct File {
    uint32_t format = 0;
    uint32_t size = 0;
};

struct Database {
    bool bigEndian = false;
    uint32_t version = 3;
    uint32_t reserved = 0;
    uint32_t nextID = 1000;
    // Eight different bytes, so reading them in the wrong order gives a different number.
    uint64_t libraryID = 0x0123456789ABCDEFull;
    uint32_t value1 = 11, value2 = 22;
    uint16_t value3 = 33;
    std::vector<Image> images;
    std::vector<Album> albums;
    std::vector<File> files;
};

// One chunk being written: a fixed part of zeros to fill, then its children.
class Chunk {
public:
    // The header length covers the fixed part only and does not change when children are appended.
    // The fixed part needs 8 bytes for the tag and this length, and 12 if finish() is to add a
    // total.
    Chunk(bool big, const char (&tag)[5], uint32_t fixedSize) : _big(big), _bytes(fixedSize, 0) {
        // A tag is a word like the others: a big-endian file holds its characters reversed.
        for (int i = 0; i < 4; ++i) _bytes[size_t(i)] = uint8_t(big ? tag[3 - i] : tag[i]);
        put32(4, fixedSize);
    }
    void put8(size_t at, uint8_t v) { _bytes[at] = v; }
    void put16(size_t at, uint16_t v) { putN(at, v, 2); }
    void put32(size_t at, uint32_t v) { putN(at, v, 4); }
    void put64(size_t at, uint64_t v) { putN(at, v, 8); }
    // The float's bits go through put32 so that they follow the file's byte order as an integer
    // does.
    void putFloat(size_t at, float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        put32(at, bits);
    }
    // Sets the size of all bytes held so far, so it belongs after the fixed fields and before the
    // first child: later it would cut or pad the children.
    void resize(uint32_t headerLength) {
        _bytes.resize(headerLength, 0);
        put32(4, headerLength);
    }
    void append(const std::vector<uint8_t>& bytes) { _bytes.insert(_bytes.end(), bytes.begin(), bytes.end()); }
    // The chunk with its total length (when it has one) at offset 8.
    std::vector<uint8_t> finish(bool withTotal = true) {
        // Some chunks keep other data at offset 8, such as a list's item count or a face entry's
        // kind, and pass false so that it survives.
        if (withTotal) put32(8, uint32_t(_bytes.size()));
        return _bytes;
    }

private:
    // Byte i, counted from the lowest, lands at `at + i` in a little-endian file and at `at + n -
    // 1 - i` in a big-endian one: put32(4, 132) stores 84 00 00 00 or 00 00 00 84. The range is
    // not checked, so the field must lie within the bytes already present.
    void putN(size_t at, uint64_t v, int n) {
        for (int i = 0; i < n; ++i) _bytes[at + size_t(big() ? n - 1 - i : i)] = uint8_t(v >> (8 * i));
    }
    bool big() const { return _big; }
    bool _big;
    std::vector<uint8_t> _bytes;
};

// The parts are a 24-byte object header, a 12-byte string header, the text and the padding.
// "Harbour at dawn" without padding takes 24 + 12 + 15 = 51 bytes. The callers pass encoding 1
// with UTF-8 and 2 with UTF-16, whose units must already be in the file's byte order.
inline std::vector<uint8_t> stringObject(bool big, uint16_t type, const std::string& bytes, uint8_t encoding,
                                         uint32_t padding) {
    Chunk object(big, "mhod", 24);
    object.put16(12, type);
    // One byte holds the padding, so it must not exceed 255 if it is to agree with the zeros
    // appended.
    object.put8(15, uint8_t(padding));
    // The string header has no tag. Chunk is used for its byte order, and the puts at 0 and 4
    // replace the tag and length its constructor wrote.
    Chunk body(big, "xxxx", 12);
    // The text length leaves out the padding; only the object's total includes it.
    body.put32(0, uint32_t(bytes.size()));
    body.put32(4, 0);
    body.put8(4, encoding);
    std::vector<uint8_t> text = body.finish(false);
    text.insert(text.end(), bytes.begin(), bytes.end());
    text.insert(text.end(), padding, 0);
    object.append(text);
    return object.finish();
}

// U+0041 becomes 00 41 in a big-endian file and 41 00 in a little-endian one.
inline std::string utf16Bytes(bool big, const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        uint8_t lo = uint8_t(unit), hi = uint8_t(unit >> 8);
        bytes.push_back(char(big ? hi : lo));
        bytes.push_back(char(big ? lo : hi));
    }
    return bytes;
}

// The padding follows the wrapped chunk, so it counts in this object's total but not in the
// child's own.
inline std::vector<uint8_t> childObject(bool big, uint16_t type, const std::vector<uint8_t>& body, uint32_t padding) {
    Chunk object(big, "mhod", 24);
    object.put16(12, type);
    object.put8(15, uint8_t(padding));
    std::vector<uint8_t> bytes = body;
    bytes.insert(bytes.end(), padding, 0);
    object.append(bytes);
    return object.finish();
}

inline std::vector<uint8_t> thumbnailChunk(bool big, const Thumbnail& t) {
    Chunk chunk(big, "mhni", 76);
    chunk.put32(12, t.fileName.empty() ? 0 : 1);
    chunk.put32(16, t.format);
    chunk.put32(20, t.offset);
    chunk.put32(24, t.size);
    chunk.put16(28, uint16_t(t.paddingA));
    chunk.put16(30, uint16_t(t.paddingB));
    chunk.put16(32, t.extentA);
    chunk.put16(34, t.extentB);
    chunk.put8(44, t.flags);
    if (!t.fileName.empty()) chunk.append(stringObject(big, 3, utf16Bytes(big, t.fileName), 2, 0));
    return chunk.finish();
}

// Offset 8 holds the size of one entry instead of a total, so two faces take 96 + 2 * 60 = 216
// bytes.
inline std::vector<uint8_t> faceAreasChunk(bool big, const std::vector<FaceArea>& faces) {
    Chunk chunk(big, "mhaf", 96);
    chunk.put32(8, 60);
    chunk.put32(12, uint32_t(faces.size()));
    for (const FaceArea& face : faces) {
        Chunk entry(big, "miaf", 60);
        // Replaces the header length from the constructor: an entry's size stands only in the mhaf
        // header.
        entry.put32(4, face.faceAlbumID);
        entry.put16(8, face.kind);
        entry.putFloat(12, face.x);
        entry.putFloat(16, face.y);
        entry.putFloat(20, face.width);
        entry.putFloat(24, face.height);
        chunk.append(entry.finish(false));
    }
    return chunk.finish(false);
}

inline std::vector<uint8_t> imageChunk(bool big, const Image& image) {
    Chunk chunk(big, "mhii", 152);
    bool titled = !image.title.empty() || !image.utf16Title.empty();
    // Must equal the number of objects appended below. All faces share one object, so an image
    // with a title, one thumbnail and two faces has 3 children.
    uint32_t children = uint32_t(image.thumbnails.size()) + (titled ? 1 : 0) + (image.faces.empty() ? 0 : 1);
    chunk.put32(12, children);
    chunk.put32(16, image.id);
    chunk.put64(20, image.value64);
    chunk.put32(40, image.created);
    chunk.put32(68, image.duration);
    chunk.put64(72, image.value64b);
    chunk.put64(80, image.value64c);
    chunk.put32(88, image.secondDate);
    chunk.resize(image.headerLength);
    if (!image.utf16Title.empty())
        chunk.append(stringObject(big, 1, utf16Bytes(big, image.utf16Title), 2, image.objectPadding));
    else if (titled)
        chunk.append(stringObject(big, 1, image.title, 1, image.objectPadding));
    for (const Thumbnail& t : image.thumbnails)
        chunk.append(childObject(big, t.format == 5 ? 5 : 2, thumbnailChunk(big, t), image.objectPadding));
    if (!image.faces.empty()) chunk.append(childObject(big, 6, faceAreasChunk(big, image.faces), image.objectPadding));
    return chunk.finish();
}

inline std::vector<uint8_t> albumChunk(bool big, const Album& album) {
    Chunk chunk(big, "mhba", 148);
    // Counts the name alone; the item chunks are counted at offset 16.
    chunk.put32(12, album.name.empty() ? 0 : 1);
    chunk.put32(16, uint32_t(album.items.size()));
    chunk.put32(20, album.id);
    chunk.put8(30, album.type);
    chunk.put32(84, album.keyImageID);
    if (!album.name.empty()) chunk.append(stringObject(big, 1, album.name, 1, 0));
    for (uint32_t id : album.items) {
        Chunk item(big, "mhia", 40);
        item.put32(16, id);
        chunk.append(item.finish());
    }
    return chunk.finish();
}

inline std::vector<uint8_t> fileChunk(bool big, const File& file) {
    Chunk chunk(big, "mhif", 124);
    chunk.put32(16, file.format);
    chunk.put32(20, file.size);
    return chunk.finish();
}

// An empty list still gets its section and list headers, 96 + 92 = 188 bytes.
template <typename Item, typename Write>
std::vector<uint8_t> section(bool big, uint16_t kind, const char (&listTag)[5], const std::vector<Item>& items, Write write) {
    Chunk list(big, listTag, 92);
    list.put32(8, uint32_t(items.size()));
    for (const Item& item : items) list.append(write(big, item));
    Chunk chunk(big, "mhsd", 96);
    chunk.put16(12, kind);
    chunk.append(list.finish(false));
    return chunk.finish();
}

// A database without items comes to 132 + 3 * 188 = 696 bytes.
inline std::vector<uint8_t> write(const Database& db) {
    bool big = db.bigEndian;
    Chunk header(big, "mhfd", 132);
    header.put32(12, db.reserved);
    header.put32(16, db.version);
    header.put32(20, 3);
    header.put32(28, db.nextID);
    header.put32(52, db.value1);
    header.put32(56, db.value2);
    header.put64(60, db.libraryID);
    header.put16(76, db.value3);
    header.append(section(big, 1, "mhli", db.images, imageChunk));
    header.append(section(big, 2, "mhla", db.albums, albumChunk));
    header.append(section(big, 3, "mhlf", db.files, fileChunk));
    return header.finish();
}

// Two images, one album of both (the second first) and a thumbnail file.
inline Database sample(bool bigEndian) {
    Database db;
    db.bigEndian = bigEndian;
    Image first;
    first.id = 7;
    // Above 2147483647, so a reader that took the date as signed would get a negative number.
    first.created = 3600000000u;
    first.title = "Harbour at dawn";
    first.value64b = 0x1111222233334444ull;
    first.value64c = 0x5555666677778888ull;
    // Without its padding this is 162 - 2 by 124 - 4, or 160 by 120, like the second image's
    // thumbnail. Its 12000 bytes from 4096 end at 16096, where that one starts.
    first.thumbnails.push_back({1019, 4096, 12000, 2, 4, 162, 124, 0, u":Thumbs:F1019_1.ithmb"});
    first.faces.push_back({5, 1, 0.25f, 0.5f, 0.125f, 0.2f});
    first.faces.push_back({6, 2, 0.75f, 0.1f, 0.05f, 0.0625f});
    Image second;
    second.id = 9;
    second.created = 3600003600u;
    second.secondDate = 3600007200u;
    // The two accented letters take two bytes each, so 14 characters make 16 bytes.
    second.title = "Lighthouse \xC3\xA9t\xC3\xA9";
    second.duration = 12000;
    second.objectPadding = 4;
    second.thumbnails.push_back({1019, 16096, 12000, 0, 0, 160, 120, 0, u":Thumbs:F1019_1.ithmb"});
    db.images = {first, second};
    db.albums.push_back({555, 2, 9, "Summer", {9, 7}});
    db.files.push_back({1019, 12000});
    return db;
}

// The offset of the `n`-th chunk (from 0) of that tag in a written file of either byte order.
inline size_t find(const std::vector<uint8_t>& bytes, const char (&tag)[5], int n = 0) {
    // The first tag is mhfd, which a big-endian file holds reversed, so its first byte is 'd'.
    bool big = bytes.size() >= 4 && bytes[0] == 'd';
    // Tries each byte offset and not only chunk starts, so the same four bytes inside a text or
    // number count as a match too.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < 4 && match; ++k) match = bytes[i + k] == uint8_t(big ? tag[3 - k] : tag[k]);
        if (match && n-- == 0) return i;
    }
    return std::string::npos;
}

// Overwrites one 32-bit word in the file's byte order.
inline void patch32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    // The whole word must lie inside the file. Check find()'s result before adding to it, since
    // npos + 12 wraps to 11.
    bool big = bytes[0] == 'd';
    for (int i = 0; i < 4; ++i) bytes[at + size_t(big ? 3 - i : i)] = uint8_t(v >> (8 * i));
}

// A parsed library as text, one record a line: what the tests compare across byte orders and
// what the periphery tool prints.
inline std::string poolText(LMStringPool* pool, uint32_t key, bool utf16) {
    if (!pool || !key) return "";
    // The first call passes no buffer and serves to get the length, which sizes the string for the
    // second.
    int32_t length = 0;
    (void)LMStringPoolCopyBytes(pool, key, nullptr, &length, 0);
    std::string bytes(size_t(length), '\0');
    (void)LMStringPoolCopyBytes(pool, key, bytes.data(), &length, length);
    if (!utf16) return bytes;
    // Halving drops an odd last byte, and the copy reads the units in the host's byte order.
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    return LMUTF16ToUTF8(units);
}

// The text leaves out value64 and the version, so a difference in those does not show in a
// comparison.
inline std::string describe(LMPhotoLibrary* library) {
    std::ostringstream out;
    // The stream stays in hexadecimal until std::dec, without which the numbers that follow would
    // change form.
    out << "library next " << library->nextID << " values " << library->value1 << " " << library->value2 << " "
        << library->value3 << " id " << std::hex << library->libraryID << std::dec << "\n";
    for (LMPhotoImage* image = LMPhotoLibraryFirstImage(library); image; image = LMPhotoImageNext(image)) {
        out << "image " << image->imageID << " date " << image->creationDate << " " << image->secondDate
            << " duration " << image->duration << " title \"" << poolText(&library->utf8Pool, image->titleKey, false)
            << "\" refs " << image->referenceCount << " values " << std::hex << image->value64b << " "
            << image->value64c << std::dec << "\n";
        for (LMPhotoThumbnail* t = image->thumbnails; t; t = t->next)
            out << "  thumbnail " << t->formatID << " at " << t->fileOffset << " size " << t->size << " "
                << t->extentA << "x" << t->extentB << " \"" << poolText(t->pool, t->fileNameKey, true) << "\"\n";
        for (LMPhotoFaceArea* f = image->faceAreas; f; f = f->next)
            out << "  face " << f->faceAlbumID << " kind " << f->kind << " " << f->x << "," << f->y << " "
                << f->width << "x" << f->height << "\n";
    }
    for (LMPhotoAlbum* album = library->firstAlbum; album; album = album->next) {
        out << "album " << LMPhotoAlbumGetID(album) << " type " << int(album->type) << " name \""
            << poolText(&library->utf8Pool, album->nameKey, false) << "\" key " << album->keyImageID << " items";
        // Ends at the first index that yields no image, and prints the ID of the image found
        // there.
        for (int32_t i = 0; LMPhotoImage* image = LMPhotoAlbumGetImageAtIndex(album, i); ++i)
            out << " " << image->imageID;
        out << "\n";
    }
    for (LMPhotoFile* file = library->firstFile; file; file = file->next)
        out << "file " << file->formatID << " size " << file->thumbnailSize << "\n";
    return out.str();
}

}  // namespace photofixture
