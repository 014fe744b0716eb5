/*
 * Holds the whole second-screen page as one string constant and hands it out as a view. Once a
 * browser has loaded it, the script takes the token from the page's own address and builds the
 * relative address of status.json from it. Then poll() runs in a loop: it fetches the figures,
 * show() writes them into the elements, and lost() switches the banner and the dimming. The next
 * round is scheduled only when the current one has ended, well or badly, so one page's requests
 * never overlap and a failure never stops the loop.
 */
#include "app/WebView.h"

namespace drovana {
namespace {

// One page, dark, readable at arm's length; it asks for the figures twice a second, as often
// as the tick makes them, and says so when Drovana stops answering.
constexpr std::string_view kPage = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="dark">
<title>Drovana</title>
<style>
:root { --fg: #e8eaed; --dim: #9aa0a6; --bg: #111417; --card: #1c2126; --warn: #ff5252; --ok: #69f0ae; }
* { box-sizing: border-box; }
html, body { margin: 0; background: var(--bg); color: var(--fg);
  font-family: system-ui, "DejaVu Sans", "Liberation Sans", Arial, sans-serif; }
body { padding: 12px; min-height: 100vh; display: flex; flex-direction: column; gap: 12px; }
#lost { display: none; background: var(--warn); color: #000; font-weight: bold; text-align: center;
  padding: 10px; border-radius: 8px; font-size: 1.2rem; }
body.lost #lost { display: block; }
body.lost main { opacity: 0.35; }
main { display: grid; gap: 12px; grid-template-columns: 1fr; }
@media (orientation: landscape) { main { grid-template-columns: 1fr 1fr; } }
section { background: var(--card); border-radius: 12px; padding: 14px 16px; }
.label { color: var(--dim); font-size: 1rem; text-transform: uppercase; letter-spacing: .05em; }
#allowed { font-size: clamp(4rem, 22vw, 9rem); font-weight: 700; line-height: 1.05;
  font-variant-numeric: tabular-nums; }
#reason { font-size: 1.6rem; color: var(--dim); }
#speed { font-size: clamp(2.4rem, 11vw, 4.5rem); font-weight: 700; font-variant-numeric: tabular-nums; }
#speed.speeding { color: var(--warn); }
#speedmark { display: none; color: var(--warn); font-weight: bold; font-size: 1.4rem; }
#speed.speeding + #speedmark { display: block; }
#limit { font-size: clamp(1.8rem, 8vw, 3rem); font-weight: 700; }
#gametime { font-size: 1.5rem; }
.row { display: flex; gap: 24px; flex-wrap: wrap; }
table { width: 100%; border-collapse: collapse; font-size: 1.35rem; font-variant-numeric: tabular-nums; }
td { padding: 6px 0; }
td.v { text-align: right; font-weight: 700; }
td.l { text-align: right; color: var(--dim); width: 5.5em; }
.note { display: none; color: var(--warn); font-weight: bold; font-size: 1.3rem; }
.note.shown { display: block; }
</style>
</head>
<body>
<div id="lost" role="alert">Connection to Drovana lost. Trying again&hellip;</div>
<main>
<section>
<div class="label">Driving time left</div>
<div id="allowed">-:--</div>
<div id="reason"></div>
<div id="telemetry" class="note"></div>
</section>
<section>
<div class="row">
<div><div class="label">Speed</div>
<div id="speed">0 <small>km/h</small></div>
<div id="speedmark">SPEEDING</div></div>
<div><div class="label">Limit</div>
<div id="limit">none</div></div>
</div>
<div class="label">Game time</div>
<div id="gametime"></div>
</section>
<section>
<table>
<tr><td>Rest</td><td class="v" id="rest"></td><td class="l" id="rest_limit"></td></tr>
<tr><td>Day</td><td class="v" id="day"></td><td class="l" id="day_limit"></td></tr>
<tr><td>Extensions</td><td class="v" id="marks"></td><td class="l"></td></tr>
<tr><td>Week</td><td class="v" id="week"></td><td class="l" id="week_limit"></td></tr>
<tr><td>Two weeks</td><td class="v" id="two_weeks"></td><td class="l" id="two_weeks_limit"></td></tr>
<tr id="break_row" hidden><td>Break</td><td class="v" id="break"></td><td class="l" id="break_limit"></td></tr>
</table>
<div id="problem" class="note"></div>
</section>
</main>
<script>
"use strict";
const token = new URLSearchParams(location.search).get("token") || "";
const source = "status.json?token=" + encodeURIComponent(token);
function put(id, text) {
  const element = document.getElementById(id);
  if (element.textContent !== text) element.textContent = text;
}
function note(id, text) {
  put(id, text);
  document.getElementById(id).classList.toggle("shown", text !== "");
}
function show(s) {
  put("allowed", s.allowed_text);
  put("reason", s.limit_reason);
  note("telemetry", s.telemetry_note);
  const speed = document.getElementById("speed");
  speed.firstChild.textContent = s.speed_kmh + " ";
  speed.classList.toggle("speeding", s.speeding);
  put("limit", s.speed_limit_kmh > 0 ? s.speed_limit_kmh + " km/h" : "none");
  put("gametime", s.game_time);
  for (const name of ["rest", "day", "week", "two_weeks"]) {
    put(name, s[name].text);
    put(name + "_limit", "of " + s[name].limit_text);
  }
  document.getElementById("break_row").hidden = !s.break;
  if (s.break) {
    put("break", s.break.text);
    put("break_limit", "of " + s.break.limit_text);
  }
  put("marks", s.extension_marks || "none");
  note("problem", s.problem);
}
function lost(isLost) { document.body.classList.toggle("lost", isLost); }
async function poll() {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), 3000);
  try {
    const response = await fetch(source, { cache: "no-store", signal: controller.signal });
    if (!response.ok) throw new Error("HTTP " + response.status);
    show(await response.json());
    lost(false);
  } catch (error) {
    lost(true);
  } finally {
    clearTimeout(timer);
    setTimeout(poll, 500);
  }
}
poll();
</script>
</body>
</html>
)html";

}  // namespace

// The names show() reads are the keys WebStatusJson writes, so a rename must be made on both
// sides. If an object such as "rest" is absent, show() throws, and poll() presents that as a lost
// connection although the server answered. The 3000 ms timer is cleared only in the finally block,
// so it also covers reading the body: a request that hangs is aborted after 3 s, the banner
// appears, and the next try starts 500 ms later. show() changes only the first text node of
// "speed", which leaves the unit's own element in place.
std::string_view WebPageText() {
    // The view points at a string literal, so it stays valid for the whole run and callers need
    // not copy it to keep it. Style and script must stay inline: the Content-Security-Policy
    // header that AnswerWebRequest adds permits those and requests to the same origin, while a
    // font, picture or script file would be blocked.
    return kPage;
}

}  // namespace drovana
