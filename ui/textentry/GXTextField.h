#pragma once

#include "ui/core/controls/GXResponder.h"

#include <optional>
#include <string>

class GXTextFieldControl;

// A control that holds a text the user types.
class GXTextField : public GXResponder {
public:
    virtual std::string stringValue() const = 0;
    virtual void setString(const std::string& string) = 0;

protected:
    ~GXTextField() = default;
};

// Told when a field's text changed and when its entry ended.
class GXTextFieldDelegate {
public:
    virtual void textDidChange(GXTextFieldControl& field) { (void)field; }
    virtual void textDidEndEditing(GXTextFieldControl& field) { (void)field; }

protected:
    ~GXTextFieldDelegate() = default;
};

// May drop characters typed on a hardware keyboard; nullopt when it does not answer.
class GXTextFieldCharacterInputDelegate {
public:
    virtual std::optional<bool> _shouldIgnoreKeyForTextField(const std::string& key, GXTextFieldControl& field) {
        (void)key;
        (void)field;
        return std::nullopt;
    }

protected:
    ~GXTextFieldCharacterInputDelegate() = default;
};
