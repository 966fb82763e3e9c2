#include "vaz/app/zud/DzObject.h"

#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/ZUD.h"
#include "vaz/vurozu-core/src/Logging/Log.h"

#include "platform/base/Value.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace duzuraz::zud {

using DURAdiroz::TRACE_ZUD;
namespace Log = DURAdiroz::Log;

namespace {

const DzObject::Dispatch kBuiltInMethods[] = {
    {nullptr, "sync", "Force an ObjectSync", nullptr, {}},
    {nullptr, "propertyUpdate", "Force a property update", nullptr,
     {{"properties", "pipe-separated list of properties", true}}},
    {nullptr, "describe", "Return a description of the object's properties and methods", nullptr, {}},
    {nullptr, nullptr, nullptr, nullptr, {}},
};

Variant textOrNull(const char* text) { return text ? Variant(text) : Variant(); }

Variant::VariantMap describeMethod(const DzObject::Dispatch& row) {
    Variant::VariantMap method;
    method["name"] = Variant(row.name);
    method["description"] = textOrNull(row.description);
    if (row.prefix) {
        method["prefix"] = Variant(row.prefix);
    } else {
        Variant::VariantArray arguments;
        for (const DzObject::Argument& argument : row.arguments) {
            if (!argument.name) break;
            arguments.push_back(Variant(Variant::VariantMap{{"name", Variant(argument.name)},
                                                            {"description", textOrNull(argument.description)},
                                                            {"required", Variant(argument.required)}}));
        }
        method["arguments"] = Variant(arguments);
    }
    return method;
}

}  // namespace

DzObject::DzObject(Type type, const std::string& name, DzObject* parent, const PropertyInfo* properties,
                   const Dispatch* methods)
    : mType(type), mName(name), mProperties(properties), mMethods(methods) {
    if (mProperties)
        while (mProperties[mPropertyCount].name) ++mPropertyCount;
    setParent(parent);
}

DzObject::~DzObject() {
    setParent(nullptr);
    // Each child's destructor takes it out of mChildren. The last made goes first: a child may
    // use those made before it until its destructor has returned (the registration object's job
    // thread, which its destructor waits for, updates the device object).
    const std::vector<DzObject*> children = mChildren;
    for (auto child = children.rbegin(); child != children.rend(); ++child) delete *child;
}

void DzObject::setParent(DzObject* parent) {
    if (mParent) {
        auto& siblings = mParent->mChildren;
        auto found = std::find(siblings.begin(), siblings.end(), this);
        if (found != siblings.end()) siblings.erase(found);
    }
    mParent = parent;
    if (mParent) mParent->mChildren.push_back(this);
    updatePath();
}

void DzObject::updatePath() {
    mPath.clear();
    for (const DzObject* object = this; object && !object->mName.empty(); object = object->mParent)
        mPath = mPath.empty() ? object->mName : object->mName + "." + mPath;
    for (DzObject* child : mChildren) child->updatePath();
}

DzObject* DzObject::child(int index) const {
    assert(index >= 0 && index < int(mChildren.size()));
    return mChildren[static_cast<size_t>(index)];
}

DzObject* DzObject::root() const {
    const DzObject* object = this;
    while (object->mParent) object = object->mParent;
    return const_cast<DzObject*>(object);
}

DzObject* DzObject::findObject(const std::string& path) const {
    const DzObject* current = root();
    size_t start = 0;
    while (true) {
        const size_t dot = path.find('.', start);
        const std::string component = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const DzObject* next = nullptr;
        for (const DzObject* child : current->mChildren)
            if (child->mName == component) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        if (dot == std::string::npos) return const_cast<DzObject*>(next);
        current = next;
        start = dot + 1;
    }
}

int DzObject::propertyIndex(const std::string& name) const {
    int low = 0;
    int high = mPropertyCount - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = std::strcmp(mProperties[middle].name, name.c_str());
        if (order == 0) return middle;
        if (order < 0) low = middle + 1;
        else high = middle - 1;
    }
    return -1;
}

const char* DzObject::propertyName(int index) const {
    assert(index >= 0 && index < mPropertyCount);
    return mProperties[index].name;
}

bool DzObject::getProperty(int, Variant*) const { return false; }
bool DzObject::setProperty(int, const Variant&) { return false; }

Variant::VariantMap DzObject::syncProperties() const {
    if (mPropertyCount == 0) return {};
    std::vector<int> all(static_cast<size_t>(mPropertyCount));
    for (int i = 0; i < mPropertyCount; ++i) all[static_cast<size_t>(i)] = i;
    return properties(all.data(), mPropertyCount);
}

Variant::VariantMap DzObject::properties(const int* indices, int count) const {
    assert(count > 0);
    Variant::VariantMap map;
    for (int i = 0; i < count; ++i) {
        const int index = indices[i];
        assert(index >= 0 && index < mPropertyCount);
        Variant value;
        if (getProperty(index, &value)) map[mProperties[index].name] = value;
        else Log::error(TRACE_ZUD, "Can't read property %s from %s", mProperties[index].name, mName.c_str());
    }
    return map;
}

void DzObject::propertiesUpdated(const int* indices, int count) {
    // Nothing to collect means nothing to announce.
    if (count < 1) return;
    ZUD* zud = ZUD::instance();
    if (!zud) return;
    const uint64_t read = beginPropertyRead();
    (void)zud->receivePropertyUpdate(this, read, properties(indices, count), ZUD::PropertyUpdate);
}

