#pragma once

#include "channels/script/KRXJSView.h"

// A script `TextView`: a text control.
class KRXJSTextView final : public KRXJSView {
public:
    KRXJSTextView() = default;

protected:
    pf::Ref<GXControl> makeControl() override;

private:
    ~KRXJSTextView() override = default;
};
