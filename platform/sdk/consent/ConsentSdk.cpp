/*
 * Simulates consent updates, form loading and form dismissal, with the state in one Core that the
 * static APIs reach through the running pointer. An update sets the status and the form
 * availability, which a load then checks; showing a form fills the showing slot, and Answer
 * empties it and records the choice. Completions go through the answers scheduler and are not
 * called inside the request. Driver commands and the settings file change the same Core, so they
 * shape later requests. Status and answer are written to disk; the command switches last only as
 * long as the Core.
 */
#include "platform/sdk/consent/ConsentSdk.h"

#ifdef __EMSCRIPTEN__
#include <nettle/md5.h>  // the browser build's hashes
#else
#include <openssl/evp.h>
#endif
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/sdk/consent/ConsentCore.h"
#include "platform/sdk/consent/SdkCommands.h"

namespace rh::sdk {

namespace {

// Does not own the object: the constructor claims the slot and the destructor gives it back.
std::atomic<ConsentSdk*> running{nullptr};
constexpr const char* kStateFile = "consent.state";
constexpr const char* kSettingsFile = "consent.cfg";

const char* GeographyName(DebugGeography g) {
    switch (g) {
        case DebugGeography::EEA:
            return "eea";
        case DebugGeography::NotEEA:
            return "not-eea";
        case DebugGeography::Disabled:
            break;
    }
    return "disabled";
}

// Inverts ConsentStatusName by trying each status, so the words are spelled in one place. A new
// status has to join this list as well, or its word is rejected.
std::optional<ConsentStatus> ParseStatus(const std::string& word) {
    for (auto s : {ConsentStatus::Unknown, ConsentStatus::NotRequired, ConsentStatus::Required,
                   ConsentStatus::Obtained})
        if (word == ConsentStatusName(s)) return s;
    return std::nullopt;
}

// Lower-case digits are refused. The cast matters because isdigit is undefined for negative char
// values.
bool IsHashedId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) return false;
    return true;
}

// On a phone the SDK hashes the device's identifier with MD5; here the machine's identifier stands in.
std::string MachineHashedId() {
    std::string id;
    if (std::ifstream in("/etc/machine-id"); in) std::getline(in, id);
    if (id.empty()) {
        // Zeroed and filled to one byte less than its size, so the name stays terminated even when
        // it is cut short.
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) == 0) id = name;
    }
#ifdef __EMSCRIPTEN__
    unsigned char digest[MD5_DIGEST_SIZE];
    const unsigned int length = MD5_DIGEST_SIZE;
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, id.size(), reinterpret_cast<const uint8_t*>(id.data()));
    md5_digest(&ctx, length, digest);
#else
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(id.data(), id.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return std::string(32, '0');
#endif
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    // The high half of each byte comes first: 0xA7 gives "A7". MD5's 16 bytes become the 32
    // characters that IsHashedId expects.
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string ErrorText(const FormError& e) { return std::to_string(e.errorCode) + " " + e.message; }

}  // namespace

const char* ConsentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::NotRequired:
            return "not-required";
        case ConsentStatus::Required:
            return "required";
        case ConsentStatus::Obtained:
            return "obtained";
        case ConsentStatus::Unknown:
            break;
    }
    return "unknown";
}

// Forcing a status affects updates only, so even a headless run starts from the stored status
// until its first update answers.
ConsentSdk::Core::Core(SdkHost& h) : host(h), answers(h) {
    if (host.Headless()) forced = ConsentStatus::NotRequired;
    LoadStored();
}

// Reads pairs of words. A missing file leaves the defaults, unknown keys are skipped and an
// unrecognised status becomes Unknown. Form availability is not stored, so a load fails until an
// update has succeeded in this run.
void ConsentSdk::Core::LoadStored() {
    std::ifstream in(host.DataDir() / kStateFile);
    std::string key, value;
    while (in >> key >> value) {
        if (key == "status") status = ParseStatus(value).value_or(ConsentStatus::Unknown);
        if (key == "answer") answer = value;
    }
}

void ConsentSdk::Core::Save() {
    // A failure to create the directory is not reported here; it shows when the file below cannot
    // be opened.
    std::error_code ec;
    std::filesystem::create_directories(host.DataDir(), ec);
    std::ofstream out(host.DataDir() / kStateFile, std::ios::trunc);
    out << "status " << ConsentStatusName(status) << "\n";
    // LoadStored reads in pairs, so an empty answer is left out and not written as a key without a
    // value.
    if (!answer.empty()) out << "answer " << answer << "\n";
    if (!out) host.LogError(std::string("consent: cannot write ") + (host.DataDir() / kStateFile).string());
}

