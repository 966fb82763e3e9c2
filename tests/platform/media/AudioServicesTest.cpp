#include "platform/media/AudioServices.h"

#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <vector>

namespace {

void put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}
void put16(std::string& s, uint16_t v) {
    s += char(v >> 8);
    s += char(v & 0xFF);
}

// A mono AIFF of `frames` frames at 8 kHz; `bits` and `claimedFrames` let a case lie.
std::string aiff(uint32_t frames, int bits = 16, uint32_t claimedFrames = UINT32_MAX) {
    std::string comm;
    put16(comm, 1);
    put32(comm, claimedFrames == UINT32_MAX ? frames : claimedFrames);
    put16(comm, uint16_t(bits));
    comm += std::string("\x40\x0B\xFA\x00\x00\x00\x00\x00\x00\x00", 10);  // 8000 Hz
    std::string ssnd;
    put32(ssnd, 0);
    put32(ssnd, 0);
    for (uint32_t i = 0; i < frames; ++i) put16(ssnd, uint16_t(i % 2 ? 0x2000 : 0xE000));
    std::string body = "AIFF";
    body += "COMM";
    put32(body, uint32_t(comm.size()));
    body += comm;
    body += "SSND";
    put32(body, uint32_t(ssnd.size()));
    body += ssnd;
    std::string file = "FORM";
    put32(file, uint32_t(body.size()));
    return file + body;
}

std::string writeFile(const vtest::TestRoot& root, const std::string& name, const std::string& bytes) {
    std::string path = root.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace

TEST(AudioServices, PlaysASoundThroughToItsEnd) {
    vtest::TestRoot root;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<uint32_t, bool>> done;
    pf::AudioServices::setPlaybackObserver([&](uint32_t id, bool finished) {
        std::lock_guard lock(mutex);
        done.emplace_back(id, finished);
        changed.notify_all();
    });

    pf::Ref<pf::Error> error;
    uint32_t id = pf::AudioServices::createSystemSoundID(writeFile(root, "tone.aif", aiff(800)), &error);
    ASSERT_NE(id, 0u) << (error ? error->description() : "");
    pf::AudioServices::playSystemSound(id);
    pf::AudioServices::playSystemSound(id);  // overlapping plays are fine

    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return done.size() == 2; }));
    for (const auto& [playedID, finished] : done) {
        EXPECT_EQ(playedID, id);
        EXPECT_TRUE(finished);
    }
    lock.unlock();
    pf::AudioServices::disposeSystemSoundID(id);
    pf::AudioServices::setPlaybackObserver(nullptr);
}

TEST(AudioServices, RefusesFilesItCannotPlay) {
    vtest::TestRoot root;
    std::string good = aiff(100);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not aiff", "RIFF....WAVEfmt "},
        {"truncated", good.substr(0, good.size() - 50)},
        {"24-bit", aiff(100, 24)},
        {"claims more frames", aiff(100, 16, 1000)},
    };
    for (const auto& c : cases) {
        pf::Ref<pf::Error> error;
        EXPECT_EQ(pf::AudioServices::createSystemSoundID(writeFile(root, "bad.aif", c.bytes), &error), 0u)
            << c.name;
        EXPECT_NE(error, nullptr) << c.name;
    }
    pf::Ref<pf::Error> error;
    EXPECT_EQ(pf::AudioServices::createSystemSoundID(root.path() + "/missing.aif", &error), 0u);
    EXPECT_NE(error, nullptr);
}
