/*
 * Checks which calls of the logger yield a formatted line and which yield nullopt because they are
 * filtered. A message without an area passes while logging is enabled; one with an area also needs
 * that area added or the log-all switch. Most state lives in a local logger, but the last test
 * changes the shared one and must restore it.
 */
#include "Duzuraz/Logger.h"

#include <gtest/gtest.h>

namespace {

TEST(LoggerTest, FiltersByTheSwitchesAndTheTraceAreas) {
    Logger logger;
    EXPECT_TRUE(logger.logEnabled());
    EXPECT_EQ(logger.logFunctionLineMessage(std::string("vizo"), "f", 12, "%@", "x"), std::nullopt);
    EXPECT_EQ(logger.logMessage(std::string("media"), "%@", "x"), std::nullopt);
    EXPECT_EQ(logger.logMessage(std::nullopt, "%@ %d", "x", 3), "RUDUDUVOZA: x 3");
    logger.addTraceArea("vizo");
    EXPECT_EQ(logger.logFunctionLineMessage(std::string("vizo"), "f", 12, "%@", "x"),
              "RUDUDUVOZA (vizo): f [Line 12]: x");
    EXPECT_EQ(logger.logFunctionLineMessage(std::nullopt, "f", 12, "x"), "RUDUDUVOZA: f [Line 12]: x");
    logger.setLogAll(true);
    EXPECT_EQ(logger.logMessage(std::string("media"), "y"), "RUDUDUVOZA (media): y");
    // Switching logging off wins over both log-all and the added area "vizo".
    logger.setLogEnabled(false);
    EXPECT_EQ(logger.logMessage(std::nullopt, "y"), std::nullopt);
    EXPECT_EQ(logger.logMessage(std::string("vizo"), "y"), std::nullopt);
}

TEST(LoggerTest, PushAndPopNest) {
    Logger logger;
    logger.addTraceArea("before");
    logger.pushTraceAreas();
    EXPECT_TRUE(logger.traceAreas().empty());
    logger.addTraceArea("a");
    logger.pushTraceAreas();
    logger.addTraceArea("b");
    // Drops the current set with "b" and brings back the saved one.
    logger.popTraceAreas();
    EXPECT_EQ(logger.traceAreas(), (std::set<std::string>{"a"}));
    logger.popTraceAreas();
    EXPECT_EQ(logger.traceAreas(), (std::set<std::string>{"before"}));
    // Nothing is saved any more, so this pop leaves the set as it is.
    logger.popTraceAreas();
    EXPECT_EQ(logger.traceAreas(), (std::set<std::string>{"before"}));
    logger.addTraceAreaWithSet({"c", "d"});
    logger.removeTraceArea("c");
    EXPECT_EQ(logger.traceAreas(), (std::set<std::string>{"before", "d"}));
    logger.removeAllTraceAreas();
    EXPECT_TRUE(logger.traceAreas().empty());
}

TEST(LoggerTest, TheFacadeConsoleSwitchIsTheSharedLoggers) {
    Logger& shared = Logger::sharedInstance();
    EXPECT_TRUE(shared.logEnabled());
    shared.setLogEnabled(false);
    EXPECT_FALSE(shared.logEnabled());
    // The shared logger outlives the test.
    shared.setLogEnabled(true);
}

}  // namespace
