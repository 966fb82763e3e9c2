/*
 * Writes photo databases to bytes with the fixture writer, varies or damages them, and checks the
 * status and the library a parse gives back. The bytes usually go through parse(), which puts a
 * memory stream over them and leaves the outcome in a Parsed, the owner of the library; statusOf()
 * keeps just the status. Tests that must prepare a library first, or parse into it twice, open the
 * stream themselves. Damage is done by finding a four-letter tag and patching at an offset from
 * it, so those cases depend on the layout the writer produces.
 */
#include "mediacore/library/LMPhotoDatabase.h"

#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/runtime/LMBufferedStream.h"
#include "tests/mediacore/library/PhotoDatabaseWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using photofixture::Database;

// Owns its library, so copying is deleted: two copies would dispose of the same record. Image and
// album pointers taken from the library are good only while the Parsed is in scope.
struct Parsed {
    OSStatus status = 0;
    // Both start at 0xFFFF, so an expected 0 or 3 can only have been written by the parser.
    uint16_t reserved = 0xFFFF, version = 0xFFFF;
    LMPhotoLibrary* library = nullptr;
    Parsed() = default;
    Parsed(const Parsed&) = delete;
    ~Parsed() { LMPhotoLibraryDisposeRecord(library); }
};

// Returns void because the ASSERT macros leave with a plain return. They leave only this function:
// after a failure here the calling test goes on, with status still at its initial 0. Callers pass
// temporaries, so the bytes are gone after the call's statement while the library is still being
// read.
void parse(const std::vector<uint8_t>& bytes, uint32_t options, Parsed& out) {
    out.library = LMPhotoLibraryCreate();
    ASSERT_NE(out.library, nullptr);
    LMBufferedStream stream{};
    ASSERT_EQ(LMBufferedStreamOpenMemory(&stream, bytes.data(), bytes.size()), kLMNoErr);
    out.status = LMPhotoDatabaseParse(out.library, options, &out.reserved, &out.version, &stream);
    (void)LMBufferedStreamClose(&stream);
}

OSStatus statusOf(const std::vector<uint8_t>& bytes, uint32_t options = 0) {
    Parsed parsed;
    parse(bytes, options, parsed);
    return parsed.status;
}

class LMPhotoDatabaseTest : public testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so the services are set to null again
    // before each body runs.
    LMPhotoDatabaseTest() { LMSetLibraryServices(nullptr); }
};

