/*
 * Builds a small game on disk, runs it headless and reads back what it wrote. The constructor
 * makes the folders, Start composes a scene and StartWith writes it, boots the host and loads it.
 * Commands reach the services through the table that Boot fills, frames are ticked by hand, and
 * checks read the host's transcript from the last mark on. Settings files have to be written
 * before Boot, and Say works only after it.
 */
#include "tests/ads/AdsFixture.h"

#include <cmath>

#include "platform/engine/Store.h"

namespace rh::test {

namespace {

std::string Body(const std::string& line) {
    // "<seconds> <kind> <text>" -> "<kind> <text>"
    const size_t space = line.find(' ');
    // Drops the time, so "1.50 H success" becomes "H success" and tests needn't know when a line
    // was written. A line without a blank is kept whole.
    return space == std::string::npos ? line : line.substr(space + 1);
}

}  // namespace

AdsRun::AdsRun() {
    std::filesystem::create_directories(dataDir());
    std::filesystem::create_directories(sceneDir());
}

AdsRun::~AdsRun() {
    if (host_) host_->engine().Clear();  // scene objects go before the services they use
    // The services were built on a reference to the host, so they have to go before it.
    services_.reset();
    host_.reset();
}

void AdsRun::Start(const std::string& managerFields, bool withReporter) {
    std::string fields = R"("OrvelIdAndroid": "1234567", "TestMode": true)";
    // A plain text search: the default controller is added only if the caller's fields don't
    // mention the name, so the JSON never gets that member twice from here.
    if (managerFields.find("_consentController") == std::string::npos)
        fields += R"(, "_consentController": {"ref": "AdsManager"})";
    if (!managerFields.empty()) fields += ", " + managerFields;
    std::string scene = R"({"objects": [
      {"name": "PellowConnection", "components": [{"type": "PellowConnection"}]},)";
    if (withReporter)
        scene += R"(
      {"name": "PellowAnalytics", "components": [{"type": "PellowAnalytics", "fields": {"myType": 1}}]},)";
    scene += R"(
      {"name": "AdsManager", "components": [{"type": "ConsentController"},
                                            {"type": "TavroAdsNetwork", "fields": {)" +
             fields + R"(}}]}
    ]})";
    StartWith(scene);
}

void AdsRun::StartWith(const std::string& sceneJson) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // scene is loaded below.
    std::ofstream(sceneDir() / "AdsStart.json") << sceneJson;
    std::ofstream(sceneDir() / "AdsLater.json") << R"({"objects": [
      {"name": "AdsManager2", "components": [{"type": "ConsentController"},
        {"type": "TavroAdsNetwork", "fields": {"_consentController": {"ref": "AdsManager2"}}}]}]})";
    Boot();
    ASSERT_TRUE(host_->engine().LoadSceneNow("AdsStart"));
}

void AdsRun::Boot() {
    // Makes repeated calls harmless: WithStore or a test may boot first, and Start then keeps that
    // host with its store.
    if (host_) return;
    Host::Options options;
    options.headless = true;
    options.dataDir = dataDir();
    options.contentDir = scratch_.path() / "content";
    host_ = std::make_unique<Host>(options);
    services_ = std::make_unique<ServiceSet>(*host_);
    // The services register their commands through AddCommand, which fills the map that Say looks
    // in.
    services_->AddCommands(*this);
}

void AdsRun::WithStore() {
    Boot();
    host_->engine().SetStore(
        Store::Open(Store::FileIn(dataDir()), [this](const std::string& e) { host_->LogError(e); }));
}

void AdsRun::LoadSceneWithSecondManager() { ASSERT_TRUE(host_->engine().LoadSceneNow("AdsLater")); }

void AdsRun::Frames(int n) {
    for (int i = 0; i < n; ++i) host_->Tick();
}

// Counts 60 frames to a second, so 2.1 s is 126 ticks. Rounding keeps a product that lands just
// under a whole number from losing a frame.
void AdsRun::Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60.0))); }

void AdsRun::Say(const std::string& line) {
    auto words = sdk::SplitWords(line);
    ASSERT_FALSE(words.empty());
    auto handler = commands_.find(words.front());
    ASSERT_NE(handler, commands_.end()) << "no command " << words.front();
    std::string error;
    // The handler gets the words after the command's own name: "remote deliver" calls the "remote"
    // handler with just "deliver". A refused command fails the test but lets it go on.
    EXPECT_TRUE(handler->second(std::vector<std::string>(words.begin() + 1, words.end()), error))
        << line << ": " << error;
}

void AdsRun::RemoteOff(const std::vector<std::string>& keys) {
    for (const auto& key : keys) Say("remote " + key + " false");
    // Sent after all the switches are set and before time advances, so the connection's request
    // finds them in place.
    Say("remote deliver");
    Seconds(2.1);  // the connection asks 2 s after it starts
}

TavroAdsNetwork& AdsRun::Manager() {
    EXPECT_TRUE(TavroAdsNetwork::instance);
    return *TavroAdsNetwork::instance;
}

std::vector<std::string> AdsRun::Lines() const {
    std::vector<std::string> out;
    const auto& lines = host_->lines();
    for (size_t i = mark_; i < lines.size(); ++i) out.push_back(Body(lines[i]));
    return out;
}

std::vector<std::string> AdsRun::Texts(char kind) const {
    std::vector<std::string> out;
    // Goes through Lines, so the mark applies here and in Has and Count too. For kind 'H', "H
    // success" yields "success".
    for (const auto& line : Lines())
        if (line.size() >= 2 && line[0] == kind && line[1] == ' ') out.push_back(line.substr(2));
    return out;
}

bool AdsRun::Has(char kind, const std::string& text) const { return Count(kind, text) > 0; }

int AdsRun::Count(char kind, const std::string& text) const {
    int n = 0;
    // Compares the whole text, so "success" doesn't count "success +vibrate".
    for (const auto& t : Texts(kind)) n += t == text;
    return n;
}

void AdsRun::Request(const std::string& name, const std::string& location) {
    // The callbacks copy name because they may run after this call has returned; they also use
    // this object, which has to be alive when they do.
    Manager().ShowRewardedAd(
        [this, name] {
            outcomes.push_back(name + " success");
            // Puts the outcome among the transcript lines as well, where its order relative to
            // other events can be checked.
            host_->LogInfo(name + " success");
        },
        [this, name] {
            outcomes.push_back(name + " fail");
            host_->LogInfo(name + " fail");
        },
        location);
}

}  // namespace rh::test
