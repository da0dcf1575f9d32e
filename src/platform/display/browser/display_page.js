// The display's page: follows the change feed (applying only what changed), turns the
// person's clicks, drags and typing into events for the server, and passes on what the web
// views' frames report after checking that the message comes from one of our frames. It fits
// the phone's screen to the window, keeps the browser's history in step with the screens the
// application went into (the back button is the application's back), dims the screen to the
// brightness the application sets, carries copies between the application's pasteboard and
// the person's clipboard, opens in a new tab the web addresses the application hands to the
// system's browser, tells the application when its tab is hidden, shown or closed, and
// says at once when the application cannot be reached.
(function () {
  'use strict';
  var token = document.querySelector('meta[name="qimu-token"]').content;
  var screen = document.getElementById('screen');
  var version = +screen.dataset.version;
  var els = { 0: screen };
  Array.prototype.forEach.call(document.querySelectorAll('.v'), function (el) { els[el.dataset.id] = el; });

  // ---- Scrolled views ----
  // A scroll view whose bounds do not start at (0, 0) shows its children moved by where they
  // start (qimuOrigin, [x, y]); one gliding to rest (qimuGlide) moves them there itself, along
  // the application's curve (ease-out cubic) from where the glide started, so that a glide
  // comes as one change and ends where the application says.
  var kGlideEasing = 'linear(' + Array.from({ length: 41 }, function (_, n) {
    return (1 - Math.pow(1 - n / 40, 3)).toFixed(5) + ' ' + (n * 2.5) + '%';
  }).join(',') + ')';
  var shiftBy = function (p) { return (-p[0]) + 'px ' + (-p[1]) + 'px'; };
  // Places a view as its parent's origin and glide have it.
  var shift = function (child) {
    var parent = child.parentElement;
    var o = parent && parent.qimuOrigin, g = parent && parent.qimuGlide;
    var translate = o && (o[0] || o[1]) ? shiftBy(o) : '';
    if (child.style.translate !== translate) child.style.translate = translate;
    var running = child.qimuGliding;
    if (running && (running.glide !== g || running.to !== o)) {
      running.cancel();
      child.qimuGliding = null;
    }
    if (!g || !o || child.qimuGliding) return;
    var glide = child.animate([{ translate: shiftBy(g.from) }, { translate: shiftBy(o) }],
                              { duration: g.ms, easing: kGlideEasing });
    glide.startTime = g.start;
    glide.glide = g;
    glide.to = o;
    glide.onfinish = function () { if (child.qimuGliding === glide) child.qimuGliding = null; };
    child.qimuGliding = glide;
  };
  var shiftChildren = function (parent) {
    Array.prototype.forEach.call(parent.children, function (c) { if (c.classList.contains('v')) shift(c); });
  };
  // The page as served says where a scrolled view's bounds start (its children come moved).
  Array.prototype.forEach.call(document.querySelectorAll('.v[data-origin]'), function (el) {
    el.qimuOrigin = el.dataset.origin.split(' ').map(Number);
    el.removeAttribute('data-origin');
  });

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
  // An empty frame is kept in the page, hidden and more confined than a web view's (no script
  // runs in it), so that the browser's process for the display's sandboxed frames is there
  // before a web view comes: a browser that gives sandboxed frames a process of their own
  // would otherwise start one for the first web view (a thread's open waits for it), and again
  // for the next one once the last has gone.
  var keepFrameProcess = function () {
    var kept = document.createElement('iframe');
    kept.setAttribute('sandbox', '');
    kept.setAttribute('srcdoc', '');
    kept.setAttribute('aria-hidden', 'true');
    kept.tabIndex = -1;
    kept.hidden = true;
    document.body.appendChild(kept);
  };
  keepFrameProcess();
  // A web view's frame that is to show another document of the view stays the same element
  // and the new document comes into it. A new frame element would cost the browser a fresh
  // process for the sandboxed frame, a large part of a page turn. A frame that told us it
  // shows a document of its view (its 'ready') is sent the next ones to put in its place,
  // with no navigation; one still loading is sent them once it says so (see sendWhenReady);
  // one that does not say it shows what it was sent goes to the new document, in place of the
  // one it shows in the frame's history (the back button stays the application's). The address
  // shown is kept in data-src: the frame loads its src again whenever it is moved (see
  // framesAtTheirPlace).
  var frameOf = function (c) {
    return c && c.childNodes.length === 1 && c.firstChild.tagName === 'IFRAME' ? c.firstChild : null;
  };
  // What a frame last said it shows (the key of its 'ready'), until it is sent to an address;
  // and when it last loaded a document (its 'load', 0 while it loads one).
  var loadInFrame = function (frame, to) {
    frame.qimuShows = null;
    if (frame.dataset.src === to && frame.contentWindow) {
      frame.qimuLoadedAt = 0;
      frame.contentWindow.location.replace(to);
    }
  };
  // The frame that has not told us it shows the document sent by then (counted from the send:
  // the document may never come) is sent to it.
  var kShownByMs = 3000;
  // A document that is no longer the view's when it comes is dropped, but in a frame that
  // shows none of its view's documents yet (the spare frame a view has just taken): there the
  // first to come shows (a screen's first document shows at once, however soon the next one
  // follows), unless a later one went before it. The document is fetched from its address,
  // unless it came with the feed (`given`: a view's first document, when small).
  var sendToFrame = function (frame, to, given) {
    var sent = frame.qimuSends = (frame.qimuSends || 0) + 1, failed = false;
    setTimeout(function () {
      if (failed || frame.dataset.src !== to || frame.qimuShows === frame.dataset.key) return;
      loadInFrame(frame, to);
    }, kShownByMs);
    var arriving = typeof given === 'string' ? Promise.resolve(given) :
      fetch(to, { credentials: 'omit', cache: 'no-store' }).then(function (r) {
        if (!r.ok) throw new Error('the frame\'s document was not given: ' + r.status);
        return r.text();
      });
    arriving.then(function (html) {
      if (!frame.contentWindow) return;
      var current = frame.dataset.src === to;
      var showsNoneOfItsView = !!frame.qimuShows && keysOf(frame).indexOf(frame.qimuShows) < 0;
      if (!current && !(showsNoneOfItsView && sent > (frame.qimuPosted || 0))) return;
      frame.qimuPosted = sent;
      frame.contentWindow.postMessage({ qimu: 1, kind: 'show', html: html, src: to }, '*');
    }).catch(function () { failed = true; loadInFrame(frame, to); });
  };
  // A frame still loading a document (a view's first, say) is sent the next one once it says
  // it shows the one it loads: a new navigation would throw away what is nearly there, and a
  // frame can take long to start (the browser may give it a process of its own). Its 'ready'
  // comes before its load, but may reach us after it: only a frame that has said nothing long
  // after its load (a document not of ours, an error's) goes to the address.
  var kReadyAfterLoadMs = 3000;
  var readyOverdue = function (frame) {
    var to = frame.qimuWaits;
    clearTimeout(frame.qimuOverdue);
    frame.qimuOverdue = 0;
    if (!to || !frame.qimuLoadedAt) return;
    frame.qimuOverdue = setTimeout(function () {
      frame.qimuOverdue = 0;
      if (frame.qimuWaits !== to) return;
      frame.qimuWaits = null;
      loadInFrame(frame, to);
    }, Math.max(0, frame.qimuLoadedAt + kReadyAfterLoadMs - performance.now()));
  };
  var sendWhenReady = function (frame, to) {
    frame.qimuWaits = to;
    readyOverdue(frame);
  };
  screen.addEventListener('load', function (e) {
    var frame = e.target;
    if (frame.tagName !== 'IFRAME') return;
    frame.qimuLoadedAt = performance.now();
    readyOverdue(frame);
  }, true);
  // The keys of the documents a frame was given, newest last: a frame says it shows one of
  // them, and nothing else is taken from it.
  var kKeysKept = 16;
  var keysOf = function (frame) {
    if (!frame.qimuKeys) frame.qimuKeys = [frame.dataset.key];
    return frame.qimuKeys;
  };
  var readyInFrame = function (frame, key) {
    if (keysOf(frame).indexOf(key) < 0) return;
    frame.qimuShows = key;
    var to = frame.qimuWaits;
    frame.qimuWaits = null;
    readyOverdue(frame);
    if (to && to === frame.dataset.src && key !== frame.dataset.key) sendToFrame(frame, to);
  };
  // The frame a view's content (as the display writes it) holds alone, when it is one.
  var frameIn = function (html) {
    var parsed = document.createElement('template');
    parsed.innerHTML = html;
    return frameOf(parsed.content);
  };
  // The frame is to show the view's document of the frame `fresh` (as the display wrote it):
  // it takes its attributes (its key, its sandbox) and the address it shows.
  var takeAttributes = function (frame, fresh) {
    Array.prototype.slice.call(frame.attributes).forEach(function (a) {
      if (a.name !== 'src' && a.name !== 'data-src' && !fresh.hasAttribute(a.name)) frame.removeAttribute(a.name);
    });
    Array.prototype.forEach.call(fresh.attributes, function (a) {
      if (a.name !== 'src') frame.setAttribute(a.name, a.value);
    });
    frame.dataset.src = fresh.getAttribute('src');
  };
  var showInFrame = function (c, html) {
    var frame = frameOf(c);
    if (!frame || !frame.contentWindow) return false;
    var fresh = frameIn(html);
    if (!fresh || fresh.getAttribute('sandbox') !== frame.getAttribute('sandbox')) return false;
    var to = fresh.getAttribute('src');
    var keys = keysOf(frame);
    takeAttributes(frame, fresh);
    if (keys[keys.length - 1] !== frame.dataset.key) keys.push(frame.dataset.key);
    if (keys.length > kKeysKept) keys.shift();
    if (frame.qimuShows) sendToFrame(frame, to);
    else sendWhenReady(frame, to);
    return true;
  };
  // A web view's first frame would load the view's document only once the view comes, and
  // the browser starts the frame's document and our script in it on the way: a thread's open
  // waits for all that. So the page keeps a spare frame ready under the screen, sandboxed as a
  // web view's and showing an empty document of ours (given under a key the display made for
  // it, with a web view's policy). The next web view's frame is that one: moved into the view
  // in a move that keeps its document (any other move of a frame loads it again), it is sent
  // the view's document as a page turn sends the next one; then a new spare is made. A browser
  // that cannot move a frame so gives each web view a new frame, as does a page whose spare
  // has not said yet that it shows its document. The spare (its frame once the display gave
  // its key) says so as a web view's frame does (its qimuShows).
  var spare = null, movesFrames = !!Element.prototype.moveBefore;
  var makeSpareFrame = function () {
    if (spare || !movesFrames) return;
    var made = spare = { frame: null, key: '' };
    fetch('api/spare-frame', { credentials: 'omit', cache: 'no-store' }).then(function (r) {
      if (!r.ok) throw new Error('no key for a spare frame: ' + r.status);
      return r.json();
    }).then(function (d) {
      if (spare !== made) return;
      if (typeof d.key !== 'string' || !/^[0-9a-f]+$/.test(d.key)) throw new Error('no key for a spare frame');
      var frame = made.frame = document.createElement('iframe');
      made.key = d.key;
      frame.setAttribute('sandbox', 'allow-scripts');
      frame.className = 'spare';
      frame.setAttribute('aria-hidden', 'true');
      frame.tabIndex = -1;
      frame.src = '/frame/spare/' + d.key;
      // Drawn under the screen, out of sight (the browser holds back a frame it does not
      // draw), as large and as scaled as a web view that fills the screen: such a view takes it
      // with nothing to lay out again at another size.
      frame.style.width = screen.offsetWidth + 'px';
      frame.style.height = screen.offsetHeight + 'px';
      screen.parentNode.insertBefore(frame, screen);
    }).catch(function () {
      // Made again once the display is reached again.
      if (spare === made) spare = null;
    });
  };
  var spareReady = function () { return !!(spare && spare.frame && spare.frame.qimuShows); };
  // What the spare frame says: only that it shows its document.
  var spareSays = function (e) {
    if (!spare || !spare.frame || e.source !== spare.frame.contentWindow) return false;
    var d = e.data;
    if (d && d.qimu === 1 && d.kind === 'ready' && d.key === spare.key) spare.frame.qimuShows = d.key;
    return true;
  };
  // The next spare is made once the frame that took the last one has loaded a document of its
  // view after the one it was taken for (its 'images': a thread's posts, after the template
  // that shows its title), or a few seconds after it took it: until then the browser's process
  // for the frames has the view's documents to show, and a spare loading in it would hold them
  // up.
  var kNextSpareLatestMs = 3000;
  var spareAfter = function (frame) {
    clearTimeout(frame.qimuMakesSpare);
    frame.qimuMakesSpare = 0;
    makeSpareFrame();
  };
  // The view's content `c` (in the page) takes the spare frame as the frame `html` writes,
  // when the spare is ready and as sandboxed as that one, and is sent the frame's document
  // (`given` when it came with the feed).
  var takeSpareFrame = function (c, html, given) {
    if (!spareReady() || !c.isConnected) return false;
    var fresh = frameIn(html), frame = spare.frame;
    if (!fresh || fresh.getAttribute('sandbox') !== frame.getAttribute('sandbox')) return false;
    spare = null;
    c.textContent = '';
    try {
      c.moveBefore(frame, null);
    } catch (e) {
      // A browser that cannot move this frame so: each web view gets a new frame.
      movesFrames = false;
      frame.remove();
      return false;
    }
    takeAttributes(frame, fresh);
    frame.qimuKeys = [frame.dataset.key];
    frame.qimuTakenFor = frame.dataset.key;
    frame.qimuLoadedAt = performance.now();
    sendToFrame(frame, frame.dataset.src, given);
    frame.qimuMakesSpare = setTimeout(function () { spareAfter(frame); }, kNextSpareLatestMs);
    return true;
  };
  // Before an element moves (which loads its frames again from their src): each of its frames
  // is to load the document it shows now.
  var framesAtTheirPlace = function (el) {
    var frames = el.querySelectorAll('iframe[data-src]');
    if (!frames.length) return;
    el.remove();
    Array.prototype.forEach.call(frames, function (f) {
      f.qimuShows = null;
      f.qimuWaits = null;
      f.qimuLoadedAt = 0;
      if (f.getAttribute('src') !== f.dataset.src) f.setAttribute('src', f.dataset.src);
    });
  };
  var apply = function (ops) {
    var kids = {}, gone = [], focus = [], place = [], newFrames = [];
    // Views given new content (a web view: its next document) in this batch.
    var newContent = new Set();
    // Views whose style was set (which takes their place in a scrolled view away), and views
    // whose origin or glide changed (their children move).
    var restyled = [], scrolled = [];
    // A batch may hold several versions (a page catching up): a view's content is set only as
    // its last version has it, and not at all when the batch then removes the view, so the
    // page asks for no picture of a version it never shows (the server may have let it go).
    var lastContent = {}, removedAt = {};
    ops.forEach(function (op, n) {
      if (op.d) removedAt[op.i] = n;
      else if ('h' in op) lastContent[op.i] = n;
    });
    ops.forEach(function (op, n) {
      if (op.d) { gone.push(op.i); return; }
      var el = els[op.i];
      if (!el) {
        el = document.createElement('div');
        el.className = 'v';
        el.dataset.id = op.i;
        els[op.i] = el;
      }
      if ('c' in op) el.dataset.class = op.c;
      if ('s' in op) { el.style.cssText = op.s; restyled.push(el); }
      if ('b' in op) { el.qimuOrigin = op.b; scrolled.push(el); }
      if ('g' in op) {
        el.qimuGlide = op.g && { from: [op.g[0], op.g[1]], ms: op.g[2] * 1000,
                                 start: performance.now() - op.g[3] * 1000 };
        scrolled.push(el);
      }
      if ('h' in op && lastContent[op.i] === n && !(removedAt[op.i] > n)) {
        newContent.add(el);
        if (op.h) {
          var content = contentOf(el, true);
          if (showInFrame(content, op.h)) {
            // (Shown in the view's own frame.)
          } else if (spareReady() && frameIn(op.h)) {
            // Given the spare frame once the view is in its place.
            content.textContent = '';
            newFrames.push([content, op.h, op.w]);
          } else {
            content.innerHTML = op.h;
          }
        }
        else { var c = contentOf(el, false); if (c) c.remove(); }
      }
      if ('a' in op) {
        Object.keys(el.dataset).forEach(function (k) {
          if (k !== 'id' && k !== 'class' && k !== 'epoch' && k !== 'version' && k !== 'scale' && !(k in op.a)) delete el.dataset[k];
        });
        Object.keys(op.a).forEach(function (k) { el.dataset[k] = op.a[k]; });
      }
      if ('v' in op) setValue(el, op.v);
      if ('f' in op) focus.push([el, op.f]);
      if ('k' in op) kids[op.i] = op.k;
      if ('o' in op) place.push([el, op.o]);
    });
    // Children go in their order after the view's content; a child already in its place
    // stays where it is. Moving an element reloads every frame inside it, which loses the
    // page's place and cuts short what the person is doing there. A child the view no longer
    // holds (it leaves the page, or goes to another view, in this batch) is passed over, not
    // moved around: when a navigation's outgoing screen leaves, the screen after it stays put.
    Object.keys(kids).forEach(function (id) {
      var parent = els[id];
      if (!parent) return;
      var held = new Set();
      kids[id].forEach(function (k) { if (els[k]) held.add(els[k]); });
      var passOver = function (at) {
        while (at && at.classList && at.classList.contains('v') && !held.has(at)) at = at.nextSibling;
        return at;
      };
      var at = parent.firstChild;
      if (at && at.classList && at.classList.contains('c')) at = at.nextSibling;
      kids[id].forEach(function (k) {
        var el = els[k];
        if (!el) return;
        at = passOver(at);
        if (el === at) { at = at.nextSibling; return; }
        if (el.isConnected) framesAtTheirPlace(el);
        parent.insertBefore(el, at);
      });
    });
    gone.forEach(function (id) {
      var el = els[id];
      if (el) { el.remove(); delete els[id]; }
    });
    newFrames.forEach(function (f) {
      if (!takeSpareFrame(f[0], f[1], f[2])) f[0].innerHTML = f[1];
    });
    // Each view placed as its parent, scrolled or not, has it (a child may have come in).
    scrolled.forEach(shiftChildren);
    Object.keys(kids).forEach(function (id) { if (els[id]) shiftChildren(els[id]); });
    restyled.forEach(shift);
    focus.forEach(function (f) { setFocus(f[0], f[1]); });
    // The application moved a web view's page: its frame follows (a frame still loading
    // starts there by itself). A frame sent its view's next document in this batch is left
    // where it is: the document starts where the view's page is (its data-qimu-start), and
    // moving the one it still shows would show that one's top first, as a page turns.
    place.forEach(function (p) {
      if (newContent.has(p[0])) return;
      var frame = p[0].querySelector(':scope>.c>iframe');
      if (frame && frame.contentWindow) {
        frame.contentWindow.postMessage({ qimu: 1, kind: 'place', x: p[1][0], y: p[1][1] }, '*');
      }
    });
  };
  // ---- The application stopped or cannot be reached ----
  // Said at once; the feed is tried again, more slowly as time goes by, for two minutes, then
  // a button tries again. A reconnection to a restarted application (same address) reloads
  // the page (the feed of another run says so).
  var gone = document.getElementById('gone'), goneText = document.getElementById('gone-text');
  var retryButton = document.getElementById('retry');
  var kRetryForMs = 120000, retryTimer = 0, stoppedSince = 0, tries = 0, feed = null;
  var say = function (text, offerRetry) {
    goneText.textContent = text;
    retryButton.style.display = offerRetry ? 'inline-block' : 'none';
    gone.style.display = 'block';
  };
  var reached = function () {
    makeSpareFrame();
    stoppedSince = 0; tries = 0;
    clearTimeout(retryTimer); retryTimer = 0;
    gone.style.display = 'none';
  };
  var failed = function (refused) {
    if (refused) {
      // This page's address is not the application's any more (another session took its place).
      if (feed) { feed.close(); feed = null; }
      clearTimeout(retryTimer); retryTimer = 0;
      say('qimu 不再认这个地址，请打开它新的地址 / qimu no longer answers this address; open its new one', false);
      return;
    }
    if (!stoppedSince) stoppedSince = Date.now();
    if (retryTimer) return;
    if (Date.now() - stoppedSince > kRetryForMs) {
      say('qimu 已停止，不再重试 / qimu has stopped; no more retries', true);
      return;
    }
    say('qimu 已停止或无法连接，正在重试… / qimu has stopped or cannot be reached; retrying…', false);
    var wait = Math.min(5000, 500 * Math.pow(2, Math.min(tries, 4)));
    tries++;
    retryTimer = setTimeout(function () { retryTimer = 0; follow(); }, wait);
  };
  retryButton.addEventListener('click', function () {
    stoppedSince = Date.now(); tries = 0;
    clearTimeout(retryTimer); retryTimer = 0;
    say('qimu 已停止或无法连接，正在重试… / qimu has stopped or cannot be reached; retrying…', false);
    follow();
  });
  // The feed is a stream of server-sent events, each the changes of one new version. After a
  // failure the page connects again itself, naming the version it shows.
  var follow = function () {
    if (feed) feed.close();
    var stream = feed = new EventSource('api/feed?since=' + screen.dataset.epoch + '-' + version);
    stream.onopen = function () { if (stream === feed) reached(); };
    stream.onmessage = function (e) {
      if (stream !== feed) return;
      var d = JSON.parse(e.data);
      if (d.reload) { stream.close(); location.reload(); return; }
      apply(d.ops);
      version = d.v;
      screen.dataset.version = d.v;
      followScreen();
    };
    stream.onerror = function () {
      if (stream !== feed) return;
      stream.close();
      feed = null;
      failed(false);
    };
  };

  // ---- Sending what the person does (in order) ----
  var queue = Promise.resolve();
  var post = function (ev) {
    return fetch('api/event', {
      method: 'POST', credentials: 'omit', cache: 'no-store',
      headers: { 'Content-Type': 'application/json', 'X-Qimu-Token': token },
      body: JSON.stringify(ev)
    }).then(function (r) { if (r.status === 403) failed(true); }, function () { failed(false); });
  };
  var send = function (ev) {
    queue = queue.then(function () { return post(ev); });
  };
  // A pointer's movements while the one before is still waiting to go are one movement.
  var waitingMove = null;
  var sendMove = function (finger, p, t) {
    if (waitingMove && waitingMove.finger === finger) { waitingMove.x = p.x; waitingMove.y = p.y; waitingMove.t = t; return; }
    var ev = waitingMove = { type: 'move', finger: finger, x: p.x, y: p.y, t: t };
    queue = queue.then(function () {
      if (waitingMove === ev) waitingMove = null;
      return post(ev);
    });
  };
  // The pointer in screen points (the screen is shown scaled to the window).
  var at = function (e) {
    var r = screen.getBoundingClientRect();
    return { x: (e.clientX - r.left) * screen.offsetWidth / r.width,
             y: (e.clientY - r.top) * screen.offsetHeight / r.height };
  };
  var onAlert = function (t) {
    return t.closest && t.closest('[data-class="UIAlertView"],[data-class="UIAlertController"],[data-class="UIActionSheet"],.menu');
  };

  // The pointer is the person's finger: pressed, moved and lifted as it happens (the app's
  // own gestures tell a tap from a hold, a swipe or a double tap), each with the time the
  // browser gave its event (`t`): a busy page sends a lifting late, and the app times the
  // press by when the person made it.
  var down = null;
  var cancel = function () {
    if (!down) return;
    send({ type: 'cancel', finger: down.finger, t: performance.now() });
    down = null;
  };
  // A mouse pressed on a label's text and dragged selects that text, as in any page (the
  // finger it pressed is let go: no tap, no scroll); a touch drags the screen as a finger does.
  var kSelectAfterPx = 6;
  screen.addEventListener('pointerdown', function (e) {
    if (e.button !== 0 || !e.isPrimary || onAlert(e.target) || (e.target.closest && e.target.closest('label.file'))) return;
    // (A pointer whose lifting never came here is let go first.)
    cancel();
    var p = at(e);
    var onText = e.pointerType === 'mouse' && e.target.closest && e.target.closest('.lbl.sel');
    down = { finger: e.pointerId, selects: !!onText, x: e.clientX, y: e.clientY };
    // Its movements and lifting come here even over a web view's frame (a text input keeps
    // the pointer, to select in it, and so does a label's text).
    if (!onText && !(e.target.matches && e.target.matches('input,textarea'))) {
      try { screen.setPointerCapture(e.pointerId); } catch (err) {}
    }
    send({ type: 'down', finger: e.pointerId, x: p.x, y: p.y, t: e.timeStamp });
  });
  addEventListener('pointermove', function (e) {
    if (!down || e.pointerId !== down.finger) return;
    if (down.selects) {
      if (Math.hypot(e.clientX - down.x, e.clientY - down.y) > kSelectAfterPx) cancel();
      return;
    }
    sendMove(down.finger, at(e), e.timeStamp);
  });
  addEventListener('pointerup', function (e) {
    if (!down || e.pointerId !== down.finger) return;
    down = null;
    var p = at(e);
    send({ type: 'up', finger: e.pointerId, x: p.x, y: p.y, t: e.timeStamp });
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
    if (b) { send({ type: 'alert', alert: +b.dataset.alert, button: +b.dataset.button }); return; }
    var m = e.target.closest && e.target.closest('button[data-menu]');
    if (!m) return;
    var action = m.dataset.menu;
    // The application pastes what the person's clipboard holds (when the browser lets the
    // page read it).
    if (action === 'paste:' && navigator.clipboard && navigator.clipboard.readText) {
      var read = navigator.clipboard.readText().then(function (t) { sendClipboard(t); }, function () {});
      queue = queue.then(function () { return read; });
    }
    send({ type: 'menu', action: action });
  });
  // Keep the selection the person makes: a press on the menu is no press on the page.
  screen.addEventListener('mousedown', function (e) {
    if (e.target.closest && e.target.closest('.menu')) e.preventDefault();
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
        if (r.status === 403) { failed(true); return; }
        if (!r.ok) return r.json().then(function (d) { note(d.error || 'The file was not taken.'); });
      }, function () { note('The file could not be sent.'); });
    });
  });

  // What our script in a web view's frame reports, from our frames only.
  var fields = {
    down: ['finger', 'x', 'y', 'href', 'img'], up: ['finger', 'x', 'y', 'href', 'img', 'click', 'linkIndex', 'onclick', 'onclickIndex'],
    cancel: ['finger'],
    swipe: ['x', 'y', 'x2', 'y2', 'seconds'], selection: ['text', 'x', 'y', 'w', 'h'],
    scroll: ['x', 'y', 'width', 'height'], images: ['images']
  };
  addEventListener('message', function (e) {
    if (spareSays(e)) return;
    var frames = screen.querySelectorAll('.c>iframe'), frame = null;
    for (var i = 0; i < frames.length; i++) if (frames[i].contentWindow === e.source) frame = frames[i];
    var d = e.data;
    if (!frame || !d || d.qimu !== 1) return;
    // The frame shows a document of the view (its current one, or one before it that is
    // still to be followed by the current): the next ones can be sent into it.
    if (d.kind === 'ready' && typeof d.key === 'string') { readyInFrame(frame, d.key); return; }
    if (d.key !== frame.dataset.key) return;
    if (d.kind === 'images' && frame.qimuMakesSpare && d.key !== frame.qimuTakenFor) spareAfter(frame);
    if (!fields.hasOwnProperty(d.kind)) return;
    var ev = { type: 'web', view: +frame.closest('.v').dataset.id, kind: d.kind, key: d.key };
    fields[d.kind].forEach(function (f) { if (f in d) ev[f] = d[f]; });
    send(ev);
  });

  // ---- The screen fitted to the window ----
  // The whole screen shows in any window, with no scroll bars: in a wide window inside the
  // phone's frame, in a narrow one (a phone's) without it; made smaller when the window is
  // too small for it, never larger than itself (a browser driven by a program places clicks
  // in a scaled frame as if it were not scaled).
  var phone = document.getElementById('phone');
  var fit = function () {
    var w = screen.offsetWidth, h = screen.offsetHeight;
    if (!w || !h) return;
    var framed = innerWidth >= w + 100;
    document.body.classList.toggle('framed', framed);
    var pw = phone.offsetWidth, ph = phone.offsetHeight, room = framed ? 24 : 0;
    var scale = Math.min((innerWidth - room) / pw, (innerHeight - room) / ph);
    scale = Math.min(1, scale);
    if (!(scale > 0)) scale = 1;
    phone.style.transform = 'translate(' + Math.max(0, (innerWidth - pw * scale) / 2) + 'px,' +
        Math.max(0, (innerHeight - ph * scale) / 2) + 'px) scale(' + scale + ')';
  };
  addEventListener('resize', fit);
  fit();

  // ---- The browser's back button is the application's back ----
  // Each screen the application went into is an entry of the browser's history: back takes
  // the application back one screen; forward goes nowhere the application is not (it is
  // undone); a reload shows the same screen again.
  var appDepth = function () { return +screen.dataset.depth || 0; };
  var here = history.state && history.state.qimu ? history.state.at : 0;
  var ownMoves = 0;
  if (!history.state || !history.state.qimu) history.replaceState({ qimu: 1, at: 0 }, '');
  var keepHistory = function () {
    var depth = appDepth();
    if (ownMoves) return;
    if (depth > here) {
      while (here < depth) { here++; history.pushState({ qimu: 1, at: here }, ''); }
    } else if (depth < here) {
      ownMoves++;
      history.go(depth - here);
    }
  };
  addEventListener('popstate', function (e) {
    var to = e.state && e.state.qimu ? e.state.at : 0;
    var was = here;
    here = to;
    if (ownMoves) { ownMoves--; keepHistory(); return; }
    var depth = appDepth();
    if (to < was && to < depth) {
      for (var i = to; i < Math.min(was, depth); i++) send({ type: 'back' });
    } else if (to > depth) {
      ownMoves++;
      history.go(depth - to);
    }
  });

  // ---- The screen's brightness ----
  var dim = document.getElementById('dim');
  var showBrightness = function () {
    var b = parseFloat(screen.dataset.brightness);
    // The screen as the window shows it stands for the phone's middle brightness: less is
    // darker, more shows as it is.
    dim.style.opacity = isFinite(b) && b < 0.5 ? ((0.5 - b) / 0.5 * 0.8).toFixed(3) : '0';
  };

  // ---- Copy and paste ----
  // What the application copies reaches the person's clipboard; what the person pastes on the
  // page reaches the application's pasteboard.
  var pasteboardSeen = screen.dataset.pasteboard, clipboardSent = null;
  var sendClipboard = function (text) {
    if (typeof text !== 'string' || !text.length) return;
    clipboardSent = text;
    send({ type: 'clipboard', text: text });
  };
  var copyByCommand = function (text) {
    var area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.cssText = 'position:fixed;left:-9999px;top:0;opacity:0';
    document.body.appendChild(area);
    var active = document.activeElement;
    area.select();
    var done = false;
    try { done = document.execCommand('copy'); } catch (err) { done = false; }  // said below
    area.remove();
    if (active && active.focus) active.focus();
    if (!done) note('复制到剪贴板失败 / the browser did not let the page copy to the clipboard');
  };
  var followPasteboard = function () {
    if (screen.dataset.pasteboard === pasteboardSeen) return;
    pasteboardSeen = screen.dataset.pasteboard;
    var text = screen.dataset.pastetext || '';
    // (What the person's clipboard gave the application is on the clipboard already.)
    if (!text || text === clipboardSent) return;
    clipboardSent = null;
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(function () {}, function () { copyByCommand(text); });
    } else {
      copyByCommand(text);
    }
  };
  addEventListener('paste', function (e) {
    sendClipboard(e.clipboardData ? e.clipboardData.getData('text/plain') : '');
  }, true);
  // The paste keys away from any input (where the browser pastes nothing) hand the clipboard
  // to the application all the same, when the browser lets the page read it.
  addEventListener('keydown', function (e) {
    if (!(e.ctrlKey || e.metaKey) || e.altKey || (e.key !== 'v' && e.key !== 'V')) return;
    if (e.target.matches && e.target.matches('input,textarea,[contenteditable]')) return;
    if (navigator.clipboard && navigator.clipboard.readText) {
      navigator.clipboard.readText().then(sendClipboard, function () {});
    }
  }, true);

  // ---- The system's browser is the person's ----
  // A web address the application hands to the system's browser opens in a new tab of this
  // browser, once: a page loaded later takes what was opened before it as seen, and only a tab
  // the person sees opens it (a hidden tab of the display opens nothing).
  var openedSeen = screen.dataset.opened;
  var followOpened = function () {
    if (screen.dataset.opened === openedSeen) return;
    openedSeen = screen.dataset.opened;
    var address = screen.dataset.openurl || '';
    if (!/^https?:\/\//i.test(address) || document.visibilityState !== 'visible') return;
    // (With noopener the browser answers null whether or not it opened the tab.)
    window.open(address, '_blank', 'noopener');
  };

  // ---- The tab's life is the application's ----
  var pageName = Math.random().toString(36).slice(2, 12) || 'page';
  var tellLife = function (state) {
    var ev = { type: 'life', page: pageName, state: state };
    if (state === 'closed') {
      // Sent as the page goes away: on its own, not behind what waits in the queue.
      try {
        fetch('api/event', {
          method: 'POST', credentials: 'omit', cache: 'no-store', keepalive: true,
          headers: { 'Content-Type': 'application/json', 'X-Qimu-Token': token },
          body: JSON.stringify(ev)
        }).catch(function () {});
      } catch (err) {
        // Said as well as the closing page can: one torn down before the request could
        // start has nothing left to say it with.
      }
      return;
    }
    send(ev);
  };
  // (A page going away is hidden too: it says only that it closed.)
  var leaving = false;
  var lifeNow = function () {
    if (!leaving) tellLife(document.visibilityState === 'visible' ? 'visible' : 'hidden');
  };
  document.addEventListener('visibilitychange', lifeNow);
  addEventListener('pagehide', function () { leaving = true; tellLife('closed'); });
  addEventListener('pageshow', function (e) { if (e.persisted) { leaving = false; lifeNow(); } });
  document.addEventListener('freeze', function () { tellLife('hidden'); });
  document.addEventListener('resume', lifeNow);

  // What the screen's own facts ask of the page, after each change.
  var followScreen = function () {
    keepHistory();
    showBrightness();
    followPasteboard();
    followOpened();
  };

  followScreen();
  lifeNow();
  follow();
})();
