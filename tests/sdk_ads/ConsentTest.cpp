// The consent stand-in and the consent gatherer: statuses, the form cycle, errors, settings, defaults.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "platform/sdk/consent/ConsentForm.h"
#include "platform/sdk/consent/ConsentGatherer.h"
#include "platform/sdk/consent/ConsentInformation.h"
#include "platform/sdk/consent/ConsentSdk.h"
#include "platform/sdk/consent/SdkCommands.h"
#include "tests/sdk_ads/FakeHost.h"

namespace rh::sdk::test {
namespace {

// The first field is the under-age flag and the empty inner list holds the test devices, so an EEA
// request is logged as "geography=eea test-devices=0 under-age=off". Only the geography differs
// between the requests in these tests.
ConsentRequestParameters Request(DebugGeography geography) { return {false, {geography, {}}}; }

// An empty error means either success or no answer yet, so tests have to check done before they
// read it.
struct Gathered {
    bool done = false;
    std::optional<std::string> error;
};

// The callback keeps a reference to out, so the record must outlive the gathering. It also turns a
// second completion into a test failure, which is why callers may go on pumping after the first
// one.
void Gather(ConsentGatherer& gatherer, Gathered& out) {
    gatherer.GatherConsent([&out](std::optional<std::string> error) {
        EXPECT_FALSE(out.done) << "the gatherer completed twice";
        out.done = true;
        out.error = std::move(error);
    });
}

TEST(ConsentDefaults, HeadlessFreshInstallIsNotRequiredOneFrameLater) {
    FakeHost host;
    ConsentSdk sdk(host);
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(ConsentInformation::CanRequestAds());

    // Two layers keep "not called" apart from "called without an error": the outer optional fills
    // when the callback runs, and the inner one holds the error. After the pump, answer must be
    // set while *answer is empty.
    std::optional<std::optional<FormError>> answer;
    ConsentInformation::Update(Request(DebugGeography::EEA), [&](std::optional<FormError> e) { answer = e; });
    EXPECT_FALSE(answer) << "the answer must not come inside the call";
    host.Pump();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::NotRequired);
    EXPECT_TRUE(ConsentInformation::CanRequestAds());
    EXPECT_TRUE(ConsentInformation::IsConsentFormAvailable());
    // The whole list of K lines is compared, so an extra or reordered line fails here too, not
    // just a missing one.
    EXPECT_EQ(host.Texts('K'),
              (std::vector<std::string>{"consent update geography=eea test-devices=0 under-age=off",
                                        "consent updated status=not-required form=available"}));
}

TEST(ConsentDefaults, WindowFreshInstallMeetsTheFormAndTheAnswerIsKept) {
    FakeHost host(/*headless=*/false);
    {
        ConsentSdk sdk(host);
        ConsentGatherer gatherer;
        Gathered result;
        Gather(gatherer, result);
        ASSERT_TRUE(host.PumpUntil([&] { return sdk.FormOnScreen().has_value(); }));
        EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required);
        EXPECT_FALSE(gatherer.CanRequestAds());
        EXPECT_FALSE(result.done) << "the gatherer waits for the player";

        // This is a copy, because the click on the button takes the form off the screen and the
        // button's position is still needed for that click. A click that misses the form returns
        // false and leaves the form up.
        const auto form = *sdk.FormOnScreen();
        EXPECT_FALSE(sdk.ClickAt(1, 1)) << "a click beside the form is not the form's";
        ASSERT_TRUE(sdk.ClickAt(form.consentButton.x + 2, form.consentButton.y + 2));
        EXPECT_FALSE(sdk.FormOnScreen());
        ASSERT_TRUE(host.PumpUntil([&] { return result.done; }));
        EXPECT_FALSE(result.error);
        EXPECT_TRUE(gatherer.CanRequestAds());
        EXPECT_TRUE(host.HasLine("K consent form-1 dismissed consent"));
    }
    // The next run on the same install starts obtained and meets no form.
    ConsentSdk again(host);
    // Read before any update is requested, so the status can only come from what the earlier run
    // stored.
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);
    ConsentGatherer gatherer;
    Gathered result;
    Gather(gatherer, result);
    ASSERT_TRUE(host.PumpUntil([&] { return result.done; }));
    EXPECT_FALSE(result.error);
    EXPECT_FALSE(again.FormOnScreen());
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);
}

