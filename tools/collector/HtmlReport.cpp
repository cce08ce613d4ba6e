/*
 * Builds the analytics page by putting one JSON object into a fixed HTML template. HtmlReport
 * copies the report's tables into JSON, has MeasureAdPacing reduce the session spans to
 * percentiles, a mean and a histogram, and passes the result through EmbeddedJson before it
 * replaces the template's marker. Counts and pacing statistics are finished here, while the page's
 * script works out percentages, bar lengths and labels in the browser. The keys written in
 * HtmlReport and those read by the script must match, and the compiler cannot check that.
 */
#include "tools/collector/HtmlReport.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace rh::collector {

namespace {

constexpr double kBinWidth = 0.5;  // ads per minute
// Bins run 0-0.5, 0.5-1.0 and so on to 3.0-3.5; the eighth takes 3.5 and above. The page reads the
// number of bins from the array's length and their width from binWidth, so its labels follow a
// change made here.
constexpr int kBins = 8;

// JSON that can sit inside a <script> element: no "<" can close it, broken UTF-8 is replaced.
std::string EmbeddedJson(const nlohmann::ordered_json& value) {
    // Compact, with UTF-8 left as it is. The default error handler would throw on a broken byte,
    // and one bad event name would then cost the whole page.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '<') {
            out += "\\u003c";
        } else {
            out += c;
        }
    }
    return out;
}

