// The browser host's page side, run before the game starts (emcc --pre-js).
//
// The data folder /data lives in IndexedDB (Emscripten's IDBFS): it is read back before main() runs,
// and every write of the game's storage code ends in Module.gfSyncStorage(), which writes the folder
// back. Writes that come while one is under way are folded into one more afterwards.

Module.preRun = Module.preRun || [];
if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
Module.preRun.unshift(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('gf-storage');
  FS.syncfs(true, function (error) {
    if (error) err('storage: the saved game could not be read from the browser (' + error + '); starting without it');
    Module.gfStorageLoaded = true;
    removeRunDependency('gf-storage');
  });
});

(function () {
  var syncing = false, again = false, waiters = [];
  function done() {
    var w = waiters;
    waiters = [];
    w.forEach(function (f) { f(); });
  }
  Module.gfSyncStorage = function () {
    if (!Module.gfStorageLoaded) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) err('storage: the browser did not keep the latest save (' + error + ')');
      if (again) { again = false; Module.gfSyncStorage(); } else done();
    });
  };
  // Resolves once every write so far is in IndexedDB.
  Module.gfStorageSettled = function () {
    return new Promise(function (resolve) {
      if (!syncing) resolve(); else waiters.push(resolve);
    });
  };
  // A page being closed or sent away gets one more write-back.
  if (typeof window !== 'undefined') window.addEventListener('pagehide', function () { Module.gfSyncStorage(); });
})();

// A text field for the phone's keyboard while the game's name field has focus. What is typed goes to
// the game and the field is emptied again; editing keys go as keys.
(function () {
  var field = null;
  var keys = { Backspace: 0, Delete: 1, ArrowLeft: 2, ArrowRight: 3, Home: 4, End: 5, Enter: 6, Escape: 7 };
  function make() {
    field = document.createElement('input');
    field.type = 'text';
    field.autocomplete = 'off';
    field.setAttribute('autocapitalize', 'words');
    field.setAttribute('aria-label', 'Name');
    // Large enough text that phones do not zoom; out of sight but still focusable.
    field.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;font-size:16px;border:0;padding:0;';
    field.addEventListener('keydown', function (e) {
      if (!(e.key in keys)) return;
      e.preventDefault();
      Module._gf_web_key(keys[e.key]);
      if (e.key === 'Enter' || e.key === 'Escape') field.blur();
    });
    field.addEventListener('input', function (e) {
      if (e.isComposing) return;
      send();
    });
    field.addEventListener('compositionend', send);
    document.body.appendChild(field);
  }
  function send() {
    var text = field.value;
    field.value = '';
    if (!text) return;
    var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
    stringToUTF8(text, p, n);
    Module._gf_web_text(p);
    _free(p);
  }
  Module.gfTextInput = function (on) {
    if (!field) make();
    if (on) field.focus({ preventScroll: true });
    else field.blur();
  };
})();

Module.gfFirstFrame = function () {
  Module.gfFirstFrameMs = performance.now();
  out('web: first frame at ' + Math.round(Module.gfFirstFrameMs) + ' ms after navigation');
  if (Module.onFirstFrame) Module.onFirstFrame();
  // What could wait until the first frame was shown (the audio context), once the browser has shown it.
  setTimeout(function () {
    (Module.gfAfterFirstFrame || []).forEach(function (f) { f(); });
    Module.gfAfterFirstFrame = [];
  }, 0);
};
Module.gfEnded = function () {
  Module.gfGameEnded = true;
  if (Module.onGameEnded) Module.onGameEnded();
};
