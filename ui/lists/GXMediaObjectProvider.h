#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXProvider.h"

#include <optional>
#include <string>

// A fixed array of media objects with a factory chosen by its owner. Its setters post nothing:
// the owner reloads its list after changing them.
class GXMediaObjectProvider final : public pf::Object, public GXProvider {
public:
    static pf::Ref<GXMediaObjectProvider> providerWithMediaObjectsControlFactory(pf::Value objects,
                                                                                 pf::IRef<GXControlFactory> factory);
    GXMediaObjectProvider() = default;

    const pf::Value& mediaObjects() const { return _mediaObjects; }
    void setMediaObjects(pf::Value objects) { _mediaObjects = std::move(objects); }
    void setControlFactory(pf::IRef<GXControlFactory> factory) { _controlFactory = std::move(factory); }
    const std::optional<std::string>& name() const { return _name; }
    void setName(std::optional<std::string> name) { _name = std::move(name); }
    int32_t controlCount() const { return dataCount(); }

    int32_t dataCount() const override { return int32_t(_mediaObjects.count()); }
    pf::Value dataAtIndex(int32_t index) const override;
    // The object's media object identity; none for anything that is not a media object.
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;
    std::optional<std::string> identifier() const override { return _name; }

private:
    ~GXMediaObjectProvider() override;

    pf::IRef<GXControlFactory> _controlFactory;
    pf::Value _mediaObjects = pf::Value::array();
    std::optional<std::string> _name;
};
