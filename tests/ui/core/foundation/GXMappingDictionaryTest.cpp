#include "ui/core/foundation/GXMappingDictionary.h"

#include "ui/core/foundation/GXValueTransformer.h"

#include "platform/foundation/KeyValueObserving.h"

#include <gtest/gtest.h>

TEST(GXMappingDictionary, ReadsKeyPathsThroughTransformers) {
    auto mapping = pf::make<GXMappingDictionary>();
    mapping->setObjectForKey("offer.price", "Price");
    mapping->setValueForKey("title", "Title");
    mapping->setValueTransformerForKey(pf::make<GXValueTransformer>([](const pf::Value& v) {
        return pf::Value("$" + std::to_string(v.intValue()));
    }), "Price");
    mapping->setValueTransformerForKey(pf::make<GXValueTransformer>([](const pf::Value&) {
        return pf::Value("never");
    }), "Unmapped");

    pf::Value offer = pf::Value::dictionary({{"title", "Film"}, {"offer", pf::Value::dictionary({{"price", 4}})}});
    EXPECT_EQ(mapping->transformedValueForKeyForObject("Price", offer), pf::Value("$4"));
    EXPECT_EQ(mapping->transformedValueForKeyForObject("Title", offer), pf::Value("Film"));
    // A transformer alone is not a mapping.
    EXPECT_TRUE(mapping->transformedValueForKeyForObject("Unmapped", offer).isNull());
    EXPECT_TRUE(mapping->transformedValueForKeyForObject("Title", pf::Value("not a dictionary")).isNull());

    EXPECT_EQ(mapping->count(), mapping->keyEnumerator().size() + 1);
    EXPECT_EQ(mapping->keyEnumerator(), (std::vector<std::string>{"Price", "Title"}));
    EXPECT_EQ(mapping->objectEnumerator().size(), 3u);
    EXPECT_EQ(mapping->valueForKey("Title"), pf::Value("title"));
}

namespace {

class Offer final : public pf::Object, public pf::KeyValueObserving {
public:
    pf::Value valueForKey(const std::string& key) const override {
        if (key == "price") return pf::Value::dictionary({{"amount", 9}});
        return {};
    }

private:
    ~Offer() override = default;
};

}  // namespace

TEST(GXMappingDictionary, KeyPathsAlsoRunThroughObservableObjects) {
    auto mapping = pf::make<GXMappingDictionary>();
    mapping->setObjectForKey("offer.price.amount", "Price");
    pf::Value item = pf::Value::dictionary({{"offer", pf::Value(pf::make<Offer>())}});
    EXPECT_EQ(mapping->transformedValueForKeyForObject("Price", item), pf::Value(9));
}
