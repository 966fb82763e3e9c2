#pragma once

#include "UniversalQueuemark/QMKException.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <vector>

class QMKChannelDetails;

// A channel an item is on, with its punch-out links and the seasons it carries.
class QMKChannel final : public pf::Object {
public:
    // Always a channel; anything but a dictionary leaves every field empty.
    static pf::Ref<QMKChannel> initWithDictionary(const pf::Value& dictionary) { return pf::make<QMKChannel>(dictionary); }
    // Throws a QMKException "QMKChannelInitException": a channel is only read. Defined here so the
    // throw stands in the caller's frame: an optimised build places a function that only throws
    // among empty cold parts whose unwind entries a lookup may pick instead of its own.
    static pf::Ref<QMKChannel> init() { throw QMKException("QMKChannelInitException", "-init not supported. Use initWithDictionary: instead"); }
    // One channel per dictionary element, in order; other elements are skipped.
    static std::vector<pf::Ref<QMKChannel>> channelsWithDictionaries(const pf::Value& array);

    explicit QMKChannel(const pf::Value& dictionary);

    const std::optional<std::string>& ID() const { return _ID; }
    // Only links that open a secure page or the box's application.
    const pf::Value& punchoutUrls() const { return _punchoutUrls; }
    const pf::Value& seasonNumbers() const { return _seasonNumbers; }
    // No key of the service's dictionaries fills it.
    pf::Ref<QMKChannelDetails> details() const;

private:
    ~QMKChannel() override;
    std::optional<std::string> _ID;
    pf::Value _punchoutUrls;
    pf::Value _seasonNumbers;
};
