// Put into every web view's frame (on a script element that carries the document's key in
// data-qimu-key and where its page starts in data-qimu-start, "x y"): reports what the person
// does in the frame to the page around it, which checks that the message comes from this
// frame's document before it passes anything on. The next document of the view, sent by the
// page around the frame, takes this one's place in the frame (see `show`).
(function () {
  'use strict';
  var startOf = function (script) {
    var xy = (script.getAttribute('data-qimu-start') || '').split(' ').map(Number);
    return [isFinite(xy[0]) ? xy[0] : 0, isFinite(xy[1]) ? xy[1] : 0];
  };
  var key = document.currentScript.getAttribute('data-qimu-key');
  var start = startOf(document.currentScript);
  // Each document the frame shows: what is still to come for one shown before is dropped.
  var generation = 0;
  var post = function (m) { m.qimu = 1; m.key = key; parent.postMessage(m, '*'); };
  // A picture's address as the page writes it (its picture comes through the display).
  var srcOf = function (img) { return img.getAttribute('data-qimu-src') || img.getAttribute('src') || ''; };
  var under = function (t) {
    var el = t && t.nodeType === 1 ? t : (t && t.parentElement);
    var a = el && el.closest ? el.closest('a[href]') : null;
    var img = el && el.closest ? el.closest('img') : null;
    return { href: a ? a.getAttribute('href') : '', img: img ? srcOf(img) : '', link: a };
  };
  // The browser cannot reach the site's hosts, and fetches nothing from a poster's hosts
  // itself: the pictures, videos and sounds of the page come from the display, which fetches
  // them through the application's network (the frame's policy lets nothing else in).
  var addressOf = function (src) { return new URL(src, location.href).href.replace(/[?#].*$/, ''); };
  var here = addressOf(location.href);
  var through = function (el, attr, route) {
    var written = el.getAttribute(attr), resolved = '';
    try {
      resolved = new URL(written, document.baseURI).href;
    } catch (e) {
      // No address at all: it stays as written, nothing the display would fetch.
    }
    if (!written || !/^https?:/i.test(resolved)) return false;
    el.setAttribute('data-qimu-' + attr, written);
    el.setAttribute(attr, here + '/' + route + '?u=' + encodeURIComponent(written));
    return true;
  };
  // The text is shown first, the pictures asked for once it is painted (or a moment later
  // when the frame paints nothing, hidden): until then a picture's address waits in
  // data-qimu-src (the display sends the page so) and the picture shows as nothing.
  var kPicturesLatestMs = 300;
  var askForPictures = function () {
    Array.prototype.forEach.call(document.images, function (img) {
      var written = img.getAttribute('data-qimu-src');
      if (written === null) return;
      img.removeAttribute('data-qimu-src');
      img.setAttribute('src', written);
      through(img, 'src', 'picture');
    });
  };
  // A document has come into the frame: its videos and sounds come through the display, the
  // page goes where it starts, the page around the frame learns that the frame shows it, and
  // its pictures are asked for once `painted` calls back (the text is on the screen; earlier,
  // their loading would hold it up) or a moment later.
  var arrived = function (painted) {
    var mine = generation, asked = false;
    Array.prototype.forEach.call(document.querySelectorAll('video,audio'), function (m) {
      var moved = m.tagName === 'VIDEO' && through(m, 'poster', 'picture');
      moved = through(m, 'src', 'media') || moved;
      Array.prototype.forEach.call(m.querySelectorAll('source'), function (source) {
        moved = through(source, 'src', 'media') || moved;
      });
      if (moved) m.load();
    });
    place(start[0], start[1]);
    post({ kind: 'ready' });
    var ask = function () {
      if (asked || mine !== generation) return;
      asked = true;
      askForPictures();
      whenPicturesDone(function () { if (mine === generation) tellLoaded(); });
    };
    setTimeout(ask, kPicturesLatestMs);
    painted(function () { setTimeout(ask, 0); });
  };
  document.addEventListener('DOMContentLoaded', function () {
    arrived(function (then) {
      try {
        new PerformanceObserver(then).observe({ type: 'paint', buffered: true });
      } catch (e) {
        // A browser that does not time its paints: the timer asks for them.
      }
    });
  });
  // The next document of the view, sent by the page around the frame (which fetched it from
  // `src`): it takes this one's place in the frame, with no navigation (which costs the
  // browser about as much as laying the page out). Its scripts stay inert (a parsed document
  // runs none, as the frame's policy lets none of the page's own run either). One that is not
  // ours, or that the browser would lay out in another mode, is loaded as a new document.
  var show = function (html, src) {
    var next = new DOMParser().parseFromString(html, 'text/html');
    var ours = next.querySelector('script');
    if (!ours || !ours.hasAttribute('data-qimu-key') || next.compatMode !== document.compatMode) {
      location.replace(src);
      return;
    }
    generation++;
    down = null; selectionDue = false; placed = null; told = [];
    key = ours.getAttribute('data-qimu-key');
    start = startOf(ours);
    here = addressOf(src);
    document.replaceChild(document.adoptNode(next.documentElement), document.documentElement);
    arrived(function (then) { requestAnimationFrame(then); });
  };
  var later = function (fn, ms) { var t = 0; return function () { clearTimeout(t); t = setTimeout(fn, ms); }; };
  // The pointer is the person's finger on the web view: pressed and lifted as it happens,
  // with what lies under it (the app's own gestures tell a tap from a hold or a double tap).
  // A pointer that moves away selects text as a mouse does, or makes a swipe when quick and
  // sideways: its touch is let go (it is no tap or hold), the swipe told at its end, the
  // selection (with where it lies) once the pointer is up again. A second press in place is a
  // double tap, not a word to select.
  var down = null, selectionDue = false;
  var tellSelection = function () {
    if (down) { selectionDue = true; return; }
    selectionDue = false;
    var selection = getSelection(), m = { kind: 'selection', text: String(selection) };
    // Where it lies in the view (the edit menu points at it).
    if (m.text && selection.rangeCount) {
      var r = selection.getRangeAt(0).getBoundingClientRect();
      m.x = r.left; m.y = r.top; m.w = r.width; m.h = r.height;
    }
    post(m);
  };
  // A press held this long is no click (its link is not followed). A press and a stroke are
  // timed by when the browser took their input (the events' own time), not by when this script
  // got to them: a frame kept busy does not make a quick one look slow.
  var kClickMs = 600;
  addEventListener('pointerdown', function (e) {
    if (!e.isPrimary || e.button !== 0) return;
    if (down && !down.moved) post({ kind: 'cancel', finger: down.finger });
    down = { finger: e.pointerId, x: e.clientX, y: e.clientY, t: e.timeStamp, moved: false };
    var u = under(e.target);
    post({ kind: 'down', finger: e.pointerId, x: e.clientX, y: e.clientY, href: u.href, img: u.img });
  }, true);
  addEventListener('mousedown', function (e) { if (e.detail > 1) e.preventDefault(); }, true);
  addEventListener('pointermove', function (e) {
    if (!down || down.moved || e.pointerId !== down.finger) return;
    if (Math.hypot(e.clientX - down.x, e.clientY - down.y) > 10) {
      down.moved = true;
      post({ kind: 'cancel', finger: down.finger });
    }
  }, true);
  addEventListener('pointerup', function (e) {
    if (!down || e.pointerId !== down.finger) return;
    var d = down; down = null;
    var ms = e.timeStamp - d.t;
    if (d.moved) {
      // A quick sideways stroke is a swipe; a slower or an up-and-down one selects.
      var dx = e.clientX - d.x, dy = e.clientY - d.y;
      if (Math.hypot(dx, dy) > 30 && ms < 800 && Math.abs(dx) >= Math.abs(dy)) {
        post({ kind: 'swipe', x: d.x, y: d.y, x2: e.clientX, y2: e.clientY, seconds: ms / 1000 });
        if (!getSelection().isCollapsed) getSelection().removeAllRanges();
      }
    } else {
      var u = under(e.target);
      var m = { kind: 'up', finger: d.finger, x: e.clientX, y: e.clientY, href: u.href, img: u.img, click: ms < kClickMs };
      // The web view tells the application which link it was by its place among the links.
      var at = u.link ? Array.prototype.indexOf.call(document.querySelectorAll('a[href]'), u.link) : -1;
      if (at >= 0) m.linkIndex = at;
      // The page's own handlers do not run here (nor in the web view): the web view runs the
      // click handler of the element, found by its place among the elements that have one.
      var el = e.target && e.target.nodeType === 1 ? e.target : (e.target && e.target.parentElement);
      var h = m.click && el && el.closest ? el.closest('[onclick]') : null;
      if (h) {
        m.onclick = h.getAttribute('onclick');
        m.onclickIndex = Array.prototype.indexOf.call(document.querySelectorAll('[onclick]'), h);
      }
      post(m);
    }
    if (selectionDue) setTimeout(tellSelection, 0);
  }, true);
  addEventListener('pointercancel', function (e) {
    if (!down || e.pointerId !== down.finger) return;
    if (!down.moved) post({ kind: 'cancel', finger: down.finger });
    down = null;
  }, true);
  // The browser's own click does nothing here: the app was told of the press and the lifting.
  addEventListener('click', function (e) { e.preventDefault(); }, true);
  addEventListener('submit', function (e) { e.preventDefault(); }, true);
  document.addEventListener('selectionchange', later(tellSelection, 150));
  // Where the page is, told when the person moves it (and once it is loaded, with its size).
  // A move the application asks for (the web view's page scroller moved) is not told back,
  // and the places told lately, which come back as the application follows, move nothing.
  var placed = null, told = [];
  var near = function (p) { return Math.abs(scrollX - p[0]) < 1 && Math.abs(scrollY - p[1]) < 1; };
  var scrolled = function (always) {
    var atPlace = placed && near(placed);
    if (!atPlace) placed = null;
    if (atPlace && !always) return;
    var d = document.documentElement;
    told = told.filter(function (t) { return Date.now() - t[2] < 2000; }).slice(-4);
    told.push([scrollX, scrollY, Date.now()]);
    post({ kind: 'scroll', x: scrollX, y: scrollY, width: d.scrollWidth, height: d.scrollHeight });
  };
  var place = function (x, y) {
    for (var i = 0; i < told.length; i++) {
      if (Date.now() - told[i][2] < 2000 && Math.abs(x - told[i][0]) < 1 && Math.abs(y - told[i][1]) < 1) return;
    }
    placed = [x, y];
    scrollTo(x, y);
  };
  addEventListener('scroll', later(function () { scrolled(false); }, 100));
  addEventListener('message', function (e) {
    var m = e.data;
    if (e.source !== parent || !m || m.qimu !== 1) return;
    if (m.kind === 'place' && isFinite(m.x) && isFinite(m.y)) place(+m.x, +m.y);
    if (m.kind === 'show' && typeof m.html === 'string' && typeof m.src === 'string') show(m.html, m.src);
  });
  // Calls `done` once the page is loaded and every picture asked for has come or failed.
  var whenPicturesDone = function (done) {
    var waiting = 1;
    var one = function () { if (--waiting === 0) done(); };
    Array.prototype.forEach.call(document.images, function (img) {
      if (img.complete) return;
      waiting++;
      img.addEventListener('load', one, { once: true });
      img.addEventListener('error', one, { once: true });
    });
    if (document.readyState === 'complete') one();
    else addEventListener('load', one, { once: true });
  };
  // Loaded: the page goes where it starts, and the page around the frame is told where its
  // pictures lie and how large the page is.
  var tellLoaded = function () {
    place(start[0], start[1]);
    var list = [];
    var imgs = document.images;
    for (var i = 0; i < imgs.length && list.length < 500; i++) {
      var r = imgs[i].getBoundingClientRect();
      list.push({ src: srcOf(imgs[i]), x: r.left + scrollX, y: r.top + scrollY,
                  w: r.width, h: r.height, nw: imgs[i].naturalWidth, nh: imgs[i].naturalHeight });
    }
    post({ kind: 'images', images: list });
    scrolled(true);
  };
})();
