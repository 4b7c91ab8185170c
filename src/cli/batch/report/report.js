(function () {
  'use strict';
  var table = document.getElementById('entries');
  var body = table.tBodies[0];
  var failures = document.getElementById('failures');
  var shown = document.getElementById('shown');
  var rank = { error: 0, differ: 1, missing: 2, 'new': 3, matched: 4 };
  var sortKey = 'path', descending = false;
  function key(row) {
    var d = row.dataset;
    if (sortKey === 'status') return rank[d.status];
    if (sortKey === 'unmatched') return d.unmatched === '' ? -1 : Number(d.unmatched);
    if (sortKey === 'rate') return d.rate === '' ? 101 : Number(d.rate);
    return Number(d.order);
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
    var parts = [];
    if (failures.checked) parts.push('failures');
    if (sortKey !== 'path' || descending) parts.push('sort=' + sortKey + (descending ? '-desc' : ''));
    try { history.replaceState(null, '', parts.length ? '#' + parts.join('&') : location.pathname + location.search); } catch (e) {}
  }
  location.hash.slice(1).split('&').forEach(function (part) {
    if (part === 'failures') failures.checked = true;
    var m = /^sort=(path|status|unmatched|rate)(-desc)?$/.exec(part);
    if (m) { sortKey = m[1]; descending = !!m[2]; }
  });
  table.tHead.addEventListener('click', function (event) {
    var th = event.target.closest('th[data-key]');
    if (!th) return;
    if (sortKey === th.dataset.key) descending = !descending;
    else { sortKey = th.dataset.key; descending = sortKey === 'unmatched'; }
    apply();
  });
  failures.addEventListener('change', apply);
  body.addEventListener('click', function (event) {
    var button = event.target.closest('button.flip');
    if (!button) return;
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
  });
  function mark(img) { img.classList.remove('loaded', 'broken'); img.classList.add(img.naturalWidth > 0 ? 'loaded' : 'broken'); }
  Array.prototype.forEach.call(document.images, function (img) {
    img.addEventListener('load', function () { mark(img); });
    img.addEventListener('error', function () { mark(img); });
    if (img.complete) mark(img);
  });
  apply();
})();