// The consent form component's cycle: the form is reloaded after each dismissal and shown again while the
// status is still required.
TEST(ConsentForms, ShownAgainWhileRequiredUntilAnswered) {
    FakeHost host;
    ConsentSdk sdk(host);
    Drive(sdk, "status required");
    std::shared_ptr<ConsentForm> form;
    // Dropping the old form first means the check after the pump can only pass on a newly loaded
    // one. A form shows only once, so each round of the cycle needs its own load.
    auto load = [&] {
        form.reset();
        ConsentForm::Load([&](std::shared_ptr<ConsentForm> f, std::optional<FormError> e) {
            EXPECT_FALSE(e);
            form = f;
        });
        host.Pump();
        ASSERT_TRUE(form);
    };
    bool dismissed = false;
    // Clearing the flag on each showing keeps the first round's dismissal from satisfying the
    // second round's check.
    auto show = [&] {
        dismissed = false;
        form->Show([&](std::optional<FormError> e) {
            EXPECT_FALSE(e);
            dismissed = true;
        });
    };
    ConsentInformation::Update(Request(DebugGeography::EEA), nullptr);
    host.Pump();
    load();
    show();
    ASSERT_TRUE(sdk.FormOnScreen());
    // Closes the form without choosing, which still completes the showing without an error but
    // leaves the status required, so the cycle has to run again.
    Drive(sdk, "dismiss");
    host.Pump();
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required) << "a dismissal is no answer";

    load();
    // Forms are numbered from 1 in load order, so the reload yields a second form rather than
    // handing back the dismissed one.
    EXPECT_EQ(form->Id(), 2);
    show();
    Drive(sdk, "decline");
    host.Pump();
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained)
        << "declining is an answer too";
    EXPECT_TRUE(ConsentInformation::CanRequestAds());
}

TEST(ConsentForms, AFormShowsOnceAndOneAtATime) {
    FakeHost host;
    ConsentSdk sdk(host);
    ConsentInformation::Update(Request(DebugGeography::EEA), nullptr);
    host.Pump();
    std::vector<std::shared_ptr<ConsentForm>> forms;
    // Both forms are loaded before either is shown, so the second showing can fail only because
    // the first form is still up.
    for (int i = 0; i < 2; ++i)
        ConsentForm::Load(
            [&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { forms.push_back(f); });
    host.Pump();
    ASSERT_EQ(forms.size(), 2u);

    // Results are recorded in order of completion, not of the calls. The second form's refusal
    // comes first, since the first form stays pending until it is accepted; then follow the
    // accepted form's empty error and the refusal to show it again.
    std::vector<std::optional<FormError>> results;
    auto record = [&](std::optional<FormError> e) { results.push_back(e); };
    forms[0]->Show(record);
    forms[1]->Show(record);  // another form is on screen
    host.Pump();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->errorCode, FormErrorCode::InvalidOperation);
    Drive(sdk, "accept");
    forms[0]->Show(record);  // already shown
    host.Pump();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_FALSE(results[1]);
    EXPECT_EQ(results[2]->message, "The consent form has already been shown.");
}

// One way for gathering to fail: the commands and network state set up beforehand, then the
// message and status expected afterwards. The name also becomes the test's suffix, so it must be
// unique and free of spaces and punctuation.
struct GatherFailure {
    const char* name;
    std::vector<std::string> commands;
    bool online;
    std::string message;
    ConsentStatus status;
};

// GoogleTest finds this by overload and prints the case's name in failure output instead of the
// raw bytes of the struct.
void PrintTo(const GatherFailure& c, std::ostream* os) { *os << c.name; }

class ConsentGatherFailures : public ::testing::TestWithParam<GatherFailure> {};

// The gatherer reports the first failure's message once, and the status alone says whether ads may start.
TEST_P(ConsentGatherFailures, ReportTheFirstFailure) {
    const auto& c = GetParam();
    FakeHost host;
    ConsentSdk sdk(host);
    // The commands must run before gathering starts, since they decide how its update, load and
    // show steps will turn out.
    for (const auto& line : c.commands) Drive(sdk, line);
    host.SetInternet(c.online);
    ConsentGatherer gatherer;
    Gathered result;
    Gather(gatherer, result);
    ASSERT_TRUE(host.PumpUntil([&] { return result.done; }, 10));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(*result.error, c.message);
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), c.status);
    EXPECT_FALSE(sdk.FormOnScreen());
    // Leaves time for a late second completion, which the callback in Gather would report as a
    // failure. The record is still in scope here, so the callback's reference stays valid.
    host.Pump(5);
}

