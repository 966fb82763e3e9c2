#pragma once

#include "platform/base/Object.h"
#include "ui/textentry/GXTextField.h"

#include <functional>
#include <string>

// Hands the text of a sign-in step's field to the step once its entry ends: at most once, on the
// main thread, and (unless empty input is allowed) only for a text that is not empty.
class UPACTextEntryDelegate final : public pf::Object, public GXTextFieldDelegate {
public:
    using CompletionHandler = std::function<void(UPACTextEntryDelegate& delegate)>;

    UPACTextEntryDelegate() = default;

    // Left empty on the box: the code is read once editing ends, so a keystroke asks nothing.
    void textDidChange(GXTextFieldControl& field) override { (void)field; }
    void textDidEndEditing(GXTextFieldControl& field) override;

    bool allowEmptyInput() const { return _allowEmptyInput; }
    void setAllowEmptyInput(bool allow) { _allowEmptyInput = allow; }
    void setCompletionHandler(CompletionHandler handler) { _completionHandler = std::move(handler); }
    const std::string& text() const { return _text; }
    void setText(std::string text) { _text = std::move(text); }

private:
    ~UPACTextEntryDelegate() override = default;

    bool _allowEmptyInput = true;
    CompletionHandler _completionHandler;
    std::string _text;
};
