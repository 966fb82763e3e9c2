#pragma once

#include <cstdint>

// Content of a dialog that may be closed without the user: when another activity takes over the
// screen, or when the top screen asks that such dialogs be suppressed.
class KRXAutoDismissable {
public:
    // Whether the content may close itself, and the result it reports when it does.
    virtual void setAllowAutoDismissWithResult(bool allow, int64_t result) = 0;
    // Closes the content when it agrees; answers whether it did.
    virtual bool autoDismiss() = 0;

protected:
    ~KRXAutoDismissable() = default;
};
