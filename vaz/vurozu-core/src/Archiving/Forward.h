#pragma once

namespace duzuraz::archiving {
class ArchiveFactory;
class Entity;
class InputArchive;
class IRecord;
class OutputArchive;
namespace xml {
class SimpleXmlOutputArchive;
class XmlInputArchive;
}  // namespace xml
}  // namespace duzuraz::archiving