TEST_F(LMPhotoDatabaseTest, BothByteOrdersReadToTheSameLibrary) {
    Parsed little, big;
    parse(photofixture::write(photofixture::sample(false)), 0, little);
    parse(photofixture::write(photofixture::sample(true)), 0, big);
    ASSERT_EQ(little.status, kLMNoErr);
    ASSERT_EQ(big.status, kLMNoErr);
    EXPECT_EQ(little.version, 3);
    EXPECT_EQ(big.version, 3);
    EXPECT_EQ(little.reserved, 0);
    // One text serves both files, so a field swapped wrongly in one byte order shows up in that
    // comparison. The album lists 9 before 7 although the images come as 7, 9, which pins item
    // order too. The second thumbnail begins where the first ends: 4096 + 12000 = 16096.
    const std::string expected =
        "library next 1000 values 11 22 33 id 123456789abcdef\n"
        "image 7 date 3600000000 3600000000 duration 0 title \"Harbour at dawn\" refs 2 values "
        "1111222233334444 5555666677778888\n"
        "  thumbnail 1019 at 4096 size 12000 160x120 \":Thumbs:F1019_1.ithmb\"\n"
        "  face 5 kind 1 0.25,0.5 0.125x0.2\n"
        "  face 6 kind 2 0.75,0.1 0.05x0.0625\n"
        "image 9 date 3600003600 3600007200 duration 12000 title \"Lighthouse \xC3\xA9t\xC3\xA9\" refs 2 values 0 0\n"
        "  thumbnail 1019 at 16096 size 12000 160x120 \":Thumbs:F1019_1.ithmb\"\n"
        "album 555 type 2 name \"Summer\" key 9 items 9 7\n"
        "file 1019 size 12000\n";
    EXPECT_EQ(photofixture::describe(little.library), expected);
    EXPECT_EQ(photofixture::describe(big.library), expected);

    LMPhotoLibrary* library = big.library;
    EXPECT_EQ(LMPhotoLibraryGetAlbumCount(library), 1);
    LMPhotoImage* first = LMPhotoLibraryFirstImage(library);
    EXPECT_EQ(first->chunkPosition, photofixture::find(photofixture::write(photofixture::sample(true)), "mhii"));
    EXPECT_EQ(LMPhotoImageNext(LMPhotoImageNext(first)), nullptr);
    UStr255 name;
    ASSERT_EQ(LMPhotoItemCopyName(library->firstAlbum, name), kLMNoErr);
    // Element 0 holds the length in UTF-16 units and the text starts at element 1, so the string
    // is built from pointer and length, not up to a terminator.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name + 1), name[0]), u"Summer");
    EXPECT_EQ(LMPhotoItemCopyName(nullptr, name), kLMParamErr);
    EXPECT_EQ(LMPhotoItemCopyName(library->firstAlbum, nullptr), kLMParamErr);
    // The album has two items, so 2 is the first index past the end; it and -1 give null rather
    // than an error code.
    EXPECT_EQ(LMPhotoAlbumGetImageAtIndex(library->firstAlbum, 2), nullptr);
    EXPECT_EQ(LMPhotoAlbumGetImageAtIndex(library->firstAlbum, -1), nullptr);
}

TEST_F(LMPhotoDatabaseTest, TheHeaderDecidesWhetherTheFileIsRead) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> corrupt;
        OSStatus expected;
    };
    // Offset 8 holds the total length, 12 the reserved word and 20 the section count. Wrong words
    // are format errors, but claiming one byte less than the real size counts as running out of
    // data, just as really cutting the file does.
    const std::vector<Case> cases = {
        {"another first word", [](auto& b) { b[3] = 'x'; }, kLMPhotoFormatErr},
        {"no sections", [](auto& b) { photofixture::patch32(b, 20, 0); }, kLMPhotoFormatErr},
        {"a reserved word", [](auto& b) { photofixture::patch32(b, 12, 0x10005); }, kLMPhotoFormatErr},
        {"a total one byte short", [](auto& b) { photofixture::patch32(b, 8, uint32_t(b.size() - 1)); }, kLMEOFErr},
        {"a file cut in an image", [](auto& b) { b.resize(photofixture::find(b, "mhii") + 60); }, kLMEOFErr},
    };
    for (bool big : {false, true}) {
        for (const Case& c : cases) {
            std::vector<uint8_t> bytes = photofixture::write(photofixture::sample(big));
            c.corrupt(bytes);
            EXPECT_EQ(statusOf(bytes), c.expected) << c.what << (big ? " (big-endian)" : "");
        }
    }
    std::vector<uint8_t> bytes = photofixture::write(photofixture::sample(false));
    // 0x10005 is 65536 + 5, and the low 16 bits, 5, come back as the reserved value. The refused
    // parse still fills that in but leaves the library without images.
    photofixture::patch32(bytes, 12, 0x10005);
    Parsed parsed;
    parse(bytes, 0, parsed);
    EXPECT_EQ(parsed.reserved, 5);
    EXPECT_EQ(parsed.library->firstImage, nullptr);
}

