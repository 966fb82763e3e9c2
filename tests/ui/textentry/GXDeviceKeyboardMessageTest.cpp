/*
 * Checks how a keyboard message becomes a dictionary of strings, how that dictionary is recast as
 * a list, and how session IDs are vended. Most tests make a message, call its setters and read the
 * result back through dictionary(), which reflects the fields as they stand at that call. The
 * session ID counter is static and shared by all messages, so its test sets a known starting point
 * before each run of calls.
 */
#include "ui/textentry/GXDeviceKeyboardMessage.h"

#include <gtest/gtest.h>

namespace {

TEST(GXDeviceKeyboardMessage, NewMessageCarriesOnlyItsNumbers) {
    auto message = pf::make<GXDeviceKeyboardMessage>();
    EXPECT_FALSE(message->hasValidSessionID());
    const auto dictionary = message->dictionary();
    const auto& values = dictionary.dictionaryValue();
    // The size together with the loop below proves that exactly these eight keys are present, and
    // nothing else.
    EXPECT_EQ(values.size(), 8u);
    for (const char* key : {kKeybMsgKey_MessageType, kKeybMsgKey_KeyboardType, kKeybMsgKey_TextInputType,
                            kKeybMsgKey_SessionID, kKeybMsgKey_Version, kKeybMsgKey_MinCharacters,
                            kKeybMsgKey_MaxCharacters, kKeybMsgKey_SecureText}) {
        // ASSERT stops the test here if a key is missing, so at() is not called for an absent key.
        ASSERT_TRUE(values.count(key)) << key;
        EXPECT_EQ(values.at(key).stringValue(), "0") << key;
    }
    for (const char* key : {kKeybMsgKey_String, kKeybMsgKey_Title, kKeybMsgKey_SubText}) EXPECT_FALSE(values.count(key)) << key;
}

TEST(GXDeviceKeyboardMessage, FieldsBecomeDecimalStrings) {
    auto message = pf::make<GXDeviceKeyboardMessage>();
    message->setString("abc");
    message->setTitle("Search");
    message->setSubText("Name");
    // The value is 2^32 + 5, which would come out as "5" if the ID were cut to 32 bits.
    message->setSessionID(4294967296ull + 5);
    message->setMsgType(GXDeviceKeyboardMessage::kChallenge);
    message->setKeyboardType(-3);
    message->setTextInputType(1);
    message->setVersion(GXDeviceKeyboardMessage::kEditorVersion);
    message->setMinCharacters(4);
    // This is the largest unsigned 32-bit value; formatted as signed it would read "-1".
    message->setMaxCharacters(4294967295u);
    message->setSecureText(true);
    EXPECT_TRUE(message->hasValidSessionID());
    const auto values = message->dictionary();
    const std::pair<const char*, const char*> expected[] = {
        {kKeybMsgKey_String, "abc"},  // a challenge is no prompt: its string is the material itself
        {kKeybMsgKey_Title, "Search"},
        {kKeybMsgKey_SubText, "Name"},
        {kKeybMsgKey_MessageType, "4"},
        {kKeybMsgKey_KeyboardType, "-3"},
        {kKeybMsgKey_TextInputType, "1"},
        {kKeybMsgKey_SessionID, "4294967301"},
        {kKeybMsgKey_Version, "65536"},
        {kKeybMsgKey_MinCharacters, "4"},
        {kKeybMsgKey_MaxCharacters, "4294967295"},
        {kKeybMsgKey_SecureText, "1"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(values[key].stringValue(), value) << key;
}

// For a secure prompt or close message the string key stays in the dictionary with an empty value.
// The text itself is kept in the message: clearing the secure flag on the same object brings "pw"
// back.
TEST(GXDeviceKeyboardMessage, SecurePromptsNeverCarryTheirText) {
    for (int32_t type : {GXDeviceKeyboardMessage::kPrompt, GXDeviceKeyboardMessage::kClose}) {
        auto message = pf::make<GXDeviceKeyboardMessage>();
        message->setMsgType(type);
        message->setSecureText(true);
        message->setString("pw");
        EXPECT_EQ(message->dictionary()[kKeybMsgKey_String].stringValue(), "") << type;
        EXPECT_TRUE(message->dictionary().dictionaryValue().count(kKeybMsgKey_String)) << type;
        message->setSecureText(false);
        EXPECT_EQ(message->dictionary()[kKeybMsgKey_String].stringValue(), "pw") << type;
    }
}

// The integer under "b" is dropped, not converted, so one entry remains. A default Value that
// holds no dictionary gives an empty array.
TEST(GXDeviceKeyboardMessage, ListFormKeepsOnlyStrings) {
    const auto list = GXDeviceKeyboardMessage::dictionaryToDictionaryArray(
        pf::Value::dictionary({{"a", "1"}, {"b", 2}}));
    ASSERT_EQ(list.arrayValue().size(), 1u);
    EXPECT_EQ(list.arrayValue()[0], pf::Value::dictionary({{"name", "a"}, {"value", "1"}, {"attributes", ""}}));
    EXPECT_TRUE(GXDeviceKeyboardMessage::dictionaryToDictionaryArray(pf::Value()).arrayValue().empty());
}

TEST(GXDeviceKeyboardMessage, SessionIDsCountUpAndWrapWithinSigned32Bits) {
    GXDeviceKeyboardMessage::setLastSessionIDForTesting(1);
    EXPECT_EQ(GXDeviceKeyboardMessage::vendNewSessionID(), 2u);
    EXPECT_EQ(GXDeviceKeyboardMessage::vendNewSessionID(), 3u);
    // The next ID is one above the value set here. After 2147483647 the count goes back to 1 and
    // skips 0, the number a new message carries while hasValidSessionID() is false.
    GXDeviceKeyboardMessage::setLastSessionIDForTesting(2147483646);
    EXPECT_EQ(GXDeviceKeyboardMessage::vendNewSessionID(), 2147483647u);
    EXPECT_EQ(GXDeviceKeyboardMessage::vendNewSessionID(), 1u);
    EXPECT_EQ(GXDeviceKeyboardMessage::vendNewSessionID(), 2u);
}

}  // namespace
