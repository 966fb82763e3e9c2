#include "vaz/app/zud/Response.h"

#include "vaz/app/zud/DzObject.h"

#include <cassert>

namespace duzuraz::zud {

Response::Response() : mData(std::make_shared<ResponseData>()) {}

Response::Response(ZUD::TransactionType type, const DzObject* object, std::string name, Variant value)
    : mData(std::make_shared<ResponseData>(ResponseData{type, object, std::move(name), std::move(value)})) {}

const std::string& Response::method() const {
    assert(mData->type == ZUD::Method);
    return mData->name;
}

const std::string& Response::property() const {
    assert(mData->type == ZUD::SetProperty || mData->type == ZUD::GetProperty);
    return mData->name;
}

const std::string& Response::eventName() const {
    assert(mData->type == ZUD::Event || mData->type == ZUD::ObjectSyncComplete);
    return mData->name;
}

const std::string& Response::path() const {
    assert(mData->object);
    return mData->object->path();
}

Response Response::createMethodCall(const DzObject* object, const std::string& method, const Variant& value) {
    assert(object);
    return Response(ZUD::Method, object, method, value);
}

Response Response::createGetProperty(const DzObject* object, const std::string& property, const Variant& value) {
    assert(object);
    return Response(ZUD::GetProperty, object, property, value);
}

Response Response::createSetProperty(const DzObject* object, const std::string& property, const Variant& value) {
    assert(object);
    return Response(ZUD::SetProperty, object, property, value);
}

Response Response::createEvent(const std::string& name, const DzObject* object, const Variant& value) {
    assert(object);
    return Response(ZUD::Event, object, name, value);
}

Response Response::createPropertiesUpdate(const DzObject* object, const Variant::VariantMap& properties) {
    assert(object);
    return Response(ZUD::PropertyUpdate, object, std::string(), Variant(properties));
}

Response Response::createObjectSync(const DzObject* object, const Variant::VariantMap& properties) {
    return Response(ZUD::ObjectSync, object, std::string(), Variant(properties));
}

Response Response::createObjectSyncComplete() {
    return Response(ZUD::ObjectSyncComplete, nullptr, "ObjectSyncComplete", Variant());
}

}  // namespace duzuraz::zud
