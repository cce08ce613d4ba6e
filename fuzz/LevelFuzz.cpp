// Level files: the reader refuses with a message or gives a plan; a plan is validated and built into
// scene entries, which must be valid JSON (the scene loader reads them next).
#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "levels/LevelBuilder.h"
#include "levels/LevelPlan.h"
#include "levels/LevelValidator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const levels::LoadedLevel l = levels::ParseLevel(text, "fuzz.json", "fuzz");
    if (!l.ok) {
        RH_FUZZ_CHECK(l.error.rfind("fuzz.json: ", 0) == 0, "an error names the file: %s", l.error.c_str());
        return 0;
    }
    levels::ValidateLevel(l.plan, "fuzz.json");
    const std::string entries = levels::BuildLevelEntries(l.plan, levels::DefaultOrigin(l.plan.index));
    const auto json = nlohmann::json::parse(entries, nullptr, false);
    RH_FUZZ_CHECK(!json.is_discarded(), "the built entries are JSON");
    return 0;
}
