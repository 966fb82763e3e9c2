#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// The answer dictionary of a remote app (object of GXRemotePromptReceivedNotification) is keyed by
// these DMAP codes, given as numbers.
inline constexpr uint32_t kGXRemotePromptSessionCode = 0x636D6363;  // 'cmcc': the session id
inline constexpr uint32_t kGXRemotePromptTextCode = 0x636D7465;     // 'cmte': the typed text
inline constexpr uint32_t kGXRemotePromptEventCode = 0x636D6265;    // 'cmbe': the event name
inline constexpr const char* kGXRemotePromptEventUpdate = "PromptUpdate";
inline constexpr const char* kGXRemotePromptEventDone = "PromptDone";
inline constexpr const char* kGXRemotePromptEventResendRequest = "PromptResendReq";

inline constexpr const char* kKeybMsgKey_String = "kKeybMsgKey_String";
inline constexpr const char* kKeybMsgKey_Title = "kKeybMsgKey_Title";
inline constexpr const char* kKeybMsgKey_SubText = "kKeybMsgKey_SubText";
inline constexpr const char* kKeybMsgKey_MessageType = "kKeybMsgKey_MessageType";
inline constexpr const char* kKeybMsgKey_KeyboardType = "kKeybMsgKey_KeyboardType";
inline constexpr const char* kKeybMsgKey_TextInputType = "kKeybMsgKey_TextInputType";
inline constexpr const char* kKeybMsgKey_SessionID = "kKeybMsgKey_SessionID";
inline constexpr const char* kKeybMsgKey_Version = "kKeybMsgKey_Version";
inline constexpr const char* kKeybMsgKey_MinCharacters = "kKeybMsgKey_MinCharacters";
inline constexpr const char* kKeybMsgKey_MaxCharacters = "kKeybMsgKey_MaxCharacters";
inline constexpr const char* kKeybMsgKey_SecureText = "kKeybMsgKey_SecureText";

// One message of a remote-keyboard session (or of a network remote's security set-up), turned
// into the string dictionary the remote-control servers carry to the companion app. An editor
// keeps one and rewrites its fields before each send. Main thread.
class GXDeviceKeyboardMessage final : public pf::Object {
public:
    enum MessageType : int32_t { kPrompt = 0, kClose = 2, kCertificate = 3, kChallenge = 4, kReceiverSetUp = 5 };
    static constexpr uint32_t kEditorVersion = 0x10000;

    // A process-wide counter: 2 for the first session of a run, one more at each call. Kept
    // within 1 to 2147483647 so that the app's signed and unsigned readings of the echoed
    // 32-bit id agree; after the largest comes 1. Any thread.
    static uint32_t vendNewSessionID();
    // The next vend answers value + 1 (tests start a run with 1).
    static void setLastSessionIDForTesting(uint32_t value);

    // One {"name", "value", "attributes": ""} entry per string value, in key order; other values
    // are left out.
    static pf::Value dictionaryToDictionaryArray(const pf::Value& dictionary);
    // The session a remote app's answer names under 'cmcc': the 32-bit id the editor sent, which
    // the sharing server hands on as decimal text like every prompt entry (a number is taken
    // too). The app may echo the word signed or unsigned; nullopt for anything else.
    static std::optional<uint64_t> sessionIDOfAnswer(const pf::Value& answer);

    pf::Value dictionary() const;
    bool hasValidSessionID() const { return _sessionID != 0; }

    const std::string& string() const { return _string; }
    void setString(std::string value) { _string = std::move(value); }
    const std::string& title() const { return _title; }
    void setTitle(std::string value) { _title = std::move(value); }
    const std::string& subText() const { return _subText; }
    void setSubText(std::string value) { _subText = std::move(value); }
    uint64_t sessionID() const { return _sessionID; }
    void setSessionID(uint64_t value) { _sessionID = value; }
    int32_t msgType() const { return _msgType; }
    void setMsgType(int32_t value) { _msgType = value; }
    int32_t keyboardType() const { return _keyboardType; }
    void setKeyboardType(int32_t value) { _keyboardType = value; }
    int32_t textInputType() const { return _textInputType; }
    void setTextInputType(int32_t value) { _textInputType = value; }
    bool secureText() const { return _secureText; }
    void setSecureText(bool value) { _secureText = value; }
    uint32_t version() const { return _version; }
    void setVersion(uint32_t value) { _version = value; }
    uint32_t minCharacters() const { return _minCharacters; }
    void setMinCharacters(uint32_t value) { _minCharacters = value; }
    uint32_t maxCharacters() const { return _maxCharacters; }
    void setMaxCharacters(uint32_t value) { _maxCharacters = value; }

private:
    std::string _string;
    std::string _title;
    std::string _subText;
    uint64_t _sessionID = 0;
    int32_t _msgType = 0;
    int32_t _keyboardType = 0;
    int32_t _textInputType = 0;
    bool _secureText = false;
    uint32_t _version = 0;
    uint32_t _minCharacters = 0;
    uint32_t _maxCharacters = 0;
};