// The sample's next ID is 1000, so two images with ID 0 become 1000 and 1001 in file order and the
// counter ends at 1002.
TEST_F(LMPhotoDatabaseTest, ImagesWithoutIDTakeTheNextAndOldVersionsCarryNoSecondValues) {
    Database db = photofixture::sample(false);
    db.version = 2;
    db.images[0].id = 0;
    db.images[1].id = 0;
    // No image in the file carries these IDs, so the album finds its items only if the images were
    // numbered before the lookup. Item 0 is 1001, the second image.
    db.albums[0].items = {1001, 1000};
    Parsed parsed;
    parse(photofixture::write(db), 0, parsed);
    ASSERT_EQ(parsed.status, kLMNoErr);
    EXPECT_EQ(parsed.version, 2);
    LMPhotoImage* first = LMPhotoLibraryFirstImage(parsed.library);
    LMPhotoImage* second = LMPhotoImageNext(first);
    EXPECT_EQ(first->imageID, 1000u);
    EXPECT_EQ(second->imageID, 1001u);
    EXPECT_EQ(parsed.library->nextID, 1002u);
    EXPECT_EQ(first->value64b, 0u);
    EXPECT_EQ(first->value64c, 0u);
    EXPECT_EQ(LMPhotoAlbumGetImageAtIndex(parsed.library->firstAlbum, 0), second);
}

TEST_F(LMPhotoDatabaseTest, OptionsSkipImageDataAndSpecialThumbnails) {
    Parsed plain;
    parse(photofixture::write(photofixture::sample(false)), kLMPhotoParseSkipImageData, plain);
    ASSERT_EQ(plain.status, kLMNoErr);
    // Read in full, the same images have titles, thumbnails and two references each. With the
    // option the records stay, with a count of 1, and the album below still finds both of them by
    // ID.
    for (LMPhotoImage* image = LMPhotoLibraryFirstImage(plain.library); image; image = LMPhotoImageNext(image)) {
        EXPECT_EQ(image->titleKey, 0u);
        EXPECT_EQ(image->referenceCount, 1);
        EXPECT_EQ(image->thumbnails, nullptr);
        EXPECT_EQ(image->faceAreas, nullptr);
    }
    EXPECT_EQ(plain.library->firstAlbum->itemCount, 2);

    Database db = photofixture::sample(false);
    // The first field is the format; the 900 in third place is a different field. With the
    // sample's own 1019 in between, the order becomes 5, 1019, 4, so the skipping has to drop the
    // head and the middle entry and keep the tail.
    db.images[0].thumbnails.insert(db.images[0].thumbnails.begin(), {5, 0, 900, 0, 0, 40, 30, 0, u"special"});
    db.images[0].thumbnails.push_back({4, 0, 900, 0, 0, 40, 30, 0, u"small"});
    Parsed all, ordinary;
    parse(photofixture::write(db), 0, all);
    parse(photofixture::write(db), kLMPhotoParseSkipSpecialThumbnails, ordinary);
    ASSERT_EQ(all.status, kLMNoErr);
    ASSERT_EQ(ordinary.status, kLMNoErr);
    EXPECT_EQ(all.library->firstImage->thumbnailCount, 3);
    EXPECT_EQ(all.library->firstImage->thumbnails->formatID, 5u);
    // Formats 900 and above are special too: only the format-4 thumbnail stays.
    ASSERT_EQ(ordinary.library->firstImage->thumbnailCount, 1);
    LMPhotoThumbnail* kept = ordinary.library->firstImage->thumbnails;
    EXPECT_EQ(kept->formatID, 4u);
    EXPECT_TRUE(ordinary.library->hasFormat4Thumbnails);
    EXPECT_EQ(photofixture::poolText(kept->pool, kept->fileNameKey, true),
              "small");
}

