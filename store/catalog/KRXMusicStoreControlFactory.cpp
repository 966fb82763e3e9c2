#include "store/catalog/KRXMusicStoreControlFactory.h"

#include "platform/base/Date.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/lists/GXMenuItem.h"

pf::Ref<KRXMusicStoreControlFactory> KRXMusicStoreControlFactory::standardFactory() {
    static pf::Ref<KRXMusicStoreControlFactory>& factory = pf::neverDestroyed(pf::make<KRXMusicStoreControlFactory>());
    return factory;
}

pf::Ref<GXControl> KRXMusicStoreControlFactory::controlForData(const pf::Value& item, GXControl*, GXControl*) {
    return rowForItem(item);
}

pf::Ref<GXMenuItem> KRXMusicStoreControlFactory::rowForItem(const pf::Value& item) {
    if (!item.isDictionary()) return nullptr;
    auto row = pf::make<GXMenuItem>();
    row->setText(item["title"].isString() ? item["title"].stringValue() : std::string());
    if (auto released = pf::Date::fromISO8601(item["release-date"].stringValue()))
        row->setDetailedText(stringForGeneralDisplay(*released));
    if (item["duration"].isNumber() && item["duration"].doubleValue() > 0)
        row->setExtraDetailedText(timeStringForSeconds(item["duration"].doubleValue()));
    row->setObject(item);
    row->setSelectionHandler(pf::IRef<GXSelectionHandler>(KRXMusicStoreCatalogAgent::catalogHandler()));
    return row;
}
