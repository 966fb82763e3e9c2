/*
 * Plays the part of play plug-ins towards the plug-in host, answering from rows that a test fills
 * in. The constructor registers `main` as a built-in plug-in, and the 'init' message brings the
 * host entry that `add` needs to register a row. The row itself goes along as the refcon, so each
 * message reaching `entry` names the row that answers it. `entry` logs the message first and then
 * fills the block from the row's fields. Both functions are static and find the fake through one
 * shared pointer, so only the newest fake hears anything.
 */
#pragma once

#include "mediacore/players/LMPlaySpec.h"
#include "mediacore/players/LMPlayTypes.h"
#include "mediacore/players/LMPlayerPlugins.h"
#include "mediacore/runtime/LMPluginHost.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "tests/mediacore/library/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mctest {

// A byte reader over memory that counts its reads; `stuck` delivers nothing.
class MemoryByteReader final : public LMMediaByteReader {
public:
    explicit MemoryByteReader(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
    OSStatus read(uint64_t offset, void* buffer, uint32_t size, uint32_t* got) override {
        // Counted before the checks, so a read that delivers nothing counts too.
        ++reads;
        *got = 0;
        // The end of the data is no error, just 0 bytes. With 10 bytes, a read of 4 at offset 8
        // gets 2 and one at offset 10 gets 0; the check also keeps the subtraction below from
        // wrapping.
        if (stuck || offset >= bytes.size()) return kLMNoErr;
        *got = uint32_t(std::min<uint64_t>(size, bytes.size() - offset));
        std::memcpy(buffer, bytes.data() + offset, *got);
        return kLMNoErr;
    }
    // Gives the full length even while `stuck`, so a reader can promise data it never delivers.
    OSStatus length(uint64_t* length) override {
        *length = bytes.size();
        return kLMNoErr;
    }
    std::vector<uint8_t> bytes;
    int reads = 0;
    bool stuck = false;
};

// One play plug-in of the fake: what it takes, what it answers.
struct FakePlayRow {
    FakePlayRow(std::string name, int32_t index) : name(std::move(name)), index(index) {}
    std::string name;
    int32_t index = 0;
    std::vector<LMFourCharCode> kinds;  // empty: every kind
    std::vector<LMFourCharCode> extensions;  // empty: every extension code; {0}... none
    uint32_t passBits = 0;  // the pass bits it takes; 0 takes none
    uint32_t capabilities = 0;  // what 'gtin' reports
    std::function<void(LMPlayPluginTrackInfoParams&)> fill;  // what 'gtin' puts into the records
    // Keyed by the four characters of the code, trailing space included, as in "can ".
    std::map<std::string, OSStatus> statuses;  // a message's answer, 0 when not listed
    std::shared_ptr<MemoryByteReader> reader;  // 'gdhr'
    const LMPlayTypeInfo* typeInfo = nullptr;  // 'geil'
    uint32_t loadTimeFlag = 0;  // 'ldtm'
    double loadTime = 0;
};

// One message the fake heard, with its block as it came.
struct FakePlayMessage {
    int32_t index;
    std::string code;
    // A plain copy: what its pointers lead to belongs to the sender and may be gone when a test
    // reads the log, which is why the play flags are copied out separately.
    LMPlayPluginParams params;
    uint32_t playFlags;  // 'play': the settings' flags as they came
    bool is(const char* c) const { return code == c; }
};

// A host plug-in whose play plug-ins register through the host's 'rply'; one per test.
class FakePlayPlugin {
public:
    explicit FakePlayPlugin(AppContext* context) {
        // Set before registering, because `main` keeps the host entry only when there is a current
        // fake.
        current() = this;
        EXPECT_EQ(LMPluginRegisterBuiltIn(context, &FakePlayPlugin::main, &plugin, false), 0);
    }
    ~FakePlayPlugin() {
        // A newer fake may have taken the place meanwhile, and it must stay reachable.
        if (current() == this) current() = nullptr;
    }

    // 'rply' for the row; the row lives as long as the fake.
    OSStatus add(FakePlayRow row) {
        // Held by pointer, so the row keeps its address when the vector grows; the host was given
        // that address as the refcon.
        rows.push_back(std::make_unique<FakePlayRow>(std::move(row)));
        FakePlayRow* added = rows.back().get();
        LMPluginRequestBlock block{};
        // The name carries its length in byte 0 and its text from byte 1, cut at 63 bytes: "abc"
        // becomes 3, a, b, c.
        block.name[0] = uint8_t(std::min<size_t>(added->name.size(), 63));
        std::memcpy(block.name + 1, added->name.data(), block.name[0]);
        block.refcon = added;
        block.player.pluginIndex = added->index;
        block.player.entry = &FakePlayPlugin::entry;
        return LMPluginSendReply(hostEntry, plugin, &block);
    }
    FakePlayRow& row(int32_t index) {
        for (auto& r : rows)
            if (r->index == index) return *r;
        // An unknown index fails the test, but the caller still gets a reference, to the first
        // row.
        ADD_FAILURE() << "no row " << index;
        return *rows.front();
    }
    // The pointers lead into `log`, which may move when the next message is added, so use them
    // before sending more.
    std::vector<const FakePlayMessage*> heard(const char* code) const {
        std::vector<const FakePlayMessage*> found;
        for (const auto& m : log)
            if (m.code == code) found.push_back(&m);
        return found;
    }
    std::vector<std::string> codes() const {
        std::vector<std::string> all;
        for (const auto& m : log) all.push_back(m.code);
        return all;
    }
    // The pass bits of the 'can ' (or 'pcan') questions, in order.
    std::vector<uint32_t> passBits(const char* code = "can ") const {
        std::vector<uint32_t> bits;
        for (const auto* m : heard(code)) bits.push_back(m->params.can.passBit);
        return bits;
    }

