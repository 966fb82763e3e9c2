#pragma once

namespace duzuraz {
class DZErrName;
class Noncopyable;
struct Rect;
struct Ticks;
namespace DURAdiroz {
class SimpleJsonArraySerializer;
class StringFormatter;
}  // namespace DURAdiroz
}  // namespace duzuraz
