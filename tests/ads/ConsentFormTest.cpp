// The consent form component: the update, the form held or shown by the status, the cycle after each
// dismissal, and errors that end it.
#include "tests/ads/AdsFixture.h"

namespace rh::test {
namespace {

// Runs the consent component in a scene with a single object, so the SDK lines compared are those
// of the consent cycle. A test writes the consent settings first, starts the scene, lets frames
// carry the update, load and show, then compares the log. The status decides between showing a
// loaded form and keeping it, and a dismissal starts another load.
const char* kScene = R"({"objects": [{"name": "Consent", "components": [{"type": "GDPRScript"}]}]})";

class ConsentForm : public AdsGame {
protected:
    void StartForm(const std::string& consentSettings) {
        // The device line goes ahead of the test's own settings and accounts for the
        // test-devices=1 in the expected lines; a setting has to end with its own line break.
        ConsentSettings("testdevice 33BE2250B43518CCDA7DE426D04EE231\n" + consentSettings);
        StartWith(kScene);
        // Mark comes before the frames because the update request is made during them and has to
        // be among the lines compared.
        Mark();
        Frames(4);
    }
};

struct HeldCase {
    const char* name;
    const char* settings;
    std::vector<std::string> consentLines;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class ConsentFormHeld : public ConsentForm, public ::testing::WithParamInterface<HeldCase> {};

// A status other than required: an available form is loaded and kept, never shown.
TEST_P(ConsentFormHeld, IsLoadedAndKeptButNotShown) {
    StartForm(GetParam().settings);
    // Comparing the whole list also rules out a show line.
    EXPECT_EQ(Texts('K'), GetParam().consentLines);
    EXPECT_TRUE(Texts('E').empty());
}

// Empty settings give not-required with a form available. An unavailable form ends the list at the
// update's answer, as there is nothing to load.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ConsentFormHeld,
    ::testing::Values(HeldCase{"NotRequired",
                               "",
                               {"consent update geography=eea test-devices=1 under-age=off",
                                "consent updated status=not-required form=available", "consent form load",
                                "consent form-1 loaded"}},
                      HeldCase{"NotRequiredNoForm",
                               "form unavailable\n",
                               {"consent update geography=eea test-devices=1 under-age=off",
                                "consent updated status=not-required form=unavailable"}},
                      HeldCase{"Obtained",
                               "status obtained\n",
                               {"consent update geography=eea test-devices=1 under-age=off",
                                "consent updated status=obtained form=available", "consent form load",
                                "consent form-1 loaded"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsentForm, WhileRequiredTheFormIsShownAgainAfterEachDismissalUntilAnswered) {
    StartForm("status auto\n");  // a fresh install in the EEA, as the request's debug geography says
    EXPECT_TRUE(Has('K', "consent form-1 show"));
    Say("consent dismiss");
    Frames(3);
    EXPECT_TRUE(Has('K', "consent form-2 show")) << "still required: shown again";
    Say("consent accept");
    Frames(3);
    EXPECT_TRUE(Has('K', "consent form-3 loaded")) << "a fresh form is held";
    EXPECT_FALSE(Has('K', "consent form-3 show")) << "consent obtained: not shown";
    EXPECT_TRUE(Texts('E').empty());
}

TEST_F(ConsentForm, AnUpdateFailureIsOneErrorLineAndTheEnd) {
    // Boot comes first so that the host can be set offline before the component asks for its
    // update.
    Boot();
    host().SetReachable(false);
    StartForm("");
    // Ten more frames leave room for a repeated try, which would add a second error line.
    Frames(10);
    EXPECT_EQ(Texts('E'), std::vector<std::string>{"Network error: the device is offline."});
    EXPECT_FALSE(Has('K', "consent form load"));
}

TEST_F(ConsentForm, LoadAndShowErrorsAreLoggedAndEndTheCycle) {
    for (const char* failing : {"load", "show"}) {
        // A new run for each case keeps the settings and the log of one failure out of the other.
        AdsRun game;
        game.ConsentSettings(std::string("status required\nerror ") + failing + " 4 Form broke\n");
        game.StartWith(kScene);
        game.Frames(10);
        EXPECT_EQ(game.Texts('E'), std::vector<std::string>{"Form broke"}) << failing;
        // After a failed show the count stays at 1: unlike a dismissal, an error starts no further
        // load.
        EXPECT_EQ(game.Count('K', "consent form load"), 1) << failing;
    }
}

}  // namespace
}  // namespace rh::test
