// Texts handed to the speech layer: reading pause commands never crashes, every pause is within
// its bound, and the markup carries no element or command but the breaks it made itself.
#include "platform/base/Check.h"
#include "platform/base/Strings.h"
#include "platform/speech/SpeechText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    pf::SpeechText text = pf::SpeechText::fromCommandText(input);
    for (int pause : text.pauses()) PF_CHECK(pause >= 0 && pause <= pf::SpeechText::kLongestPauseMilliseconds);
    std::string spoken = text.spokenText();
    PF_CHECK(pf::isValidUTF8(spoken));
    for (char c : spoken) PF_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n');
    std::string markup = text.markup();
    PF_CHECK(pf::isValidUTF8(markup));
    // Without its own breaks, the markup holds exactly one element: <speak>.
    std::string rest = markup;
    for (int pause : text.pauses())
        rest = pf::replaceAll(rest, "<break time=\"" + std::to_string(pause) + "ms\"/>", "");
    size_t elements = 0;
    for (char c : rest) elements += c == '<' ? 1 : 0;
    PF_CHECK(elements == 2);
    return 0;
}
