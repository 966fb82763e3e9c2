/*
 * Checks the runtime helpers for event delivery, tokenizing, interface listing, address parsing
 * and compression. The dispatcher's subscriptions are reached through static calls and outlive a
 * test, so each dispatcher test ends by withdrawing its stack-allocated listeners. The compressor
 * tests go from round trips in memory to reading the output with the system's gzip, then to
 * truncated and oversized input. Tests that need files place them under a TestRoot.
 */
#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Utilities/EventDispatcher.h"
#include "vaz/vurozu-core/src/Utilities/NetworkType.h"
#include "vaz/vurozu-core/src/Utilities/SocketManager.h"
#include "vaz/vurozu-core/src/Utilities/StringCompressor.h"
#include "vaz/vurozu-core/src/Utilities/StringTokenizer.h"

#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace duzuraz;
using namespace duzuraz::util;

namespace {

// The event is stored before the hook runs, so a hook that changes subscriptions cannot lose the
// delivery that triggered it.
struct Recorder : EventDispatcher::Listener {
    void receive(EventDispatcher::Event event) override {
        received.push_back(event);
        if (onReceive) onReceive();
    }
    std::vector<EventDispatcher::Event> received;
    std::function<void()> onReceive;
};

// Returns what the command writes to standard output. A failed popen and a silent command both
// give an empty string, and the exit status is dropped, so callers have to compare the text.
std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

}  // namespace

TEST(EventDispatcher, DeliversOncePerListenerInSubscriptionOrder) {
    Recorder first, second;
    EventDispatcher::listen(&first, EventDispatcher::Registered);
    // The repeated subscription must neither cause a second delivery nor need a second ignore()
    // later.
    EventDispatcher::listen(&first, EventDispatcher::Registered);
    EventDispatcher::listen(&second, {EventDispatcher::Registered, EventDispatcher::Deregistered});
    std::vector<Recorder*> order;
    first.onReceive = [&] { order.push_back(&first); };
    second.onReceive = [&] { order.push_back(&second); };

    EventDispatcher::publish(EventDispatcher::Registered);
    EXPECT_EQ(order, (std::vector<Recorder*>{&first, &second}));

    // After both listeners leave, two more publications must reach nobody, so each count stays at
    // the 1 from the first publish.
    EventDispatcher::ignore(&first, EventDispatcher::Registered);
    EventDispatcher::ignore(&second, {EventDispatcher::Registered, EventDispatcher::Deregistered});
    EventDispatcher::publish(EventDispatcher::Registered);
    EventDispatcher::publish(EventDispatcher::Deregistered);
    EXPECT_EQ(first.received.size(), 1u);
    EXPECT_EQ(second.received.size(), 1u);
}

TEST(EventDispatcher, ListenersMayChangeTheListWhilePublishing) {
    Recorder late, remover;
    // Runs inside publish(): it adds one listener and removes the one being called, which would
    // break a plain walk over the live list.
    remover.onReceive = [&] {
        EventDispatcher::listen(&late, EventDispatcher::Deregistered);
        EventDispatcher::ignore(&remover, EventDispatcher::Deregistered);
    };
    EventDispatcher::listen(&remover, EventDispatcher::Deregistered);
    EventDispatcher::publish(EventDispatcher::Deregistered);
    EXPECT_TRUE(late.received.empty());  // joined after the publication began
    EventDispatcher::publish(EventDispatcher::Deregistered);
    EXPECT_EQ(late.received.size(), 1u);
    EXPECT_EQ(remover.received.size(), 1u);
    // The listener lives on this stack frame, so it must leave the static list before the test
    // returns.
    EventDispatcher::ignore(&late, EventDispatcher::Deregistered);
}

TEST(StringTokenizer, SkipsEmptyTokensAndAppends) {
    std::vector<std::string> tokens{"x"};
    // Leading, doubled and trailing separators yield no empty tokens, and "x" survives because
    // results are appended.
    StringTokenizer::tokenize("::a::b:", tokens, ":");
    EXPECT_EQ(tokens, (std::vector<std::string>{"x", "a", "b"}));
    tokens.clear();
    StringTokenizer::tokenize("", tokens, ":");
    EXPECT_TRUE(tokens.empty());
    StringTokenizer::tokenize("abc", tokens, ":");
    EXPECT_EQ(tokens, (std::vector<std::string>{"abc"}));
}

