/*
 * Parses small XML texts, builds feed elements from them through the element factory, and checks
 * what the elements keep. The helpers form one path: xml() yields the root node, build() hands it
 * to the factory with a merchant and a parent, and buildAs() casts the result to the class a test
 * needs. Merchants and style questions depend on the parent link, so those tests build chains of
 * elements and hold on to the whole chain. The style test registers an extra element class with
 * the factory under its own tag and leaves it registered.
 */
#include "channels/pages/KRXFeedElement.h"

#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedLabelElement.h"
#include "channels/pages/KRXFeedMenuElement.h"
#include "channels/pages/KRXFeedMenuItemElement.h"
#include "channels/pages/KRXFeedScrollerElement.h"
#include "channels/pages/KRXFeedStylesElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

pf::Ref<KRXXMLElement> xml(const std::string& text) {
    auto document = KRXXMLDocument::initWithDataError(text, nullptr);
    EXPECT_TRUE(document) << text;
    return document ? document->rootElement() : nullptr;
}

// Returns null when the text does not parse. The parent goes in as a plain pointer, so the caller
// must keep its own reference to the parent while the child is in use.
pf::Ref<KRXFeedElement> build(const std::string& text,
                              const pf::Ref<KRXFeedMerchant>& merchant = nullptr,
                              KRXFeedElement* parent = nullptr) {
    auto element = xml(text);
    if (!element) return nullptr;
    return KRXFeedElementFactory::elementWithXMLElementMerchantParent(*element, merchant, parent);
}

template <typename T> pf::Ref<T> buildAs(const std::string& text) {
    auto element = pf::dynamicCast<T>(build(text));
    // An ASSERT cannot be used in a function that returns a value, so a wrong class is reported
    // here with its text and the null reference still goes back to the caller.
    EXPECT_TRUE(element) << text;
    return element;
}

TEST(KRXFeedElement, KeepsOnlyTheEventScriptsThatArePresent) {
    auto playOnly = build("<label onPlay=\"play()\"/>");
    ASSERT_TRUE(playOnly->eventHandlerScripts().isDictionary());
    EXPECT_EQ(playOnly->eventHandlerScripts().count(), 1u);
    EXPECT_EQ(playOnly->eventHandlerScripts().objectForKey("onPlay").stringValue(""), "play()");

    auto all = build("<label onSelect=\"s\" onPlay=\"p\" onHoldSelect=\"h\" onFocus=\"f\"/>");
    // Four attributes are given but three are kept: onFocus is not among the event scripts, so it
    // must not raise the count.
    EXPECT_EQ(all->eventHandlerScripts().count(), 3u);
    EXPECT_EQ(all->eventHandlerScripts().objectForKey("onHoldSelect").stringValue(""), "h");

    EXPECT_TRUE(build("<label id=\"a\"/>")->eventHandlerScripts().isNull());
}

TEST(KRXFeedElement, ReadsItsIdentifierTypeAndAccessibilityLabel) {
    auto element = build("<label id=\"title\" accessibilityLabel=\"Title\"/>");
    EXPECT_EQ(element->identifier(), "title");
    EXPECT_EQ(element->type(), "label");
    EXPECT_EQ(element->accessibilityLabel(), "Title");
    auto bare = build("<label/>");
    EXPECT_EQ(bare->identifier(), std::nullopt);
    EXPECT_EQ(bare->accessibilityLabel(), std::nullopt);
}

TEST(KRXFeedElement, AChildWithoutAMerchantAnswersItsParents) {
    auto merchant = pf::make<KRXFeedMerchant>();
    auto parent = build("<menu/>", merchant);
    auto child = build("<label/>", nullptr, parent.get());
    EXPECT_EQ(child->merchant(), merchant);
    EXPECT_EQ(child->parent(), parent);
    auto own = pf::make<KRXFeedMerchant>();
    // A merchant of its own wins over the parent's; the parent is asked only when the child was
    // given none, and with neither the answer is null.
    EXPECT_EQ(build("<label/>", own, parent.get())->merchant(), own);
    EXPECT_FALSE(build("<label/>")->merchant());
}

