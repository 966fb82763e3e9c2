/*
 * Declares the XML classes for headers that need only their names.
 */
#pragma once

namespace duzuraz::xml {
class BasicNode;
class BasicXmlFormatter;
class DfxpParser;
class ExpatParser;
class INode;
class IXmlFormatter;
class IXmlParser;
class SimpleXmlEncoder;
}  // namespace duzuraz::xml
