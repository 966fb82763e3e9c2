#pragma once

#include "ui/core/accessibility/GXSayline.h"

#include <string>
#include <vector>

// A screen reader that records what it would speak, the initial texts it is told of fields and the
// events it is offered.
class RecordingSayline final : public GXSayline {
public:
    std::vector<std::string> spoken;
    std::vector<std::string> initialTexts;
    // The remote's events it takes for itself, counted.
    bool takesEvents = false;
    int eventsOffered = 0;

    void setInitialTextForControl(const std::string& text, GXControl*) override { initialTexts.push_back(text); }
    bool handleEventAction(GXEvent&) override {
        ++eventsOffered;
        return takesEvents;
    }

protected:
    void speak(const std::string& text) override { spoken.push_back(text); }
};