TEST(KRXFeedRootElement, ReadsItsRefreshAndVolatileSettings) {
    struct Case {
        const char* attributes;
        float refreshInterval;
        bool isVolatile;
    };
    // Text that is no number, such as abc, reads as 0 rather than the -1 of the first row, and YES
    // in capitals counts as true.
    const Case cases[] = {
        {"", -1, false},
        {"refreshInterval=\"abc\" volatile=\"no\"", 0, false},
        {"refreshInterval=\"2.5\" volatile=\"YES\"", 2.5f, true},
    };
    for (const auto& c : cases) {
        auto root = buildAs<KRXFeedRootElement>(std::string("<dialog ") + c.attributes + "/>");
        EXPECT_FLOAT_EQ(root->refreshInterval(), c.refreshInterval) << c.attributes;
        EXPECT_EQ(root->isVolatile(), c.isVolatile) << c.attributes;
    }
    auto scripted = buildAs<KRXFeedRootElement>(
        "<dialog onVolatileReload=\"reload()\" onRefresh=\"refresh()\"><styles>"
        "<color name=\"tint\">#00F</color></styles></dialog>");
    EXPECT_EQ(scripted->onVolatileReload(), "reload()");
    EXPECT_EQ(scripted->onRefresh(), "refresh()");
    ASSERT_TRUE(scripted->styles());
    EXPECT_EQ(scripted->styles()->parent(), scripted);
    EXPECT_FALSE(scripted->originalURL());
}

TEST(KRXFeedScrollerElement, ReadsSpacersHeaderAndItems) {
    auto plain = buildAs<KRXFeedScrollerElement>("<scroller/>");
    EXPECT_EQ(plain->topSpacerHeight(), 44);
    EXPECT_EQ(plain->bottomSpacerHeight(), 44);
    EXPECT_FALSE(plain->fixedHeader());
    EXPECT_FALSE(plain->header());
    EXPECT_TRUE(plain->scrollerItems().empty());

    auto merchant = pf::make<KRXFeedMerchant>();
    auto element = xml(
        "<scroller topSpacerHeight=\"0\" bottomSpacerHeight=\"12px\" fixedHeader=\"true\">"
        "<header><simpleHeader id=\"h\"/><image/></header>"
        "<items><label id=\"1\"/><unknownThing/><moviePoster id=\"2\"/></items></scroller>");
    auto scroller = pf::dynamicCast<KRXFeedScrollerElement>(
        KRXFeedElementFactory::elementWithXMLElementMerchantParent(*element, merchant, nullptr));
    ASSERT_TRUE(scroller);
    // An explicit 0 has to stay 0 instead of turning into the default 44, and 12px is read by its
    // leading number, 12.
    EXPECT_EQ(scroller->topSpacerHeight(), 0);
    EXPECT_EQ(scroller->bottomSpacerHeight(), 12);
    EXPECT_TRUE(scroller->fixedHeader());
    ASSERT_TRUE(scroller->header());
    EXPECT_EQ(scroller->header()->identifier(), "h");
    // The unknown element is skipped without leaving a gap: of three children two remain, and the
    // poster with id 2 moves up to index 1.
    ASSERT_EQ(scroller->scrollerItems().size(), 2u);
    EXPECT_EQ(scroller->scrollerItems()[0]->identifier(), "1");
    EXPECT_EQ(scroller->scrollerItems()[1]->identifier(), "2");
    for (const auto& item : scroller->scrollerItems()) {
        EXPECT_EQ(item->parent(), scroller);
        EXPECT_EQ(item->merchant(), merchant);
    }

    // Only the first child counts as the header. An image in front hides the simpleHeader behind
    // it, while above the header came first and the image after it was ignored.
    for (const char* header : {"<header><image/><simpleHeader/></header>", "<header/>",
                               "<header><Unknown/></header>"}) {
        auto odd = buildAs<KRXFeedScrollerElement>(std::string("<scroller>") + header + "</scroller>");
        EXPECT_FALSE(odd->header()) << header;
    }
}

