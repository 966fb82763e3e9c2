#pragma once

namespace duzuraz {
class NFErrName;
class Noncopyable;
namespace DURAdiroz {
class SimpleJsonArraySerializer;
class StringFormatter;
}  // namespace DURAdiroz
}  // namespace duzuraz
