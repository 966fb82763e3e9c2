// What a paired remote app types, from the box's sharing server on 127.0.0.1 through the media
// core's message callback to the focused text entry: the server hands every prompt entry on as
// the text it came as.

#include "tests/sharing/RunningBox.h"
#include "tests/ui/textentry/TextEntryFixture.h"
#include "ui/textentry/GXDeviceKeyboardMessage.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using shtest::RunningBox;

const std::vector<std::string> kRemote = {"Viewer-Only-Client: 1"};

// One {code, length, text} entry of a prompt answer, big-endian.
std::string entry(uint32_t code, const std::string& text) {
    std::string out;
    for (uint32_t word : {code, uint32_t(text.size())})
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((word >> shift) & 0xFF));
    return out + text;
}

class RemoteTyping : public textentrytest::TextEntryTest {
protected:
    // Answers the prompt of `session` as the app does: a POST of its entries under its login.
    void type(RunningBox& box, uint32_t login, const char* event, const std::string& session, const std::string& text) {
        const std::string body = entry(kGXRemotePromptEventCode, event) + entry(kGXRemotePromptSessionCode, session) +
                                 entry(kGXRemotePromptTextCode, text);
        const std::string bodyFile = box.root.pathFor("answer" + std::to_string(++_answers));
        std::ofstream(bodyFile, std::ios::binary) << body;
        RunningBox::Child curl({"curl", "-s", "-o", "/dev/null", "-H", kRemote[0], "--data-binary", "@" + bodyFile,
                                box.url("/ctrl-int/1/controlpromptentry?prompt-id=1&session-id=" + std::to_string(login))},
                               bodyFile + ".out");
        EXPECT_EQ(curl.wait(), 0);
    }

private:
    int _answers = 0;
};

TEST_F(RemoteTyping, TextAPairedRemoteTypesReachesTheFocusedTextEntry) {
    if (!shtest::inFreshProcess()) return;
    shtest::PairedRemotes paired;
    RunningBox box(1);
    // The editor reads its layouts from the program's bundle, not the media core's.
    pf::Bundle::setMainBundlePath(bundle().string());
    const std::string decoded = box.decode(box.get("/login?pairing-guid=0x0123456789ABCDEF", false, kRemote).body);
    const size_t at = decoded.find("mlid=");
    ASSERT_NE(at, std::string::npos) << decoded;
    const uint32_t login = uint32_t(std::stoul(decoded.substr(at + 5)));

    GXDeviceKeyboardMessage::setLastSessionIDForTesting(1);
    textentrytest::RemoteMessages messages;
    auto& control = show(GXTextEntryControl::initWithTextEntryStyle(2), {40, 40}, false);
    ui().advance(0.02);
    ASSERT_EQ(control.deviceKeyboardMessage()->sessionID(), 2u);

    type(box, login, kGXRemotePromptEventUpdate, "2", "jazz");
    EXPECT_TRUE(RunningBox::pumpUntil([&] { return text() == "jazz"; })) << text();
    // An answer to another prompt is not this field's.
    type(box, login, kGXRemotePromptEventUpdate, "3", "rock");
    type(box, login, kGXRemotePromptEventDone, "2", "jazz piano");
    EXPECT_TRUE(RunningBox::pumpUntil([&] { return text() == "jazz piano"; })) << text();
    ASSERT_FALSE(messages.sent.empty());
    EXPECT_EQ(messages.sent.back()[kKeybMsgKey_MessageType].stringValue(), "2") << "the prompt is closed";
}

TEST(RemotePromptSession, AnAnswerNamesItsSessionAsTextOrAsANumber) {
    struct Case {
        pf::Value id;
        std::optional<uint64_t> session;
    };
    const Case cases[] = {
        {pf::Value("2"), 2u},
        {pf::Value("2147483647"), 2147483647u},
        {pf::Value(int64_t(7)), 7u},
        {pf::Value(int64_t(-1)), 4294967295u},  // the same word read signed
        {pf::Value("-1"), 4294967295u},
        {pf::Value("4294967295"), 4294967295u},
        {pf::Value("4294967296"), std::nullopt},
        {pf::Value(""), std::nullopt},
        {pf::Value("2 "), std::nullopt},
        {pf::Value("0x2"), std::nullopt},
        {pf::Value("two"), std::nullopt},
        {pf::Value(), std::nullopt},
    };
    for (const Case& c : cases) {
        pf::Value answer = pf::Value::dictionary();
        if (!c.id.isNull()) answer.setObjectForKey(c.id, std::to_string(kGXRemotePromptSessionCode));
        EXPECT_EQ(GXDeviceKeyboardMessage::sessionIDOfAnswer(answer), c.session) << c.id.description();
    }
}

}  // namespace
