#pragma once

#include "ui/accessibility/GXSayline.h"

#include <string>
#include <vector>

// A screen reader that records what it would speak and the initial texts it is told of fields.
class RecordingSayline final : public GXSayline {
public:
    std::vector<std::string> spoken;
    std::vector<std::string> initialTexts;

    void setInitialTextForControl(const std::string& text, GXControl*) override { initialTexts.push_back(text); }

protected:
    void speak(const std::string& text) override { spoken.push_back(text); }
};
