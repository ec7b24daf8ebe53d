/*
 * Renders a memory map as one self-contained HTML page that draws the V area on a canvas in the
 * browser. mapHtml joins three parts in order: the head with the escaped path and summary put in,
 * the map's data as compact JSON, and the drawing script. The head ends by opening a script
 * element of type application/json and the script text begins by closing it, so the JSON sits
 * between them, where the script reads it by id. The script colours each page by its index and
 * lists every page in the legend.
 */
#include "cli/htmlmap.h"

#include "cli/jsonwriter.h"
#include "cli/mapoutput.h"

namespace cli {

namespace {

// The page before the data: style and the static parts. %TITLE% and
// %SUMMARY% are replaced by escaped text.
const char htmlHead[] = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>V memory map: %TITLE%</title>
<style>
body { font: 14px/1.4 sans-serif; margin: 16px; color: #222; background: #fff; }
h1 { font-size: 18px; margin: 0 0 8px; }
#summary { margin: 0 0 4px; font-weight: bold; }
#scale { margin: 0 0 12px; color: #555; }
#layout { display: flex; flex-wrap: wrap; gap: 16px; align-items: flex-start; }
#vmap { border: 1px solid #888; image-rendering: pixelated; cursor: crosshair; max-width: 100%; }
#side { min-width: 260px; max-width: 420px; }
#legend { list-style: none; padding: 0; margin: 0 0 12px; }
.legend-item { display: flex; align-items: center; gap: 6px; margin: 2px 0; }
.swatch { display: inline-block; width: 14px; height: 14px; border: 1px solid #666; flex: none; }
#detail { white-space: pre-wrap; font-family: monospace; background: #f6f6f6; border: 1px solid #ccc;
  padding: 6px; min-height: 4em; }
#tip { position: fixed; pointer-events: none; background: #ffffe8; border: 1px solid #999;
  padding: 4px 6px; font-family: monospace; white-space: pre; display: none; z-index: 2; }
</style>
</head>
<body>
<h1>V memory map: %TITLE%</h1>
<p id="summary">%SUMMARY%</p>
<p id="scale"></p>
<div id="layout">
<canvas id="vmap" width="0" height="0" aria-label="V memory map"></canvas>
<div id="side">
<ul id="legend"></ul>
<div id="detail">Point at a cell to see its bytes; click to keep them here.</div>
</div>
</div>
<div id="tip"></div>
<script type="application/json" id="map-data">)HTML";

// The drawing script. Cells are groups of 1, 2, 4, ... bytes so that there
// are at most 16384 of them; a cell takes the colour of the page owning most
// of its bytes, drawn paler when part of it is free.
const char htmlScript[] = R"HTML(</script>
<script>
(function () {
  "use strict";
  var data = JSON.parse(document.getElementById("map-data").textContent);
  var extent = data.extent, values = data.values, pages = data.pages;
  var owner = new Int32Array(Math.max(extent, 1)).fill(-1);
  values.forEach(function (v, i) {
    for (var a = v[0]; a < v[0] + v[1] && a < extent; a++) owner[a] = i;
  });
  var perCell = 1;
  while (Math.ceil(extent / perCell) > 16384) perCell *= 2;
  var cells = Math.ceil(extent / perCell);
  var cols = cells <= 1024 ? 32 : 128;
  var rows = Math.ceil(cells / cols);
  var px = Math.max(4, Math.min(16, Math.floor(768 / cols)));
  function colour(i, light) {
    var hue = (i * 137.508) % 360;
    return "hsl(" + hue.toFixed(1) + "," + (light ? "55%,82%)" : "65%,48%)");
  }
  var free = "#ffffff";
  var canvas = document.getElementById("vmap");
  canvas.width = cols * px;
  canvas.height = Math.max(rows, 1) * px;
  var ctx = canvas.getContext("2d");
  ctx.fillStyle = "#d8d8d8";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  var pageBytes = new Array(pages.length).fill(0);
  for (var c = 0; c < cells; c++) {
    var counts = {}, used = 0, best = -1, start = c * perCell;
    for (var a = start; a < start + perCell && a < extent; a++) {
      if (owner[a] < 0) continue;
      var p = values[owner[a]][2];
      counts[p] = (counts[p] || 0) + 1;
      pageBytes[p]++;
      used++;
      if (best < 0 || counts[p] > counts[best]) best = p;
    }
    ctx.fillStyle = best < 0 ? free : colour(best, used < Math.min(perCell, extent - start));
    ctx.fillRect((c % cols) * px, Math.floor(c / cols) * px, px - 1, px - 1);
  }
  canvas.setAttribute("data-cells", String(cells));
  canvas.setAttribute("data-bytes-per-cell", String(perCell));
  document.getElementById("scale").textContent = cells + " cells of " + perCell +
    (perCell === 1 ? " byte" : " bytes") + ", " + cols + " per row; white cells are free.";
  var legend = document.getElementById("legend");
  function legendItem(fill, label) {
    var li = document.createElement("li"), sw = document.createElement("span");
    li.className = "legend-item";
    sw.className = "swatch";
    sw.style.background = fill;
    li.appendChild(sw);
    li.appendChild(document.createTextNode(label));
    legend.appendChild(li);
  }
  function byteCount(n) { return n + (n === 1 ? " byte" : " bytes"); }
  var usedTotal = 0;
  pages.forEach(function (page, i) {
    usedTotal += pageBytes[i];
    legendItem(colour(i, false), page.name + " (" + byteCount(pageBytes[i]) +
      (page.passwordEnabled ? ", password" : "") + ")");
  });
  legendItem(free, "free (" + byteCount(extent - usedTotal) + ")");
  function prefix(tag) {
    if ((tag >= 9 && tag <= 12) || tag === 30) return "VW";
    if ((tag >= 19 && tag <= 23) || tag === 31) return "VD";
    return "VB";
  }
  function describe(c) {
    var start = c * perCell, end = Math.min(start + perCell, extent) - 1;
    var lines = [perCell === 1 ? "VB" + start : "VB" + start + "..VB" + end], seen = {};
    for (var a = start; a <= end; a++) {
      if (owner[a] < 0) { if (!seen.free) { seen.free = 1; lines.push("free"); } continue; }
      if (seen[owner[a]]) continue;
      seen[owner[a]] = 1;
      var v = values[owner[a]];
      lines.push(prefix(v[4]) + v[0] + "  " + v[5] + "\n  page " + pages[v[2]].name + ", line " + v[3]);
    }
    return lines.join("\n");
  }
  function cellAt(ev) {
    var r = canvas.getBoundingClientRect();
    var x = Math.floor((ev.clientX - r.left) * canvas.width / r.width / px);
    var y = Math.floor((ev.clientY - r.top) * canvas.height / r.height / px);
    var c = y * cols + x;
    return x >= 0 && x < cols && c >= 0 && c < cells ? c : -1;
  }
  var tip = document.getElementById("tip"), detail = document.getElementById("detail");
  canvas.addEventListener("mousemove", function (ev) {
    var c = cellAt(ev);
    if (c < 0) { tip.style.display = "none"; return; }
    tip.textContent = describe(c);
    tip.style.left = (ev.clientX + 14) + "px";
    tip.style.top = (ev.clientY + 14) + "px";
    tip.style.display = "block";
  });
  canvas.addEventListener("mouseleave", function () { tip.style.display = "none"; });
  canvas.addEventListener("click", function (ev) {
    var c = cellAt(ev);
    if (c >= 0) detail.textContent = describe(c);
  });
  // "map.html#VB24" opens with the cell of VB24 marked and described.
  var wanted = /^#VB(\d+)$/.exec(window.location.hash);
  if (wanted && Number(wanted[1]) < extent) {
    var cell = Math.floor(Number(wanted[1]) / perCell);
    ctx.strokeStyle = "#000";
    ctx.lineWidth = 2;
    ctx.strokeRect((cell % cols) * px, Math.floor(cell / cols) * px, px - 1, px - 1);
    detail.textContent = describe(cell);
  }
  document.body.setAttribute("data-drawn", "yes");
})();
</script>
</body>
</html>
)HTML";

