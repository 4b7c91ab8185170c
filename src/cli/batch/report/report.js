(function () {
  'use strict';
  var root = document.documentElement;
  var table = document.getElementById('entries');
  var body = table.tBodies[0];
  var failures = document.getElementById('only-failures');
  var shown = document.getElementById('shown');
  var rank = { error: 0, differ: 1, missing: 2, 'new': 3, matched: 4 };
  var sortKey = 'path', descending = false;
  var viewing = null; // the row the viewer shows

  // What only works with this script is shown only when it runs.
  document.querySelector('.controls').hidden = false;
  Array.prototype.forEach.call(body.querySelectorAll('button.view, button.flip'), function (b) { b.hidden = false; });

  function key(row) {
    var d = row.dataset;
    if (sortKey === 'status') return rank[d.status];
    if (sortKey === 'unmatched') return d.unmatched === '' ? -1 : Number(d.unmatched);
    if (sortKey === 'rate') return d.rate === '' ? 101 : Number(d.rate);
    return Number(d.order);
  }
  // The view in the address, so that it can be shared: the filter, the
  // order and the entry open in the viewer.
  function writeAddress() {
    var parts = [];
    if (failures.checked) parts.push('failures');
    if (sortKey !== 'path' || descending) parts.push('sort=' + sortKey + (descending ? '-desc' : ''));
    if (viewing) parts.push('view=' + viewing.dataset.order);
    try { history.replaceState(null, '', parts.length ? '#' + parts.join('&') : location.pathname + location.search); } catch (e) {}
  }
  function apply() {
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var d = key(a) - key(b);
      return (descending ? -d : d) || Number(a.dataset.order) - Number(b.dataset.order);
    });
    var visible = 0;
    rows.forEach(function (row) {
      body.appendChild(row);
      row.hidden = failures.checked && row.dataset.status === 'matched';
      if (!row.hidden) visible++;
    });
    Array.prototype.forEach.call(table.tHead.rows[0].cells, function (th) {
      if (th.dataset.key)
        th.setAttribute('aria-sort', th.dataset.key === sortKey ? (descending ? 'descending' : 'ascending') : 'none');
    });
    shown.textContent = 'Showing ' + visible + ' of ' + rows.length + (rows.length === 1 ? ' entry' : ' entries');
    writeAddress();
  }
  var asked = null;
  location.hash.slice(1).split('&').forEach(function (part) {
    if (part === 'failures') failures.checked = true;
    var m = /^sort=(path|status|unmatched|rate)(-desc)?$/.exec(part);
    if (m) { sortKey = m[1]; descending = !!m[2]; }
    var v = /^view=(\d+)$/.exec(part);
    if (v) asked = v[1];
  });
  table.tHead.addEventListener('click', function (event) {
    var th = event.target.closest('th[data-key]');
    if (!th) return;
    if (sortKey === th.dataset.key) descending = !descending;
    else { sortKey = th.dataset.key; descending = sortKey === 'unmatched'; }
    apply();
  });
  failures.addEventListener('change', apply);
  function flipInPlace(button) {
    var figure = button.closest('figure'), link = figure.querySelector('a'), img = figure.querySelector('img');
    var caption = figure.querySelector('.which');
    var swap = function (element, attribute) {
      var other = element.dataset.other;
      element.dataset.other = element.getAttribute(attribute);
      element.setAttribute(attribute, other);
    };
    swap(link, 'href');
    swap(img, 'src');
    var second = caption.textContent === 'first';
    caption.textContent = second ? 'second' : 'first';
    img.alt = caption.textContent;
    figure.classList.toggle('flipped', second);
  }
  body.addEventListener('click', function (event) {
    var button = event.target.closest('button.flip');
    if (button) return flipInPlace(button);
    var row = event.target.closest('tr');
    if (event.target.closest('button.view')) return openViewer(row, null);
    // A thumbnail opens the viewer; with a modifier key, its file as a link does.
    var link = event.target.closest('figure a');
    if (!link || !row.dataset.pictures || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey)
      return;
    event.preventDefault();
    var which = link.closest('figure').querySelector('.which').textContent;
    openViewer(row, which === 'map' || which === 'masked' ? 'difference' : '2up');
  });
  function mark(img) { img.classList.remove('loaded', 'broken'); img.classList.add(img.naturalWidth > 0 ? 'loaded' : 'broken'); }
  Array.prototype.forEach.call(document.images, function (img) {
    img.addEventListener('load', function () { mark(img); });
    img.addEventListener('error', function () { mark(img); });
    if (img.complete) mark(img);
  });

  // The viewer: one entry full size, in five modes, zoomed and panned alike
  // in every pane; pixels square and never smoothed.
  var viewer = document.getElementById('viewer');
  var stage = document.getElementById('v-stage');
  function byId(id) { return document.getElementById(id); }
  var levels = [1 / 16, 1 / 8, 1 / 4, 1 / 2, 1, 2, 4, 8, 16];
  var state = { mode: '2up', fit: true, scale: 1, x: 0, y: 0, divider: 0.5, opacity: 50, flipped: false, scrollY: 0 };
  var entry = null; // what the viewer shows of `viewing`
  var panes = [];   // { element, layers: [{ element, width, height }], boxes, clip, divider, flip }

  function sizeOf(text) {
    var m = /^(\d+)x(\d+)$/.exec(text || '');
    return m ? { width: Number(m[1]), height: Number(m[2]) } : null;
  }
  function picture(row, name, size) {
    return name ? { src: row.dataset.pictures + '/' + name, size: sizeOf(size) } : null;
  }
  function entryOf(row) {
    var d = row.dataset;
    var e = {
      path: row.cells[0].textContent, status: d.status,
      first: picture(row, d.first, d.firstSize), second: picture(row, d.second, d.secondSize), map: picture(row, d.map, d.mapSize),
      unmatched: d.unmatched, total: d.total, rate: d.rate, command: d.approve || '', resized: d.sizesDiffer || ''
    };
    e.pair = !!(e.first && e.second);
    e.regions = (d.regions || '').split(';').filter(Boolean).map(function (text) {
      var n = text.split(',').map(Number);
      return { x: n[0], y: n[1], width: n[2], height: n[3] };
    });
    var shown = [e.first, e.second].filter(Boolean);
    e.width = Math.max.apply(null, shown.map(function (p) { return p.size.width; }));
    e.height = Math.max.apply(null, shown.map(function (p) { return p.size.height; }));
    return e;
  }
  function viewable() {
    return Array.prototype.filter.call(body.rows, function (row) { return !row.hidden && row.dataset.pictures; });
  }
  function formatted(number) { return Number(number).toLocaleString('en-US'); }

  // The panes of the current mode, built anew.
  function layer(p, className, parent) {
    var element = document.createElement('div');
    element.className = 'v-layer' + (className ? ' ' + className : '');
    var img = document.createElement('img');
    img.src = p.src;
    img.alt = '';
    img.draggable = false;
    element.appendChild(img);
    return { element: element, width: p.size.width, height: p.size.height, parent: parent };
  }
  function label(parent, text, right) {
    var span = document.createElement('span');
    span.className = 'v-label' + (right ? ' right' : '');
    span.textContent = text;
    parent.appendChild(span);
    return span;
  }
  function addPane(text, layers) {
    var element = document.createElement('div');
    element.className = 'v-pane';
    stage.appendChild(element);
    var p = { element: element, layers: layers, label: text ? label(element, text) : null };
    layers.forEach(function (l) { (l.parent || element).appendChild(l.element); });
    panes.push(p);
    return p;
  }
  function buildSwipe() {
    var clip = document.createElement('div');
    clip.className = 'v-clip';
    var p = addPane('first', [layer(entry.first)]);
    p.element.appendChild(clip);
    var second = layer(entry.second, '', clip);
    clip.appendChild(second.element);
    p.layers.push(second);
    label(p.element, 'second', true);
    p.clip = clip;
    p.divider = document.createElement('div');
    p.divider.className = 'v-divider';
    p.element.appendChild(p.divider);
  }
  function buildDifference() {
    var p = addPane('map over the first picture', [layer(entry.first, 'v-faded'), layer(entry.map, 'v-multiply')]);
    p.element.classList.add('plain');
    p.boxes = entry.regions.map(function (region) {
      var box = document.createElement('div');
      box.className = 'v-box';
      p.element.appendChild(box);
      return { element: box, region: region };
    });
  }
  function build() {
    stage.textContent = '';
    panes = [];
    if (!entry.pair) {
      var lone = entry.first || entry.second;
      addPane(entry.first ? 'first (missing from the actual folder)' : 'second (new in the actual folder)', [layer(lone)]);
    } else if (state.mode === '2up') {
      addPane('first', [layer(entry.first)]);
      addPane('second', [layer(entry.second)]);
    } else if (state.mode === 'swipe') {
      buildSwipe();
    } else if (state.mode === 'blend') {
      var blended = layer(entry.second);
      addPane('second over first', [layer(entry.first), blended]).blend = blended;
    } else if (state.mode === 'flip') {
      addPane('first', [layer(entry.first), layer(entry.second)]).flip = true;
    } else {
      buildDifference();
    }
    panes.forEach(function (p) { p.element.addEventListener('pointerdown', pointerDown); });
  }

  // Zoom and pan: the picture's top-left corner at (x, y) of each pane, at
  // `scale` screen pixels a picture pixel, whole pixels from the pane's edge.
  function clampAxis(offset, extent, room) {
    return extent <= room ? Math.min(Math.max(offset, 0), room - extent) : Math.min(Math.max(offset, room - extent), 0);
  }
  function place() {
    if (!panes.length) return;
    var room = panes[0].element, w = room.clientWidth, h = room.clientHeight;
    if (state.fit) {
      state.scale = Math.min(16, w / entry.width, h / entry.height);
      state.x = (w - entry.width * state.scale) / 2;
      state.y = (h - entry.height * state.scale) / 2;
    }
    state.x = Math.round(clampAxis(state.x, entry.width * state.scale, w));
    state.y = Math.round(clampAxis(state.y, entry.height * state.scale, h));
    panes.forEach(function (p) { placePane(p, w, screenFraction(p.element)); });
    byId('v-zoom').textContent = (state.fit ? 'fit, ' : '') + Math.round(state.scale * 1000) / 10 + ' %';
  }
  // How far a pane's inside lies from whole screen pixels; the pictures are
  // moved back by it, so that each picture pixel covers whole screen pixels.
  function screenFraction(element) {
    var box = element.getBoundingClientRect(), ratio = window.devicePixelRatio || 1;
    var fraction = function (at) { var device = at * ratio; return (device - Math.floor(device)) / ratio; };
    return { x: fraction(box.left + element.clientLeft), y: fraction(box.top + element.clientTop) };
  }
  function placePane(p, width, fraction) {
    var s = state.scale, x = state.x - fraction.x, y = state.y - fraction.y;
    p.layers.forEach(function (l, i) {
      var style = l.element.style;
      style.left = x + 'px';
      style.top = y + 'px';
      style.width = l.width * s + 'px';
      style.height = l.height * s + 'px';
      if (p.flip) l.element.hidden = (i === 1) !== state.flipped;
      if (l === p.blend) style.opacity = state.opacity / 100;
    });
    if (p.flip) p.label.textContent = state.flipped ? 'second' : 'first';
    if (p.clip) {
      var at = Math.round(state.divider * width);
      p.clip.style.clipPath = 'inset(0 0 0 ' + at + 'px)';
      p.divider.style.left = at + 'px';
    }
    (p.boxes || []).forEach(function (b) {
      // Each region framed, and never smaller than a few screen pixels.
      var r = b.region, grow = 3;
      var bw = Math.max(r.width * s, 8), bh = Math.max(r.height * s, 8);
      var style = b.element.style;
      style.left = x + (r.x + r.width / 2) * s - bw / 2 - grow + 'px';
      style.top = y + (r.y + r.height / 2) * s - bh / 2 - grow + 'px';
      style.width = bw + 2 * grow + 'px';
      style.height = bh + 2 * grow + 'px';
    });
  }
  // Zooms to `scale` keeping the picture point under (cx, cy) in place. By
  // default the pane's centre stays; from the whole picture, the largest
  // change comes to the centre, for that is what a person zooms in to see.
  function zoomTo(scale, cx, cy) {
    var room = panes[0].element, w = room.clientWidth, h = room.clientHeight;
    var largest = entry.regions[0], fromFit = state.fit && cx === undefined && largest;
    if (cx === undefined) { cx = w / 2; cy = h / 2; }
    var px = (cx - state.x) / state.scale, py = (cy - state.y) / state.scale;
    if (fromFit) { px = largest.x + largest.width / 2; py = largest.y + largest.height / 2; }
    state.fit = false;
    state.scale = scale;
    state.x = cx - px * scale;
    state.y = cy - py * scale;
    place();
  }
  // The next power of two in, or out; from a fit between two of them, one
  // that makes a difference.
  function zoomStep(direction, cx, cy) {
    var pick = function (step) {
      var next = null;
      levels.forEach(function (l) {
        if (direction > 0 && next === null && l > state.scale * step) next = l;
        if (direction < 0 && l < state.scale / step) next = l;
      });
      return next;
    };
    var next = pick(1.4);
    if (next === null) next = pick(1.0001);
    if (next !== null) zoomTo(next, cx, cy);
  }
  function fit() { state.fit = true; place(); }
  function pan(dx, dy) { state.fit = false; state.x += dx; state.y += dy; place(); }

  // Dragging pans, or moves the swipe's divider; a click without a drag
  // flips, or puts the divider there.
  function pointerDown(event) {
    if (event.button !== 0) return;
    var p = panes.filter(function (q) { return q.element === event.currentTarget; })[0];
    var onDivider = p.divider && event.target === p.divider;
    var start = { x: event.clientX, y: event.clientY, px: state.x, py: state.y, moved: false };
    p.element.setPointerCapture(event.pointerId);
    p.element.classList.add('dragging');
    var move = function (e) {
      start.moved = start.moved || Math.abs(e.clientX - start.x) + Math.abs(e.clientY - start.y) > 3;
      if (onDivider) return divideAt(p, e.clientX);
      if (!start.moved) return;
      state.fit = false;
      state.x = start.px + e.clientX - start.x;
      state.y = start.py + e.clientY - start.y;
      place();
    };
    var up = function (e) {
      p.element.removeEventListener('pointermove', move);
      p.element.removeEventListener('pointerup', up);
      p.element.classList.remove('dragging');
      if (start.moved || onDivider) return;
      if (p.flip) flip();
      else if (p.clip) divideAt(p, e.clientX);
    };
    p.element.addEventListener('pointermove', move);
    p.element.addEventListener('pointerup', up);
    event.preventDefault();
  }
  function divideAt(p, clientX) {
    var inside = clientX - p.element.getBoundingClientRect().left - p.element.clientLeft;
    state.divider = Math.min(Math.max(inside / p.element.clientWidth, 0), 1);
    place();
  }
  stage.addEventListener('wheel', function (event) {
    if (!panes.length) return;
    event.preventDefault();
    if (!event.ctrlKey) return pan(-event.deltaX, -event.deltaY);
    var box = panes[0].element.getBoundingClientRect();
    zoomStep(event.deltaY < 0 ? 1 : -1, event.clientX - box.left, event.clientY - box.top);
  }, { passive: false });
  window.addEventListener('resize', place);

  // The bars: the entry's facts, the mode and its controls, the command.
  function showFacts() {
    var size = function (p) { return p.size.width + '\u00d7' + p.size.height; };
    var facts;
    // A size change (the row says so) fails whatever the area both share
    // holds; its counts are of that area.
    if (entry.pair)
      facts = (entry.resized || 'first ' + size(entry.first) + ' \u00b7 second ' + size(entry.second)) + ' \u00b7 ' +
        formatted(entry.unmatched) + ' of ' + formatted(entry.total) +
        (entry.resized ? ' pixels of the area both share unmatched' : ' pixels unmatched') +
        ' (match rate ' + entry.rate + ' %) \u00b7 ' + document.querySelector('.settings').textContent;
    else
      facts = entry.first ? 'first ' + size(entry.first) + ' \u00b7 only in the expected folder'
                          : 'second ' + size(entry.second) + ' \u00b7 only in the actual folder';
    byId('v-facts').textContent = facts;
    var rows = viewable(), at = rows.indexOf(viewing);
    byId('v-position').textContent = (at + 1) + ' / ' + rows.length;
    byId('v-previous').disabled = at <= 0;
    byId('v-next').disabled = at >= rows.length - 1;
    byId('v-path').textContent = entry.path;
    byId('v-path').title = entry.path;
    var status = byId('v-status');
    status.textContent = entry.status;
    status.className = entry.status;
    byId('v-command').textContent = entry.command || 'No command: the results do not say which folders were compared.';
    byId('v-copy').disabled = !entry.command;
    byId('v-copied').textContent = '';
  }
  function showControls() {
    Array.prototype.forEach.call(viewer.querySelectorAll('[data-mode]'), function (b) {
      b.disabled = !entry.pair;
      b.setAttribute('aria-pressed', String(entry.pair && b.dataset.mode === state.mode));
    });
    byId('v-blend').classList.toggle('off', !entry.pair || state.mode !== 'blend');
    byId('v-flip').classList.toggle('off', !entry.pair || state.mode !== 'flip');
    byId('v-flip').textContent = state.flipped ? 'Show first' : 'Show second';
    byId('v-opacity').value = state.opacity;
  }
  function show() {
    entry = entryOf(viewing);
    showFacts();
    showControls();
    build();
    place();
  }
  function setMode(mode) {
    if (!entry.pair || mode === state.mode) return;
    state.mode = mode;
    state.flipped = false;
    showControls();
    build();
    place();
  }
  function flip() {
    if (!entry.pair) return;
    if (state.mode !== 'flip') return setMode('flip');
    state.flipped = !state.flipped;
    showControls();
    place();
  }

  function openViewer(row, mode) {
    if (!viewing) state.scrollY = window.scrollY;
    viewing = row;
    if (mode) state.mode = mode;
    state.fit = true;
    state.flipped = false;
    viewer.hidden = false;
    root.classList.add('viewing');
    show();
    writeAddress();
    viewer.focus({ preventScroll: true });
  }
  function go(delta) {
    var rows = viewable(), next = rows[rows.indexOf(viewing) + delta];
    if (!next) return;
    viewing = next;
    state.fit = true;
    state.flipped = false;
    show();
    writeAddress();
  }
  // Back to the table where it was, the entry last seen in sight.
  function closeViewer() {
    var row = viewing;
    viewing = null;
    viewer.hidden = true;
    root.classList.remove('viewing');
    stage.textContent = '';
    panes = [];
    window.scrollTo(0, state.scrollY);
    var box = row.getBoundingClientRect();
    if (box.top < table.tHead.offsetHeight || box.bottom > window.innerHeight) row.scrollIntoView({ block: 'center' });
    var button = row.querySelector('button.view');
    if (button) button.focus({ preventScroll: true });
    writeAddress();
  }

  function copyCommand() {
    var text = entry.command, said = byId('v-copied');
    var fallback = function () {
      var area = document.createElement('textarea');
      area.value = text;
      area.setAttribute('readonly', '');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      viewer.appendChild(area);
      area.select();
      var done = false;
      try { done = document.execCommand('copy'); } catch (e) {}
      viewer.removeChild(area);
      said.textContent = done ? 'Copied' : 'Select it';
    };
    if (navigator.clipboard && window.isSecureContext)
      navigator.clipboard.writeText(text).then(function () { said.textContent = 'Copied'; }, fallback);
    else
      fallback();
  }

  byId('v-close').addEventListener('click', closeViewer);
  byId('v-previous').addEventListener('click', function () { go(-1); });
  byId('v-next').addEventListener('click', function () { go(1); });
  byId('v-flip').addEventListener('click', flip);
  byId('v-copy').addEventListener('click', copyCommand);
  byId('v-opacity').addEventListener('input', function (event) { state.opacity = Number(event.target.value); place(); });
  viewer.addEventListener('click', function (event) {
    var mode = event.target.closest('[data-mode]'), zoom = event.target.closest('[data-zoom]');
    if (mode) setMode(mode.dataset.mode);
    if (!zoom) return;
    var z = zoom.dataset.zoom;
    if (z === 'fit') fit();
    else if (z === '1') zoomTo(1);
    else zoomStep(z === 'in' ? 1 : -1);
  });
  var modeKeys = { '1': '2up', '2': 'swipe', '3': 'blend', '4': 'flip', '5': 'difference' };
  var panKeys = { ArrowLeft: [1, 0], ArrowRight: [-1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
  document.addEventListener('keydown', function (event) {
    if (!viewing || event.ctrlKey || event.metaKey || event.altKey) return;
    var k = event.key, typing = event.target.tagName === 'INPUT';
    if (typing && panKeys[k]) return;
    if (k === 'Escape') closeViewer();
    else if (k === 'n' || k === 'N' || k === 'PageDown') go(1);
    else if (k === 'p' || k === 'P' || k === 'PageUp') go(-1);
    else if (modeKeys[k]) setMode(modeKeys[k]);
    else if (k === ' ') flip();
    else if (k === '+' || k === '=') zoomStep(1);
    else if (k === '-') zoomStep(-1);
    else if (k === '0') zoomTo(1);
    else if (k === 'f' || k === 'F') fit();
    else if (panKeys[k]) pan(panKeys[k][0] * (event.shiftKey ? 256 : 64), panKeys[k][1] * (event.shiftKey ? 256 : 64));
    else return;
    event.preventDefault();
  });

  apply();
  if (asked !== null) {
    var wanted = viewable().filter(function (row) { return row.dataset.order === asked; })[0];
    if (wanted) openViewer(wanted, null);
  }
})();
