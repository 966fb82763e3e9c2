#include "accounts/UPACTextEntryDelegate.h"

#include "platform/services/KRXMainThread.h"
#include "ui/textentry/GXTextFieldControl.h"

void UPACTextEntryDelegate::textDidEndEditing(GXTextFieldControl& field) {
    _text = field.stringValue();
    if (!_allowEmptyInput && _text.empty()) return;
    CompletionHandler handler = std::move(_completionHandler);
    _completionHandler = nullptr;
    if (!handler) return;
    // The step gets the text that ended its entry, even if the field ends again meanwhile.
    pf::Ref<UPACTextEntryDelegate> self(this);
    KRXPerformBlockOnMainThread([self, handler = std::move(handler), text = _text] {
        self->_text = text;
        handler(*self);
    });
}
