// The media core's small file and text readers by hand: writes the photo-database fixture the
// tests use, prints what the photo-database parser makes of a file, and what the rating parser
// makes of a rating text.
//
//   build/tests/mediacore/lmperiphery photodb-sample OUT [--big-endian]
//   build/tests/mediacore/lmperiphery photodb FILE
//   build/tests/mediacore/lmperiphery rating TEXT

#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/library/LMPhotoDatabase.h"
#include "mediacore/runtime/LMBufferedStream.h"

#include "tests/mediacore/library/PhotoDatabaseWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s photodb-sample OUT [--big-endian] | photodb FILE | rating TEXT\n", program);
    return 2;
}

int writeSample(const char* path, bool bigEndian) {
    const std::vector<uint8_t> bytes = photofixture::write(photofixture::sample(bigEndian));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("%zu bytes\n", bytes.size());
    return 0;
}

int printDatabase(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LMPhotoLibrary* library = LMPhotoLibraryCreate();
    LMBufferedStream stream{};
    OSStatus status = LMBufferedStreamOpenMemory(&stream, bytes.data(), bytes.size());
    uint16_t reserved = 0, version = 0;
    if (status == kLMNoErr) status = LMPhotoDatabaseParse(library, 0, &reserved, &version, &stream);
    (void)LMBufferedStreamClose(&stream);
    // On failure what was read so far is shown too.
    std::printf("version %u\n%sstatus %d\n", unsigned(version), photofixture::describe(library).c_str(), int(status));
    LMPhotoLibraryDisposeRecord(library);
    return status == kLMNoErr ? 0 : 1;
}

int printRating(const char* text) {
    int32_t system = 0, kind = 0, rank = 0;
    pf::Value label;
    LMContentRatingParse(text, &system, &kind, &rank, &label);
    std::printf("%d %d %d %s\n", int(system), int(kind), int(rank), label.stringValue().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "photodb-sample") == 0)
        return writeSample(argv[2], argc > 3 && std::strcmp(argv[3], "--big-endian") == 0);
    if (argc == 3 && std::strcmp(argv[1], "photodb") == 0) return printDatabase(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "rating") == 0) return printRating(argv[2]);
    return usage(argv[0]);
}