void DzObject::dropPropertiesReadBeforeSent(uint64_t read, Variant::VariantMap& properties, bool toEveryConnection) {
    if (mPropertySent.size() != static_cast<size_t>(mPropertyCount))
        mPropertySent.assign(static_cast<size_t>(mPropertyCount), 0);
    for (auto it = properties.begin(); it != properties.end();) {
        const int index = propertyIndex(it->first);
        if (index < 0) {
            ++it;
            continue;
        }
        uint64_t& sent = mPropertySent[static_cast<size_t>(index)];
        if (sent > read) {
            it = properties.erase(it);
            continue;
        }
        if (toEveryConnection) sent = read;
        ++it;
    }
}

int DzObject::sendEvent(const std::string& name, const Variant& value) {
    ZUD* zud = ZUD::instance();
    return zud ? zud->receive(Response::createEvent(name, this, value)) : 0;
}

Response DzObject::invalidArgumentError(const char* method, const char* argument) {
    Log::error(TRACE_ZUD, "No %s in %s.%s(...)", argument, mName.c_str(), method);
    return Response();
}

Response DzObject::invoke(const Request& request) {
    const Variant methodValue = request.value("method");
    assert(!methodValue.isNull());
    const std::string method = methodValue.value<std::string>();
    if (method == "sync") {
        const uint64_t read = beginPropertyRead();
        Variant::VariantMap map = syncProperties();
        if (!map.empty())
            if (ZUD* zud = ZUD::instance()) (void)zud->receivePropertyUpdate(this, read, std::move(map), ZUD::PropertyUpdate);
        return Response::createMethodCall(this, "sync", Variant());
    }
    if (method == "describe") return describe();
    if (method == "propertyUpdate") {
        bool present = false;
        const std::string list = request.value<std::string>("properties", &present, "");
        if (list.empty()) return invalidArgumentError("propertyUpdate", "properties");
        std::vector<int> indices;
        size_t start = 0;
        while (true) {
            const size_t bar = list.find('|', start);
            const std::string name = list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            int found = -1;
            for (int i = 0; i < mPropertyCount; ++i)
                if (name == mProperties[i].name) {
                    found = i;
                    break;
                }
            if (found >= 0) indices.push_back(found);
            else Log::error(TRACE_ZUD, "Invalid property '%s' in %s.propertyUpdate(%s)", name.c_str(), mName.c_str(), list.c_str());
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        // A list of only unknown names announces nothing; the caller still gets its reply.
        propertiesUpdated(indices.data(), static_cast<int>(indices.size()));
        return Response::createMethodCall(this, "propertyUpdate", Variant());
    }
    if (mMethods) {
        for (const Dispatch* row = mMethods; row->name; ++row) {
            if (!row->handler || method != row->name) continue;
            if (!row->prefix)
                for (const Argument& argument : row->arguments) {
                    if (!argument.name) break;
                    if (argument.required && request.value(argument.name).isNull())
                        return invalidArgumentError(row->name, argument.name);
                }
            return row->handler(this, request);
        }
    }
    Log::error(TRACE_ZUD, "%s has no method called %s", mName.c_str(), method.c_str());
    return Response();
}

Response DzObject::describe() {
    std::vector<Variant> info;
    appendBridgeInfo(info);
    return Response::createMethodCall(this, "describe", Variant(info));
}

void DzObject::appendBridgeInfo(std::vector<Variant>& out) const {
    Variant::VariantArray methods;
    if (mMethods)
        for (const Dispatch* row = mMethods; row->name; ++row) methods.push_back(Variant(describeMethod(*row)));
    for (const Dispatch* row = kBuiltInMethods; row->name; ++row) methods.push_back(Variant(describeMethod(*row)));
    Variant::VariantArray properties;
    for (int i = 0; i < mPropertyCount; ++i)
        properties.push_back(Variant(Variant::VariantMap{{"name", Variant(mProperties[i].name)},
                                                         {"flags", Variant(static_cast<int32_t>(mProperties[i].flags))},
                                                         {"index", Variant(static_cast<int32_t>(i))}}));
    out.push_back(Variant(Variant::VariantMap{
        {"name", Variant(mPath)}, {"methods", Variant(methods)}, {"properties", Variant(properties)}}));
    for (const DzObject* child : mChildren) child->appendBridgeInfo(out);
}

void DzObject::idClassToVariant(const pf::Value& value, Variant& out) {
    switch (value.type()) {
    case pf::Value::Type::Bool:
        out = Variant(value.boolValue());
        break;
    case pf::Value::Type::Integer:
        out = Variant(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value.intValue()))));
        break;
    case pf::Value::Type::Real:
        out = Variant(value.doubleValue());
        break;
    case pf::Value::Type::String:
        out = Variant(value.stringValue());
        break;
    case pf::Value::Type::Dictionary: {
        Variant::VariantMap map;
        PFDictionaryToVariantMap(value, map);
        out = Variant(map);
        break;
    }
    case pf::Value::Type::Array: {
        Variant::VariantArray array;
        PFArrayToVariantArray(value, array);
        out = Variant(array);
        break;
    }
    default:
        out = Variant();
    }
}

void DzObject::PFDictionaryToVariantMap(const pf::Value& dictionary, Variant::VariantMap& out) {
    Variant::VariantMap map;
    for (const std::string& key : dictionary.allKeys()) {
        Variant converted;
        idClassToVariant(dictionary[key], converted);
        map[key] = converted;
    }
    out = std::move(map);
}

void DzObject::PFArrayToVariantArray(const pf::Value& array, Variant::VariantArray& out) {
    Variant::VariantArray converted;
    for (size_t i = 0; i < array.count(); ++i) {
        Variant element;
        idClassToVariant(array[i], element);
        converted.push_back(element);
    }
    out = std::move(converted);
}

}  // namespace duzuraz::zud
