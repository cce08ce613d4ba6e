// The page's side of the game: the address becomes the game's arguments, the data folder is read back
// from IndexedDB before main runs, and writes of it are coalesced so one is in flight at a time. The worker
// threads load this file too; they have no window and skip all of it.
if (typeof window !== 'undefined') {
var railhopQuery = new URLSearchParams(window.location.search);
Module.arguments = Module.arguments || [];
if (railhopQuery.get('headless') === '1') Module.arguments.push('--headless');
if (railhopQuery.get('script')) Module.arguments.push('--script', railhopQuery.get('script'));
if (railhopQuery.get('scene')) Module.arguments.push('--scene', railhopQuery.get('scene'));
window.railhop = window.railhop || {};

Module.preRun = Module.preRun || [];
// ?echo=1 also prints the transcript to the console as it is written (for looking into a run).
if (railhopQuery.get('echo') === '1') Module.preRun.push(function () { ENV.RAILHOP_ECHO = '1'; });
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('railhop-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('railhop: stored progress could not be read:', err);
    removeRunDependency('railhop-data');
  });
});

(function () {
  var busy = false, again = false, waiting = [];
  function run() {
    busy = true;
    again = false;
    var keys = waiting;
    waiting = [];
    FS.syncfs(false, function (err) {
      if (err) console.error('railhop: progress could not be stored:', err);
      keys.forEach(function (k) { if (k) window.railhop[k] = true; });
      busy = false;
      if (again) run();
    });
  }
  Module.railhopSync = function (key) {
    waiting.push(key);
    if (busy) again = true; else run();
  };
  // A tab that is hidden or closed may never come back: what it has is written now.
  window.addEventListener('pagehide', function () { Module.railhopSync(''); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.railhopSync('');
  });
})();
}
