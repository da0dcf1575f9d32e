// Put into every web view's frame (after `var KEY = '...'; var START = [x, y];`): reports what
// the person does in the frame to the page around it, which checks that the message comes
// from this frame before it passes anything on.
(function () {
  'use strict';
  var post = function (m) { m.qimu = 1; m.key = KEY; parent.postMessage(m, '*'); };
  // A picture's address as the page writes it (its picture comes through the display).
  var srcOf = function (img) { return img.getAttribute('data-qimu-src') || img.getAttribute('src') || ''; };
  var under = function (t) {
    var el = t && t.nodeType === 1 ? t : (t && t.parentElement);
    var a = el && el.closest ? el.closest('a[href]') : null;
    var img = el && el.closest ? el.closest('img') : null;
    return { href: a ? a.getAttribute('href') : '', img: img ? srcOf(img) : '' };
  };
  // The browser cannot reach the site's hosts: the pictures of the page come from the
  // display, which fetches them through the application's network.
  document.addEventListener('DOMContentLoaded', function () {
    var pictures = location.href.replace(/[?#].*$/, '') + '/picture?u=';
    Array.prototype.forEach.call(document.images, function (img) {
      var src = img.getAttribute('src');
      if (!src || !/^https?:/i.test(img.src)) return;
      img.setAttribute('data-qimu-src', src);
      img.src = pictures + encodeURIComponent(src);
    });
  });
  var later = function (fn, ms) { var t = 0; return function () { clearTimeout(t); t = setTimeout(fn, ms); }; };
  // A finger's gesture on a phone selects nothing: a quick movement is a swipe (the text the
  // mouse dragged over is let go again) and no tap; a second press in place is a double tap,
  // not a word to select. The selection is told once the pointer is up again.
  var down = null, timer = 0, held = false, swipedAt = 0, selectionDue = false;
  var tellSelection = function () {
    if (down) { selectionDue = true; return; }
    selectionDue = false;
    post({ kind: 'selection', text: String(getSelection()) });
  };
  addEventListener('pointerdown', function (e) {
    down = { x: e.clientX, y: e.clientY, t: Date.now(), target: e.target };
    held = false; clearTimeout(timer);
    timer = setTimeout(function () {
      if (!down) return;
      held = true;
      var u = under(down.target);
      post({ kind: 'longpress', x: down.x, y: down.y, href: u.href, img: u.img });
    }, 600);
  }, true);
  addEventListener('mousedown', function (e) { if (e.detail > 1) e.preventDefault(); }, true);
  addEventListener('pointermove', function (e) {
    if (down && Math.hypot(e.clientX - down.x, e.clientY - down.y) > 10) clearTimeout(timer);
  }, true);
  addEventListener('pointerup', function (e) {
    clearTimeout(timer);
    if (!down) return;
    var d = down; down = null;
    if (!held) {
      var ms = Date.now() - d.t;
      if (Math.hypot(e.clientX - d.x, e.clientY - d.y) > 30 && ms < 800) {
        post({ kind: 'swipe', x: d.x, y: d.y, x2: e.clientX, y2: e.clientY, seconds: ms / 1000 });
        swipedAt = Date.now();
        if (!getSelection().isCollapsed) getSelection().removeAllRanges();
      }
    }
    if (selectionDue) setTimeout(tellSelection, 0);
  }, true);
  addEventListener('click', function (e) {
    e.preventDefault();
    if (held) { held = false; return; }
    // The click a browser makes of a swipe's press and release.
    if (Date.now() - swipedAt < 300) return;
    var u = under(e.target);
    var m = { kind: 'tap', x: e.clientX, y: e.clientY, href: u.href, img: u.img };
    // The page's own handlers do not run here (nor in the web view): the web view runs the
    // click handler of the element, found by its place among the elements that have one.
    var el = e.target && e.target.nodeType === 1 ? e.target : (e.target && e.target.parentElement);
    var h = el && el.closest ? el.closest('[onclick]') : null;
    if (h) {
      m.onclick = h.getAttribute('onclick');
      m.onclickIndex = Array.prototype.indexOf.call(document.querySelectorAll('[onclick]'), h);
    }
    post(m);
  }, true);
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
    if (e.source !== parent || !m || m.qimu !== 1 || m.kind !== 'place') return;
    if (isFinite(m.x) && isFinite(m.y)) place(+m.x, +m.y);
  });
  addEventListener('load', function () {
    place(START[0], START[1]);
    var list = [];
    var imgs = document.images;
    for (var i = 0; i < imgs.length && list.length < 500; i++) {
      var r = imgs[i].getBoundingClientRect();
      list.push({ src: srcOf(imgs[i]), x: r.left + scrollX, y: r.top + scrollY,
                  w: r.width, h: r.height, nw: imgs[i].naturalWidth, nh: imgs[i].naturalHeight });
    }
    post({ kind: 'images', images: list });
    scrolled(true);
  });
})();
