// The display's page: follows the change feed (applying only what changed), turns the
// person's clicks, drags and typing into events for the server, and passes on what the web
// views' frames report after checking that the message comes from one of our frames.
(function () {
  'use strict';
  var token = document.querySelector('meta[name="qimu-token"]').content;
  var screen = document.getElementById('screen');
  var version = +screen.dataset.version;
  var els = { 0: screen };
  Array.prototype.forEach.call(document.querySelectorAll('.v'), function (el) { els[el.dataset.id] = el; });

  // ---- Following the change feed ----
  var contentOf = function (el, make) {
    var c = el.firstElementChild;
    if (c && c.classList.contains('c')) return c;
    if (!make) return null;
    c = document.createElement('div');
    c.className = 'c';
    el.insertBefore(c, el.firstChild);
    return c;
  };
  var inputOf = function (el) {
    var c = contentOf(el, false);
    return c ? c.querySelector('input,textarea') : null;
  };
  // An input shows the app's text, except while the person types: then what they typed
  // stands until they pause, and the app's text (which follows their typing, or refused it)
  // comes back.
  var settle = function (input) {
    clearTimeout(input.qimuSettle);
    var wait = (input.qimuTypedAt || 0) + 800 - Date.now();
    if (wait > 0) { input.qimuSettle = setTimeout(function () { settle(input); }, wait); return; }
    var model = input.dataset.model || '';
    input.dataset.sent = model;
    if (input.value !== model) input.value = model;
  };
  var setValue = function (el, v) {
    var input = inputOf(el);
    if (!input) return;
    input.dataset.model = v;
    settle(input);
  };
  var setFocus = function (el, focused) {
    var input = inputOf(el);
    if (!input) return;
    if (focused && document.activeElement !== input) input.focus();
    if (!focused && document.activeElement === input) input.blur();
  };
  var apply = function (ops) {
    var kids = {}, gone = [], focus = [], place = [];
    ops.forEach(function (op) {
      if (op.d) { gone.push(op.i); return; }
      var el = els[op.i];
      if (!el) {
        el = document.createElement('div');
        el.className = 'v';
        el.dataset.id = op.i;
        els[op.i] = el;
      }
      if ('c' in op) el.dataset.class = op.c;
      if ('s' in op) el.style.cssText = op.s;
      if ('h' in op) {
        if (op.h) contentOf(el, true).innerHTML = op.h;
        else { var c = contentOf(el, false); if (c) c.remove(); }
      }
      if ('v' in op) setValue(el, op.v);
      if ('f' in op) focus.push([el, op.f]);
      if ('k' in op) kids[op.i] = op.k;
      if ('o' in op) place.push([el, op.o]);
    });
    // Children go in their order after the view's content; a child already in its place
    // stays where it is. Moving an element reloads every frame inside it, which loses the
    // page's place and cuts short what the person is doing there.
    Object.keys(kids).forEach(function (id) {
      var parent = els[id];
      if (!parent) return;
      var at = parent.firstChild;
      if (at && at.classList && at.classList.contains('c')) at = at.nextSibling;
      kids[id].forEach(function (k) {
        var el = els[k];
        if (!el) return;
        if (el === at) { at = at.nextSibling; return; }
        parent.insertBefore(el, at);
      });
    });
    gone.forEach(function (id) {
      var el = els[id];
      if (el) { el.remove(); delete els[id]; }
    });
    focus.forEach(function (f) { setFocus(f[0], f[1]); });
    // The application moved a web view's page: its frame follows (a frame still loading
    // starts there by itself).
    place.forEach(function (p) {
      var frame = p[0].querySelector(':scope>.c>iframe');
      if (frame && frame.contentWindow) {
        frame.contentWindow.postMessage({ qimu: 1, kind: 'place', x: p[1][0], y: p[1][1] }, '*');
      }
    });
  };
  var failed = function () { document.getElementById('gone').style.display = 'block'; };
  // The feed is a stream of server-sent events, each the changes of one new version. The
  // browser reconnects by itself after a failure, naming the last version it heard; a
  // refusal (the session is gone) ends it.
  var follow = function () {
    var feed = new EventSource('api/feed?since=' + screen.dataset.epoch + '-' + version);
    feed.onmessage = function (e) {
      var d = JSON.parse(e.data);
      if (d.reload) { feed.close(); location.reload(); return; }
      apply(d.ops);
      version = d.v;
      screen.dataset.version = d.v;
    };
    feed.onerror = function () {
      if (feed.readyState === EventSource.CLOSED) failed();
    };
  };

  // ---- Sending what the person does (in order) ----
  var queue = Promise.resolve();
  var post = function (ev) {
    return fetch('api/event', {
      method: 'POST', credentials: 'omit', cache: 'no-store',
      headers: { 'Content-Type': 'application/json', 'X-Qimu-Token': token },
      body: JSON.stringify(ev)
    }).then(function (r) { if (r.status === 403) failed(); }, function () {});
  };
  var send = function (ev) {
    queue = queue.then(function () { return post(ev); });
  };
  // A pointer's movements while the one before is still waiting to go are one movement.
  var waitingMove = null;
  var sendMove = function (finger, p) {
    if (waitingMove && waitingMove.finger === finger) { waitingMove.x = p.x; waitingMove.y = p.y; return; }
    var ev = waitingMove = { type: 'move', finger: finger, x: p.x, y: p.y };
    queue = queue.then(function () {
      if (waitingMove === ev) waitingMove = null;
      return post(ev);
    });
  };
  var at = function (e) {
    var r = screen.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };
  var onAlert = function (t) { return t.closest && t.closest('[data-class="UIAlertView"],[data-class="UIActionSheet"]'); };

  // The pointer is the person's finger: pressed, moved and lifted as it happens (the app's
  // own gestures tell a tap from a hold, a swipe or a double tap).
  var down = null;
  var cancel = function () {
    if (!down) return;
    send({ type: 'cancel', finger: down.finger });
    down = null;
  };
  screen.addEventListener('pointerdown', function (e) {
    if (e.button !== 0 || !e.isPrimary || onAlert(e.target) || (e.target.closest && e.target.closest('label.file'))) return;
    // (A pointer whose lifting never came here is let go first.)
    cancel();
    down = { finger: e.pointerId };
    // Its movements and lifting come here even over a web view's frame (a text input keeps
    // the pointer, to select in it).
    if (!(e.target.matches && e.target.matches('input,textarea'))) {
      try { screen.setPointerCapture(e.pointerId); } catch (err) {}
    }
    var p = at(e);
    send({ type: 'down', finger: e.pointerId, x: p.x, y: p.y });
  });
  addEventListener('pointermove', function (e) {
    if (down && e.pointerId === down.finger) sendMove(down.finger, at(e));
  });
  addEventListener('pointerup', function (e) {
    if (!down || e.pointerId !== down.finger) return;
    down = null;
    var p = at(e);
    send({ type: 'up', finger: e.pointerId, x: p.x, y: p.y });
  });
  addEventListener('pointercancel', function (e) { if (down && e.pointerId === down.finger) cancel(); });
  addEventListener('blur', cancel);
  // The wheel scrolls what lies under it; its turns are gathered and sent at most every 50 ms.
  var wheel = null;
  var flushWheel = function () {
    var w = wheel; wheel = null;
    if (w && (w.dx || w.dy)) send({ type: 'scroll', x: w.x, y: w.y, dx: w.dx, dy: w.dy });
  };
  screen.addEventListener('wheel', function (e) {
    e.preventDefault();
    var p = at(e);
    if (e.ctrlKey) {
      send({ type: 'pinch', x: p.x, y: p.y, from: 100, to: Math.max(1, 100 - e.deltaY), seconds: 0.2 });
      return;
    }
    var unit = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? screen.clientHeight : 1;
    if (wheel && Math.hypot(p.x - wheel.x, p.y - wheel.y) > 20) flushWheel();
    if (!wheel) { wheel = { x: p.x, y: p.y, dx: 0, dy: 0 }; setTimeout(flushWheel, 50); }
    wheel.dx += e.deltaX * unit;
    wheel.dy += e.deltaY * unit;
  }, { passive: false });
  screen.addEventListener('click', function (e) {
    var b = e.target.closest && e.target.closest('button[data-alert]');
    if (!b) return;
    send({ type: 'alert', alert: +b.dataset.alert, button: +b.dataset.button });
  });

  // Typing: what changed in the input since the app last set it, as deletions and text. (A
  // file chooser's input is no typing: its file goes to the app below.)
  var typed = function (t) {
    if (!t.matches || !t.matches('input:not([type=file]),textarea')) return;
    var old = t.dataset.sent || '', now = t.value, p = 0;
    while (p < old.length && p < now.length && old[p] === now[p]) p++;
    var removed = Array.from(old.slice(p)).length;
    t.dataset.sent = now;
    t.qimuTypedAt = Date.now();
    settle(t);
    if (removed || p < now.length) send({ type: 'text', delete: removed, text: now.slice(p) });
  };
  screen.addEventListener('input', function (e) { if (!e.isComposing) typed(e.target); });
  screen.addEventListener('compositionend', function (e) { typed(e.target); });
  screen.addEventListener('keydown', function (e) {
    if (e.key === 'Enter' && e.target.matches && e.target.matches('input:not([type=file])') && !e.isComposing) {
      e.preventDefault();
      send({ type: 'return' });
    }
  });

  // A file chosen in a view that takes one: its bytes go to the app, which may refuse them.
  var noteTimer = 0;
  var note = function (text) {
    var n = document.getElementById('note');
    n.textContent = text;
    n.style.display = 'block';
    clearTimeout(noteTimer);
    noteTimer = setTimeout(function () { n.style.display = 'none'; }, 4000);
  };
  screen.addEventListener('change', function (e) {
    var input = e.target;
    if (!input.matches || !input.matches('label.file>input') || !input.files.length) return;
    var file = input.files[0], view = input.closest('.v').dataset.id;
    input.value = '';
    queue = queue.then(function () {
      return fetch('api/file?view=' + view, {
        method: 'POST', credentials: 'omit', cache: 'no-store',
        headers: { 'Content-Type': file.type || 'application/octet-stream', 'X-Qimu-Token': token },
        body: file
      }).then(function (r) {
        if (r.status === 403) { failed(); return; }
        if (!r.ok) return r.json().then(function (d) { note(d.error || 'The file was not taken.'); });
      }, function () { note('The file could not be sent.'); });
    });
  });

  // What our script in a web view's frame reports, from our frames only.
  var fields = {
    down: ['finger', 'x', 'y', 'href', 'img'], up: ['finger', 'x', 'y', 'href', 'img', 'click', 'linkIndex', 'onclick', 'onclickIndex'],
    cancel: ['finger'],
    swipe: ['x', 'y', 'x2', 'y2', 'seconds'], selection: ['text'],
    scroll: ['x', 'y', 'width', 'height'], images: ['images']
  };
  addEventListener('message', function (e) {
    var frames = screen.querySelectorAll('.c>iframe'), frame = null;
    for (var i = 0; i < frames.length; i++) if (frames[i].contentWindow === e.source) frame = frames[i];
    var d = e.data;
    if (!frame || !d || d.qimu !== 1 || d.key !== frame.dataset.key || !fields.hasOwnProperty(d.kind)) return;
    var ev = { type: 'web', view: +frame.closest('.v').dataset.id, kind: d.kind, key: d.key };
    fields[d.kind].forEach(function (f) { if (f in d) ev[f] = d[f]; });
    send(ev);
  });

  follow();
})();