    LMPlugin* plugin = nullptr;
    LMPluginHostEntry hostEntry = nullptr;
    std::vector<std::unique_ptr<FakePlayRow>> rows;
    std::vector<FakePlayMessage> log;
    // Weak, so a test can see whether the receiver of a 'stop' result has let go of it.
    std::vector<std::weak_ptr<int>> stopResults;
    std::vector<int32_t> idleAnswers;  // what a set-operation's idle function answered
    // Goes up by one with each 'play' that succeeds: 0x100, then 0x101.
    uintptr_t nextInstance = 0x100;

private:
    static FakePlayPlugin*& current() {
        static FakePlayPlugin* fake = nullptr;
        return fake;
    }
    static OSStatus main(LMFourCharCode message, void* block, void*) {
        if (message == LMFourCC("init") && current()) {
            auto* init = static_cast<LMPluginMessageBlock*>(block);
            current()->hostEntry = init->hostEntry;
        }
        return kLMNoErr;
    }
    static OSStatus entry(LMFourCharCode message, void* block, void* refcon) {
        FakePlayPlugin* fake = current();
        auto* row = static_cast<FakePlayRow*>(refcon);
        auto* params = static_cast<LMPlayPluginParams*>(block);
        const std::string code = fourCC(message);
        // Logged before anything is answered, so refused messages are in the log too and the
        // copied block shows none of the answers written below.
        if (fake) {
            uint32_t flags = code == "play" && params->play.settings ? params->play.settings->flags : 0;
            fake->log.push_back(FakePlayMessage{row->index, code, *params, flags});
        }
        auto listed = row->statuses.find(code);
        const OSStatus status = listed == row->statuses.end() ? kLMNoErr : listed->second;
        if (code == "can " || code == "pcan") {
            const LMPlayPluginCanParams& can = params->can;
            bool kind = row->kinds.empty() || std::count(row->kinds.begin(), row->kinds.end(), can.kind);
            bool extension = row->extensions.empty() ||
                             std::count(row->extensions.begin(), row->extensions.end(), can.extensionCode);
            // The row's listed status counts only if the row takes the question. With passBits 3,
            // a question for bit 2 gets that status, and one for bit 4 gets kLMParamErr.
            return kind && extension && (row->passBits & can.passBit) ? status : kLMParamErr;
        }
        // A listed error stops here with the block untouched, so a failed 'play' uses up no
        // instance number.
        if (status != kLMNoErr) return status;
        if (code == "gtin") {
            params->trackInfo.capabilities = row->capabilities;
            // Called after the capabilities are set, so `fill` can override them.
            if (row->fill) row->fill(params->trackInfo);
        } else if (code == "play") {
            params->instance = fake ? fake->nextInstance++ : 1;
        } else if (code == "stop") {
            // The block receives the only strong reference that outlives this branch.
            auto result = std::make_shared<int>(int(params->instance));
            if (fake) fake->stopResults.push_back(result);
            *params->stop.result = result;
        } else if (code == "cdfp") {
            for (int i = 0; i < 16; ++i) params->fingerprint.bytes[i] = uint8_t(i + 1);
        } else if (code == "gdhr") {
            *params->reader.reader = row->reader;
        } else if (code == "boff") {
            // The offset is the time itself as a whole number, so time 1500 gives offset 1500.
            params->offset.offset = uint64_t(params->offset.time);
        } else if (code == "scom" && params->text.callback && params->text.callback->function && fake) {
            // The idle function is called from inside the message, so its answer is recorded
            // before the sender gets control back.
            fake->idleAnswers.push_back(LMCallbackProcInvoke(params->text.callback, LMFourCC("idle")));
        } else if (code == "ldtm") {
            params->loadTime.flag = row->loadTimeFlag;
            params->loadTime.time = row->loadTime;
        } else if (code == "geil") {
            params->extra.record = const_cast<LMPlayTypeInfo*>(row->typeInfo);
        }
        // Codes without a branch above succeed too, leaving the block as it came.
        return kLMNoErr;
    }
};

}  // namespace mctest
