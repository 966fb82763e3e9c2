#include "ui/lists/GXHarbexNetworksControlFactory.h"

#include "ui/lists/GXMenuItem.h"

pf::Ref<GXControl> GXHarbexNetworksControlFactory::controlForData(const pf::Value& datum, GXControl*, GXControl*) {
    if (auto control = datum.objectValueAs<GXControl>()) return control;
    std::optional<std::string> name;
    if (datum.isString()) name = datum.stringValue();
    else if (datum.isDictionary() && datum.objectForKey("name").isString()) name = datum.objectForKey("name").stringValue();
    auto item = GXMenuItem::control();
    item->setTextWithAttributes(name, item->centeredTextAttributes());
    return item;
}
