// Photo databases come from other computers on the network: any bytes parse without a crash or a
// read past them, under every option, and whatever library results is whole: its counts match
// its lists, every album item is one of its images, and the sorted lookups agree with the walks.
#include "mediacore/library/LMPhotoDatabase.h"
#include "mediacore/runtime/LMBufferedStream.h"
#include "platform/base/Check.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace {

void check(LMPhotoLibrary* library) {
    int32_t images = 0;
    for (LMPhotoImage* image = LMPhotoLibraryFirstImage(library); image; image = LMPhotoImageNext(image)) {
        ++images;
        int32_t thumbnails = 0, faces = 0;
        for (LMPhotoThumbnail* t = image->thumbnails; t; t = t->next) ++thumbnails;
        for (LMPhotoFaceArea* f = image->faceAreas; f; f = f->next) ++faces;
        PF_CHECK(thumbnails == image->thumbnailCount && faces == image->faceAreaCount);
        PF_CHECK(image->referenceCount >= 1);
        LMPhotoImage* found = LMPhotoLibraryFindImage(library, image->imageID, true);
        PF_CHECK(found && found == LMPhotoLibraryFindImage(library, image->imageID, false));
    }
    PF_CHECK(images == library->imageCount);
    int32_t albums = 0;
    for (LMPhotoAlbum* album = library->firstAlbum; album; album = album->next) {
        ++albums;
        PF_CHECK(album->itemCount <= album->itemCapacity);
        for (int32_t i = 0; i < album->itemCount; ++i)
            PF_CHECK(LMPhotoAlbumGetImageAtIndex(album, i) &&
                     LMPhotoLibraryFindImage(library, LMPhotoAlbumGetImageAtIndex(album, i)->imageID, false));
        UStr255 name;
        PF_CHECK(LMPhotoItemCopyName(album, name) == kLMNoErr && name[0] <= 255);
        PF_CHECK(LMPhotoLibraryFindAlbum(library, album->albumID, true) ==
                 LMPhotoLibraryFindAlbum(library, album->albumID, false));
    }
    PF_CHECK(albums == LMPhotoLibraryGetAlbumCount(library));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (uint32_t options : {0u, kLMPhotoParseSkipImageData, kLMPhotoParseSkipSpecialThumbnails}) {
        LMPhotoLibrary* library = LMPhotoLibraryCreate();
        PF_CHECK(library);
        LMBufferedStream stream{};
        PF_CHECK(LMBufferedStreamOpenMemory(&stream, data, size) == kLMNoErr);
        uint16_t reserved = 0, version = 0;
        (void)LMPhotoDatabaseParse(library, options, &reserved, &version, &stream);
        (void)LMBufferedStreamClose(&stream);
        // What a failed parse leaves is whole too.
        check(library);
        LMPhotoLibraryDisposeRecord(library);
    }
    return 0;
}
