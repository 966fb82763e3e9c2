#pragma once

#include "platform/base/Error.h"
#include "platform/services/KRXDataItem.h"

#include <cstdint>
#include <functional>

class KRXRadioAdItem;
class KRXRadioItem;
class RadioHistoryCategory;
class RadioHistoryItem;

// One entry of the play history or the wish list: a track, or an ad that is loaded on demand.
class KRXRadioHistoryItem : public KRXDataItem {
public:
    KRXRadioHistoryItem(const pf::Ref<KRXDataClient>& dataClient, pf::Ref<RadioHistoryItem> historyItem,
                        pf::Ref<RadioHistoryCategory> category);

    const pf::Ref<RadioHistoryItem>& historyItem() const { return _historyItem; }
    const pf::Ref<RadioHistoryCategory>& historyCategory() const { return _historyCategory; }
    uint64_t adRequestToken() const { return _adRequestToken; }
    pf::Ref<KRXRadioAdItem> adItem() const { return _adItem; }
    pf::Ref<KRXRadioItem> trackItem() const { return _trackItem; }
    pf::Value adData() const;

    // A track entry is loaded at once; an ad entry asks the advertising framework and answers on
    // the main thread whether the ad came.
    void loadWithCompletionHandler(std::function<void(bool loaded)> handler);
    void _didReceiveAdForTokenWithError(const pf::Value& adData, uint64_t token, const pf::Ref<pf::Error>& error);

protected:
    ~KRXRadioHistoryItem() override;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXRadioHistoryItem"; }

private:
    int adType() const;

    const pf::Ref<RadioHistoryItem> _historyItem;
    const pf::Ref<RadioHistoryCategory> _historyCategory;
    uint64_t _adRequestToken = 0;
    pf::Ref<KRXRadioAdItem> _adItem;
    pf::Ref<KRXRadioItem> _trackItem;
    std::function<void(bool)> _completionHandler;
};
