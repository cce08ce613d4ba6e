// The ads stand-in's driver commands and settings lines; the grammar is in AdsSdk.h.
#include "platform/sdk/ads/AdsCore.h"
#include "platform/sdk/consent/SdkCommands.h"

namespace rh::sdk {

namespace {

// The length N is deduced from the table, so entries can be added without touching this function.
// A word must match the text of OrvelAdsName exactly, which is also the text the log lines print
// for that value.
template <typename Enum, std::size_t N>
std::optional<Enum> ParseName(const std::string& word, const Enum (&values)[N]) {
    for (Enum v : values)
        if (word == OrvelAdsName(v)) return v;
    return std::nullopt;
}

// An error missing from this table cannot be asked for by a command: ParseName answers nullopt for
// it and the line is refused.
constexpr OrvelAdsLoadError kLoadErrors[] = {
    OrvelAdsLoadError::InitializeFailed, OrvelAdsLoadError::InternalError, OrvelAdsLoadError::InvalidArgument,
    OrvelAdsLoadError::NoFill, OrvelAdsLoadError::Timeout};
constexpr OrvelAdsInitializationError kInitErrors[] = {OrvelAdsInitializationError::InternalError,
                                                       OrvelAdsInitializationError::InvalidArgument,
                                                       OrvelAdsInitializationError::AdBlockerDetected};
constexpr OrvelAdsShowCompletionState kStates[] = {OrvelAdsShowCompletionState::Completed,
                                                   OrvelAdsShowCompletionState::Skipped,
                                                   OrvelAdsShowCompletionState::Unknown};

// All words from first on become the message, so it needs no quoting. With the words error,
// NoFill-like code, then two more and first = 2, the last two form the message; with only two
// words the size is not above 2 and the fallback is used.
std::string MessageFrom(const std::vector<std::string>& args, std::size_t first, const char* fallback) {
    return args.size() > first ? JoinWords(args, first) : fallback;
}

}  // namespace

bool AdsCore::Command(const std::vector<std::string>& args, std::string& error) {
    // An empty line gives an empty verb, which matches nothing below and ends in the unknown
    // command error, so args[0] is not read without a word.
    const std::string verb = args.empty() ? "" : args[0];
    // Always answers false, so a branch can set the error text and leave in one return statement.
    const auto fail = [&](std::string message) {
        error = "ads " + verb + ": " + std::move(message);
        return false;
    };
    if (verb == "primary" || verb == "fallback") {
        const bool fallback = verb == "fallback";
        if (args.size() < 2)
            return fail("expected a kind, init" + std::string(fallback ? ", supported or placement" : ""));
        if (args[1] == "init") return InitCommand(fallback, args, error);
        if (fallback && args[1] == "supported") {
            // A missing or extra word gives nullopt just like an unreadable one, so one message
            // covers all three.
            const auto on = args.size() == 3 ? ParseOnOff(args[2]) : std::nullopt;
            if (!on) return fail("supported: expected on or off");
            fallbackSupported = *on;
            return true;
        }
        if (fallback && args[1] == "placement") {
            if (args.size() != 4 || (args[3] != "interstitial" && args[3] != "rewarded"))
                return fail("placement: expected an identifier and interstitial or rewarded");
            // Assigning through the index adds a new placement or changes the kind of a known one,
            // the built-in ones included.
            placements_[args[2]] = args[3] == "rewarded" ? AdKind::Rewarded : AdKind::Interstitial;
            return true;
        }
        // Any other second word is taken as a kind of ad, so a misspelt "init" is reported there
        // as an unknown kind.
        return BehaviourCommand(fallback, args, error);
    }
    if (verb == "autoclose" && args.size() == 2) {
        // With no time set, an ad stays until a command, its close button or its destruction takes
        // it away.
        if (args[1] == "off") {
            autoClose_.reset();
            return true;
        }
        const auto seconds = ParseSeconds(args[1]);
        if (!seconds) return fail("expected " + SecondsRange() + " or off, got '" + args[1] + "'");
        // Open reads this when an ad appears, so a change leaves the ad already on screen with its
        // old timer.
        autoClose_ = *seconds;
        return true;
    }
    if (verb == "resume" && args.size() == 2 && (args[1] == "before" || args[1] == "after")) {
        resumeBeforeClosed_ = args[1] == "before";
        return true;
    }
    if (verb == "close" || verb == "skip" || verb == "earn" || verb == "click") {
        // An ad that was asked for but has not opened yet does not count, since onScreen_ is
        // filled only by Open.
        if (!onScreen_) return fail("no full-screen ad is on screen");
        if (verb == "close" && args.size() <= 2) {
            std::optional<OrvelAdsShowCompletionState> state;
            // The condition both fills state and tests it. Without a second word state stays
            // empty, and Close then chooses completed or skipped by whether the ad was watched.
            if (args.size() == 2 && !(state = ParseName(args[1], kStates)))
                return fail("expected completed, skipped or unknown, got '" + args[1] + "'");
            return Close(state);
        }
        // A close with more than one extra word ends up here too, because the branch above takes
        // at most two words.
        if (args.size() != 1) return fail("takes no more words");
        if (verb == "skip") return Close(OrvelAdsShowCompletionState::Skipped);
        if (verb == "click") return Click();
        if (onScreen_->kind != FullScreenKind::Rewarded) return fail("the ad on screen is not a rewarded ad");
        // Watched acts once per show, so a second earn still succeeds but grants no second reward.
        Watched(onScreen_->serial);
        return true;
    }
    // Known verbs with the wrong number of words also fall through to here, such as autoclose
    // without a value.
    return fail("unknown command '" + JoinWords(args, 0) + "'");
}

bool AdsCore::InitCommand(bool fallback, const std::vector<std::string>& args, std::string& error) {
    const std::string what = args.size() > 2 ? args[2] : "";
    // Only the primary network has a stall, so "fallback init stall 2" matches no branch and gets
    // the usage text at the end. The assignment below relies on this: it tests for stall first and
    // for the network after that.
    if ((what == "latency" || (what == "stall" && !fallback)) && args.size() == 4) {
        const auto seconds = ParseSeconds(args[3]);
        if (!seconds) {
            error = "ads " + args[0] + " init " + what + ": expected " + SecondsRange() + ", got '" +
                    args[3] + "'";
            return false;
        }
        (what == "stall" ? initStall_ : fallback ? fallbackInitLatency_ : initLatency_) = *seconds;
        return true;
    }
    if (fallback && what == "ok" && args.size() == 3) {
        fallbackInitFailure_.reset();
        return true;
    }
    if (fallback && what == "fail") {
        // A bare "fail" means InternalError with the default message. The error name is the fourth
        // word and the message starts at the fifth, so a message can only be given after an error
        // name.
        auto code = OrvelAdsInitializationError::InternalError;
        if (args.size() > 3) {
            const auto parsed = ParseName(args[3], kInitErrors);
            if (!parsed) {
                error = "ads fallback init fail: unknown error '" + args[3] + "'";
                return false;
            }
            code = *parsed;
        }
        // The outer braces build the optional and the inner ones its pair. The failure stays in
        // force for later initializations until "ok" clears it.
        fallbackInitFailure_ = {{code, MessageFrom(args, 4, "Initialization failed.")}};
        return true;
    }
    error = fallback ? "ads fallback init: expected ok, fail [ERROR [MESSAGE...]] or latency SECONDS"
                     : "ads primary init: expected latency SECONDS or stall SECONDS";
    return false;
}

// Works in two stages: the line is first turned into one change, held in apply, and only then is
// that change made to each chosen kind. A line that fails to parse therefore leaves the settings
// as they were.
bool AdsCore::BehaviourCommand(bool fallback, const std::vector<std::string>& args, std::string& error) {
    const std::string prefix = "ads " + args[0] + " " + args[1] + ": ";
    std::vector<AdBehaviour*> targets;
    const std::string& kind = args[1];
    // "all" means two kinds for the fallback network and four for the primary one.
    if (fallback) {
        if (kind == "interstitial" || kind == "all") targets.push_back(&Fallback(AdKind::Interstitial));
        if (kind == "rewarded" || kind == "all") targets.push_back(&Fallback(AdKind::Rewarded));
    } else {
        const AdKind kinds[] = {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded, AdKind::AppOpen};
        for (AdKind k : kinds)
            if (kind == "all" || kind == AdKindWord(k)) targets.push_back(&Primary(k));
    }
    // Since "all" matches in both branches, an empty list can only mean an unknown word.
    if (targets.empty()) {
        error =
            prefix + "unknown kind (expected " +
            (fallback ? "interstitial, rewarded or all)" : "banner, interstitial, rewarded, appopen or all)");
        return false;
    }
    // The setting's words from the setting on; each entry turns them into the change it makes.
    std::function<void(AdBehaviour&)> apply;
    // It takes a plain function pointer, so the lambdas given to it cannot capture. The handlers
    // it returns refer to the local apply, so the settings table must not outlive this call.
    const auto plain = [&apply](void (*set)(AdBehaviour&)) {
        return [&apply, set](const std::vector<std::string>&, std::string&) {
            apply = set;
            return true;
        };
    };
    // A setting of seconds: the field it sets.
    const auto seconds = [&apply, &prefix](double AdBehaviour::*field) {
        // Here w[0] is the setting's own word and w[1] its value. The member pointer lets latency
        // and countdown share the parsing and the error text.
        return [&apply, &prefix, field](const std::vector<std::string>& w, std::string& error) {
            const auto value = ParseSeconds(w[1]);
            if (!value) {
                error = prefix + w[0] + ": expected " + SecondsRange() + ", got '" + w[1] + "'";
                return false;
            }
            apply = [field, value = *value](AdBehaviour& b) { b.*field = value; };
            return true;
        };
    };
    const std::vector<VerbCommand> settings = {
        {"fill", "", 0, 0, plain([](AdBehaviour& b) { b.fill = AdBehaviour::Fill::Fill; })},
        {"nofill", "", 0, 0, plain([](AdBehaviour& b) { b.fill = AdBehaviour::Fill::NoFill; })},
        {"showok", "", 0, 0, plain([](AdBehaviour& b) { b.showFails = false; })},
        {"error", fallback ? "[LOAD-ERROR [MESSAGE...]]" : "[CODE [MESSAGE...]]", 0, kAnyWords,
         [&](const std::vector<std::string>& w, std::string& error) {
             // Starting from a fresh AdBehaviour means a bare "error" brings back the default
             // code, not the code an earlier command left behind.
             AdBehaviour change;
             change.fill = AdBehaviour::Fill::Error;
             if (w.size() > 1) {
                 if (fallback) {
                     const auto code = ParseName(w[1], kLoadErrors);
                     if (!code) {
                         error = prefix + "error: unknown load error '" + w[1] + "'";
                         return false;
                     }
                     change.fallbackError = *code;
                 } else {
                     const auto code = ParseInt(w[1]);
                     if (!code) {
                         error = prefix + "error: expected an error code, got '" + w[1] + "'";
                         return false;
                     }
                     change.errorCode = *code;
                 }
             }
             // The message begins after the code, so the first word behind "error" is always read
             // as the code.
             change.errorMessage = MessageFrom(w, 2, "Internal error.");
             // Only the four fields of a load failure are copied. Assigning the whole change would
             // also reset the latency, the countdown and the show failure of the target.
             apply = [change](AdBehaviour& b) {
                 b.fill = change.fill;
                 b.errorCode = change.errorCode;
                 b.fallbackError = change.fallbackError;
                 b.errorMessage = change.errorMessage;
             };
             return true;
         }},
        {"latency", "SECONDS", 1, 1, seconds(&AdBehaviour::latency)},
        {"countdown", "SECONDS", 1, 1, seconds(&AdBehaviour::countdown)},
        {"showfail", "[MESSAGE...]", 0, kAnyWords,
         [&](const std::vector<std::string>& w, std::string&) {
             // There is no code here, so the message starts right after the setting. A later
             // "showok" clears just the flag and leaves this text in place.
             const std::string message =
                 MessageFrom(w, 1, fallback ? "The video player failed." : "The ad failed to show.");
             apply = [message](AdBehaviour& b) {
                 b.showFails = true;
                 b.showError = message;
             };
             return true;
         }},
    };
    // Drops the network and the kind. Command has already made sure that both words are there.
    const std::vector<std::string> words(args.begin() + 2, args.end());
    if (!RunVerb("ads " + args[0] + " " + args[1], settings, words, error)) return false;
    for (auto* b : targets) apply(*b);
    return true;
}

}  // namespace rh::sdk
