#include "ui/lists/GXMediatorProvider.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/lists/GXControlMediator.h"

#include <gtest/gtest.h>

using namespace vtest;

namespace {

class GXMediatorProviderTest : public UIHarnessTest {
protected:
    void SetUp() override { ui(); }
    static pf::Ref<GXControlMediator> mediator(const std::string& name, bool active = true) {
        auto control = GXControl::control();
        control->setName(name);
        auto m = GXControlMediator::mediatorWithControlIdentifier(control, name);
        m->setActive(active);
        return m;
    }
    static std::vector<std::string> rows(const GXMediatorProvider& provider) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < provider.dataCount(); ++i) names.push_back(*provider.hashForDataAtIndex(i));
        return names;
    }
};

}  // namespace

TEST_F(GXMediatorProviderTest, OnlyActiveMediatorsAreDataAndSwitchingOnePostsOneChange) {
    auto p = mediator("P"), q = mediator("Q", false), r = mediator("R");
    auto provider = GXMediatorProvider::providerWithMediators({p, q, r});
    EXPECT_EQ(rows(*provider), (std::vector<std::string>{"P", "R"}));
    NoticeRecorder changes(GXProviderDataSetChangedNotification, provider.get());
    q->setActive(true);
    EXPECT_EQ(changes.count(), 1u);
    EXPECT_EQ(rows(*provider), (std::vector<std::string>{"P", "Q", "R"}));
    q->setActive(true);
    EXPECT_EQ(changes.count(), 1u);

    auto factory = provider->controlFactory();
    ASSERT_EQ(factory.get(), static_cast<GXControlFactory*>(provider.get()));
    EXPECT_EQ(factory->controlForData(provider->dataAtIndex(1), nullptr, nullptr).get(), q->control());
    EXPECT_EQ(provider->mediatorWithIdentifier("nobody"), nullptr);
}

TEST_F(GXMediatorProviderTest, DeactivatingTheOnlyActiveMediatorEmptiesTheProvider) {
    auto only = mediator("only");
    auto provider = GXMediatorProvider::providerWithMediator(only);
    NoticeRecorder changes(GXProviderDataSetChangedNotification, provider.get());
    only->setActive(false);
    EXPECT_EQ(provider->dataCount(), 0);
    EXPECT_EQ(changes.count(), 1u);
    EXPECT_EQ(provider->mediatorWithIdentifier("only"), only.get());
}

TEST_F(GXMediatorProviderTest, ANewControlOrPreviewOfAnActiveMediatorModifiesItsRowOnly) {
    auto p = mediator("P"), q = mediator("Q", false), r = mediator("R");
    auto provider = GXMediatorProvider::providerWithMediatorArray({p, q, r});
    NoticeRecorder modified(GXProviderItemsModifiedNotification, provider.get());
    r->setPreviewControl(GXControl::control());
    r->setPreviewControl(pf::Ref<GXControl>(r->previewControl()));  // the same: nothing
    p->setControl(GXControl::control());
    q->setControl(GXControl::control());  // inactive: nothing
    ASSERT_EQ(modified.count(), 2u);
    EXPECT_EQ(*modified.ranges[0], (std::vector<GXIndexRange>{{1, 1}}));
    EXPECT_EQ(*modified.ranges[1], (std::vector<GXIndexRange>{{0, 1}}));
}

TEST_F(GXMediatorProviderTest, InsertingAndRemovingFollowTheMediatorsOrder) {
    auto p = mediator("P"), r = mediator("R"), absent = mediator("absent");
    auto provider = GXMediatorProvider::providerWithMediators({p, r});
    NoticeRecorder changes(GXProviderDataSetChangedNotification, provider.get());

    provider->insertMediatorBefore(mediator("first"), absent.get());
    provider->insertMediatorAfter(mediator("last"), absent.get());
    provider->insertMediatorAfter(mediator("Q"), p.get());
    provider->insertMediatorBefore(mediator("hidden", false), r.get());
    provider->addMediator(nullptr);
    EXPECT_EQ(rows(*provider), (std::vector<std::string>{"first", "P", "Q", "R", "last"}));
    EXPECT_EQ(changes.count(), 3u);
    EXPECT_EQ(provider->mediators().size(), 6u);
    provider->mediatorWithIdentifier("hidden")->setActive(true);
    EXPECT_EQ(rows(*provider), (std::vector<std::string>{"first", "P", "Q", "hidden", "R", "last"}));

    changes.ranges.clear();
    provider->removeMediator(absent.get());
    EXPECT_EQ(changes.count(), 0u);
    provider->removeMediator(p.get());
    EXPECT_EQ(changes.count(), 1u);
    p->setActive(false);  // no longer observed
    EXPECT_EQ(changes.count(), 1u);
    EXPECT_EQ(rows(*provider), (std::vector<std::string>{"first", "Q", "hidden", "R", "last"}));
}

TEST_F(GXMediatorProviderTest, MakersFromControlsStopAtTheFirstControlWithoutIdentifier) {
    auto c1 = GXControl::control(), c2 = GXControl::control(), c3 = GXControl::control();
    auto paired = GXMediatorProvider::providerWithControlsAndIdentifiers({{c1, "a"}, {c2, std::nullopt}, {c3, "c"}});
    ASSERT_EQ(paired->mediators().size(), 1u);
    EXPECT_EQ(paired->mediators()[0]->control(), c1.get());
    EXPECT_EQ(paired->hashForDataAtIndex(0), "a");

    auto plain = GXMediatorProvider::providerWithControls({c1, c2});
    EXPECT_EQ(plain->dataCount(), 2);
    EXPECT_EQ(plain->hashForDataAtIndex(1), std::nullopt);
    EXPECT_EQ(GXMediatorProvider::provider()->dataCount(), 0);
    EXPECT_EQ(GXMediatorProvider::providerWithControlIdentifier(c3, "x")->mediatorWithIdentifier("x")->control(), c3.get());
}

TEST_F(GXMediatorProviderTest, AThresholdMediatorSwitchesOnWhenItsProvidersReachTheThreshold) {
    auto watched = TestProvider::withData({});
    auto threshold = pf::make<GXThresholdControlMediator>();
    threshold->setDataProvider(asProvider(watched));
    threshold->setActiveThreshold(1);
    EXPECT_FALSE(threshold->active());
    NoticeRecorder activeChanges(GXMediatorActiveStateChanged, threshold.get());
    watched->data = {"a", "b", "c"};
    EXPECT_FALSE(threshold->active());  // nothing announced yet
    watched->postChanged();
    EXPECT_TRUE(threshold->active());
    EXPECT_EQ(activeChanges.count(), 1u);
    watched->data.clear();
    watched->postModified({{0, 1}});
    EXPECT_FALSE(threshold->active());
}
