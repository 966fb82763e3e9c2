#include "ui/lists/GXControlFactory.h"

#include "ui/core/controls/GXControl.h"

pf::Ref<GXControl> GXControlFactory::controlForData(const pf::Value&, GXControl*, GXControl*) {
    return nullptr;
}
