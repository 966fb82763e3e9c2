#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"

// The metadata preview of an asset (or of one movie's trailers, shown by the first trailer);
// a current preview is reused. The requester's own row height stands.
class GXMetadataPreviewControlFactory final : public pf::Object,
                                              public GXControlFactory,
                                              public GXControlHeightFactory {
public:
    static pf::Ref<GXMetadataPreviewControlFactory> factory();

    // None for a datum that is neither an asset nor trailers.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;
    float heightForControlForData(const pf::Value&, GXControl*) override { return 0; }

private:
    ~GXMetadataPreviewControlFactory() override = default;
};
