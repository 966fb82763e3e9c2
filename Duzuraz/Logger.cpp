#include "Duzuraz/Logger.h"

#include "platform/services/KRXLog.h"

Logger& Logger::sharedInstance() {
    static Logger* logger = new Logger();
    return *logger;
}

std::set<std::string> Logger::traceAreas() const {
    std::lock_guard guard(_areasLock);
    return _traceAreas;
}

void Logger::setTraceAreas(std::set<std::string> areas) {
    std::lock_guard guard(_areasLock);
    _traceAreas = std::move(areas);
}

std::vector<std::set<std::string>> Logger::traceAreasStack() const {
    std::lock_guard guard(_areasLock);
    return _traceAreasStack;
}

void Logger::setTraceAreasStack(std::vector<std::set<std::string>> stack) {
    std::lock_guard guard(_areasLock);
    _traceAreasStack = std::move(stack);
}

void Logger::pushTraceAreas() {
    std::lock_guard guard(_areasLock);
    _traceAreasStack.push_back(std::move(_traceAreas));
    _traceAreas.clear();
}

void Logger::popTraceAreas() {
    std::lock_guard guard(_areasLock);
    if (_traceAreasStack.empty()) return;
    _traceAreas = std::move(_traceAreasStack.back());
    _traceAreasStack.pop_back();
}

void Logger::addTraceArea(const std::string& area) {
    std::lock_guard guard(_areasLock);
    _traceAreas.insert(area);
}

void Logger::removeTraceArea(const std::string& area) {
    std::lock_guard guard(_areasLock);
    _traceAreas.erase(area);
}

void Logger::addTraceAreaWithSet(const std::set<std::string>& areas) {
    std::lock_guard guard(_areasLock);
    _traceAreas.insert(areas.begin(), areas.end());
}

void Logger::removeAllTraceAreas() {
    std::lock_guard guard(_areasLock);
    _traceAreas.clear();
}

bool Logger::passes(const std::optional<std::string>& area) const {
    if (!_logEnabled) return false;
    if (_logAll || !area) return true;
    std::lock_guard guard(_areasLock);
    return _traceAreas.count(*area) > 0;
}

std::string Logger::write(std::string line) {
    _KRXLog(5, kKRXSystemLog, "%@", line);
    return line;
}