QString htmlEscaped(const QString &text)
{
    // Qt's toHtmlEscaped replaces <, >, & and the double quote, so a path such as a<b>.prj shows
    // as text: a&lt;b&gt;.prj.
    return text.toHtmlEscaped();
}

// The embedded data: values as compact arrays
// [address, width, page, line, tag, text] to keep large maps small.
QByteArray embeddedData(const MemoryMap &map)
{
    JsonWriter json;
    json.beginObject(JsonWriter::Compact);
    // The script groups bytes by this extent: with 40000 bytes it doubles the bytes per cell from
    // 1 to 4 to get 10000 cells, at most 16384; more than 1024 cells gives 128 per row, 79 rows,
    // and cells of max(4, min(16, 768/128)) = 6 pixels.
    json.field("extent", map.extent());
    json.key("pages");
    json.beginArray(JsonWriter::Compact);
    // A page's position in this array is its index: the third item of each value refers to it, and
    // the script derives the page's hue from it as index times 137.508 modulo 360.
    for (const MapPage &page : map.pages) {
        json.beginObject();
        json.field("name", page.name);
        // passwordEnabled adds ", password" to the page's legend entry.
        json.field("passwordEnabled", page.passwordEnabled);
        json.endObject();
    }
    json.endArray();
    json.key("values");
    json.beginArray(JsonWriter::Compact);
    // Order matters: the script reads v[0] as the first byte, v[1] as the byte count it marks as
    // owned, v[2] as the page index, v[3] as the line shown, v[4] as the tag that picks the VB, VW
    // or VD prefix and v[5] as the text. A later value that overlaps an earlier one takes over its
    // bytes.
    for (const MapValue &value : map.values) {
        json.beginArray();
        // The script also opens with a byte's cell marked and described when the URL names it, as
        // map.html#VB24, provided that byte is below the extent.
        json.value(value.address);
        json.value(value.width);
        json.value(value.page);
        json.value(value.line);
        json.value(value.tag);
        json.value(value.text);
        json.endArray();
    }
    json.endArray();
    json.endObject();
    return json.finish();
}