TEST(KRXFeedStylesElement, KeepsNamedValidColoursTheLaterWinning) {
    auto styles = buildAs<KRXFeedStylesElement>(
        "<styles><color name=\"a\">#F00</color><color name=\"b\">#FF0000</color>"
        "<color name=\"c\">#F00</color><color name=\"c\">#00F</color>"
        "<color name=\"\">#F00</color><color>#F00</color><color name=\"d\">red</color>"
        "<other name=\"e\">#F00</other></styles>");
    const pf::Value& values = styles->styleKeyValues();
    ASSERT_TRUE(values.isDictionary());
    // Entries a, b and c survive. The colour word red and the tag other add nothing, and c is
    // defined twice but counts once, with the later blue replacing the red.
    EXPECT_EQ(values.count(), 3u);
    auto a = values.objectForKey("a").objectValueAs<PFColor>();
    auto b = values.objectForKey("b").objectValueAs<PFColor>();
    auto c = values.objectForKey("c").objectValueAs<PFColor>();
    ASSERT_TRUE(a && b && c);
    EXPECT_DOUBLE_EQ(a->red(), 1);
    EXPECT_DOUBLE_EQ(b->red(), 1);
    EXPECT_DOUBLE_EQ(c->blue(), 1);
    EXPECT_DOUBLE_EQ(c->red(), 0);

    EXPECT_TRUE(buildAs<KRXFeedStylesElement>("<styles><color>#F00</color></styles>")
                    ->styleKeyValues()
                    .isNull());
}

// A page root that keeps styles answers every question and notes what it was asked.
class AnsweringRoot final : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<AnsweringRoot>(element, merchant, parent);
    }
    // Answers here instead of passing the question to a parent, which ends the climb. The method
    // is const, so the list it writes to is mutable.
    pf::Value _stylesForKeyPath(const std::optional<std::string>& keyPath) const override {
        asked.push_back(keyPath.value_or("(null)"));
        return pf::Value::dictionary({{"answered", pf::Value(true)}});
    }
    mutable std::vector<std::string> asked;
};

TEST(KRXFeedElement, StyleQuestionsClimbWithEachTypeInFront) {
    // All three elements are returned because each child got its parent as a plain pointer; if
    // only the label came back, the local references to its ancestors would be gone when the
    // lambda ends.
    auto chainUnder = [](const pf::Ref<KRXFeedElement>& root) {
        auto menu = build("<menu/>", nullptr, root.get());
        auto item = build("<oneLineMenuItem/>", nullptr, menu.get());
        auto label = build("<label/>", nullptr, item.get());
        return std::vector<pf::Ref<KRXFeedElement>>{menu, item, label};
    };
    auto plainRoot = build("<scroller/>");
    auto plain = chainUnder(plainRoot);
    EXPECT_TRUE(plain[2]->_stylesForKeyPath(std::string("title")).isNull());

    KRXFeedElementFactory::addElementClassForKey(
        &AnsweringRoot::elementWithXMLElementMerchantParent, "answeringRoot");
    auto root = pf::dynamicCast<AnsweringRoot>(build("<answeringRoot/>"));
    ASSERT_TRUE(root);
    auto chain = chainUnder(root);
    // Styled elements ask once while they are built; only the questions below count here.
    root->asked.clear();
    EXPECT_TRUE(chain[2]->_stylesForKeyPath(std::string("title")).isDictionary());
    EXPECT_TRUE(chain[2]->_stylesForKeyPath(std::nullopt).isDictionary());
    // Each element puts its type in front and asks its parent: title becomes label.title, then
    // oneLineMenuItem.label.title, then menu.oneLineMenuItem.label.title. The root adds nothing of
    // its own, and without a key path the types stand alone with no trailing dot.
    EXPECT_EQ(root->asked, (std::vector<std::string>{"menu.oneLineMenuItem.label.title",
                                                     "menu.oneLineMenuItem.label"}));
}

}  // namespace
