#include "tools/collector/FunnelReport.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

namespace rh::collector {

namespace {

// Runs a query and hands each row's texts to onRow; false with error when the query fails.
bool Query(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

std::string Column(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Level numbers in numeric order, other texts after them in text order.
bool LevelNumberLess(const std::string& a, const std::string& b) {
    const bool da = AllDigits(a), db = AllDigits(b);
    if (da != db) return da;
    if (da && a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// Writes rows as columns padded to their widest cell; numbers right-aligned.
void Table(std::ostringstream& out, const std::vector<std::vector<std::string>>& rows, std::size_t firstNumeric) {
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

}  // namespace

bool FunnelReport::Build(const std::filesystem::path& database, FunnelReport& report, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    report = {};
    bool ok = Query(
        db, "SELECT count(*), count(DISTINCT user_id), count(DISTINCT session_id) FROM events",
        [&](sqlite3_stmt* s) {
            report.events = sqlite3_column_int64(s, 0);
            report.players = sqlite3_column_int64(s, 1);
            report.sessions = sqlite3_column_int64(s, 2);
        },
        error);

    std::map<std::tuple<std::string, std::string, std::string>, Level> levels;
    ok = ok && Query(
                   db,
                   "SELECT name, coalesce(json_extract(params, '$.Mode'), ''), "
                   "coalesce(json_extract(params, '$.Number'), ''), json_extract(params, '$.Status'), count(*) "
                   "FROM events WHERE type = 'custom' AND name IN ('Level', 'Scene') "
                   "AND json_extract(params, '$.Status') IN ('Started', 'Completed', 'Failed', 'Restarted') "
                   "GROUP BY 1, 2, 3, 4",
                   [&](sqlite3_stmt* s) {
                       Level& level = levels[{Column(s, 0), Column(s, 1), Column(s, 2)}];
                       level.family = Column(s, 0);
                       level.mode = Column(s, 1);
                       level.number = Column(s, 2);
                       const std::string status = Column(s, 3);
                       const std::int64_t n = sqlite3_column_int64(s, 4);
                       (status == "Started"     ? level.started
                        : status == "Completed" ? level.completed
                        : status == "Failed"    ? level.failed
                                                : level.restarted) += n;
                   },
                   error);
    for (auto& [key, level] : levels) report.levels.push_back(level);
    std::sort(report.levels.begin(), report.levels.end(), [](const Level& a, const Level& b) {
        if (a.family != b.family) return a.family < b.family;
        if (a.mode != b.mode) return a.mode < b.mode;
        return LevelNumberLess(a.number, b.number);
    });

    ok = ok && Query(
                   db,
                   "SELECT ad_type, location, provider, count(*) FROM events WHERE type = 'ad' GROUP BY 1, 2, 3 "
                   "UNION ALL "
                   "SELECT 'open app', '', substr(name, 1, instr(name, '_') - 1), count(*) FROM events "
                   "WHERE type = 'custom' AND name IN ('Admob_OpenApp_Displayed', 'Applovin_OpenApp_Displayed') "
                   "GROUP BY 3 ORDER BY 1, 2, 3",
                   [&](sqlite3_stmt* s) {
                       report.ads.push_back({Column(s, 0), Column(s, 1), Column(s, 2), sqlite3_column_int64(s, 3)});
                   },
                   error);

    ok = ok && Query(
                   db,
                   "SELECT name, count(*) FROM events WHERE type = 'custom' "
                   "AND name NOT IN ('Admob_OpenApp_Displayed', 'Applovin_OpenApp_Displayed') "
                   "AND NOT (name IN ('Level', 'Scene') AND json_extract(params, '$.Status') IN "
                   "('Started', 'Completed', 'Failed', 'Restarted')) "
                   "GROUP BY 1 ORDER BY 2 DESC, 1",
                   [&](sqlite3_stmt* s) { report.others.push_back({Column(s, 0), sqlite3_column_int64(s, 1)}); },
                   error);
    sqlite3_close(db);
    return ok;
}

std::string FunnelReport::Text() const {
    std::ostringstream out;
    out << "Railhop funnel: " << events << " events from " << players << " players in " << sessions
        << " sessions\n";

    out << "\nLevels\n";
    if (levels.empty()) {
        out << "  none\n";
    } else {
        const bool anyMode = std::any_of(levels.begin(), levels.end(), [](const Level& l) { return !l.mode.empty(); });
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> heading{"event"};
        if (anyMode) heading.push_back("mode");
        for (const char* h : {"level", "started", "completed", "failed", "restarted"}) heading.push_back(h);
        rows.push_back(heading);
        for (const Level& l : levels) {
            std::vector<std::string> row{l.family};
            if (anyMode) row.push_back(l.mode.empty() ? "-" : l.mode);
            row.push_back(l.number.empty() ? "-" : l.number);
            for (const std::int64_t n : {l.started, l.completed, l.failed, l.restarted}) row.push_back(std::to_string(n));
            rows.push_back(row);
        }
        Table(out, rows, anyMode ? 2 : 1);
    }

    out << "\nAds shown\n";
    if (ads.empty()) {
        out << "  none\n";
    } else {
        std::vector<std::vector<std::string>> rows{{"kind", "location", "provider", "shown"}};
        for (const Ads& a : ads) {
            rows.push_back({a.kind, a.location.empty() ? "-" : a.location, a.provider, std::to_string(a.shown)});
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