void ConsentSdk::Core::SetStatus(ConsentStatus next) {
    status = next;
    Save();
}

// Deletes the file instead of saving, since a missing file already means a fresh install. The
// forced status, injected errors, region and latency stay, so a headless run still gets
// not-required from its next update.
void ConsentSdk::Core::Reset() {
    K("consent reset");
    status = ConsentStatus::Unknown;
    answer.clear();
    formAvailable = false;
    std::error_code ec;
    std::filesystem::remove(host.DataDir() / kStateFile, ec);
}

void ConsentSdk::Core::Update(const ConsentRequestParameters& request,
                              std::function<void(std::optional<FormError>)> onUpdated) {
    const auto& debug = request.consentDebugSettings;
    K(std::string("consent update geography=") + GeographyName(debug.debugGeography) +
      " test-devices=" + std::to_string(debug.testDeviceHashedIds.size()) +
      " under-age=" + (request.tagForUnderAgeOfConsent ? "on" : "off"));
    // The error is settled at the time of the call, and being offline replaces an injected one.
    std::optional<FormError> error = updateError;
    if (!host.InternetReachable())
        error = FormError{FormErrorCode::Network, "Network error: the device is offline."};
    // An explicit geography wins over the region setting: NotEEA gives false even after "region
    // eea".
    const bool eea = debug.debugGeography == DebugGeography::Disabled
                         ? inEea
                         : debug.debugGeography == DebugGeography::EEA;
    // The error and the geography are fixed at the call, but forced, answer and formOffered are
    // read when the answer arrives. With a latency of 2 seconds, a "status required" command one
    // second after the call still decides the result, while an "error update" command at that
    // moment does not.
    answers.After(latency, [this, error, eea, onUpdated = std::move(onUpdated)] {
        // A failed update leaves the previous status and form availability in place.
        if (error) {
            K("consent update-failed " + ErrorText(*error));
        } else {
            // The first match wins: forced status, stored answer, then geography. A stored
            // "decline" also counts as an answer, so it yields Obtained even in the EEA, and
            // CanRequestAds is then true.
            ConsentStatus next = ConsentStatus::NotRequired;
            if (forced)
                next = *forced;
            else if (!answer.empty())
                next = ConsentStatus::Obtained;
            else if (eea)
                next = ConsentStatus::Required;
            SetStatus(next);
            formAvailable = formOffered;
            K(std::string("consent updated status=") + ConsentStatusName(status) +
              " form=" + (formAvailable ? "available" : "unavailable"));
        }
        if (onUpdated) onUpdated(error);
    });
}

void ConsentSdk::Core::LoadForm(
    std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded) {
    K("consent form load");
    // Later checks overwrite earlier ones: offline beats a missing form, which beats the injected
    // error. All are settled at the call, not when the answer arrives.
    std::optional<FormError> error = loadError;
    if (!formAvailable) error = FormError{FormErrorCode::InvalidOperation, "No consent form is available."};
    if (!host.InternetReachable())
        error = FormError{FormErrorCode::Network, "Network error: the device is offline."};
    answers.After(latency, [this, error, onLoaded = std::move(onLoaded)] {
        if (error) {
            K("consent form load-failed " + ErrorText(*error));
            if (onLoaded) onLoaded(nullptr, error);
            return;
        }
        // The form gets a weak reference, so holding one does not keep the Core alive.
        // weak_from_this needs the Core to be owned by a shared_ptr, as the ConsentSdk constructor
        // arranges. Ids start at 1 and failed loads use none up.
        auto form = std::make_shared<ConsentForm>(ConsentForm::Key{}, nextFormId++, weak_from_this());
        K("consent form-" + std::to_string(form->Id()) + " loaded");
        if (onLoaded) onLoaded(form, std::nullopt);
    });
}

void ConsentSdk::Core::ShowForm(ConsentForm& form, ConsentForm::Completion onDismissed) {
    const std::string name = "consent form-" + std::to_string(form.Id());
    K(name + " show");
    // The last matching check decides, so showing the form that is already on screen reports that
    // it has been shown, not that another is showing. A failed show leaves shown_ as it was, so a
    // form refused because of another one can be tried again.
    std::optional<FormError> error = showError;
    if (showing) error = FormError{FormErrorCode::InvalidOperation, "Another consent form is on screen."};
    if (form.shown_)
        error = FormError{FormErrorCode::InvalidOperation, "The consent form has already been shown."};
    if (error) {
        answers.Soon([this, name, error, onDismissed = std::move(onDismissed)] {
            K(name + " show-failed " + ErrorText(*error));
            if (onDismissed) onDismissed(error);
        });
        return;
    }
    form.shown_ = true;
    // The completion waits here until Answer takes it; nothing else in the Core runs it.
    showing = Showing{form.Id(), std::move(onDismissed)};
}

