#include "platform/speech/SpeechText.h"

#include "platform/base/Strings.h"

#include <algorithm>

namespace pf {

namespace {

constexpr char kEscape = '\x1B';
constexpr std::string_view kPauseCommand = "\\pause=";

// The milliseconds of a well-formed pause command at `at` (which holds ESC), and its length.
bool readPause(std::string_view text, size_t at, int* milliseconds, size_t* length) {
    size_t position = at + 1;
    if (text.compare(position, kPauseCommand.size(), kPauseCommand) != 0) return false;
    position += kPauseCommand.size();
    size_t digitsStart = position;
    int value = 0;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9' &&
           position - digitsStart < 5) {
        value = value * 10 + (text[position] - '0');
        ++position;
    }
    size_t digits = position - digitsStart;
    if (digits == 0 || position >= text.size() || text[position] != '\\') return false;
    *milliseconds = std::min(value, SpeechText::kLongestPauseMilliseconds);
    *length = position + 1 - at;
    return true;
}

// How much of an escape sequence that is not a pause is dropped: the ESC, and when a backslash
// command follows, the command through its closing backslash.
size_t droppedEscapeLength(std::string_view text, size_t at) {
    if (at + 1 >= text.size() || text[at + 1] != '\\') return 1;
    size_t close = text.find('\\', at + 2);
    return close == std::string_view::npos ? 2 : close + 1 - at;
}

bool isDroppedControl(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n';
}

}  // namespace

SpeechText SpeechText::fromCommandText(std::string_view input) {
    std::string repaired = repairUTF8(input);
    std::string_view text = repaired;
    SpeechText result;
    std::string current;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == kEscape) {
            int milliseconds = 0;
            size_t length = 0;
            if (readPause(text, i, &milliseconds, &length)) {
                result._pieces.push_back({std::move(current), milliseconds});
                current.clear();
                i += length;
            } else {
                i += droppedEscapeLength(text, i);
            }
            continue;
        }
        if (!isDroppedControl(c)) current.push_back(c);
        ++i;
    }
    result._pieces.push_back({std::move(current), 0});
    return result;
}

std::string SpeechText::spokenText() const {
    std::string text;
    for (const Piece& piece : _pieces) text += piece.text;
    return text;
}

std::vector<int> SpeechText::pauses() const {
    std::vector<int> pauses;
    // Every piece but the last ends in a pause.
    for (size_t i = 0; i + 1 < _pieces.size(); ++i) pauses.push_back(_pieces[i].pauseMilliseconds);
    return pauses;
}

int SpeechText::totalPauseMilliseconds() const {
    int total = 0;
    for (const Piece& piece : _pieces) total += piece.pauseMilliseconds;
    return total;
}

std::string SpeechText::markup() const {
    std::string out = "<speak>";
    for (const Piece& piece : _pieces) {
        for (char c : piece.text) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out.push_back(c);
            }
        }
        if (&piece != &_pieces.back())
            out += "<break time=\"" + std::to_string(piece.pauseMilliseconds) + "ms\"/>";
    }
    out += "</speak>";
    return out;
}

}  // namespace pf