TEST_F(LMPhotoDatabaseTest, FindingByIDGivesTheFirstOfEqualIDs) {
    Database db;
    for (uint32_t id : {3u, 7u, 7u, 9u}) {
        photofixture::Image image;
        image.id = id;
        image.created = id * 10;
        db.images.push_back(image);
    }
    // These arrive unsorted, unlike the images above, so an indexed search cannot rely on file
    // order.
    for (uint32_t id : {40u, 20u, 30u}) db.albums.push_back({id, 2, 0, "a", {}});
    Parsed parsed;
    parse(photofixture::write(db), 0, parsed);
    ASSERT_EQ(parsed.status, kLMNoErr);
    LMPhotoImage* firstSeven = LMPhotoImageNext(LMPhotoLibraryFirstImage(parsed.library));
    ASSERT_EQ(firstSeven->imageID, 7u);
    // Both images have ID 7, so the lookups below compare pointers, not numbers. The earlier one
    // in the list also has the lower address.
    ASSERT_LT(firstSeven, LMPhotoImageNext(firstSeven));
    for (bool useIndex : {false, true}) {
        // A binary search could land on either 7, a walk along the list meets the first one; both
        // settings must give the first.
        EXPECT_EQ(LMPhotoLibraryFindImage(parsed.library, 7, useIndex), firstSeven) << useIndex;
        EXPECT_EQ(LMPhotoLibraryFindImage(parsed.library, 8, useIndex), nullptr) << useIndex;
        EXPECT_EQ(LMPhotoLibraryFindImage(parsed.library, 3, useIndex)->creationDate, 30u) << useIndex;
        EXPECT_EQ(LMPhotoLibraryFindImage(parsed.library, 9, useIndex)->creationDate, 90u) << useIndex;
        for (uint32_t id : {20u, 30u, 40u}) EXPECT_EQ(LMPhotoAlbumGetID(LMPhotoLibraryFindAlbum(parsed.library, id, useIndex)), id);
        EXPECT_EQ(LMPhotoLibraryFindAlbum(parsed.library, 25, useIndex), nullptr);
    }
}

TEST_F(LMPhotoDatabaseTest, AlbumItemsKeepOnlyImagesThatExist) {
    Database db = photofixture::sample(false);
    // 12345 names no image and is dropped, which moves 7 from position 2 to position 1 and leaves
    // a count of 2.
    db.albums[0].items = {9, 12345, 7};
    db.albums.push_back({600, kLMPhotoAlbumTypeNoItems, 0, "Shared", {7, 9}});
    Parsed parsed;
    parse(photofixture::write(db), 0, parsed);
    ASSERT_EQ(parsed.status, kLMNoErr);
    LMPhotoAlbum* album = parsed.library->firstAlbum;
    EXPECT_EQ(album->itemCount, 2);
    EXPECT_EQ(LMPhotoAlbumGetImageAtIndex(album, 1)->imageID, 7u);
    EXPECT_EQ(album->next->itemCount, 0);
    // Still 2, as in the unchanged sample: the items ignored in the second album added no
    // reference.
    EXPECT_EQ(LMPhotoLibraryFindImage(parsed.library, 7, true)->referenceCount, 2);
}

TEST_F(LMPhotoDatabaseTest, HeaderLengthsOtherThanTheFixedPartStillRead) {
    Parsed reference;
    parse(photofixture::write(photofixture::sample(false)), 0, reference);
    for (uint32_t headerLength : {200u, 140u}) {
        for (bool big : {false, true}) {
            Database db = photofixture::sample(big);
            // Only the first image gets the other length. A wrong step over its header would
            // misread what follows, the second image included, and so change the described text.
            db.images[0].headerLength = headerLength;
            Parsed parsed;
            parse(photofixture::write(db), 0, parsed);
            ASSERT_EQ(parsed.status, kLMNoErr) << headerLength;
            EXPECT_EQ(photofixture::describe(parsed.library), photofixture::describe(reference.library)) << headerLength;
        }
    }
}

