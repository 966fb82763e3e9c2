#pragma once

#include "platform/base/Value.h"
#include "ui/core/foundation/GXSingleton.h"
#include "ui/lists/GXMenuItemLayerPopulator.h"

#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

// Makes a menu row, its height and its title for any datum, through the first registered
// populator that takes it (the highest match order first; equal orders keep the order of
// registration). Requests run on the main thread and never nest: each populator is one shared
// instance holding the datum of the request it serves.
class GXMenuItemLayerFactory final : public GXSingleton<GXMenuItemLayerFactory> {
public:
    explicit GXMenuItemLayerFactory(SingletonKey);

    // Registers the populator class once; a class already there is left as it is.
    template <typename P>
    void registerPopulator() {
        registerEntry(Entry{std::type_index(typeid(P)), &P::canHandleObject, pf::make<P>()});
    }
    // The factory lives for the process: a test that registers a populator of its own takes it
    // out again, so that later tests' rows are not made by it.
    template <typename P>
    void unregisterPopulatorForTesting() {
        unregisterType(std::type_index(typeid(P)));
    }
    std::vector<pf::Ref<GXBaseMenuItemLayerPopulator>> populators() const;

    pf::Ref<GXMenuItem> menuItemForObjectDelegate(const pf::Value& object, GXMenuItemLayerPopulatorDelegate* delegate);
    float menuItemHeightForObjectDelegate(const pf::Value& object, GXMenuItemLayerPopulatorDelegate* delegate);
    std::optional<std::string> titleForObjectDelegate(const pf::Value& object, GXMenuItemLayerPopulatorDelegate* delegate);
    pf::Ref<GXMenuItem> menuItemForObject(const pf::Value& object) { return menuItemForObjectDelegate(object, nullptr); }
    float menuItemHeightForObject(const pf::Value& object) { return menuItemHeightForObjectDelegate(object, nullptr); }
    std::optional<std::string> titleForObject(const pf::Value& object) { return titleForObjectDelegate(object, nullptr); }
    pf::Ref<GXBaseMenuItemLayerPopulator> _populatorForObject(const pf::Value& object) const;

private:
    ~GXMenuItemLayerFactory() override = default;

    struct Entry {
        std::type_index type;
        bool (*canHandleObject)(const pf::Value&);
        pf::Ref<GXBaseMenuItemLayerPopulator> populator;
    };
    void registerEntry(Entry entry);
    void unregisterType(std::type_index type);
    class RequestScope;

    mutable std::mutex _lock;
    std::vector<Entry> _populators;
    bool _inRequest = false;
};