// Failures in the update leave the status unknown, while failures in loading or showing come after
// a successful update and leave it required. An error command takes a step, a code and a message:
// "error update 7 Server said no" reports "Server said no", and a bare "error update" reports
// "Internal error."
INSTANTIATE_TEST_SUITE_P(
    Each, ConsentGatherFailures,
    ::testing::Values(
        GatherFailure{"Offline", {}, false, "Network error: the device is offline.", ConsentStatus::Unknown},
        GatherFailure{
            "UpdateError", {"error update 7 Server said no"}, true, "Server said no", ConsentStatus::Unknown},
        GatherFailure{
            "UpdateErrorDefault", {"error update"}, true, "Internal error.", ConsentStatus::Unknown},
        GatherFailure{"LoadError",
                      {"status required", "error load 4 Form broke"},
                      true,
                      "Form broke",
                      ConsentStatus::Required},
        GatherFailure{"NoForm",
                      {"status required", "form unavailable"},
                      true,
                      "No consent form is available.",
                      ConsentStatus::Required},
        GatherFailure{"ShowError",
                      {"status required", "error show 5 Cannot show"},
                      true,
                      "Cannot show",
                      ConsentStatus::Required},
        // A cleared error no longer fails: the update passes and the load's error is the first.
        GatherFailure{"ClearedErrorPasses",
                      {"error update 5 x", "error update off", "status required", "error load 1 y"},
                      true,
                      "y",
                      ConsentStatus::Required}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConsentGeography, DebugGeographyOverridesTheRegion) {
    struct Case {
        DebugGeography geography;
        const char* region;
        ConsentStatus expected;
    };
    // The debug geography wins when it is set: EEA gives required even in region "other", and
    // NotEEA gives not-required even in "eea". With Disabled the region decides, which the last
    // two rows check both ways.
    for (const auto& c : {Case{DebugGeography::EEA, "other", ConsentStatus::Required},
                          Case{DebugGeography::NotEEA, "eea", ConsentStatus::NotRequired},
                          Case{DebugGeography::Disabled, "eea", ConsentStatus::Required},
                          Case{DebugGeography::Disabled, "other", ConsentStatus::NotRequired}}) {
        FakeHost host;
        ConsentSdk sdk(host);
        // Lets the update work the status out from geography and region; the headless default
        // would give not-required even for the EEA.
        Drive(sdk, "status auto");
        Drive(sdk, std::string("region ") + c.region);
        ConsentInformation::Update(Request(c.geography), nullptr);
        host.Pump();
        EXPECT_EQ(ConsentInformation::GetConsentStatus(), c.expected) << c.region;
    }
}

TEST(ConsentState, ResetForgetsTheAnswer) {
    FakeHost host;
    ConsentSdk sdk(host);
    Drive(sdk, "status auto");
    ConsentInformation::Update(Request(DebugGeography::EEA), nullptr);
    host.Pump();
    ConsentForm::LoadAndShowConsentFormIfRequired(nullptr);
    host.Pump();
    Drive(sdk, "accept");
    // The same request that first made consent required now has to yield obtained, which shows
    // that a stored answer outranks the geography.
    ConsentInformation::Update(Request(DebugGeography::EEA), nullptr);
    host.Pump();
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);

    // Reset acts at once, with no pump needed: the status falls back to unknown and the stored
    // file is gone. The update that follows then asks for consent again.
    ConsentInformation::Reset();
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(std::filesystem::exists(host.DataDir() / "consent.state"));
    ConsentInformation::Update(Request(DebugGeography::EEA), nullptr);
    host.Pump();
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required);
}