TEST_F(LMPhotoDatabaseTest, CorruptFilesAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> corrupt;
    };
    using photofixture::find;
    using photofixture::patch32;
    // An image has its header length at offset 4, its total at 8 and its child count at 12; an
    // album's item count is at 16 and a data object's string length at 24. find() counts
    // occurrences from 0, so 1 means the second image. The string is tried at two sizes: 11 << 20
    // is 11534336, far beyond the file, while 200 is modest but still more than its object holds.
    const std::vector<Case> cases = {
        {"an image's header length of 8", [](auto& b) { patch32(b, find(b, "mhii") + 4, 8); }},
        {"an image's header past its total", [](auto& b) { patch32(b, find(b, "mhii") + 4, 100000); }},
        {"a child's total past its parent", [](auto& b) { patch32(b, find(b, "mhod") + 8, 5000); }},
        {"an image's total past its section", [](auto& b) { patch32(b, find(b, "mhii", 1) + 8, 100000); }},
        {"a data object's padding past its total", [](auto& b) { b[find(b, "mhod") + 15] = 0xF0; }},
        {"an image with more children than bytes", [](auto& b) { patch32(b, find(b, "mhii") + 12, 0x7FFFFFFF); }},
        {"an album with more items than bytes", [](auto& b) { patch32(b, find(b, "mhba") + 16, 0x10000000); }},
        {"a string length of 11 MiB", [](auto& b) { patch32(b, find(b, "mhod") + 24, 11u << 20); }},
        {"a string longer than its object", [](auto& b) { patch32(b, find(b, "mhod") + 24, 200); }},
        {"a face entry size of 20", [](auto& b) { patch32(b, find(b, "mhaf") + 8, 20); }},
        {"a face entry of another tag", [](auto& b) { b[find(b, "miaf") + 1] = 'x'; }},
        {"a list of another tag", [](auto& b) { b[find(b, "mhla") + 3] = 'x'; }},
    };
    for (bool big : {false, true}) {
        for (const Case& c : cases) {
            std::vector<uint8_t> bytes = photofixture::write(photofixture::sample(big));
            c.corrupt(bytes);
            EXPECT_EQ(statusOf(bytes), kLMPhotoFormatErr) << c.what << (big ? " (big-endian)" : "");
        }
    }
    // A list count of 0x7FFFFFFF in a 300-byte file: one image section whose short header puts
    // its list at byte 148.
    std::vector<uint8_t> bytes(300, 0);
    auto put = [&](size_t at, const char* tag) { std::memcpy(&bytes[at], tag, 4); };
    // The lengths add up exactly: a 132-byte file header, then a section of 168 ending at 300. The
    // section header takes 16, so the list starts at 148; its own 92 bytes end at 240, leaving 60
    // for the claimed 0x7FFFFFFF images.
    put(0, "mhfd");
    patch32(bytes, 4, 132);
    patch32(bytes, 8, 300);
    patch32(bytes, 20, 1);
    put(132, "mhsd");
    patch32(bytes, 136, 16);
    patch32(bytes, 140, 168);
    bytes[144] = 1;
    put(148, "mhli");
    patch32(bytes, 152, 92);
    patch32(bytes, 156, 0x7FFFFFFF);
    EXPECT_EQ(statusOf(bytes), kLMPhotoFormatErr);
    // With the count at 0 the same bytes parse, so the refusal above came from the count alone.
    patch32(bytes, 156, 0);
    EXPECT_EQ(statusOf(bytes), kLMNoErr);
}

TEST_F(LMPhotoDatabaseTest, AFixedPartRunningPastTheDataReadsShort) {
    // The last chunk, a thumbnail file, claims 12 bytes; its 124-byte fixed part passes the end.
    for (bool big : {false, true}) {
        Database db;
        db.bigEndian = big;
        db.files.push_back({1019, 12000});
        std::vector<uint8_t> bytes = photofixture::write(db);
        size_t file = photofixture::find(bytes, "mhif");
        // Twelve bytes keep the tag, the header length and the total. The patches below shrink the
        // file's, the section's and the chunk's lengths to match, so that the only thing wrong is
        // the short fixed part and not a disagreement between totals.
        bytes.resize(file + 12);
        photofixture::patch32(bytes, 8, uint32_t(bytes.size()));
        size_t section = photofixture::find(bytes, "mhsd", 2);
        photofixture::patch32(bytes, section + 8, uint32_t(bytes.size() - section));
        photofixture::patch32(bytes, file + 4, 12);
        photofixture::patch32(bytes, file + 8, 12);
        EXPECT_EQ(statusOf(bytes), kLMEOFErr) << big;
    }
}

