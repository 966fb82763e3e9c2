#pragma once

#include "platform/base/Check.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace pf {

class WeakLink;
template <typename T> class Ref;

// The root of every counted object. The count is intrusive and thread-safe; it starts at one and
// pf::make adopts that first reference, so taking a Ref to `this` inside a constructor is safe.
// Weak references are revoked when the count reaches zero, before the destructor runs.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // What "%@" prints.
    virtual std::string description() const;
    virtual bool isEqual(const Object& other) const { return this == &other; }
    virtual size_t hash() const { return std::hash<const void*>()(this); }

    void ref() const;
    void deref() const;
    uint32_t refCount() const { return _refCount.load(std::memory_order_relaxed); }

    // The weak link is made on first use and lives as long as any Weak that holds it.
    WeakLink* weakLink() const;

    // A class whose objects must die on the main thread (controls, controllers, the window)
    // answers true; a last reference dropped elsewhere then defers the delete to the main thread.
    virtual bool destroysOnMainThread() const { return false; }

    // Installed by the foundation layer: runs `destroy` on the main thread, or now when this is
    // the main thread.
    using MainThreadDestroyer = void (*)(const Object* object);
    static void setMainThreadDestroyer(MainThreadDestroyer destroyer);

    // Live objects in the process (all classes); tests use it to see leaks and cycles.
    static int64_t liveObjectCount();

protected:
    Object();
    virtual ~Object();

private:
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    friend class WeakLink;
    static void destroy(const Object* object);
    friend void destroyObjectNow(const Object* object);

    void adopted() const;
    [[nodiscard]] bool tryRef() const;

    mutable std::atomic<uint32_t> _refCount{1};
    mutable std::atomic<WeakLink*> _weakLink{nullptr};
#if PF_DEBUG_CHECKS
    mutable bool _adoptionIsRequired = true;
    mutable bool _deletionHasBegun = false;
#endif
};

// Deletes an object whose count has reached zero; only the main-thread destroyer calls it.
void destroyObjectNow(const Object* object);