bool ConsentSdk::Core::Answer(ConsentChoice choice) {
    if (!showing) return false;
    // The slot is emptied before the completion is queued, so onDismissed may show another form.
    Showing done = std::move(*showing);
    showing.reset();
    const char* word = choice == ConsentChoice::Consent   ? "consent"
                       : choice == ConsentChoice::Decline ? "decline"
                                                          : "none";
    K("consent form-" + std::to_string(done.formId) + " dismissed " + word);
    // Closing the form unanswered keeps status and answer, so a status of Required stays and a
    // later LoadAndShowConsentFormIfRequired loads a new form. The completion gets no error in
    // either case.
    if (choice != ConsentChoice::Dismiss) {
        answer = word;
        SetStatus(ConsentStatus::Obtained);
    }
    answers.Soon([onDismissed = std::move(done.onDismissed)] {
        if (onDismissed) onDismissed(std::nullopt);
    });
    return true;
}

bool ConsentSdk::Core::Command(const std::vector<std::string>& args, std::string& error) {
    const auto answer = [this](ConsentChoice choice) {
        return [this, choice](const std::vector<std::string>& w, std::string& error) {
            if (Answer(choice)) return true;
            error = "consent " + w[0] + ": no consent form is on screen";
            return false;
        };
    };
    // A verb that takes one of two words: the first sets the switch, the second clears it.
    const auto either = [](const char* verb, const char* on, const char* off, bool& target) {
        // target is captured by reference and must outlive this handler, so it is bound to Core
        // members, not locals.
        return [verb, on, off, &target](const std::vector<std::string>& w, std::string& error) {
            if (w[1] != on && w[1] != off) {
                error = std::string("consent ") + verb + ": expected " + on + " or " + off + ", got '" +
                        w[1] + "'";
                return false;
            }
            target = w[1] == on;
            return true;
        };
    };
    // Handlers read w[1] without checking the size, so a verb that takes a word needs a minimum of
    // 1 here.
    const std::vector<VerbCommand> table = {
        {"status", "unknown|required|not-required|obtained|auto", 1, 1,
         [this](const std::vector<std::string>& w, std::string& error) {
             if (w[1] == "auto") {
                 // Lifts only the override; the current status stays until the next update decides
                 // again.
                 forced.reset();
                 return true;
             }
             const auto s = ParseStatus(w[1]);
             if (!s) {
                 error = "consent status: expected unknown, required, not-required, obtained or auto, got '" +
                         w[1] + "'";
                 return false;
             }
             // Acts at once and on later updates. SetStatus also stores the status, so the next
             // run starts with it, but the forcing itself is not stored.
             forced = *s;
             SetStatus(*s);
             K(std::string("consent status ") + ConsentStatusName(*s));
             return true;
         }},
        {"form", "available|unavailable", 1, 1, either("form", "available", "unavailable", formOffered)},
        {"error", "update|load|show [CODE [MESSAGE...]] | update|load|show off", 1, kAnyWords,
         [this](const std::vector<std::string>& w, std::string& error) {
             std::optional<FormError>* target = w[1] == "update" ? &updateError
                                                : w[1] == "load" ? &loadError
                                                : w[1] == "show" ? &showError
                                                                 : nullptr;
             if (!target) {
                 error = "consent error: expected update, load or show, got '" + w[1] + "'";
                 return false;
             }
             // Only exactly three words clear the error; with a further word, "off" is taken for
             // an error code and goes to ParseInt.
             if (w.size() == 3 && w[2] == "off") {
                 target->reset();
                 return true;
             }
             // Defaults for whatever is left out: "error load" gives code 1 with this message, and
             // "error load 7" changes the code but keeps the message.
             FormError e{FormErrorCode::Internal, "Internal error."};
             if (w.size() >= 3) {
                 const auto code = ParseInt(w[2]);
                 if (!code) {
                     error = "consent error: expected an error code or off, got '" + w[2] + "'";
                     return false;
                 }
                 e.errorCode = *code;
                 if (w.size() >= 4) e.message = JoinWords(w, 3);
             }
             *target = e;
             return true;
         }},
        {"region", "eea|other", 1, 1, either("region", "eea", "other", inEea)},
        {"latency", "SECONDS", 1, 1,
         [this](const std::vector<std::string>& w, std::string& error) {
             const auto s = ParseSeconds(w[1]);
             if (!s) {
                 error = "consent latency: expected " + SecondsRange() + ", got '" + w[1] + "'";
                 return false;
             }
             // Each request passes the latency along when it is made, so a change affects later
             // calls and not answers already waiting.
             latency = *s;
             return true;
         }},
        {"testdevice", "HASHED-ID", 1, 1,
         [this](const std::vector<std::string>& w, std::string& error) {
             if (!IsHashedId(w[1])) {
                 error = "consent testdevice: expected 32 upper-case hexadecimal digits, got '" + w[1] + "'";
                 return false;
             }
             testDevice = w[1];
             return true;
         }},
        {"accept", "", 0, 0, answer(ConsentChoice::Consent)},
        {"decline", "", 0, 0, answer(ConsentChoice::Decline)},
        {"dismiss", "", 0, 0, answer(ConsentChoice::Dismiss)},
        {"reset", "", 0, 0,
         [this](const std::vector<std::string>&, std::string&) {
             Reset();
             return true;
         }},
    };
    return RunVerb("consent", table, args, error);
}

