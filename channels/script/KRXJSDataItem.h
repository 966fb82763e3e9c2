#pragma once

#include "platform/base/Value.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"

// A photo or video a channel's script described to its data client, as the data server's
// consumers (the screen saver above all) read it: its values come from the script's dictionary,
// which is kept as the script made it.
class KRXJSDataItem final : public KRXDataItem {
public:
    KRXJSDataItem(const pf::Ref<KRXDataClient>& dataClient, pf::Value dictionary)
        : KRXDataItem(dataClient), _dictionary(std::move(dictionary)) {}

    // The script's description (not the stored values of the data model).
    const pf::Value& dictionary() const { return _dictionary; }

protected:
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXJSDataItem"; }

private:
    ~KRXJSDataItem() override = default;
    const pf::Value _dictionary;
};

// A collection of photos a channel's script described, read the same way.
class KRXJSDataCollection final : public KRXDataCollection {
public:
    KRXJSDataCollection(const pf::Ref<KRXDataClient>& dataClient, pf::Value dictionary)
        : KRXDataCollection(dataClient), _dictionary(std::move(dictionary)) {}

    const pf::Value& dictionary() const { return _dictionary; }

    // Makes script collections the maker of the script data client's collections
    // (krx.setScreensaverPhotosCollection hands its dictionary to it).
    static void installMaker();

protected:
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXJSDataCollection"; }

private:
    ~KRXJSDataCollection() override = default;
    const pf::Value _dictionary;
};
