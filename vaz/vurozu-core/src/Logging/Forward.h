#pragma once

namespace duzuraz::DURAdiroz {
class TraceArea;
namespace Log {
class ConsoleSink;
class Message;
class Sink;
}  // namespace Log
}  // namespace duzuraz::DURAdiroz