ConsentSdk::ConsentSdk(SdkHost& host) : core_(std::make_shared<Core>(host)) {
    ConsentSdk* none = nullptr;
    // Takes the slot only when it is empty, so an instance already running is not displaced. The
    // attribute is for builds where assert expands to nothing.
    [[maybe_unused]] const bool first = running.compare_exchange_strong(none, this);
    assert(first && "one consent SDK stand-in at a time");
    // Applied after the Core has loaded its state, so a "status" line here overrides both the
    // stored status and the headless default.
    ApplySettingsFile(host, kSettingsFile, [this](const std::vector<std::string>& args, std::string& error) {
        return HandleCommand(args, error);
    });
}

ConsentSdk::~ConsentSdk() {
    // Clears the slot only if it still holds this object, so destroying an instance that never
    // claimed it leaves the running one alone.
    ConsentSdk* self = this;
    running.compare_exchange_strong(self, nullptr);
}

ConsentSdk* ConsentSdk::Current() { return running.load(); }

ConsentSdk::Core& ConsentSdk::Running() {
    ConsentSdk* sdk = running.load();
    if (!sdk) throw std::logic_error("the consent SDK is not running");
    return *sdk->core_;
}

bool ConsentSdk::HandleCommand(const std::vector<std::string>& args, std::string& error) {
    return core_->Command(args, error);
}

std::string ConsentSdk::TestDeviceHashedId() const {
    return core_->testDevice.empty() ? MachineHashedId() : core_->testDevice;
}

void ConsentSdk::SetScreenSize(int width, int height) {
    core_->screenWidth = width;
    core_->screenHeight = height;
}

std::optional<ConsentFormOnScreen> ConsentSdk::FormOnScreen() const {
    if (!core_->showing) return std::nullopt;
    const float sw = static_cast<float>(core_->screenWidth), sh = static_cast<float>(core_->screenHeight);
    ConsentFormOnScreen form;
    form.formId = core_->showing->formId;
    // Keeps at least 16 pixels free on each side: a screen 480 wide gives a panel 448 wide at x
    // 16, while 1280 by 720 gives the full 560 by 320 at (360, 200).
    const float w = std::min(560.0f, sw - 32.0f), h = std::min(320.0f, sh - 32.0f);
    form.panel = {(sw - w) / 2, (sh - h) / 2, w, h};
    form.title = "Test consent form";
    form.message = "This app asks for your consent to use your personal data to show you personalised ads.";
    // The 48 is three gaps of 16: left, middle and right. At 1280 by 720 each button is 256 wide
    // at y 448, with Consent from x 376 to 632 and the other from 648 to 904.
    const float bw = (w - 48.0f) / 2, bh = 56.0f, by = form.panel.y + h - bh - 16.0f;
    form.consentButton = {form.panel.x + 16.0f, by, bw, bh};
    form.consentLabel = "Consent";
    form.declineButton = {form.panel.x + 32.0f + bw, by, bw, bh};
    form.declineLabel = "Do not consent";
    return form;
}

bool ConsentSdk::ClickAt(float x, float y) {
    const auto form = FormOnScreen();
    if (!form) return false;
    if (form->consentButton.Contains(x, y)) return Answer(ConsentChoice::Consent);
    if (form->declineButton.Contains(x, y)) return Answer(ConsentChoice::Decline);
    // A click on the panel beside the buttons counts as a hit but answers nothing, so the form
    // stays up.
    return form->panel.Contains(x, y);
}

bool ConsentSdk::Answer(ConsentChoice choice) { return core_->Answer(choice); }

}  // namespace rh::sdk
