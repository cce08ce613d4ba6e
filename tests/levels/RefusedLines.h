#pragma once
// Lines the scripted driver must refuse: each fails, its error says the expected words, and no frame runs.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "app/Driver.h"
#include "platform/engine/Engine.h"

namespace levels_test {

struct RefusedLine {
    const char* line;
    const char* error;  // words the error must contain
};

inline void ExpectRefused(rh::Driver& driver, rh::Engine& engine, std::span<const RefusedLine> cases) {
    for (const RefusedLine& c : cases) {
        const long long before = engine.time().frameCount;
        EXPECT_FALSE(driver.RunLine(c.line)) << c.line;
        EXPECT_NE(driver.error().find(c.error), std::string::npos) << c.line << ": " << driver.error();
        EXPECT_EQ(engine.time().frameCount, before) << c.line << " ran frames";
    }
}

}  // namespace levels_test
