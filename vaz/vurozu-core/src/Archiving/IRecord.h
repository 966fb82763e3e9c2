#pragma once

#include <map>
#include <string>

namespace duzuraz::archiving {

class InputArchive;
class OutputArchive;

// Anything an archive writes or reads as one element: a name, attributes and a content that the
// record itself writes and reads.
class IRecord {
public:
    using Attributes = std::map<std::string, std::string>;

    virtual ~IRecord() = default;
    virtual std::string getRecordName() const = 0;
    virtual Attributes getAttributes() const = 0;
    virtual void setAttributes(const Attributes& attributes) = 0;
    // True when the record is complete by its own standards.
    virtual bool readValue(InputArchive& archive) = 0;
    virtual void writeValue(OutputArchive& archive) const = 0;
};

// The base of every entity of the control protocol.
class Entity : public IRecord {
public:
    explicit Entity(const std::string& recordName) : recordName(recordName) {}
    ~Entity() override = default;

    std::string getRecordName() const override { return recordName; }
    Attributes getAttributes() const override { return attributes; }
    void setAttributes(const Attributes& replacement) override { attributes = replacement; }

    // "" for an absent attribute as for an empty one.
    std::string getAttribute(const std::string& name) const;
    void setAttribute(const std::string& name, const std::string& value) { attributes[name] = value; }

protected:
    const std::string recordName;
    Attributes attributes;
};

}  // namespace duzuraz::archiving
