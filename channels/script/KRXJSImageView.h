#pragma once

#include "channels/script/KRXJSView.h"

// A script `ImageView`: its control loads its picture when it is active, so a view built off
// screen fetches nothing until it is shown.
class KRXJSImageView final : public KRXJSView {
public:
    KRXJSImageView() = default;

protected:
    pf::Ref<GXControl> makeControl() override;

private:
    ~KRXJSImageView() override = default;
};
