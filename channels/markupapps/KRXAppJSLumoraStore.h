#pragma once

#include "platform/markupkit/LKAppContext.h"
#include "platform/markupkit/LKJSLumoraStore.h"

#include <string>

// Whether a script's store URL may be opened: https, and a host the signed store bag names.
// Anything else is logged (scheme, host and path only) and refused.
bool KRXAppStoreURLIsAllowed(const std::string& url);

// `lmrs` of the store's applications: loadStoreURL(url, autoPlay) opens a page of the store in
// the catalog screen on the main stack.
class KRXAppJSLumoraStore final : public LKJSLumoraStore {
public:
    using LKJSLumoraStore::LKJSLumoraStore;

    std::vector<std::pair<std::string, size_t>> exportedMethods() const override { return {{"loadStoreURL", 2}}; }
    pf::Value callMethod(const std::string& name, const pf::Value::Array& arguments) override;

    // Main thread.
    static void loadStoreURL(const std::string& url, bool autoPlay);

private:
    ~KRXAppJSLumoraStore() override = default;
};

// `zpc` of the partner portal: launchExtras(url, params) opens an application of the store.
class KRXAppJSLumoraConnect final : public LKJSLumoraStore {
public:
    using LKJSLumoraStore::LKJSLumoraStore;

    std::vector<std::pair<std::string, size_t>> exportedMethods() const override { return {{"launchExtras", 2}}; }
    pf::Value callMethod(const std::string& name, const pf::Value::Array& arguments) override;

    // Main thread. Answers whether an application was pushed.
    static bool launchExtras(const std::string& url, const pf::Value& params);

private:
    ~KRXAppJSLumoraConnect() override = default;
};
