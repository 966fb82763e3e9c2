#pragma once

#include "ui/core/controls/GXControl.h"

// A content control framed by a soft drop shadow of eight stretched pieces (corners and edges)
// that overlap the content a little and reach beyond it.
class GXDropShadowControl : public GXControl {
public:
    static constexpr int32_t kShadowStyleNone = 0;
    static constexpr int32_t kShadowStylePlain = 1;
    static constexpr int32_t kShadowStyleGray = 2;

    GXDropShadowControl();

    GXControl* content() const { return _content.get(); }
    void setContent(pf::Ref<GXControl> content);
    int32_t shadowStyle() const { return _shadowStyle; }
    void setShadowStyle(int32_t style);
    float shadowSizeFactor() const { return _sizeFactor; }
    void setShadowSizeFactor(float factor);

    void layoutSubcontrols() override;

protected:
    ~GXDropShadowControl() override;

private:
    void _updateImages();

    pf::Ref<GXControl> _content;
    int32_t _shadowStyle = -1;
    float _sizeFactor = 0.05f;
};
