#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/sdk/analytics/AnalyticsSettings.h"
#include "tests/sdk_analytics/FakeHost.h"

namespace rh::sdk {
namespace {

using testing::TempDir;

// Replaces the process environment with a map, so the tests neither depend on nor change real
// variables.
struct Environment {
    std::map<std::string, std::string> values;
    std::function<const char*(const char*)> Lookup() const {
        // The function refers to this object and returns pointers into its map, so the Environment
        // must outlive its use. A temporary passed straight into Load is enough, since it lives
        // until that whole statement ends. An unset name gives null, as getenv does.
        return [this](const char* name) -> const char* {
            const auto found = values.find(name);
            return found == values.end() ? nullptr : found->second.c_str();
        };
    }
};

// The temporary stream is closed at the end of the statement, so the text is fully written before
// Load reads the file.
void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

TEST(AnalyticsSettings, DefaultsWithoutFileOrEnvironment) {
    TempDir dir;
    std::vector<std::string> problems;
    const auto settings = AnalyticsSettings::Load(dir.Path(), problems, Environment{}.Lookup());
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(settings.collectorUrl, "");
    EXPECT_EQ(settings.secretKey, "");
    EXPECT_EQ(settings.batchMax, 500);
    EXPECT_EQ(settings.queueCap, 10000);
    EXPECT_DOUBLE_EQ(settings.batchInterval, 5.0);
}

TEST(AnalyticsSettings, FileValuesAndEnvironmentWins) {
    TempDir dir;
    Write(dir.Path() / "analytics.json",
          R"({"collector_url":"http://127.0.0.1:1","secret_key":"from-file","batch_interval":0.5,
              "batch_max":"20","queue_cap":7,"retry_initial":0.1,"retry_max":3,"timeout":2})");
    // Only two values are overridden: the queue cap goes from 7 in the file to 9, while the key
    // and the others still come from the file. The file gives batch_max as the text "20", which
    // must be read as the number 20.
    Environment env{
        {{"RAILHOP_ANALYTICS_COLLECTOR_URL", "http://127.0.0.1:2"}, {"RAILHOP_ANALYTICS_QUEUE_CAP", "9"}}};
    std::vector<std::string> problems;
    const auto settings = AnalyticsSettings::Load(dir.Path(), problems, env.Lookup());
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(settings.collectorUrl, "http://127.0.0.1:2");
    EXPECT_EQ(settings.secretKey, "from-file");
    EXPECT_DOUBLE_EQ(settings.batchInterval, 0.5);
    EXPECT_EQ(settings.batchMax, 20);
    EXPECT_EQ(settings.queueCap, 9);
    EXPECT_DOUBLE_EQ(settings.retryInitial, 0.1);
    EXPECT_DOUBLE_EQ(settings.retryMax, 3);
    EXPECT_DOUBLE_EQ(settings.timeout, 2);
}

TEST(AnalyticsSettings, KeyFileRelativeToTheDataFolderWithoutItsLineBreak) {
    TempDir dir;
    // The line break is what an editor or echo leaves at the end of a key file. Kept as part of
    // the key, it would change every signature made with it.
    Write(dir.Path() / "collector.key", "s3cret\n");
    Write(dir.Path() / "analytics.json", R"({"secret_key_file":"collector.key"})");
    std::vector<std::string> problems;
    EXPECT_EQ(AnalyticsSettings::Load(dir.Path(), problems, Environment{}.Lookup()).secretKey, "s3cret");
    EXPECT_TRUE(problems.empty());
}

// An empty file text means that no settings file is written, which leaves the environment as the
// only source. The last member is a part of the expected message, not all of it.
struct BadCase {
    const char* what;
    std::string file;
    Environment env;
    std::string problemPart;
};

TEST(AnalyticsSettings, EachProblemIsReportedAndLeavesTheDefault) {
    // The limits are tried just outside, such as 501 where 500 is the most, and far outside, such
    // as 1e400, which no double can hold. Text like "nan" must be refused too, although common
    // number parsers accept it.
    const BadCase cases[] = {
        {"malformed JSON", "{\"batch_max\": ", {}, "malformed JSON"},
        {"not an object", "[1,2]", {}, "must be a JSON object"},
        {"batch too large", R"({"batch_max": 501})", {}, "batch_max must be a number from 1 to 500"},
        {"negative interval", R"({"batch_interval": -1})", {}, "batch_interval"},
        {"object value", R"({"collector_url": {}})", {}, "collector_url must be a text or a number"},
        {"environment not a number",
         "",
         {{{"RAILHOP_ANALYTICS_QUEUE_CAP", "lots"}}},
         "RAILHOP_ANALYTICS_QUEUE_CAP"},
        {"missing key file", R"({"secret_key_file":"nowhere.key"})", {}, "secret_key_file: cannot read"},
        {"beyond double range",
         R"({"batch_interval": 1e400})",
         {},
         "analytics.json: batch_interval must be a number from 0.001 to 86400; the default 5 is used"},
        {"below double range",
         R"({"queue_cap": -1e400})",
         {},
         "queue_cap must be a number from 1 to 1e+09; the default 10000"},
        {"beyond range inside a list",
         R"({"collector_url": [0, 1e999]})",
         {},
         "collector_url must be a text or a number"},
        {"environment beyond range",
         "",
         {{{"RAILHOP_ANALYTICS_BATCH_INTERVAL", "1e400"}}},
         "RAILHOP_ANALYTICS_BATCH_INTERVAL"},
        {"environment not a number at all",
         "",
         {{{"RAILHOP_ANALYTICS_BATCH_INTERVAL", "nan"}}},
         "RAILHOP_ANALYTICS_BATCH_INTERVAL"},
    };
    for (const BadCase& c : cases) {
        TempDir dir;
        if (!c.file.empty()) Write(dir.Path() / "analytics.json", c.file);
        std::vector<std::string> problems;
        const auto settings = AnalyticsSettings::Load(dir.Path(), problems, c.env.Lookup());
        // Exactly one problem per row: a bad value must not set off follow-up messages. The check
        // also has to stop here, because the next line reads the first entry.
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_NE(problems[0].find(c.problemPart), std::string::npos) << c.what << ": " << problems[0];
        // The same defaults are checked for each row, whichever setting was bad, so damage to a
        // neighbouring setting would show too.
        EXPECT_EQ(settings.batchMax, 500) << c.what;
        EXPECT_EQ(settings.queueCap, 10000) << c.what;
        EXPECT_DOUBLE_EQ(settings.batchInterval, 5.0) << c.what;
        EXPECT_EQ(settings.collectorUrl, "") << c.what;
    }
}

// The two numbers too large for a double, 1e400 and -2e308, stand among valid ones. Each costs its
// own setting only: batch_max still becomes 20 and timeout 2, while the other two fall back to 5
// and 60.
TEST(AnalyticsSettings, ANumberBeyondRangeCostsOnlyItsOwnSetting) {
    TempDir dir;
    Write(dir.Path() / "analytics.json",
          R"({"batch_interval": 1e400, "batch_max": 20, "retry_max": -2e308, "timeout": 2})");
    std::vector<std::string> problems;
    const auto settings = AnalyticsSettings::Load(dir.Path(), problems, Environment{}.Lookup());
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("batch_interval"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("retry_max"), std::string::npos) << problems[1];
    EXPECT_DOUBLE_EQ(settings.batchInterval, 5.0);
    EXPECT_DOUBLE_EQ(settings.retryMax, 60.0);
    EXPECT_EQ(settings.batchMax, 20);
    EXPECT_DOUBLE_EQ(settings.timeout, 2.0);
}

}  // namespace
}  // namespace rh::sdk
