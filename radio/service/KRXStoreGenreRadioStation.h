#pragma once

#include "platform/services/KRXDataCollection.h"

// A genre station: one node of the store's genre tree.
class KRXStoreGenreRadioStation : public KRXDataCollection {
public:
    KRXStoreGenreRadioStation(const pf::Ref<KRXDataClient>& dataClient, pf::Value genreNode);

    const pf::Value& genreNode() const { return _genreNode; }
    // The node's "station-dict".
    const pf::Value& radioStation() const { return _genreNode["station-dict"]; }

    // Equal by the nodes' ids, else by their station hashes.
    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

protected:
    ~KRXStoreGenreRadioStation() override = default;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXStoreGenreRadioStation"; }

private:
    const pf::Value _genreNode;
};