TEST_F(LMPhotoDatabaseTest, LibrariesAreMadeEmptyAndParsedOnlyWhenEmpty) {
    LMPhotoLibrary* library = LMPhotoLibraryCreate();
    LMPhotoLibrary* other = LMPhotoLibraryCreate();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->tag, kLMPhotoLibraryTag);
    EXPECT_EQ(library->nextID, 100u);
    EXPECT_NE(library->libraryID, 0u);
    EXPECT_NE(library->libraryID, other->libraryID);
    // A missing stream is a parameter error, whereas null reserved and version pointers are
    // accepted below. The library stays empty, so it can still be parsed into.
    EXPECT_EQ(LMPhotoDatabaseParse(library, 0, nullptr, nullptr, nullptr), kLMParamErr);

    std::vector<uint8_t> bytes = photofixture::write(photofixture::sample(false));
    // The same library twice: the expected status is taken from firstImage before each parse, so
    // round one expects success and round two kLMParamErr.
    for (LMPhotoLibrary* target : {library, library}) {
        LMBufferedStream stream{};
        ASSERT_EQ(LMBufferedStreamOpenMemory(&stream, bytes.data(), bytes.size()), kLMNoErr);
        // The second round finds the library full.
        OSStatus expected = target->firstImage ? kLMParamErr : kLMNoErr;
        EXPECT_EQ(LMPhotoDatabaseParse(target, 0, nullptr, nullptr, &stream), expected);
        (void)LMBufferedStreamClose(&stream);
    }
    // A file without a library ID is given a new one.
    Database db = photofixture::sample(false);
    db.libraryID = 0;
    Parsed parsed;
    parse(photofixture::write(db), 0, parsed);
    EXPECT_NE(parsed.library->libraryID, 0u);
    LMPhotoLibraryDisposeRecord(library);
    LMPhotoLibraryDisposeRecord(other);
}

TEST_F(LMPhotoDatabaseTest, TextsAreStoredInTheEncodingTheirRecordKeeps) {
    for (bool big : {false, true}) {
        Database db = photofixture::sample(big);
        // A UTF-16 title is kept as UTF-8 of its first 255 units.
        db.images[0].utf16Title = u"\u00e9" + std::u16string(299, u'a');
        db.images[1].thumbnails[0].fileName = u"F\u00e9";
        Parsed parsed;
        parse(photofixture::write(db), 0, parsed);
        ASSERT_EQ(parsed.status, kLMNoErr);
        LMPhotoImage* first = parsed.library->firstImage;
        // The accented letter takes two bytes in UTF-8, so 255 units become 2 + 254 = 256 bytes:
        // the limit counts UTF-16 units. The last argument goes with the pool, false for utf8Pool
        // and true for the thumbnail pools.
        EXPECT_EQ(photofixture::poolText(&parsed.library->utf8Pool, first->titleKey, false),
                  "\xC3\xA9" + std::string(254, 'a'));
        LMPhotoThumbnail* thumbnail = first->next->thumbnails;
        EXPECT_EQ(photofixture::poolText(thumbnail->pool, thumbnail->fileNameKey, true), "F\xC3\xA9");
        // The shared pools go by image ID.
        EXPECT_EQ(thumbnail->pool, &parsed.library->thumbnailPools[9 % kLMPhotoThumbnailPoolCount]);
    }
}

