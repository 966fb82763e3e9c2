// Subtitle cues from any bytes: taking a cue's markup away never crashes, never makes the text
// longer, leaves text without markup characters as it is, and leaves plain cues untouched.
#include "platform/base/Check.h"
#include "platform/media/CaptionDrawing.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string plain = pf::plainCaptionText(text, true);
    PF_CHECK(plain.size() <= text.size());
    if (text.find_first_of("<&") == std::string::npos) PF_CHECK(plain == text);
    PF_CHECK(pf::plainCaptionText(text, false) == text);
    return 0;
}
