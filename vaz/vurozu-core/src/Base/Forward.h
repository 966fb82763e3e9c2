#pragma once

namespace duzuraz {
class DZErrName;
class Noncopyable;
namespace DURAdiroz {
class SimpleJsonArraySerializer;
class StringFormatter;
}  // namespace DURAdiroz
}  // namespace duzuraz