TEST_F(LMPhotoDatabaseTest, ThumbnailTextsCanLiveWithTheirFile) {
    LMPhotoLibrary* library = LMPhotoLibraryCreate();
    // Has to be set between creation and parsing, where parse() leaves no gap, so this test
    // handles the library and the stream itself.
    library->perFormatPools = 1;
    const std::vector<uint8_t> bytes = photofixture::write(photofixture::sample(false));
    LMBufferedStream stream{};
    ASSERT_EQ(LMBufferedStreamOpenMemory(&stream, bytes.data(), bytes.size()), kLMNoErr);
    ASSERT_EQ(LMPhotoDatabaseParse(library, 0, nullptr, nullptr, &stream), kLMNoErr);
    (void)LMBufferedStreamClose(&stream);
    // The thumbnails and the file section both refer to format 1019; a count of 1 shows that they
    // share one record.
    ASSERT_EQ(library->fileCount, 1);
    LMPhotoFile* file = library->firstFile;
    EXPECT_EQ(file->thumbnailSize, 12000u);
    LMPhotoThumbnail* thumbnail = library->firstImage->thumbnails;
    EXPECT_EQ(thumbnail->pool, &file->pool);
    EXPECT_EQ(photofixture::poolText(thumbnail->pool, thumbnail->fileNameKey, true), ":Thumbs:F1019_1.ithmb");
    // Removing the file leaves the thumbnails no pointer into it.
    EXPECT_EQ(LMPhotoFileRemove(file), kLMNoErr);
    EXPECT_EQ(thumbnail->pool, nullptr);
    EXPECT_EQ(photofixture::describe(library).find("file "), std::string::npos);
    LMPhotoLibraryDisposeRecord(library);
}

TEST_F(LMPhotoDatabaseTest, RemovingRecordsUnlinksThemAndMarksTheLibrary) {
    Parsed parsed;
    Database db = photofixture::sample(false);
    db.albums.push_back({556, 12, 7, "Event", {7}});
    db.files.push_back({1020, 800});
    parse(photofixture::write(db), 0, parsed);
    ASSERT_EQ(parsed.status, kLMNoErr);
    LMPhotoLibrary* library = parsed.library;
    // Searching through the index before the removal matters: an index kept from this lookup would
    // still offer album 556 afterwards.
    ASSERT_NE(LMPhotoLibraryFindAlbum(library, 556, true), nullptr);
    EXPECT_EQ(LMPhotoAlbumRemove(LMPhotoLibraryFindAlbum(library, 556, true)), kLMNoErr);
    EXPECT_EQ(LMPhotoLibraryFindAlbum(library, 556, true), nullptr);
    EXPECT_EQ(LMPhotoLibraryGetAlbumCount(library), 1);
    // The removed album was the last one, so the end pointer has to move back to the one that
    // remains.
    EXPECT_EQ(library->lastAlbum, library->firstAlbum);
    EXPECT_TRUE(library->modified);
    ASSERT_EQ(library->fileCount, 2);
    EXPECT_EQ(LMPhotoFileRemove(library->firstFile), kLMNoErr);
    EXPECT_EQ(library->fileCount, 1);
    EXPECT_EQ(LMPhotoAlbumRemove(nullptr), kLMParamErr);
    EXPECT_EQ(LMPhotoFileRemove(nullptr), kLMParamErr);
}

TEST_F(LMPhotoDatabaseTest, TheServicesParseDataValues) {
    const std::vector<uint8_t> bytes = photofixture::write(photofixture::sample(true));
    LMPhotoLibrary* library = nullptr;
    ASSERT_EQ(LMPhotoLibraryCreateFromData(pf::Value(pf::Bytes(bytes)), &library), kLMNoErr);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->imageCount, 2);
    LMPhotoLibraryDispose(library);

    // A value other than null, so the check below proves that the failed call overwrote it. It
    // must not be read or disposed of.
    library = reinterpret_cast<LMPhotoLibrary*>(1);
    EXPECT_EQ(LMPhotoLibraryCreateFromData(pf::Value("text"), &library), kLMParamErr);
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(LMPhotoLibraryCreateFromData(pf::Value(pf::Bytes(bytes)), nullptr), kLMParamErr);
    // The header still claims the full length, so the cut shows as an early end of data.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 500);
    EXPECT_EQ(LMPhotoLibraryCreateFromData(pf::Value(pf::Bytes(cut)), &library), kLMEOFErr);
    EXPECT_EQ(library, nullptr);
    LMPhotoLibraryDispose(nullptr);
}

}  // namespace
