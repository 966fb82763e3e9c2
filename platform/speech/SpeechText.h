#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pf {

// A text as the speech layer receives it, read into what is spoken and where it pauses.
//
// Callers mark pauses with the embedded command ESC "\pause=" milliseconds "\" (1 to 5 digits,
// at most 10,000 ms). Everything else that could steer an engine is taken out: any other ESC
// with the backslash command it starts, and the C0 controls but tab and line feed; ill-formed
// UTF-8 becomes U+FFFD. Outside text therefore reaches the engine as words and pauses only.
class SpeechText {
public:
    static constexpr int kLongestPauseMilliseconds = 10000;

    struct Piece {
        std::string text;      // spoken before the pause
        int pauseMilliseconds; // 0 for the last piece
    };

    SpeechText() = default;
    static SpeechText fromCommandText(std::string_view text);

    const std::vector<Piece>& pieces() const { return _pieces; }
    // The words without the pause commands.
    std::string spokenText() const;
    std::vector<int> pauses() const;
    int totalPauseMilliseconds() const;
    // The text as speech markup: <speak>…</speak>, each pause a <break time="Nms"/>, the rest
    // XML-escaped so that no markup of the caller's survives.
    std::string markup() const;

private:
    std::vector<Piece> _pieces;
};

}  // namespace pf
