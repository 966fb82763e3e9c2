#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/AnimationDelegate.h"
#include "ui/widgets/KRXCarouselViewItemsConfig.h"

#include <cstdint>
#include <functional>

class GXControl;
class KRXChainedAnimationGroup;

// One change of a carousel (a press, an automatic advance, a removal, editing, a reload): what
// made it, how its UI delegate laid it out, and the closures the carousel attached to it. It
// tracks its item animations and completes once, when the first of them stops or at once when
// there are none. A change that arrives while an earlier one of its kind still animates is
// chained behind it: it waits for the earlier one to end and inherits its completion closure.
//
//   made --(layout)--> processed --(first animation stops / no animation)--> completed
//     \___________________ invalidate (clean-up runs, completion never) ___________/
class KRXCarouselViewUIOpContext final : public pf::Object, public pf::AnimationDelegate {
public:
    using ItemQueryHandler = std::function<pf::Ref<GXControl>(int32_t offset)>;
    using Block = std::function<void()>;
    // Given the preempted duration: -1 completed directly, 0 ran to its end, above 0 the seconds
    // the animation still had to run when it was stopped.
    using CompletionBlock = std::function<void(double preemptedDuration)>;

    KRXCarouselViewUIOpContext();

    int32_t type() const { return _type; }
    void setType(int32_t type) { _type = type; }
    pf::Object* typeInfo() const { return _typeInfo.get(); }
    void setTypeInfo(pf::Ref<pf::Object> info) { _typeInfo = std::move(info); }
    const KRXCarouselViewItemsConfig& itemsConfig() const { return _itemsConfig; }
    void setItemsConfig(const KRXCarouselViewItemsConfig& config) { _itemsConfig = config; }
    int32_t direction() const { return _direction; }
    void setDirection(int32_t direction) { _direction = direction; }
    bool processed() const { return _processed; }
    void setProcessed(bool processed) { _processed = processed; }
    bool completed() const { return _completed; }
    void setCompleted(bool completed);

    bool isWaitingForPreviousCompletion() const;
    const KRXCarouselViewItemsConfig& previousItemsConfig() const { return _previousItemsConfig; }

    KRXChainedAnimationGroup* chainedAnimationGroup() const { return _chainedAnimationGroup.get(); }
    // Only the newest change of a chain keeps a group: setting one takes the predecessor's away.
    void setChainedAnimationGroup(pf::Ref<KRXChainedAnimationGroup> group);
    KRXCarouselViewUIOpContext* precedingContext() const { return _precedingContext.get(); }
    void setPrecedingContext(KRXCarouselViewUIOpContext* context);

    const ItemQueryHandler& itemQueryHandler() const { return _itemQueryHandler; }
    void setItemQueryHandler(ItemQueryHandler handler) { _itemQueryHandler = std::move(handler); }
    const Block& preProcessingBlock() const { return _preProcessingBlock; }
    void setPreProcessingBlock(Block block) { _preProcessingBlock = std::move(block); }
    const CompletionBlock& completionBlock() const { return _completionBlock; }
    void setCompletionBlock(CompletionBlock block) { _completionBlock = std::move(block); }
    const Block& cleanUpBlock() const { return _cleanUpBlock; }
    void setCleanUpBlock(Block block) { _cleanUpBlock = std::move(block); }

    // The item at an offset from the selected one while the change is laid out; null without a
    // handler.
    pf::Ref<GXControl> itemAtOffset(int32_t offset) const;
    void _setCompletedPreemptedDuration(bool completed, double preemptedDuration);
    void invalidate();

    // The delegate to give the change's item animations: the change itself, kept alive by its
    // animations until the first of them stops (a layer lets go of a delegate once its animation
    // has stopped, and completion empties the group that holds the rest).
    pf::IRef<pf::AnimationDelegate> animationDelegate();
    void animationDidStart(pf::Animation& animation) override;
    void animationDidStopFinished(pf::Animation& animation, bool finished) override;

private:
    ~KRXCarouselViewUIOpContext() override;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    bool _previousCompletionException = false;
    double _previousCompletionTime = 0;
    KRXCarouselViewItemsConfig _previousItemsConfig;
    double _startTime = 0;
    bool _processed = false;
    bool _completed = false;
    int32_t _type = KRXCarouselViewUIOpTypeNone;
    pf::Ref<pf::Object> _typeInfo;
    int32_t _direction = KRXCarouselViewUIOpDirectionNone;
    pf::Ref<KRXChainedAnimationGroup> _chainedAnimationGroup;
    pf::Ref<KRXCarouselViewUIOpContext> _precedingContext;
    ItemQueryHandler _itemQueryHandler;
    Block _preProcessingBlock;
    CompletionBlock _completionBlock;
    Block _cleanUpBlock;
    KRXCarouselViewItemsConfig _itemsConfig;
};
