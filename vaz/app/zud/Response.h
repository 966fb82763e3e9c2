#pragma once

#include "vaz/app/zud/Variant.h"
#include "vaz/app/zud/ZUD.h"

#include <memory>
#include <string>

namespace duzuraz::zud {

class DzObject;

// What the bridge answers and pushes: a transaction type, the object concerned (not owned), a
// name and a value. A handle on a shared record; the default one is the error response.
class Response {
public:
    Response();

    ZUD::TransactionType type() const { return mData->type; }
    const DzObject* object() const { return mData->object; }
    const Variant& value() const { return mData->value; }
    // Each requires the types it names.
    const std::string& method() const;
    const std::string& property() const;
    const std::string& eventName() const;
    // The object's path; requires an object.
    const std::string& path() const;
    bool isError() const { return type() == ZUD::Error; }
    long useCount() const { return mData.use_count(); }

    static Response createMethodCall(const DzObject* object, const std::string& method, const Variant& value);
    static Response createGetProperty(const DzObject* object, const std::string& property, const Variant& value);
    static Response createSetProperty(const DzObject* object, const std::string& property, const Variant& value);
    static Response createEvent(const std::string& name, const DzObject* object, const Variant& value);
    static Response createPropertiesUpdate(const DzObject* object, const Variant::VariantMap& properties);
    static Response createObjectSync(const DzObject* object, const Variant::VariantMap& properties);
    static Response createObjectSyncComplete();

private:
    struct ResponseData {
        ZUD::TransactionType type = ZUD::Error;
        const DzObject* object = nullptr;
        std::string name;
        Variant value;
    };
    Response(ZUD::TransactionType type, const DzObject* object, std::string name, Variant value);
    std::shared_ptr<const ResponseData> mData;
};

}  // namespace duzuraz::zud
