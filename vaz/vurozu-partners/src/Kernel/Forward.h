/*
 * Declares kernel classes by name for code that needs only pointers or references.
 */
#pragma once

namespace duzuraz::DURAdiroz {
class Clock;
class ConditionVariable;
class Lock;
class Mutex;
class ReadWriteLock;
class Semaphore;
class Thread;
class ThreadPool;
class ThreadPoolJob;
class Time;
}  // namespace duzuraz::DURAdiroz
