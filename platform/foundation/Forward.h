#pragma once

namespace pf {
struct FileAttributes;
enum class FileOperation;
enum class PropertyListFormat;
enum class JSONWriting;
class BinaryPropertyListReader;
class XMLPropertyListReader;
}  // namespace pf
