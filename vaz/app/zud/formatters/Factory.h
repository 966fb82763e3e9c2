#pragma once

#include <string>

namespace duzuraz::zud {

// One entry of a Factory: a name and, through `instance`, what is registered under it.
template <typename T>
class FactoryBaseNode {
public:
    explicit FactoryBaseNode(std::string name) : mName(std::move(name)) {}
    virtual ~FactoryBaseNode() = default;
    FactoryBaseNode(const FactoryBaseNode&) = delete;
    FactoryBaseNode& operator=(const FactoryBaseNode&) = delete;
    virtual T* create() { return nullptr; }
    virtual T* instance() = 0;

    const std::string& name() const { return mName; }
    FactoryBaseNode* next = nullptr;

private:
    std::string mName;
};

// An entry that owns one instance.
template <typename T>
class FactoryInstanceNode final : public FactoryBaseNode<T> {
public:
    FactoryInstanceNode(T* instance, std::string name) : FactoryBaseNode<T>(std::move(name)), mInstance(instance) {}
    ~FactoryInstanceNode() override { delete mInstance; }
    T* instance() override { return mInstance; }

private:
    T* mInstance;
};

// A registry of named instances, newest first. Filled once, then only read.
template <typename T>
class Factory {
public:
    Factory() = default;
    ~Factory() {
        while (mHead) {
            FactoryBaseNode<T>* next = mHead->next;
            delete mHead;
            mHead = next;
        }
    }
    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;

    // Takes the instance; a name already taken refuses it and deletes it.
    bool registerInstance(T* instance, const std::string& name) {
        return registerFactory(new FactoryInstanceNode<T>(instance, name));
    }
    bool registerFactory(FactoryBaseNode<T>* node) {
        if (!node) return false;
        if (find(node->name())) {
            delete node;
            return false;
        }
        node->next = mHead;
        mHead = node;
        return true;
    }
    T* get(const std::string& name) const {
        FactoryBaseNode<T>* node = find(name);
        return node ? node->instance() : nullptr;
    }

private:
    FactoryBaseNode<T>* find(const std::string& name) const {
        for (FactoryBaseNode<T>* node = mHead; node; node = node->next)
            if (node->name() == name) return node;
        return nullptr;
    }
    FactoryBaseNode<T>* mHead = nullptr;
};

}  // namespace duzuraz::zud
