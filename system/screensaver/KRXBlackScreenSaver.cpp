/*
 * Supplies a plain black saver and keeps the table that maps plug-in identifiers to the functions
 * making them, guarded by one lock.
 */
#include "system/screensaver/KRXBlackScreenSaver.h"

#include "platform/graphics/PFColor.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/theme/GXColors.h"

#include <map>
#include <mutex>

KRXBlackScreenSaver::KRXBlackScreenSaver() : _blackShroudOfDeath(pf::make<GXControl>()) {
    _blackShroudOfDeath->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
}

KRXBlackScreenSaver::~KRXBlackScreenSaver() = default;

pf::Ref<GXControl> KRXBlackScreenSaver::screenSaverControl() { return _blackShroudOfDeath; }

namespace {

struct PluginTable {
    std::mutex lock;
    std::map<std::string, KRXScreenSaverPlugins::Maker> makers;
};

PluginTable& pluginTable() {
    // Deliberately not deleted, so the table stays usable while other static objects are created
    // or destroyed.
    static PluginTable* table = new PluginTable;
    return *table;
}

}  // namespace

void KRXScreenSaverPlugins::registerPlugin(const std::string& identifier, Maker maker) {
    auto& table = pluginTable();
    std::lock_guard lock(table.lock);
    // A later registration under the same identifier replaces the earlier one.
    table.makers[identifier] = std::move(maker);
}

pf::IRef<KRXScreenSaverPluginProtocol> KRXScreenSaverPlugins::makePlugin(const std::string& identifier) {
    // The maker is copied under the lock and called after its release; a maker that used this
    // table itself would otherwise deadlock.
    Maker maker;
    {
        auto& table = pluginTable();
        std::lock_guard lock(table.lock);
        auto it = table.makers.find(identifier);
        if (it == table.makers.end()) return nullptr;
        maker = it->second;
    }
    return maker ? maker() : nullptr;
}
