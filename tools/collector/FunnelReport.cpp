/*
 * Turns grouped event counts from the collector's store into level, ad and other-event tables and
 * prints them as plain text. Build opens and summarizes the store, then hands the summary to
 * FromSummary, which sends each group to one table or skips it when its type is neither "ad" nor
 * "custom". Maps keyed by the table's columns merge groups that belong in one row, and ordered
 * vectors are then filled from them. Text formats those vectors as they stand, so it relies on the
 * order FromSummary gave them.
 */
#include "tools/collector/FunnelReport.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

namespace rh::collector {

namespace {

// An empty text is no number. The lambda takes unsigned char because std::isdigit is undefined for
// negative char values.
bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Level numbers in numeric order, other texts after them in text order.
bool LevelNumberLess(const std::string& a, const std::string& b) {
    const bool da = AllDigits(a), db = AllDigits(b);
    if (da != db) return da;
    // Among digit strings the shorter is the smaller, so "9" comes before "10" without a
    // conversion that could overflow; equal lengths compare as text. A leading zero adds length:
    // "7" sorts before "07".
    if (da && a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// Writes rows as columns padded to their widest cell; numbers right-aligned.
void Table(std::ostringstream& out, const std::vector<std::vector<std::string>>& rows,
           std::size_t firstNumeric) {
    // First pass: the widest cell of each column, in bytes. Rows may differ in length, since
    // resize adds columns at width 0.
    std::vector<std::size_t> width;
    for (const auto& row : rows) {
        width.resize(std::max(width.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string pad(width[i] - row[i].size(), ' ');
            line += "  ";
            line += i >= firstNumeric ? pad + row[i] : row[i] + pad;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << '\n';
    }
}

bool IsOpenAppEvent(const std::string& name) {
    return name == "Admob_OpenApp_Displayed" || name == "Applovin_OpenApp_Displayed";
}

// The text under key in a parameter map, empty when it has none.
std::string Parameter(const nlohmann::json& params, const char* key) {
    // A value that is not a string, such as a bare number, also gives the empty text.
    const auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

bool FunnelReport::Build(const std::string& target, FunnelReport& report, std::string& error) {
    auto store = CollectorStore::OpenForReading(target, error);
    if (!store) return false;
    StoreSummary summary;
    if (!store->Summarize(summary, error)) return false;
    // Written last, so a failed open or summary leaves the caller's report untouched.
    report = FromSummary(summary);
    return true;
}

FunnelReport FunnelReport::FromSummary(const StoreSummary& summary) {
    FunnelReport report;
    report.events = summary.events;
    report.players = summary.players;
    report.sessions = summary.sessions;

    // Groups with different statuses of one level share this key, so their counts meet in one row.
    std::map<std::tuple<std::string, std::string, std::string>, Level> levels;
    std::map<std::tuple<std::string, std::string, std::string>, std::int64_t> ads;
    std::map<std::string, std::int64_t> others;
    for (const EventGroup& group : summary.groups) {
        if (group.type == "ad") {
            ads[{group.adType, group.location, group.provider}] += group.count;
            continue;
        }
        if (group.type != "custom") continue;
        if (IsOpenAppEvent(group.name)) {
            // The provider is the name up to its first underscore: "Admob_OpenApp_Displayed" gives
            // "Admob".
            ads[{"open app", "", group.name.substr(0, group.name.find('_'))}] += group.count;
            continue;
        }
        if (group.name == "Level" || group.name == "Scene") {
            // With exceptions off, broken JSON gives a discarded value that is no object; the
            // status then stays empty and the group falls through to others.
            const auto params = nlohmann::json::parse(group.params, nullptr, false);
            const std::string status = params.is_object() ? Parameter(params, "Status") : std::string();
            // Picks the counter to raise as a pointer to member. Status "Completed" with Mode
            // "Hard", Number "12" and count 5 adds 5 to completed in the row for "Hard" and "12";
            // an unknown status picks none and creates no row.
            std::int64_t Level::*counter = status == "Started"     ? &Level::started
                                           : status == "Completed" ? &Level::completed
                                           : status == "Failed"    ? &Level::failed
                                           : status == "Restarted" ? &Level::restarted
                                                                   : nullptr;
            if (counter) {
                const std::string mode = Parameter(params, "Mode"), number = Parameter(params, "Number");
                Level& level = levels[{group.name, mode, number}];
                level.family = group.name;
                level.mode = mode;
                level.number = number;
                level.*counter += group.count;
                continue;
            }
        }
        others[group.name] += group.count;
    }

    for (auto& [key, level] : levels) report.levels.push_back(level);
    // The map held numbers in text order, "10" before "2"; this sort puts them in numeric order.
    std::sort(report.levels.begin(), report.levels.end(), [](const Level& a, const Level& b) {
        if (a.family != b.family) return a.family < b.family;
        if (a.mode != b.mode) return a.mode < b.mode;
        return LevelNumberLess(a.number, b.number);
    });
    for (const auto& [key, shown] : ads) {
        report.ads.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), shown});
    }
    for (const auto& [name, count] : others) report.others.push_back({name, count});
    // Stable, so names with equal counts keep the map's text order.
    std::stable_sort(report.others.begin(), report.others.end(),
                     [](const Other& a, const Other& b) { return a.count > b.count; });
    report.spans = summary.spans;
    return report;
}

std::string FunnelReport::Text() const {
    std::ostringstream out;
    out << "Railhop funnel: " << events << " events from " << players << " players in " << sessions
        << " sessions\n";

    out << "\nLevels\n";
    if (levels.empty()) {
        out << "  none\n";
    } else {
        // The mode column appears when at least one level has a mode; rows without one then show
        // "-" so that cells stay under their headings.
        const bool anyMode =
            std::any_of(levels.begin(), levels.end(), [](const Level& l) { return !l.mode.empty(); });
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> heading{"event"};
        if (anyMode) heading.push_back("mode");
        for (const char* h : {"level", "started", "completed", "failed", "restarted"}) heading.push_back(h);
        rows.push_back(heading);
        for (const Level& l : levels) {
            std::vector<std::string> row{l.family};
            if (anyMode) row.push_back(l.mode.empty() ? "-" : l.mode);
            row.push_back(l.number.empty() ? "-" : l.number);
            for (const std::int64_t n : {l.started, l.completed, l.failed, l.restarted})
                row.push_back(std::to_string(n));
            rows.push_back(row);
        }
        // The level column is right-aligned like the counts, so one text column stands before it,
        // or two with the mode.
        Table(out, rows, anyMode ? 2 : 1);
    }

    out << "\nAds shown\n";
    if (ads.empty()) {
        out << "  none\n";
    } else {
        std::vector<std::vector<std::string>> rows{{"kind", "location", "provider", "shown"}};
        for (const Ads& a : ads) {
            rows.push_back(
                {a.kind, a.location.empty() ? "-" : a.location, a.provider, std::to_string(a.shown)});
        }
        Table(out, rows, 3);
    }

    out << "\nOther events\n";
    if (others.empty()) {
        out << "  none\n";
    } else {
        std::vector<std::vector<std::string>> rows{{"event", "count"}};
        for (const Other& o : others) rows.push_back({o.name, std::to_string(o.count)});
        Table(out, rows, 1);
    }
    return out.str();
}

}  // namespace rh::collector