TEST(NetworkType, TrimsAndMarksWirelessInterfaces) {
    std::string text = "\t eth0 ";
    NetworkType::TrimSpaces(text);
    EXPECT_EQ(text, "eth0");
    text = " \t ";
    NetworkType::TrimSpaces(text);
    EXPECT_EQ(text, "");

    vtest::TestRoot root;
    NetworkType network;
    // With no wireless file to read, every interface has to come out as wired.
    network.setWirelessPath(root.pathFor("missing"));
    const auto wired = network.constructInterfaceMap();
    ASSERT_TRUE(wired.count("lo"));
    EXPECT_EQ(wired.at("lo").address, "127.0.0.1");
    for (const auto& [name, info] : wired) EXPECT_EQ(info.type, "wired") << name;

    // Two heading lines come first, then the interface name up to the colon. The temporary stream
    // closes at the end of the statement, so the text is on disk before it is read.
    std::ofstream(root.pathFor("wireless")) << "Inter-| sta-|\n face | tus |\n   lo: 0000 \n";
    network.setWirelessPath(root.pathFor("wireless"));
    const auto marked = network.constructInterfaceMap();
    EXPECT_EQ(marked.at("lo").type, "wifi");
    EXPECT_EQ(marked.at("lo").address, "127.0.0.1");
}

TEST(SocketManager, ConvertsDottedAddresses) {
    // The first octet lands in the highest byte: 192, 168, 1, 2 become C0, A8, 01, 02.
    EXPECT_EQ(SocketManager::stringToIp("192.168.1.2"), 0xC0A80102u);
    EXPECT_EQ(SocketManager::stringToIp("10.0.0.1"), 0x0A000001u);
    EXPECT_EQ(SocketManager::stringToIp(""), 0u);
    // An octet above 255 gives 0, the same result as empty text.
    EXPECT_EQ(SocketManager::stringToIp("300.1.1.1"), 0u);
}

TEST(StringCompressor, RoundTripsInEveryFraming) {
    std::string binary;
    // Narrowing keeps the low eight bits. As 7 and 256 share no factor, every byte value, zero
    // included, appears within each 256 steps.
    for (int i = 0; i < 3000; ++i) binary += static_cast<char>(i * 7);
    for (const std::string& input : {std::string(), std::string("hello hello hello"), binary}) {
        std::string deflated, b64, back;
        ASSERT_EQ(StringCompressor::deflate(deflated, input), DZErr_OK);
        ASSERT_EQ(StringCompressor::inflateB64(back, DURAdiroz::Base64::encode(deflated)), DZErr_OK);
        EXPECT_EQ(back, input);
        ASSERT_EQ(StringCompressor::deflateB64(b64, input), DZErr_OK);
        // For non-empty input, back still holds the previous result, so equality also proves that
        // inflating replaces the output instead of appending.
        ASSERT_EQ(StringCompressor::inflateB64(back, b64), DZErr_OK);
        EXPECT_EQ(back, input);
    }
}

TEST(StringCompressor, GzipIsReadableByGzipAndTruncationFails) {
    const std::string text = "The quick brown fox jumps over the lazy dog\n";
    std::string gz;
    ASSERT_EQ(StringCompressor::deflateGzip(gz, text), DZErr_OK);
    ASSERT_GE(gz.size(), 2u);
    // 1F 8B are the two bytes that open every gzip stream.
    EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8B);

    vtest::TestRoot root;
    const std::string path = root.pathFor("text.gz");
    std::ofstream(path, std::ios::binary) << gz;
    EXPECT_EQ(commandOutput("gzip -dc '" + path + "'"), text);

    std::string back;
    ASSERT_EQ(StringCompressor::inflateGzip(back, gz), DZErr_OK);
    EXPECT_EQ(back, text);
    // Half a stream must be an error, not a shorter text reported as success.
    EXPECT_EQ(StringCompressor::inflateGzip(back, gz.substr(0, gz.size() / 2)), DZErr_Bad);
}

TEST(StringCompressor, RefusesToInflatePastTheCap) {
    // One byte over the cap is the smallest size that must be refused.
    const std::string huge(StringCompressor::kMaxInflatedSize + 1, 'a');
    std::string deflated, back;
    ASSERT_EQ(StringCompressor::deflate(deflated, huge), DZErr_OK);
    // A run of one letter packs tightly, so the refusal below is due to the inflated size and not
    // to a large input.
    EXPECT_LT(deflated.size(), 100000u);
    EXPECT_EQ(StringCompressor::inflate(back, deflated, false), DZErr_Bad);
}
