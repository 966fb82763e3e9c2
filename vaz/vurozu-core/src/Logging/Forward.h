#pragma once

namespace duzuraz::DURAdiroz {
class TraceArea;
class UserTransaction;
class UserTransactionScoped;
namespace Log {
class ConsoleSink;
class LogFileSink;
class Message;
class Sink;
}  // namespace Log
}  // namespace duzuraz::DURAdiroz
