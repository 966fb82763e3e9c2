#pragma once

#include "vaz/app/zud/DzObject.h"

namespace duzuraz::zud {

// The object "storage": one persistent text slot, "data", that the facade keeps across runs.
class StorageBridge final : public DzObject {
public:
    explicit StorageBridge(DzObject* parent);

    bool getProperty(int index, Variant* value) const override;
    bool setProperty(int index, const Variant& value) override;
};

}  // namespace duzuraz::zud
