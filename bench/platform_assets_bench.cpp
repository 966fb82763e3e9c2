// Checking a payload archive of 2,000 small files and 8 MiB against the unpacking rules, beside a
// plain libarchive walk of the same entries and data that checks nothing: the rules should cost
// next to nothing over reading the archive.
#include "bench/Compare.h"
#include "platform/assets/ASArchive.h"
#include "platform/base/Error.h"

#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <vector>

namespace {

// Builds the archive in memory, so the input needs no file on disk. Entry i goes into folder i %
// 40: number 85 becomes System/Library/Folder5/file85, and each folder ends up with 50 files.
std::string samplePayload() {
    // libarchive writes into this block and cannot grow it, so it must hold everything: 2,000 *
    // 4,096 = 8,192,000 bytes of contents plus headers and padding, against 33,554,432 here.
    std::vector<char> buffer(32 << 20);
    size_t used = 0;
    archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
    std::string contents(4096, 'x');
    for (int i = 0; i < 2000; ++i) {
        archive_entry* entry = archive_entry_new();
        std::string name = "System/Library/Folder" + std::to_string(i % 40) + "/file" + std::to_string(i);
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // The tar header stores the size ahead of the contents, so it has to be set before the
        // header is written.
        archive_entry_set_size(entry, la_int64_t(contents.size()));
        archive_write_header(writer, entry);
        archive_write_data(writer, contents.data(), contents.size());
        archive_entry_free(entry);
    }
    // Closing writes the end-of-archive blocks and any output still buffered, so the count in used
    // is complete only after it.
    archive_write_close(writer);
    archive_write_free(writer);
    return std::string(buffer.data(), used);
}

void plainWalk(const std::string& data) {
    archive* reader = archive_read_new();
    archive_read_support_filter_all(reader);
    archive_read_support_format_all(reader);
    archive_read_open_memory(reader, data.data(), data.size());
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        const void* block;
        size_t size;
        la_int64_t offset;
        while (archive_read_data_block(reader, &block, &size, &offset) == ARCHIVE_OK) benchmark::DoNotOptimize(block);
    }
    archive_read_free(reader);
}

void BM_PayloadArchiveCheck(benchmark::State& state) {
    // Static, so it is built once, before the first round, and the captureless lambdas below can
    // still use it.
    static const std::string payload = samplePayload();
    vbench::compareRounds(
        state,
        [] {
            pf::Ref<pf::Error> error;
            bool ok = as::checkArchiveData(payload, 64 << 20, &error);
            benchmark::DoNotOptimize(ok);
        },
        [] { plainWalk(payload); }, 1.2);
}
BENCHMARK(BM_PayloadArchiveCheck)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