TEST(ConsentSettings, FileSetsTheStandInUpAndNamesBadLines) {
    FakeHost host;
    std::ofstream(host.DataDir() / "consent.cfg") << "# a data folder's consent settings\n"
                                                     "status auto\n"
                                                     "region eea\n"
                                                     "latency 0.5\n"
                                                     "testdevice 0123456789ABCDEF0123456789ABCDEF\n"
                                                     "\n"
                                                     "latency soon\n";
    ConsentSdk sdk(host);
    EXPECT_EQ(sdk.TestDeviceHashedId(), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_TRUE(host.HasLine("E consent.cfg:7: consent latency: expected seconds from 0 to 60, got 'soon'"));

    bool answered = false;
    ConsentInformation::Update(Request(DebugGeography::Disabled), [&](auto) { answered = true; });
    // The bad last line leaves the earlier 0.5 s latency in force. At 60 frames a second that is
    // 30 frames, so 29 pumps must bring no answer and the next one must.
    host.Pump(29);
    EXPECT_FALSE(answered);
    host.Pump();
    EXPECT_TRUE(answered) << "0.5 s is 30 frames";
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required);
}

TEST(ConsentSettings, TestDeviceDefaultsToThisMachinesHashedId) {
    FakeHost host;
    ConsentSdk sdk(host);
    const auto id = sdk.TestDeviceHashedId();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
    // Asking twice checks that the id is stable and not made up anew on each call.
    EXPECT_EQ(id, sdk.TestDeviceHashedId());
}

TEST(ConsentCommands, MistakesAreRefusedWithAMessage) {
    FakeHost host;
    ConsentSdk sdk(host);
    // Some lines are well formed but refused for their state or value: accept and dismiss have no
    // form to act on, -1 lies below the 0 to 60 second range, and the 32-digit device id is in
    // lower case where the settings test uses upper case.
    for (const char* line : {"", "status maybe", "status", "form sometimes", "error upload 1", "error load x",
                             "region mars", "latency -1", "testdevice 33be2250b43518ccda7de426d04ee231",
                             "testdevice 123", "accept", "dismiss", "reset now"}) {
        // Declared anew for each line, so a message left by an earlier refusal cannot pass for
        // this one's.
        std::string error;
        EXPECT_FALSE(sdk.HandleCommand(SplitWords(line), error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

TEST(ConsentCommands, AWrongNumberOfWordsGetsTheUsageAndAnUnknownVerbTheVerbs) {
    FakeHost host;
    ConsentSdk sdk(host);
    // A known verb with too few or too many words gets that verb's own usage. An unknown verb gets
    // the whole line quoted back, followed by the list of verbs.
    const std::pair<const char*, const char*> cases[] = {
        {"status", "consent status: usage: consent status unknown|required|not-required|obtained|auto"},
        {"latency 1 2", "consent latency: usage: consent latency SECONDS"},
        {"reset now", "consent reset: usage: consent reset"},
        {"jump high",
         "consent: unknown command 'jump high' (status, form, error, region, latency, testdevice, accept, "
         "decline, dismiss, reset)"},
    };
    for (const auto& [line, message] : cases) {
        std::string error;
        EXPECT_FALSE(sdk.HandleCommand(SplitWords(line), error)) << line;
        EXPECT_EQ(error, message);
    }
}

TEST(ConsentLifetime, AnswersAndFormsOfAStoppedStandInDoNothing) {
    FakeHost host;
    std::shared_ptr<ConsentForm> form;
    bool answered = false;
    {
        ConsentSdk sdk(host);
        ConsentInformation::Update(Request(DebugGeography::EEA), nullptr);
        host.Pump();
        ConsentForm::Load([&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { form = f; });
        host.Pump();
        ConsentInformation::Update(Request(DebugGeography::EEA), [&](auto) { answered = true; });
    }
    host.Pump(3);
    EXPECT_FALSE(answered);
    ConsentSdk next(host);
    ASSERT_TRUE(form);
    form->Show([&](auto) { answered = true; });
    host.Pump(3);
    EXPECT_FALSE(answered);
    EXPECT_FALSE(next.FormOnScreen());
}

TEST(ConsentLifetime, CallsWithoutARunningStandInThrow) {
    ASSERT_EQ(ConsentSdk::Current(), nullptr);
    EXPECT_THROW(ConsentInformation::GetConsentStatus(), std::logic_error);
    EXPECT_THROW(ConsentForm::Load(nullptr), std::logic_error);
}

}  // namespace
}  // namespace rh::sdk::test
