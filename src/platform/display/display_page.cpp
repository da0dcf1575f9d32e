#include "platform/display/display_page.h"

#include "platform/display/display_css.h"
#include "platform/foundation/html_escape.h"

namespace qimu {

namespace {

constexpr std::string_view kStyle = R"CSS(
html,body{margin:0;min-height:100%;background:#1e2127}
body{display:flex;align-items:center;justify-content:center;min-height:100vh;font-family:'Noto Sans CJK SC',sans-serif}
#phone{padding:16px;border-radius:40px;background:#0b0c0f;box-shadow:0 12px 48px rgba(0,0,0,.55);margin:24px}
#screen{position:relative;overflow:hidden;background:#000;touch-action:none;user-select:none;-webkit-user-select:none;cursor:default}
.v{position:absolute;box-sizing:border-box;pointer-events:none}
.c{position:absolute;left:0;top:0;right:0;bottom:0;overflow:hidden}
.lbl{display:flex;align-items:center;width:100%;height:100%}
.lbl>span{display:block;width:100%;overflow:hidden}
.c>img{display:block;width:100%;height:100%}
.c>input,.c>textarea{box-sizing:border-box;display:block;width:100%;height:100%;border:0;margin:0;padding:0;background:transparent;outline:none;resize:none;pointer-events:auto;user-select:text;-webkit-user-select:text}
.c>iframe{display:block;width:100%;height:100%;border:0;background:#fff;pointer-events:auto}
.v[data-class=UIAlertView]>.c,.v[data-class=UIActionSheet]>.c{display:flex;align-items:center;justify-content:center;background:rgba(0,0,0,.4);pointer-events:auto}
.v[data-class=UIActionSheet]>.c{align-items:flex-end}
.alert,.sheet{background:#f7f7f7;text-align:center;overflow:hidden;font-size:17px;color:#000}
.alert{width:270px;border-radius:13px}
.sheet{width:100%;border-radius:13px 13px 0 0}
.at{font-weight:bold;padding:18px 16px 4px}
.am{font-size:13px;padding:2px 16px 16px;white-space:pre-wrap}
.ab button{display:block;width:100%;border:0;border-top:1px solid #d0d0d4;background:none;font:inherit;color:#007aff;padding:11px;cursor:pointer}
.ab .cancel{font-weight:bold}
.ab .destructive{color:#ff3b30}
.c>label.file{position:absolute;left:50%;top:50%;transform:translate(-50%,-50%);pointer-events:auto;padding:10px 20px;border-radius:8px;background:#007aff;color:#fff;font-size:17px;white-space:nowrap;cursor:pointer}
.c>label.file>input{position:absolute;left:0;top:0;width:100%;height:100%;margin:0;opacity:0;cursor:pointer}
#note{position:fixed;left:0;right:0;bottom:0;padding:8px;background:#333;color:#fff;text-align:center;display:none}
#gone{position:fixed;left:0;right:0;top:0;padding:8px;background:#b00020;color:#fff;text-align:center;display:none}
)CSS";

constexpr std::string_view kScript = R"JS(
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
    Object.keys(kids).forEach(function (id) {
      var parent = els[id];
      if (!parent) return;
      kids[id].forEach(function (k) { if (els[k]) parent.appendChild(els[k]); });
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
  var poll = function () {
    fetch('/api/changes?since=' + version, { cache: 'no-store', credentials: 'same-origin' })
      .then(function (r) {
        if (r.status === 403) throw 'refused';
        return r.json();
      })
      .then(function (d) {
        if (d.reload) { location.reload(); return; }
        apply(d.ops);
        version = d.v;
        screen.dataset.version = d.v;
        poll();
      }, function (e) {
        if (e === 'refused') { failed(); return; }
        setTimeout(poll, 1000);
      });
  };

  // ---- Sending what the person does (in order) ----
  var queue = Promise.resolve();
  var send = function (ev) {
    queue = queue.then(function () {
      return fetch('/api/event', {
        method: 'POST', credentials: 'same-origin', cache: 'no-store',
        headers: { 'Content-Type': 'application/json', 'X-Qimu-Token': token },
        body: JSON.stringify(ev)
      }).then(function (r) { if (r.status === 403) failed(); }, function () {});
    });
  };
  var at = function (e) {
    var r = screen.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };
  var onAlert = function (t) { return t.closest && t.closest('[data-class="UIAlertView"],[data-class="UIActionSheet"]'); };

  var down = null, lastTap = null;
  screen.addEventListener('pointerdown', function (e) {
    if (e.button !== 0 || onAlert(e.target) || (e.target.closest && e.target.closest('label.file'))) return;
    var p = at(e);
    down = { start: p, t: Date.now(), path: [[p.x, p.y]], held: false };
    down.timer = setTimeout(function () {
      if (!down) return;
      down.held = true;
      send({ type: 'longpress', x: p.x, y: p.y, seconds: 0.8 });
    }, 600);
  });
  screen.addEventListener('pointermove', function (e) {
    if (!down) return;
    var p = at(e);
    var last = down.path[down.path.length - 1];
    if (Math.hypot(p.x - last[0], p.y - last[1]) >= 2 && down.path.length < 900) down.path.push([p.x, p.y]);
    if (Math.hypot(p.x - down.start.x, p.y - down.start.y) > 10) clearTimeout(down.timer);
  });
  var lift = function (e) {
    if (!down) return;
    var d = down; down = null;
    clearTimeout(d.timer);
    if (d.held) return;
    var p = at(e);
    var seconds = Math.max(0.01, (Date.now() - d.t) / 1000);
    if (Math.hypot(p.x - d.start.x, p.y - d.start.y) > 10) {
      d.path.push([p.x, p.y]);
      if (seconds < 0.3) send({ type: 'swipe', x: d.start.x, y: d.start.y, x2: p.x, y2: p.y, seconds: seconds });
      else send({ type: 'drag', path: d.path, seconds: seconds });
      return;
    }
    var count = 1;
    if (lastTap && Date.now() - lastTap.t < 350 && Math.hypot(p.x - lastTap.x, p.y - lastTap.y) < 10) {
      count = Math.min(lastTap.count + 1, 5);
    }
    lastTap = { t: Date.now(), x: d.start.x, y: d.start.y, count: count };
    send({ type: 'tap', x: d.start.x, y: d.start.y, count: count });
  };
  screen.addEventListener('pointerup', lift);
  screen.addEventListener('pointercancel', function () { if (down) clearTimeout(down.timer); down = null; });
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
      return fetch('/api/file?view=' + view, {
        method: 'POST', credentials: 'same-origin', cache: 'no-store',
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
    tap: ['x', 'y', 'href', 'img', 'onclick', 'onclickIndex'], longpress: ['x', 'y', 'href', 'img'],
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

  poll();
})();
)JS";

void renderNode(const DisplayTree& tree, const DisplayNode& node, std::string& out) {
  out += "<div class=\"v\" data-id=\"" + std::to_string(node.id) + "\" data-class=\"" +
         escapeHTML(node.className) + "\" style=\"" + escapeHTML(node.style) + "\">";
  if (!node.content.empty()) {
    std::string content = node.content;
    if (node.value) {
      // The input's text: an attribute of an input, the body of a text area.
      const std::string value = escapeHTML(*node.value);
      if (content.rfind("<input", 0) == 0) {
        content.insert(6, " value=\"" + value + "\" data-sent=\"" + value + "\" data-model=\"" +
                              value + "\"");
      } else if (content.rfind("<textarea", 0) == 0) {
        const size_t close = content.find("></textarea>");
        if (close != std::string::npos) content.insert(close + 1, value);
        content.insert(9, " data-sent=\"" + value + "\" data-model=\"" + value + "\"");
      }
    }
    if (node.focused) {
      const size_t space = content.find(' ');
      if (space != std::string::npos) content.insert(space, " autofocus");
    }
    out += "<div class=\"c\">" + content + "</div>";
  }
  for (uint64_t child : node.children) {
    if (const DisplayNode* c = tree.node(child)) renderNode(tree, *c, out);
  }
  out += "</div>";
}

}  // namespace

std::string renderDisplayPage(const DisplayTree& tree, uint64_t version, std::string_view token,
                              std::string_view nonce) {
  std::string out;
  out.reserve(4096 + tree.nodes.size() * 200);
  out += "<!DOCTYPE html>\n<html lang=\"zh-Hans\"><head><meta charset=\"utf-8\">";
  out += "<meta name=\"qimu-token\" content=\"" + escapeHTML(token) + "\">";
  out += "<title>qimu</title><style>";
  out += kStyle;
  out += "</style></head><body><div id=\"gone\">The display has stopped; reopen its address.</div><div id=\"note\"></div>";
  out += "<div id=\"phone\"><div id=\"screen\" data-version=\"" + std::to_string(version) +
         "\" data-scale=\"" + cssNumber(tree.screenScale) + "\" style=\"width:" +
         cssPx(tree.screenWidth) + ";height:" + cssPx(tree.screenHeight) + "\">";
  if (const DisplayNode* screen = tree.node(DisplayTree::kScreenId)) {
    for (uint64_t child : screen->children) {
      if (const DisplayNode* node = tree.node(child)) renderNode(tree, *node, out);
    }
  }
  out += "</div></div><script nonce=\"" + std::string(nonce) + "\">";
  out += kScript;
  out += "</script></body></html>\n";
  return out;
}

std::string displayPagePolicy(std::string_view nonce) {
  return "default-src 'none'; script-src 'nonce-" + std::string(nonce) +
         "'; style-src 'unsafe-inline'; img-src 'self' data:; frame-src 'self'; connect-src "
         "'self'; font-src 'self' data:; base-uri 'none'; form-action 'none'; frame-ancestors "
         "'none'";
}

}  // namespace qimu
