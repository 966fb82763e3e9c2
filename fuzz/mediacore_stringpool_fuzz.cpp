// Stored texts from any byte sequence: the bytes are read as a script of adds, releases,
// replaces and reads on a counted and an uncounted string pool and on a fixed byte buffer, and
// every read must give back exactly what a plain model of the same script holds, through growth,
// compaction and key reuse.
#include "mediacore/library/LMBuffer.h"
#include "mediacore/library/LMStringPool.h"
#include "platform/base/Check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>

namespace {

struct Model {
    LMStringPool pool{};
    std::map<uint32_t, std::pair<std::string, int>> live;  // key -> bytes, holders
    bool counted;

    explicit Model(bool isCounted) : counted(isCounted) {
        PF_CHECK(LMStringPoolInitRecord(&pool, isCounted ? kLMStringPoolCounted : 0) == 0);
    }
    ~Model() { (void)LMStringPoolDispose(&pool); }

    void add(const std::string& bytes) {
        uint32_t key = 0;
        OSStatus status = LMStringPoolAddBytes(&pool, bytes.data(), int32_t(bytes.size()), &key);
        PF_CHECK(status == 0);
        if (bytes.empty()) {
            PF_CHECK(key == 0);
            return;
        }
        auto& entry = live[key];
        if (entry.second > 0) {
            PF_CHECK(counted && entry.first == bytes);  // only counted pools hand a live key out again
        } else {
            entry.first = bytes;
        }
        ++entry.second;
    }
    void release(uint32_t pick) {
        if (live.empty()) {
            PF_CHECK(LMStringPoolRelease(&pool, 0) == 0);
            return;
        }
        auto it = live.begin();
        std::advance(it, pick % live.size());
        PF_CHECK(LMStringPoolRelease(&pool, it->first) == 0);
        if (--it->second.second == 0 || !counted) live.erase(it);
    }
    void check() {
        for (const auto& [key, value] : live) {
            const uint8_t* bytes = nullptr;
            int32_t length = 0;
            PF_CHECK(LMStringPoolPeekBytes(&pool, key, &bytes, &length) == 0);
            PF_CHECK(std::string(reinterpret_cast<const char*>(bytes), size_t(length)) == value.first);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Model models[2] = {Model(true), Model(false)};
    LMBuffer buffer;
    PF_CHECK(LMBufferAlloc(64, &buffer) == 0);
    size_t at = 0;
    while (at + 2 <= size) {
        uint8_t op = data[at], argument = data[at + 1];
        at += 2;
        Model& model = models[op & 1];
        switch ((op >> 1) % 4) {
        case 0: {
            // A run of bytes drawn from a small alphabet, so that equal texts recur.
            size_t length = std::min<size_t>(argument % 40, size - at);
            std::string bytes(reinterpret_cast<const char*>(data + at), length);
            for (char& c : bytes) c = char('a' + uint8_t(c) % 3);
            at += length;
            model.add(argument >= 200 ? std::string(600, bytes.empty() ? 'z' : bytes[0]) : bytes);
            break;
        }
        case 1:
            model.release(argument);
            break;
        case 2: {
            uint32_t before = buffer.length;
            uint8_t pstr[256] = {uint8_t(argument % 20)};
            OSStatus status = LMBufferAppendPStr(pstr, &buffer);
            PF_CHECK(status == 0 ? buffer.length == before + pstr[0] : buffer.length == before);
            if (argument & 0x80) LMBufferReset(&buffer);
            break;
        }
        default:
            model.check();
            break;
        }
    }
    for (Model& model : models) model.check();
    LMBufferFree(&buffer);
    return 0;
}
