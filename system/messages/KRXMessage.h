#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>
#include <vector>

class KRXImage;

// One page of a server message: its title, its text and its picture, already loaded.
class KRXMessageEntry final : public pf::Object {
public:
    KRXMessageEntry(std::string title, std::string text, pf::Ref<KRXImage> image);

    const std::string& title() const { return _title; }
    const std::string& text() const { return _text; }
    const pf::Ref<KRXImage>& image() const { return _image; }

private:
    ~KRXMessageEntry() override;

    const std::string _title;
    const std::string _text;
    const pf::Ref<KRXImage> _image;
};

// A server message ready to show: its identity (what is recorded once the user saw it), an
// optional title and at least one entry.
class KRXMessage final : public pf::Object {
public:
    KRXMessage(std::string identifier, std::optional<std::string> title, std::vector<pf::Ref<KRXMessageEntry>> entries);

    const std::string& identifier() const { return _identifier; }
    const std::optional<std::string>& title() const { return _title; }
    const std::vector<pf::Ref<KRXMessageEntry>>& entries() const { return _entries; }

    std::string description() const override { return _identifier; }

private:
    ~KRXMessage() override;

    const std::string _identifier;
    const std::optional<std::string> _title;
    const std::vector<pf::Ref<KRXMessageEntry>> _entries;
};