QString summaryText(const MemoryMap &map)
{
    // The free ranges are derived from the used ones, and the summary is counted from both.
    const QVector<MapRange> used = usedRanges(map);
    const QVector<MapRange> free = freeRanges(map, used);
    const MapSummary summary = summarize(map, used, free);
    // Reads as the used bytes over the extent, the share as percentText formats it, then the
    // counts of values and pages.
    QString text = QStringLiteral("%1 of %2 bytes used (%3%), %4 values, %5 pages")
                       .arg(summary.usedBytes)
                       .arg(summary.extent)
                       .arg(percentText(summary.usedBytes, summary.extent))
                       .arg(summary.valueCount)
                       .arg(map.pages.size());
    // hasFree is false when no byte is free, and largestFree is then not read.
    if (summary.hasFree) {
        text +=
            QStringLiteral("; largest free range %1..%2 (%3)")
                .arg(byteAddress(summary.largestFree.start), byteAddress(summary.largestFree.end),
                     byteCountText(summary.largestFree.length()));
    }
    // The note keeps a reader from taking the extent of a map made from a block as the PLC's
    // memory size.
    if (map.fromBlock)
        text += QStringLiteral("; a block records its image, not the PLC's V memory size");
    return text;
}

} // namespace

QByteArray mapHtml(const MemoryMap &map, const QString &path)
{
    // The head is read as UTF-8 and written back as UTF-8, which matches its meta charset line.
    QString head = QString::fromUtf8(htmlHead);
    // replace changes every occurrence, so the title fills both the title element and the heading.
    head.replace(QLatin1String("%TITLE%"), htmlEscaped(path));
    head.replace(QLatin1String("%SUMMARY%"), htmlEscaped(summaryText(map)));
    // The JSON bytes are appended as the writer made them, not passed through htmlEscaped; the
    // drawing script parses them with JSON.parse from the element's text.
    return head.toUtf8() + embeddedData(map) + QByteArray(htmlScript);
}

} // namespace cli
