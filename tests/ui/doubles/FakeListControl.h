#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "ui/lists/GXListControlInterface.h"

#include <vector>

// A row that counts what it was told.
class FakeListRow final : public pf::Object, public GXListRowDisplayInfoLoading {
public:
    int loads = 0, cancels = 0;
    void loadDisplayInfo() override { ++loads; }
    void cancelLoadDisplayInfo() override { ++cancels; }

private:
    ~FakeListRow() override = default;
};

// A list showing `visibleCount` rows from `firstVisible` of `count` data items.
class FakeListControl final : public pf::Object, public GXListControlInterface {
public:
    void show(size_t firstVisible, size_t visibleCount) {
        first = firstVisible;
        rows.clear();
        for (size_t i = 0; i < visibleCount; ++i) rows.push_back(pf::make<FakeListRow>());
    }
    void settle(int64_t newSelection) {
        selected = newSelection;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
            ListControlSelectionFinalizedNotification, this);
    }
    void startScrolling() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
            ListControlScrollWillStartNotification, this);
    }
    std::vector<size_t> loadedIndices() const {
        std::vector<size_t> out;
        for (size_t i = 0; i < rows.size(); ++i)
            for (int n = 0; n < rows[i]->loads; ++n) out.push_back(first + i);
        return out;
    }

    std::vector<pf::Ref<pf::Object>> visibleRowsAndRange(GXIndexRange* range) const override {
        *range = {first, rows.size()};
        return {rows.begin(), rows.end()};
    }
    int32_t dataCount() const override { return count; }
    int64_t selection() const override { return selected; }
    const pf::Object* notificationObject() const override { return this; }

    std::vector<pf::Ref<FakeListRow>> rows;
    size_t first = 0;
    int32_t count = 100;
    int64_t selected = 0;

private:
    ~FakeListControl() override = default;
};
