#pragma once

namespace pf {
struct FileAttributes;
enum class FileOperation;
enum class PropertyListFormat;
}  // namespace pf
