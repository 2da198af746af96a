// The browser's preference storage, part 1 (web_storage.cpp is part 2): before main() runs, open
// the page's IndexedDB database "snarlix" and read every stored preference, so the game starts
// with the player's progress. main() waits for this through a run dependency. When the database
// cannot be opened (private mode, storage disabled or full, a blocked upgrade) the reason is kept
// and the game runs with values in memory only; it says so once.
(Module['preRun'] = Module['preRun'] || []).push(function() {
  const kDependency = 'snarlix-prefs';
  addRunDependency(kDependency);
  let settled = false;
  const done = (state) => {
    if (settled) return;
    settled = true;
    Module['snarlixPrefs'] = state;
    removeRunDependency(kDependency);
  };
  const fail = (what, error) => done({error : what + (error && error.name ? ' (' + error.name + ')' : '')});
  // A database another tab keeps open in an older version can leave the open pending forever.
  setTimeout(() => fail('the browser did not open its database in time'), 5000);
  const openDatabase = () => {
    let request;
    try {
      if (typeof indexedDB === 'undefined') return fail('this browser offers no IndexedDB');
      request = indexedDB.open('snarlix', 1);
    } catch (e) {
      return fail('the browser refused its database', e);
    }
    request.onupgradeneeded = () => request.result.createObjectStore('prefs');
    request.onerror = () => fail('the browser refused its database', request.error);
    request.onsuccess = () => {
      const db = request.result;
      const entries = [];
      let cursor;
      try {
        cursor = db.transaction('prefs', 'readonly').objectStore('prefs').openCursor();
      } catch (e) {
        return fail('the database cannot be read', e);
      }
      cursor.onerror = () => fail('the database cannot be read', cursor.error);
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return done({db : db, entries : entries});
        entries.push([ c.key, c.value ]);
        c.continue();
      };
    };
  };
  // One tab at a time keeps the progress: every tab holds the whole save in memory and writes its
  // own values back, so two tabs would overwrite each other's levels and gold. The tab holds a
  // lock for its whole life (the browser frees it when the page goes); a tab that cannot have it
  // within two seconds (a reload waits for the page it replaces) plays without saving. A browser
  // without Web Locks (an insecure origin) is not guarded.
  const locks = typeof navigator !== 'undefined' ? navigator.locks : undefined;
  if (!locks || typeof AbortController === 'undefined') return openDatabase();
  const waiting = new AbortController();
  const gaveUp = setTimeout(() => waiting.abort(), 2000);
  locks.request('snarlix-progress', {signal : waiting.signal}, () => {
    clearTimeout(gaveUp);
    openDatabase();
    return new Promise(() => {});  // held until the page goes
  }).catch(() => fail('another tab of this game is open and keeps the progress'));
});
