/*
 * Keeps the registered populators in a sorted list and passes a request for a row, a height or a
 * title to the first one whose canHandleObject accepts the datum. A request opens a RequestScope,
 * picks the populator from a copy of the list and forwards the call; without a match the answer is
 * null, 0 or nullopt. The mutex guards the list, not the request flag.
 */
#include "ui/lists/GXMenuItemLayerFactory.h"

#include "platform/base/Check.h"
#include "ui/lists/GXMenuItem.h"

#include <algorithm>

// Marks one request; a request made inside another would hand a populator two data at once.
class GXMenuItemLayerFactory::RequestScope {
public:
    explicit RequestScope(GXMenuItemLayerFactory& factory) : _factory(factory) {
        PF_DCHECK(!_factory._inRequest);
        _factory._inRequest = true;
    }
    ~RequestScope() { _factory._inRequest = false; }

private:
    GXMenuItemLayerFactory& _factory;
};

GXMenuItemLayerFactory::GXMenuItemLayerFactory(SingletonKey) {
    // All four have match order 20, so they are asked in this sequence, and a datum that two of
    // them accept goes to the one registered first.
    registerPopulator<GXSimpleMenuItemPopulator>();
    registerPopulator<GXAccountMenuItemPopulator>();
    registerPopulator<GXSongMenuItemPopulator>();
    registerPopulator<GXCollectionMenuItemPopulator>();
}

void GXMenuItemLayerFactory::registerEntry(Entry entry) {
    std::lock_guard lock(_lock);
    for (const Entry& existing : _populators)
        if (existing.type == entry.type) return;
    // Lookup takes the first match, so the list has to be sorted before it is stored. With the
    // four entries of the constructor at 20, a new one at 30 goes to the front and another at 20
    // to the end.
    std::vector<Entry> populators = _populators;
    populators.push_back(std::move(entry));
    // Stable: populators of equal order are asked in the order they came.
    std::stable_sort(populators.begin(), populators.end(), [](const Entry& a, const Entry& b) {
        return a.populator->matchOrder() > b.populator->matchOrder();
    });
    _populators = std::move(populators);
}

void GXMenuItemLayerFactory::unregisterType(std::type_index type) {
    std::lock_guard lock(_lock);
    std::vector<Entry> populators = _populators;
    std::erase_if(populators, [&](const Entry& entry) { return entry.type == type; });
    _populators = std::move(populators);
}

std::vector<pf::Ref<GXBaseMenuItemLayerPopulator>> GXMenuItemLayerFactory::populators() const {
    std::lock_guard lock(_lock);
    std::vector<pf::Ref<GXBaseMenuItemLayerPopulator>> list;
    for (const Entry& entry : _populators) list.push_back(entry.populator);
    return list;
}

pf::Ref<GXBaseMenuItemLayerPopulator> GXMenuItemLayerFactory::_populatorForObject(const pf::Value& object) const {
    // Copied so that canHandleObject runs without the lock: std::mutex is not recursive, and a
    // callback that registered a populator would otherwise deadlock.
    std::vector<Entry> populators;
    {
        std::lock_guard lock(_lock);
        populators = _populators;
    }
    for (const Entry& entry : populators)
        if (entry.canHandleObject(object)) return entry.populator;
    return nullptr;
}

pf::Ref<GXMenuItem> GXMenuItemLayerFactory::menuItemForObjectDelegate(const pf::Value& object,
                                                                      GXMenuItemLayerPopulatorDelegate* delegate) {
    RequestScope scope(*this);
    auto populator = _populatorForObject(object);
    return populator ? populator->menuItemForObjectDelegate(object, delegate) : nullptr;
}

float GXMenuItemLayerFactory::menuItemHeightForObjectDelegate(const pf::Value& object,
                                                              GXMenuItemLayerPopulatorDelegate* delegate) {
    RequestScope scope(*this);
    auto populator = _populatorForObject(object);
    return populator ? populator->menuItemHeightForObjectDelegate(object, delegate) : 0;
}

std::optional<std::string> GXMenuItemLayerFactory::titleForObjectDelegate(const pf::Value& object,
                                                                         GXMenuItemLayerPopulatorDelegate* delegate) {
    RequestScope scope(*this);
    auto populator = _populatorForObject(object);
    return populator ? populator->titleForObjectDelegate(object, delegate) : std::nullopt;
}
