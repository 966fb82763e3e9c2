#pragma once

#include "vaz/app/zud/Variant.h"
#include "vaz/vurozu-core/src/Base/Noncopyable.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace pf {
class Value;
}

namespace duzuraz::zud {

class Request;
class Response;

// A node of the bridge's object tree: an unnamed root, "vizo" below it and the bridge objects
// below "vizo". A request names an object by its dotted path (vizo.device) and reads or writes
// one of its properties or runs one of its methods; objects push property updates and events to
// the bridge core on their own. The tree is built at start and not changed while requests run.
class DzObject : private Noncopyable {
public:
    // One bit per kind of object, for the connections' masks.
    enum Type : int32_t {
        Root = 0, Vizo = 1, Device = 2, Registration = 4, Media = 8, System = 16, Storage = 32, Log = 64,
    };

    // One row of a property table, which is sorted byte-wise by name and ends with a null name.
    struct PropertyInfo {
        const char* name;
        uint32_t flags;  // 1 readable, 2 writable
    };
    enum PropertyFlags : uint32_t { Readable = 1, Writable = 2, ReadWrite = 3 };

    struct Argument {
        const char* name;
        const char* description;
        bool required;
    };
    using Handler = Response (*)(DzObject* object, const Request& request);
    // One row of a method table, which ends with a null name; the arguments end at the first
    // null name.
    struct Dispatch {
        Handler handler;
        const char* name;
        const char* description;
        const char* prefix;
        Argument arguments[10];
    };

    DzObject(Type type, const std::string& name, DzObject* parent, const PropertyInfo* properties,
             const Dispatch* methods);
    virtual ~DzObject();

    void setParent(DzObject* parent);
    DzObject* parent() const { return mParent; }
    const std::string& name() const { return mName; }
    const std::string& path() const { return mPath; }
    Type type() const { return mType; }
    int childCount() const { return static_cast<int>(mChildren.size()); }
    DzObject* child(int index) const;
    DzObject* root() const;
    DzObject* findObject(const std::string& path) const;
    int propertyIndex(const std::string& name) const;
    int propertyCount() const { return mPropertyCount; }
    const char* propertyName(int index) const;

    virtual Response invoke(const Request& request);
    virtual bool getProperty(int index, Variant* value) const;
    virtual bool setProperty(int index, const Variant& value);
    virtual Variant::VariantMap syncProperties() const;

    Variant::VariantMap properties(const int* indices, int count) const;
    void propertiesUpdated(const int* indices, int count);
    void propertiesUpdated(std::initializer_list<int> indices) {
        propertiesUpdated(indices.begin(), static_cast<int>(indices.size()));
    }
    int sendEvent(const std::string& name, const Variant& value);
    // Property values are read on whichever thread announces them and reach the connections
    // under the bridge's event lock, so two announcements may arrive in the other order than they
    // were read in. Each read takes a number before it starts; under the event lock a value read
    // earlier than one of the same property already sent is dropped, so the facade's copy ends
    // with the value the object holds. An object sync reaches only the connections not synced
    // yet, so it counts as sent for none: the others still take a value read before it.
    uint64_t beginPropertyRead() { return mPropertyReads.fetch_add(1) + 1; }
    void dropPropertiesReadBeforeSent(uint64_t read, Variant::VariantMap& properties, bool toEveryConnection);
    Response describe();
    Response invalidArgumentError(const char* method, const char* argument);
    void appendBridgeInfo(std::vector<Variant>& out) const;

    // The values the platform's JSON reader makes, as Variants: integers keep their low 32 bits,
    // booleans stay booleans, what has no Variant form becomes null.
    static void idClassToVariant(const pf::Value& value, Variant& out);
    static void PFDictionaryToVariantMap(const pf::Value& dictionary, Variant::VariantMap& out);
    static void PFArrayToVariantArray(const pf::Value& array, Variant::VariantArray& out);

private:
    void updatePath();

    Type mType;
    DzObject* mParent = nullptr;
    std::string mName;
    std::string mPath;
    std::vector<DzObject*> mChildren;
    const PropertyInfo* mProperties;
    int mPropertyCount = 0;
    const Dispatch* mMethods;
    std::atomic<uint64_t> mPropertyReads{0};
    // For each property, the number of the read last sent; under the bridge's event lock.
    std::vector<uint64_t> mPropertySent;
};

}  // namespace duzuraz::zud
