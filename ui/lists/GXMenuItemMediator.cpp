#include "ui/lists/GXMenuItemMediator.h"

#include "ui/lists/GXMenuItem.h"

GXMenuItemMediator::GXMenuItemMediator(pf::Ref<GXMenuItem> menuItem) : _menuItem(std::move(menuItem)) {}

GXMenuItemMediator::~GXMenuItemMediator() = default;

pf::Ref<GXMenuItemMediator> GXMenuItemMediator::mediatorWithMenuItem(pf::Ref<GXMenuItem> menuItem) {
    return pf::make<GXMenuItemMediator>(std::move(menuItem));
}

pf::Ref<GXMenuItem> GXMenuItemMediator::menuItem() const { return _menuItem; }

void GXMenuItemMediator::setMenuActionSelectorWithObject(Selector selector, pf::Value object) {
    _menuSelector = std::move(selector);
    _object = std::move(object);
}
