// The makers of sports controls: a game row from its element or page dictionary, and the
// standings page from its element or dictionary.

#include "channels/pages/KRXFeedImageTextImageMenuItemElement.h"
#include "channels/pages/KRXFeedStandingsElement.h"
#include "channels/screens/KRXBrattleStandingsController.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "channels/screens/KRXGameMenuItem.h"
#include "channels/screens/KRXStandingsController.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/services/KRXImage.h"

namespace {

using F = KRXFeedControlFactory;

// Builds game rows and standings screens from either a typed page element or a raw page
// dictionary. Both row makers copy their source into this struct and pass it to makeGameRow, so
// the two forms are set up alike. A row source of the wrong kind gives null before any control is
// made. The standings makers do no layout: they choose a controller and hand the source on.
struct GameRowData {
    pf::Value object, leftImageSpec, rightImageSpec;
    std::optional<std::string> separator, text, rightText;
    bool dimmed = false;
};

pf::Ref<GXControl> makeGameRow(const GameRowData& data) {
    auto row = pf::make<KRXGameMenuItem>();
    row->setLeftImageProxy(imageProxyOfImageSpec(data.leftImageSpec));
    row->setImageSeparatorText(data.separator);
    row->setRightImageProxy(imageProxyOfImageSpec(data.rightImageSpec));
    row->setText(data.text);
    row->setRightJustifiedText(data.rightText);
    row->setDimmed(data.dimmed);
    row->setObject(data.object);
    return row;
}

}  // namespace

pf::Ref<GXControl> F::_imageTextImageMenuItem(KRXFeedElement& element) {
    auto* game = dynamic_cast<KRXFeedImageTextImageMenuItemElement*>(&element);
    if (!game) return nullptr;
    GameRowData data;
    // The row keeps its source as its object: the element here, the dictionary in the other maker.
    // Code that reads the object back must be ready for both.
    data.object = pf::Value(pf::Ref<pf::Object>(game));
    data.leftImageSpec = KRXFeedImageURLSpec(game->leftImage());
    data.rightImageSpec = KRXFeedImageURLSpec(game->rightImage());
    data.separator = game->imageSeparatorText();
    data.text = game->label();
    data.rightText = game->rightLabel();
    data.dimmed = game->dimmed();
    return makeGameRow(data);
}

pf::Ref<GXControl> F::_imageTextImageMenuItem(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    GameRowData data;
    data.object = dictionary;
    data.leftImageSpec = dictionary["left-image"];
    data.rightImageSpec = dictionary["right-image"];
    data.separator = KRXFeedStringForKey(dictionary, "separator-text");
    // The dictionary names its texts by place: "center-text" fills the slot the element calls
    // label, and "right-text" the one it calls rightLabel.
    data.text = KRXFeedStringForKey(dictionary, "center-text");
    data.rightText = KRXFeedStringForKey(dictionary, "right-text");
    // The fallback of false matches the struct's default, so a page that says nothing about
    // dimming gets a normal row.
    data.dimmed = dictionary["dimmed"].boolValue(false);
    return makeGameRow(data);
}

pf::Ref<GXControl> F::_standings(KRXFeedElement& element) {
    auto* standings = dynamic_cast<KRXFeedStandingsElement*>(&element);
    if (!standings) return nullptr;
    return KRXStandingsController::initWithFeedElement(pf::Ref<KRXFeedStandingsElement>(standings));
}

// A page of exactly two tables that each carry a header row is the side-by-side screen; any other
// standings dictionary is the strip of boxes.
pf::Ref<GXControl> F::_standings(const pf::Value& dictionary) {
    // The narrow test has to come first, because the strip below takes whatever is left. The
    // element maker has no such choice and goes straight to the strip.
    if (KRXBrattleStandingsController::isTwoTablePage(dictionary))
        return KRXBrattleStandingsController::initWithDictionary(dictionary);
    return KRXStandingsController::initWithDictionary(dictionary);
}