// The owning, nullable pointer.
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes a new reference (the object keeps the ones it already has).
    explicit Ref(T* object) : _ptr(object) {
        if (_ptr) static_cast<const Object*>(_ptr)->ref();
    }
    Ref(const Ref& other) : Ref(other._ptr) {}
    Ref(Ref&& other) noexcept : _ptr(std::exchange(other._ptr, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& other) noexcept : _ptr(other.leakRef()) {}
    ~Ref() { reset(); }

    Ref& operator=(const Ref& other) {
        Ref copy(other);
        swap(copy);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        Ref moved(std::move(other));
        swap(moved);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    T* get() const { return _ptr; }
    T* operator->() const {
        PF_DCHECK(_ptr);
        return _ptr;
    }
    T& operator*() const {
        PF_DCHECK(_ptr);
        return *_ptr;
    }
    explicit operator bool() const { return _ptr != nullptr; }

    void reset() {
        if (T* old = std::exchange(_ptr, nullptr)) static_cast<const Object*>(old)->deref();
    }
    void swap(Ref& other) noexcept { std::swap(_ptr, other._ptr); }

    // Gives up ownership without dropping the reference.
    [[nodiscard]] T* leakRef() { return std::exchange(_ptr, nullptr); }
    // Takes ownership of a reference the caller already holds.
    static Ref adopt(T* object) {
        Ref r;
        r._ptr = object;
        return r;
    }

private:
    T* _ptr = nullptr;
};

template <typename T, typename U> bool operator==(const Ref<T>& a, const Ref<U>& b) {
    return a.get() == b.get();
}
template <typename T> bool operator==(const Ref<T>& a, std::nullptr_t) { return !a; }
template <typename T> bool operator==(const Ref<T>& a, const T* b) { return a.get() == b; }

// Creates a counted object and adopts its first reference.
template <typename T, typename... Args> Ref<T> make(Args&&... args) {
    static_assert(std::is_base_of_v<Object, T>, "pf::make creates pf::Object subclasses");
    T* object = new T(std::forward<Args>(args)...);
    static_cast<const Object*>(object)->adopted();
    return Ref<T>::adopt(object);
}

// The slot of a process-wide object: made once and never destroyed, so a worker thread still
// running while the process exits finds the object it shares instead of a reference that the
// static destructors emptied. Tests may still replace what the slot holds.
template <typename T> Ref<T>& neverDestroyed(Ref<T> object = nullptr) { return *new Ref<T>(std::move(object)); }

// Shared between an object and its weak references; holds the object's address until the object
// starts to die. Promotion locks the link, so a weak reference never sees a half-destroyed object.
class WeakLink {
public:
    explicit WeakLink(const Object* object) : _object(object) {}

    // The object with a new reference, or null once it is gone.
    const Object* promote();
    void addWeak() { _weakCount.fetch_add(1, std::memory_order_relaxed); }
    void removeWeak();
    bool isRevoked();

private:
    friend class Object;
    void revoke();

    std::atomic<uint32_t> _weakCount{1};  // the object's own hold counts as one
    std::atomic_flag _lock = ATOMIC_FLAG_INIT;
    const Object* _object;
};

// The non-owning pointer: turns null when its object goes, from any thread.
template <typename T> class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(const T* object) { assign(object); }
    Weak(const Ref<T>& object) { assign(object.get()); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Weak(const Ref<U>& object) {
        assign(static_cast<T*>(object.get()));
    }
    Weak(const Weak& other) : _link(other._link), _ptr(other._ptr) {
        if (_link) _link->addWeak();
    }
    Weak(Weak&& other) noexcept
        : _link(std::exchange(other._link, nullptr)), _ptr(std::exchange(other._ptr, nullptr)) {}
    ~Weak() { clear(); }

    Weak& operator=(const Weak& other) {
        Weak copy(other);
        std::swap(_link, copy._link);
        std::swap(_ptr, copy._ptr);
        return *this;
    }
    Weak& operator=(Weak&& other) noexcept {
        Weak moved(std::move(other));
        std::swap(_link, moved._link);
        std::swap(_ptr, moved._ptr);
        return *this;
    }
    Weak& operator=(const T* object) {
        clear();
        assign(object);
        return *this;
    }
    Weak& operator=(const Ref<T>& object) { return *this = object.get(); }

    // A strong reference, or null when the object is gone.
    Ref<T> strongRef() const {
        if (!_link) return nullptr;
        if (!_link->promote()) return nullptr;
        return Ref<T>::adopt(const_cast<T*>(_ptr));
    }
    bool isNull() const { return !_link || _link->isRevoked(); }
    // The address the reference was made from; valid to compare, never to follow.
    const T* unsafePtr() const { return _ptr; }

    void clear() {
        if (_link) std::exchange(_link, nullptr)->removeWeak();
        _ptr = nullptr;
    }

private:
    void assign(const T* object) {
        if (!object) return;
        _link = static_cast<const Object*>(object)->weakLink();
        _link->addWeak();
        _ptr = object;
    }

    WeakLink* _link = nullptr;
    const T* _ptr = nullptr;
};

// Checked casts between counted classes.
template <typename T, typename U> Ref<T> dynamicCast(const Ref<U>& object) {
    return Ref<T>(dynamic_cast<T*>(object.get()));
}
template <typename T, typename U> T* dynamicCast(U* object) { return dynamic_cast<T*>(object); }
template <typename T, typename U> Ref<T> checkedCast(const Ref<U>& object) {
    T* cast = dynamic_cast<T*>(object.get());
    PF_CHECK(cast || !object);
    return Ref<T>(cast);
}

// An owning reference to an object through one of its interfaces (abstract classes that do not
// derive from pf::Object). It keeps the object alive through its pf::Object base.
template <typename I> class IRef {
public:
    IRef() = default;
    IRef(std::nullptr_t) {}
    template <typename T, typename = std::enable_if_t<std::is_convertible_v<T*, I*> &&
                                                      std::is_base_of_v<Object, T>>>
    IRef(const Ref<T>& object) : _object(object), _interface(object.get()) {}
    template <typename T, typename = std::enable_if_t<std::is_convertible_v<T*, I*> &&
                                                      std::is_base_of_v<Object, T>>>
    IRef(T* object) : _object(object), _interface(object) {}
    IRef(Ref<Object> object, I* interface) : _object(std::move(object)), _interface(interface) {}

    I* get() const { return _interface; }
    I* operator->() const {
        PF_DCHECK(_interface);
        return _interface;
    }
    I& operator*() const { return *_interface; }
    explicit operator bool() const { return _interface != nullptr; }
    const Ref<Object>& object() const { return _object; }
    void reset() {
        _object = nullptr;
        _interface = nullptr;
    }
    friend bool operator==(const IRef& a, const IRef& b) { return a._interface == b._interface; }
    friend bool operator==(const IRef& a, std::nullptr_t) { return !a._interface; }

private:
    Ref<Object> _object;
    I* _interface = nullptr;
};

// A non-owning reference through an interface; promoted with strongRef().
template <typename I> class IWeak {
public:
    IWeak() = default;
    IWeak(std::nullptr_t) {}
    template <typename T, typename = std::enable_if_t<std::is_convertible_v<T*, I*> &&
                                                      std::is_base_of_v<Object, T>>>
    IWeak(const Ref<T>& object) : _object(Ref<Object>(object)), _interface(object.get()) {}
    template <typename T, typename = std::enable_if_t<std::is_convertible_v<T*, I*> &&
                                                      std::is_base_of_v<Object, T>>>
    IWeak(T* object) : _object(static_cast<const Object*>(object)), _interface(object) {}
    IWeak(const IRef<I>& ref) : _object(ref.object()), _interface(ref.get()) {}

    IRef<I> strongRef() const {
        Ref<Object> object = _object.strongRef();
        if (!object) return nullptr;
        return IRef<I>(std::move(object), _interface);
    }
    bool isNull() const { return _object.isNull(); }
    const I* unsafePtr() const { return _object.isNull() ? nullptr : _interface; }
    void clear() {
        _object.clear();
        _interface = nullptr;
    }

private:
    Weak<Object> _object;
    I* _interface = nullptr;
};

}  // namespace pf