// The script reads the figures from the element around @FIGURES@, draws the sections and sets
// data-ready on the body as its last step, so an error on the way leaves that attribute unset.
// Event texts enter the page through textContent or setAttribute, so a name with HTML in it shows
// as plain text. The raw string ends at the first closing parenthesis followed by html and a
// quote, a sequence the page must not contain.
constexpr const char* kPage = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Railhop analytics</title>
<style>
  :root { --ink:#1d2433; --soft:#5b6478; --line:#e3e7ef; --start:#3b82f6; --done:#16a34a; --fail:#dc2626; --again:#f59e0b; }
  body { font: 15px/1.45 system-ui, -apple-system, "Segoe UI", sans-serif; color: var(--ink); margin: 0; background: #f5f7fb; }
  header { background: #1d2433; color: #fff; padding: 18px 28px; }
  header h1 { margin: 0; font-size: 22px; }
  header p { margin: 4px 0 0; color: #c9d1e4; }
  main { padding: 20px 28px; display: grid; gap: 20px; grid-template-columns: repeat(auto-fit, minmax(440px, 1fr)); }
  section { background: #fff; border: 1px solid var(--line); border-radius: 10px; padding: 16px 20px; }
  h2 { margin: 0 0 10px; font-size: 17px; }
  table { border-collapse: collapse; width: 100%; font-variant-numeric: tabular-nums; }
  th, td { text-align: left; padding: 4px 6px; border-bottom: 1px solid var(--line); white-space: nowrap; }
  td.n, th.n { text-align: right; }
  .tiles { display: flex; gap: 12px; flex-wrap: wrap; }
  .tile { flex: 1; min-width: 110px; background: #f0f4ff; border-radius: 8px; padding: 10px 12px; }
  .tile b { display: block; font-size: 24px; }
  .tile span { color: var(--soft); font-size: 13px; }
  .legend span { margin-right: 14px; font-size: 13px; color: var(--soft); }
  .legend i { display: inline-block; width: 10px; height: 10px; border-radius: 2px; margin-right: 4px; }
  .on { color: var(--done); font-weight: 600; } .off { color: var(--fail); font-weight: 600; }
  .note { color: var(--soft); font-size: 13px; }
  svg text { font: 12px system-ui, sans-serif; fill: var(--ink); }
</style>
</head>
<body>
<header><h1>Railhop analytics</h1><p id="summary"></p></header>
<main>
  <section id="funnel"><h2>Funnel</h2><div class="tiles" id="tiles"></div></section>
  <section id="levels"><h2>Levels: started, completed and failed</h2>
    <div class="legend"><span><i style="background:var(--done)"></i>completed</span><span><i style="background:var(--fail)"></i>failed</span><span><i style="background:#cbd5e1"></i>started, not finished</span></div>
    <div id="levelChart"></div><table id="levelTable"></table></section>
  <section id="pacing"><h2>Ad pacing: full-screen ads per minute per session</h2><div class="tiles" id="pacingTiles"></div>
    <div id="pacingChart"></div><p class="note" id="pacingNote"></p></section>
  <section id="ads"><h2>Ads shown</h2><table id="adTable"></table></section>
  <section id="switches"><h2>Remote switches</h2><table id="switchTable"></table><p class="note" id="switchNote"></p></section>
  <section id="others"><h2>Other events</h2><table id="otherTable"></table></section>
</main>
<script type="application/json" id="figures">@FIGURES@</script>
<script>
"use strict";
const data = JSON.parse(document.getElementById("figures").textContent);
const NS = "http://www.w3.org/2000/svg";
function el(tag, attrs, text) {
  const e = tag.startsWith("svg:") ? document.createElementNS(NS, tag.slice(4)) : document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}
function pct(part, whole) { return whole > 0 ? (100 * part / whole).toFixed(1) + "%" : "-"; }
function table(id, head, rows, numericFrom) {
  const t = document.getElementById(id);
  const hr = el("tr");
  head.forEach((h, i) => hr.appendChild(el("th", i >= numericFrom ? {class: "n"} : {}, h)));
  t.appendChild(hr);
  if (!rows.length) { const r = el("tr"); r.appendChild(el("td", {colspan: head.length, class: "note"}, "none")); t.appendChild(r); }
  for (const row of rows) {
    const r = el("tr");
    row.forEach((c, i) => r.appendChild(el("td", i >= numericFrom ? {class: "n"} : {}, String(c))));
    t.appendChild(r);
  }
}
function tile(parent, value, label) {
  const t = el("div", {class: "tile"});
  t.appendChild(el("b", {}, String(value)));
  t.appendChild(el("span", {}, label));
  document.getElementById(parent).appendChild(t);
}

document.getElementById("summary").textContent =
  data.events + " events from " + data.players + " players in " + data.sessions + " sessions";

// Funnel: how far players got, over all levels.
const sum = k => data.levels.reduce((a, l) => a + l[k], 0);
const started = sum("started"), completed = sum("completed"), failed = sum("failed");
tile("tiles", data.players, "players");
tile("tiles", started, "levels started");
tile("tiles", completed, "completed (" + pct(completed, started) + ")");
tile("tiles", failed, "failed (" + pct(failed, started) + ")");

// Levels: one stacked bar per level, its length the starts.
const levels = data.levels;
const most = Math.max(1, ...levels.map(l => l.started));
const rowH = 22, left = 110, width = 560;
const chart = el("svg:svg", {width: "100%", viewBox: "0 0 " + (left + width + 60) + " " + (levels.length * rowH + 8), role: "img", "aria-label": "levels chart"});
levels.forEach((l, i) => {
  const y = i * rowH + 4, name = l.family + (l.mode ? " " + l.mode : "") + " " + (l.number || "-");
  chart.appendChild(el("svg:text", {x: 0, y: y + 14}, name));
  const scale = width / most;
  const parts = [[l.completed, "var(--done)"], [l.failed, "var(--fail)"], [Math.max(0, l.started - l.completed - l.failed), "#cbd5e1"]];
  let x = left;
  for (const [n, colour] of parts) {
    if (n <= 0) continue;
    chart.appendChild(el("svg:rect", {x: x, y: y, width: Math.max(1, n * scale), height: rowH - 6, fill: colour, rx: 2}));
    x += n * scale;
  }
  const bar = el("svg:text", {x: x + 6, y: y + 14, class: "level-bar", "data-level": name}, String(l.started));
  chart.appendChild(bar);
});
if (!levels.length) chart.appendChild(el("svg:text", {x: 0, y: 16}, "no level events yet"));
document.getElementById("levelChart").appendChild(chart);
table("levelTable", ["level", "started", "completed", "failed", "restarted", "completion", "failure"],
  levels.map(l => [l.family + (l.mode ? " " + l.mode : "") + " " + (l.number || "-"), l.started, l.completed, l.failed,
                   l.restarted, pct(l.completed, l.started), pct(l.failed, l.started)]), 1);

// Ad pacing: the distribution over sessions.
const p = data.pacing;
tile("pacingTiles", p.median.toFixed(2), "median ads/min");
tile("pacingTiles", p.mean.toFixed(2), "mean ads/min");
tile("pacingTiles", p.p90.toFixed(2), "90th percentile");
tile("pacingTiles", p.sessions, "sessions measured");
const bins = p.histogram, tallest = Math.max(1, ...bins);
const hist = el("svg:svg", {width: "100%", viewBox: "0 0 " + (bins.length * 64 + 10) + " 150", role: "img", "aria-label": "ad pacing chart"});
bins.forEach((n, i) => {
  const h = 90 * n / tallest, x = 6 + i * 64;
  hist.appendChild(el("svg:rect", {x: x, y: 110 - h, width: 52, height: h, fill: "var(--start)", rx: 3}));
  hist.appendChild(el("svg:text", {x: x + 18, y: 104 - h, class: "pacing-bar"}, String(n)));
  const from = (i * data.binWidth).toFixed(1);
  hist.appendChild(el("svg:text", {x: x, y: 128}, i === bins.length - 1 ? from + "+" : from + "-" + ((i + 1) * data.binWidth).toFixed(1)));
});
hist.appendChild(el("svg:text", {x: 6, y: 146}, "full-screen ads per minute"));
document.getElementById("pacingChart").appendChild(hist);
document.getElementById("pacingNote").textContent =
  "Interstitials, rewarded and app-open ads per minute between a session's first and last event; " +
  p.tooShort + " sessions shorter than a minute are left out.";

table("adTable", ["kind", "location", "provider", "shown"], data.ads.map(a => [a.kind, a.location || "-", a.provider, a.shown]), 3);
const st = document.getElementById("switchTable");
const hr = el("tr"); hr.appendChild(el("th", {}, "switch")); hr.appendChild(el("th", {}, "value")); st.appendChild(hr);
for (const [k, v] of Object.entries(data.switches)) {
  const r = el("tr");
  r.appendChild(el("td", {}, k));
  r.appendChild(el("td", {class: v === "true" ? "on" : "off"}, v));
  st.appendChild(r);
}
if (!Object.keys(data.switches).length) { const r = el("tr"); r.appendChild(el("td", {colspan: 2, class: "note"}, "none set: every switch answers its default, on")); st.appendChild(r); }
document.getElementById("switchNote").textContent = data.configNote;
table("otherTable", ["event", "count"], data.others.map(o => [o.name, o.count]), 1);
document.body.setAttribute("data-ready", "1");
</script>
</body>
</html>
)html";

}  // namespace

AdPacing MeasureAdPacing(const std::vector<SessionSpan>& spans) {
    AdPacing pacing;
    // Filled before the early return below, so the page gets eight zero bars even when no session
    // was long enough.
    pacing.histogram.assign(kBins, 0);
    std::vector<double> rates;
    for (const SessionSpan& span : spans) {
        const double minutes = static_cast<double>(span.lastMs - span.firstMs) / 60000.0;
        // A short span would inflate the rate: one ad in 6 seconds, or 0.1 minutes, gives 10 per
        // minute. The limit also keeps zero-length spans out of the division.
        if (minutes < 1.0) {
            ++pacing.tooShort;
            continue;
        }
        const double rate = static_cast<double>(span.fullScreenAds) / minutes;
        rates.push_back(rate);
        // 3 ads in 2.5 minutes give 1.2, and 1.2 / 0.5 = 2.4 falls in bin 2 (1.0-1.5). A rate on a
        // border goes to the upper bin. A rate of 6.0 would be bin 12, so min puts it in the last
        // one, bin 7.
        ++pacing.histogram[std::min<std::size_t>(kBins - 1, static_cast<std::size_t>(rate / kBinWidth))];
    }
    pacing.sessions = static_cast<std::int64_t>(rates.size());
    // Nothing measured: median, mean and p90 stay 0. Going on would make size() - 1 wrap around in
    // the lambda and divide by zero in the mean.
    if (rates.empty()) return pacing;
    // The percentiles are read by rank and need ascending order.
    std::sort(rates.begin(), rates.end());
    // Percentile with linear interpolation between the two nearest ranks. For rates 0.5, 1, 2 and
    // 4 the median has index 0.5 * 3 = 1.5, giving 1 + (2 - 1) * 0.5 = 1.5; the 90th percentile
    // has index 2.7, giving 2 + (4 - 2) * 0.7 = 3.4.
    const auto at = [&](double q) {
        const double index = q * static_cast<double>(rates.size() - 1);
        const auto low = static_cast<std::size_t>(std::floor(index));
        // Clamped for the case where low is already the last rank, as with a single session; the
        // interpolation then adds 0.
        const std::size_t high = std::min(rates.size() - 1, low + 1);
        return rates[low] + (rates[high] - rates[low]) * (index - static_cast<double>(low));
    };
    pacing.median = at(0.5);
    pacing.p90 = at(0.9);
    double total = 0;
    for (const double rate : rates) total += rate;
    pacing.mean = total / static_cast<double>(rates.size());
    return pacing;
}

std::string HtmlReport(const FunnelReport& report, const std::map<std::string, std::string>& switches,
                       const std::string& configNote) {
    using Json = nlohmann::ordered_json;
    Json figures = {{"events", report.events}, {"players", report.players}, {"sessions", report.sessions}};
    // Created as an array rather than left null: with no levels the page must get [], because its
    // script calls reduce and map on the value. Ads and others below need the same.
    Json levels = Json::array();
    for (const auto& l : report.levels) {
        // The script scales the bars so that the highest number of starts spans 560 units. If that
        // is 200, a level with 100 starts, 60 completed and 20 failed gets 168 + 56 and a grey
        // rest of 56. More ends than starts give no grey part instead of a negative one.
        levels.push_back({{"family", l.family},
                          {"mode", l.mode},
                          {"number", l.number},
                          {"started", l.started},
                          {"completed", l.completed},
                          {"failed", l.failed},
                          {"restarted", l.restarted}});
    }
    figures["levels"] = levels;
    Json ads = Json::array();
    for (const auto& a : report.ads) {
        ads.push_back(
            {{"kind", a.kind}, {"location", a.location}, {"provider", a.provider}, {"shown", a.shown}});
    }
    figures["ads"] = ads;
    Json others = Json::array();
    for (const auto& o : report.others) others.push_back({{"name", o.name}, {"count", o.count}});
    figures["others"] = others;
    const AdPacing pacing = MeasureAdPacing(report.spans);
    figures["pacing"] = {{"sessions", pacing.sessions}, {"tooShort", pacing.tooShort},
                         {"median", pacing.median},     {"mean", pacing.mean},
                         {"p90", pacing.p90},           {"histogram", pacing.histogram}};
    figures["binWidth"] = kBinWidth;
    // An object from the start, since the script runs Object.entries on it and that throws on
    // null. With no switches set, the page shows a line about the default instead.
    Json shown = Json::object();
    // Values stay text: the script compares them with the string "true" and colours anything else
    // as off.
    for (const auto& [key, value] : switches) shown[key] = value;
    figures["switches"] = shown;
    figures["configNote"] = configNote;

    std::string page = kPage;
    // The marker is nine characters long and is looked up in the bare template, so a figure that
    // contains the same text is left alone. Were it missing from the template, find would give
    // npos and replace would throw std::out_of_range.
    const std::size_t slot = page.find("@FIGURES@");
    page.replace(slot, 9, EmbeddedJson(figures));
    return page;
}

}  // namespace rh::collector
