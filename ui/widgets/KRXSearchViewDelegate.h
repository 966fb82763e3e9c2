#pragma once

#include <cstdint>

class KRXSearchView;

// Told when the focus of a search view moved between its editor (0) and its list (1).
class KRXSearchViewDelegate {
public:
    virtual void searchViewFocusDidChangeToControl(KRXSearchView& view, int32_t control) {
        (void)view;
        (void)control;
    }

protected:
    ~KRXSearchViewDelegate() = default;
};
