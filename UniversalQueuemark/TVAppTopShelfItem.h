#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <optional>
#include <string>

// One poster of the TV app's top shelf: what it is, the URL selecting it opens, and the cover art
// from whose URL template the poster is made at any height.
class TVAppTopShelfItem final : public pf::Object {
public:
    // None when the item lacks "id", "title", "type" or a non-empty "url" (logged).
    static pf::Ref<TVAppTopShelfItem> initWithDictionary(const pf::Value& dictionary);
    TVAppTopShelfItem() = default;

    const std::optional<std::string>& identifier() const { return _identifier; }
    void setIdentifier(std::optional<std::string> value) { _identifier = std::move(value); }
    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& type() const { return _type; }
    void setType(std::optional<std::string> value) { _type = std::move(value); }
    const std::optional<std::string>& descriptionText() const { return _descriptionText; }
    void setDescriptionText(std::optional<std::string> value) { _descriptionText = std::move(value); }
    // Empty for a text that forms no URL, or one that opens neither a secure page nor the box's
    // watch-list application.
    const pf::URL& URL() const { return _URL; }
    void setURL(pf::URL value) { _URL = std::move(value); }
    const pf::Value& coverArt() const { return _coverArt; }
    void setCoverArt(pf::Value value) { _coverArt = std::move(value); }

    // The cover art's URL template filled for a poster `height` pixels high ("{w}", "{h}" and
    // "{f}" in any case); none without a template, a width or a height, or when the filled
    // template is no URL.
    std::optional<pf::URL> posterURLForImageHeight(float height) const;
    // The installed maker's proxy for that URL (TVAppTopShelfImageProxyMaker.h), or none.
    pf::Ref<pf::Object> imageProxyForImageHeight(float height) const;

    // A number as the poster URL writes it: no grouping, at most three fraction digits, rounded up.
    static std::string formattedNumber(double value);

private:
    ~TVAppTopShelfItem() override;
    bool _parseDictionary(const pf::Value& dictionary);

    std::optional<std::string> _identifier;
    std::optional<std::string> _title;
    std::optional<std::string> _type;
    std::optional<std::string> _descriptionText;
    pf::URL _URL;
    pf::Value _coverArt;
};
