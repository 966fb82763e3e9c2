#pragma once

#include "platform/media/PFPlayer.h"

#include <vector>

// A player of a queue of items: the first is current; at an item's end with the action
// "advance" it leaves the queue and the next one plays at the same rate. The item after the
// current one is opened ahead of its turn, so the queue moves on without a gap. The default
// action at item end is advance.
class PFQueuePlayer final : public PFPlayer {
public:
    static pf::Ref<PFQueuePlayer> queuePlayerWithItems(std::vector<pf::Ref<PFPlayerItem>> items);
    PFQueuePlayer();
    explicit PFQueuePlayer(std::vector<pf::Ref<PFPlayerItem>> items);

    const std::vector<pf::Ref<PFPlayerItem>>& items() const { return _items; }
    // An item may be in one queue once; `after` null means at the end.
    bool canInsertItemAfterItem(PFPlayerItem* item, PFPlayerItem* after) const;
    void insertItemAfterItem(pf::Ref<PFPlayerItem> item, PFPlayerItem* after);
    void removeItem(PFPlayerItem* item);
    void removeAllItems();
    // The current item leaves; the next becomes current.
    void advanceToNextItem();
    void replaceCurrentItemWithPlayerItem(pf::Ref<PFPlayerItem> item) override;

private:
    ~PFQueuePlayer() override;
    void advanceAtItemEnd() override;
    void prepareNextItem();

    std::vector<pf::Ref<PFPlayerItem>> _items;
};
