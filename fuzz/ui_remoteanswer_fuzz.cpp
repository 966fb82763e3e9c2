// The session a remote app's prompt answer names, as the sharing server hands it on (any text):
// an answer is taken only for a 32-bit word written in decimal, and the same word read signed or
// unsigned names the same session.
#include "platform/base/Check.h"
#include "ui/textentry/GXDeviceKeyboardMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string key = std::to_string(kGXRemotePromptSessionCode);
    std::optional<uint64_t> session =
        GXDeviceKeyboardMessage::sessionIDOfAnswer(pf::Value::dictionary({{key, pf::Value(text)}}));
    if (!session) return 0;
    PF_CHECK(*session <= UINT32_MAX);
    PF_CHECK(!text.empty() && text.find_first_not_of("-0123456789") == std::string::npos);
    // The number the text stands for names the same session.
    const int64_t number = std::stoll(text);
    PF_CHECK(GXDeviceKeyboardMessage::sessionIDOfAnswer(pf::Value::dictionary({{key, pf::Value(number)}})) == session);
    return 0;
}
