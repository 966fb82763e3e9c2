#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>

namespace pf {
class Error;
}

// An alert: a type (the look), a title and one or two lines of text.
class GXAlertControl final : public GXControl {
public:
    GXAlertControl(int64_t type, std::string title, std::string primaryText,
                   std::string secondaryText);
    // An empty title or secondary text shows none.
    static pf::Ref<GXAlertControl> alertOfTypeTitledPrimaryTextSecondaryText(
        int64_t type, std::string title, std::string primaryText, std::string secondaryText);
    // The error's description, with its failure reason and recovery suggestion below.
    static pf::Ref<GXAlertControl> alertForError(const pf::Error& error);

    int64_t type() const { return _type; }
    const std::string& title() const { return _title; }
    const std::string& primaryText() const { return _primaryText; }
    const std::string& secondaryText() const { return _secondaryText; }

private:
    ~GXAlertControl() override = default;

    int64_t _type;
    std::string _title;
    std::string _primaryText;
    std::string _secondaryText;
};
