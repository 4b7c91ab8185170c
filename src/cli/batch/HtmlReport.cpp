#include "batch/HtmlReport.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "Utf8Text.h"
#include "batch/ReportPictures.h"
#include "batch/Thumbnail.h"

namespace {

// The page's style: system fonts only, colours that keep their meaning
// without colour vision (each status is also written out).
constexpr char kStyle[] = R"CSS(
:root { color-scheme: light; --ink: #1d2330; --muted: #5c6475; --line: #dfe3ea; --band: #f5f7fa; }
* { box-sizing: border-box; }
body { margin: 0; font: 14px/1.45 system-ui, -apple-system, "Segoe UI", "Noto Sans", sans-serif; color: var(--ink); background: #fff; }
header { padding: 20px 28px 14px; border-bottom: 1px solid var(--line); background: var(--band); }
h1 { margin: 0 0 4px; font-size: 20px; font-weight: 600; }
.origin, .settings { margin: 2px 0; color: var(--muted); overflow-wrap: anywhere; }
.counts { display: flex; flex-wrap: wrap; gap: 8px; margin: 12px 0 10px; padding: 0; list-style: none; }
.counts li { padding: 3px 10px; border-radius: 12px; background: #fff; border: 1px solid var(--line); }
.counts b { font-variant-numeric: tabular-nums; }
.controls { display: flex; gap: 18px; align-items: center; color: var(--muted); }
.controls label { color: var(--ink); cursor: pointer; }
table { width: 100%; border-collapse: collapse; }
th { position: sticky; top: 0; background: #fff; text-align: left; font-weight: 600; border-bottom: 2px solid var(--line); padding: 0; z-index: 1; }
th button { all: unset; display: block; padding: 10px 12px; cursor: pointer; }
th[aria-sort="ascending"] button::after { content: " \25B2"; font-size: 10px; }
th[aria-sort="descending"] button::after { content: " \25BC"; font-size: 10px; }
th.plain { padding: 10px 12px; }
td { padding: 8px 12px; border-bottom: 1px solid var(--line); vertical-align: top; }
td.path { font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-size: 13px; overflow-wrap: anywhere; white-space: pre-wrap; max-width: 28em; }
.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.status span { display: inline-block; min-width: 5.5em; padding: 1px 8px; border-radius: 10px; font-weight: 600; font-size: 12px; text-align: center; }
.matched .status span { background: #e3f1e6; color: #1e5b2b; }
.differ .status span { background: #fde7d9; color: #8a3a00; }
.missing .status span, .new .status span { background: #e5ecf7; color: #1f4a87; }
.error .status span { background: #f7dede; color: #8b1d1d; }
.message { color: #8b1d1d; overflow-wrap: anywhere; white-space: pre-wrap; }
.set { display: flex; flex-wrap: wrap; gap: 10px; }
figure { margin: 0; }
figure a { display: block; line-height: 0; border: 1px solid var(--line);
  background: repeating-conic-gradient(#e9ecf1 0% 25%, #fff 0% 50%) 0 0 / 12px 12px; }
figure img { min-width: 96px; max-width: 240px; height: auto; image-rendering: pixelated; }
figcaption { margin-top: 3px; color: var(--muted); font-size: 12px; display: flex; gap: 8px; align-items: center; }
figcaption button { font: inherit; padding: 0 8px; border: 1px solid var(--line); border-radius: 8px; background: #fff; cursor: pointer; }
img.broken { display: none; }
figure a:has(img.broken)::after { content: "picture missing"; display: block; padding: 20px; line-height: 1.3; color: #8b1d1d; }
tr[hidden] { display: none; }
)CSS";

// Sorting, the failures switch (both kept in the address's #fragment, so a
// view can be shared), the first picture flipping to the second, and
// pictures that did not load marked as such.
constexpr char kScript[] = R"JS(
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
)JS";

std::string lowerExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".png" || extension == ".bmp" ? extension : ".img";
}

std::string figure(const std::string& folder, const char* which, const std::string& full, const char* small,
                   int32_t width, int32_t height, const std::string& flipFull = {}, const char* flipSmall = nullptr)
{
    const std::string size = " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
    std::string html = "<figure><a href=\"" + folder + "/" + full + "\"";
    if (flipSmall != nullptr)
        html += " data-other=\"" + folder + "/" + flipFull + "\"";
    html += "><img src=\"" + folder + "/" + small + "\"";
    if (flipSmall != nullptr)
        html += " data-other=\"" + folder + "/" + flipSmall + "\"";
    html += size + " loading=\"lazy\" alt=\"" + which + "\"></a><figcaption><span class=\"which\">" + which + "</span>";
    if (flipSmall != nullptr)
        html += "<button type=\"button\" class=\"flip\" title=\"Show the other image in this place\">flip</button>";
    return html + "</figcaption></figure>";
}

std::string picturesCell(const EntryResult& e)
{
    if (e.status == EntryStatus::Error)
        return "<div class=\"message\">" + MarkupText(e.message) + "</div>";
    if (e.status != EntryStatus::Differ)
        return {};
    if (e.pictures.empty())
        return e.message.empty() ? std::string() : "<div class=\"message\">" + MarkupText(e.message) + "</div>";
    const ThumbnailSize t = ThumbnailSizeOf(e.mapWidth, e.mapHeight);
    const std::string first = FullSizeName("first", e.firstPath), second = FullSizeName("second", e.secondPath);
    std::string html = "<div class=\"set\">";
    html += figure(e.pictures, "first", first, kFirstThumbnail, t.width, t.height, second, kSecondThumbnail);
    html += figure(e.pictures, "second", second, kSecondThumbnail, t.width, t.height);
    html += figure(e.pictures, "map", kMapPicture, kMapThumbnail, t.width, t.height);
    html += figure(e.pictures, "masked", kMaskedPicture, kMaskedThumbnail, t.width, t.height);
    return html + "</div>";
}

std::string row(const EntryResult& e, std::size_t order)
{
    const char* status = StatusName(e.status);
    std::string html = "<tr class=\"" + std::string(status) + "\" data-order=\"" + std::to_string(order) +
                       "\" data-status=\"" + status + "\" data-unmatched=\"" +
                       (e.compared() ? std::to_string(e.unmatched) : "") + "\" data-rate=\"" +
                       (e.compared() ? e.matchRate : "") + "\">";
    html += "<td class=\"path\">" + MarkupText(e.path) + "</td>";
    html += "<td class=\"status\"><span>" + std::string(status) + "</span></td>";
    html += "<td class=\"number\">" + (e.compared() ? std::to_string(e.unmatched) : "&#8212;") + "</td>";
    html += "<td class=\"number\">" + (e.compared() ? MarkupText(e.matchRate) + "&#160;%" : "&#8212;") + "</td>";
    html += "<td class=\"pictures\">" + picturesCell(e) + "</td></tr>\n";
    return html;
}

} // namespace

std::string FullSizeName(const std::string& which, const std::string& originalPath)
{
    return which + lowerExtension(originalPath);
}

std::string BuildHtmlReport(const std::vector<EntryResult>& entries, const ReportHeading& heading,
                            const std::string& nonce)
{
    std::map<EntryStatus, int64_t> counts;
    for (const EntryResult& e : entries)
        ++counts[e.status];
    const int64_t failing = static_cast<int64_t>(entries.size()) - counts[EntryStatus::Matched];

    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    html += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src 'self' file:; "
            "style-src 'nonce-" + nonce + "'; script-src 'nonce-" + nonce + "'\">\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    html += "<title>ortlan-compare: " + std::to_string(failing) + " of " + std::to_string(entries.size()) +
            " entries need a look</title>\n";
    html += "<style nonce=\"" + nonce + "\">" + kStyle + "</style>\n</head>\n<body>\n<header>\n";
    html += "<h1>ortlan-compare report</h1>\n";
    html += "<p class=\"origin\">" + MarkupText(heading.origin) + "</p>\n";
    html += "<p class=\"settings\">" + MarkupText(heading.settings) + "</p>\n<ul class=\"counts\">";
    html += "<li><b>" + std::to_string(entries.size()) + "</b> entries</li>";
    for (const EntryStatus status :
         {EntryStatus::Matched, EntryStatus::Differ, EntryStatus::Missing, EntryStatus::New, EntryStatus::Error})
        html += "<li class=\"" + std::string(StatusName(status)) + "\"><b>" + std::to_string(counts[status]) +
                "</b> " + (status == EntryStatus::Error && counts[status] != 1 ? "errors" : StatusName(status)) + "</li>";
    if (heading.skipped >= 0)
        html += "<li><b>" + std::to_string(heading.skipped) + "</b> other files skipped</li>";
    html += "</ul>\n<div class=\"controls\"><label><input type=\"checkbox\" id=\"failures\"> Failures only</label>"
            "<span id=\"shown\"></span><span>Select a column heading to sort.</span></div>\n</header>\n";
    html += "<table id=\"entries\">\n<thead><tr>"
            "<th data-key=\"path\" aria-sort=\"ascending\"><button type=\"button\">Path</button></th>"
            "<th data-key=\"status\" aria-sort=\"none\"><button type=\"button\">Status</button></th>"
            "<th data-key=\"unmatched\" class=\"number\" aria-sort=\"none\"><button type=\"button\">Unmatched</button></th>"
            "<th data-key=\"rate\" class=\"number\" aria-sort=\"none\"><button type=\"button\">Match rate</button></th>"
            "<th class=\"plain\">Pictures: first, second, map, masked</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
        html += row(entries[i], i);
    html += "</tbody>\n</table>\n<script nonce=\"" + nonce + "\">" + kScript + "</script>\n</body>\n</html>\n";
    return html;
}
