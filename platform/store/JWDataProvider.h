#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

// Turns the body of a store answer into an operation's output. The base keeps the bytes as data.
class JWDataProvider : public pf::Object {
public:
    JWDataProvider() = default;
    virtual pf::Value outputForData(const pf::Bytes& data, pf::Ref<pf::Error>* error);

protected:
    ~JWDataProvider() override = default;
};

// Property lists (XML or binary); anything else fails with JWErrorCodeDataError.
class JWPropertyListDataProvider final : public JWDataProvider {
public:
    pf::Value outputForData(const pf::Bytes& data, pf::Ref<pf::Error>* error) override;

private:
    ~JWPropertyListDataProvider() override = default;
};

// JSON documents; anything else fails with JWErrorCodeDataError.
class JWJSONDataProvider final : public JWDataProvider {
public:
    pf::Value outputForData(const pf::Bytes& data, pf::Ref<pf::Error>* error) override;

private:
    ~JWJSONDataProvider() override = default;
};
