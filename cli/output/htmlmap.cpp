/*
 * Produces one self-contained HTML page that shows a memory map. The page is made of a head
 * template with the title and summary filled in, the used ranges as table rows, the map as JSON
 * inside a script element, and a script that reads that JSON and draws the pictures in the
 * browser. mapHtml computes the used ranges once and gives them to both the summary and the table.
 * The parts are joined in a fixed order: the head leaves the table body open for the rows, and the
 * table end opens the data script element that the script part closes.
 */
#include "cli/output/htmlmap.h"

#include "cli/output/jsonwriter.h"
#include "cli/output/mapoutput.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

using namespace initdat;

namespace cli {

namespace {

// The page before the table of used ranges: style and the static parts.
// %SHORTTITLE%, %TITLE% and %SUMMARY% are replaced by escaped text.
const char htmlHead[] = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>V memory map: %SHORTTITLE%</title>
<style>
body { font: 14px/1.4 sans-serif; margin: 16px; color: #222; background: #fff; }
h1 { font-size: 18px; margin: 0 0 8px; }
h2 { font-size: 15px; margin: 12px 0 4px; }
h3 { font-size: 14px; font-weight: normal; margin: 10px 0 2px; font-family: monospace; }
#summary { margin: 0 0 4px; font-weight: bold; }
.note { margin: 0 0 8px; color: #555; }
#layout { display: flex; flex-wrap: wrap; gap: 16px; align-items: flex-start; }
#pictures { min-width: 0; max-width: 100%; }
canvas.map { display: block; border: 1px solid #888; image-rendering: pixelated; cursor: crosshair;
  max-width: 100%; }
canvas.map:focus { outline: 3px solid #1a5fb4; outline-offset: 2px; }
#side { min-width: 260px; max-width: 420px; position: sticky; top: 8px; }
#legend { list-style: none; padding: 0; margin: 0 0 12px; }
.legend-item { display: flex; align-items: center; gap: 6px; margin: 2px 0; }
.swatch { display: inline-block; width: 14px; height: 14px; border: 1px solid #666; flex: none; }
#detail { white-space: pre-wrap; font-family: monospace; background: #f6f6f6; border: 1px solid #ccc;
  padding: 6px; min-height: 4em; }
#tip { position: fixed; pointer-events: none; background: #ffffe8; border: 1px solid #999;
  padding: 4px 6px; font-family: monospace; white-space: pre; display: none; z-index: 2; }
table { border-collapse: collapse; font-family: monospace; margin: 8px 0; }
th, td { border: 1px solid #ccc; padding: 2px 8px; text-align: left; }
td.number { text-align: right; }
summary { cursor: pointer; margin: 12px 0 4px; }
</style>
</head>
<body>
<main>
<h1>V memory map: %TITLE%</h1>
<p id="summary">%SUMMARY%</p>
<p id="keys" class="note">Point at a cell to see its bytes; click to keep them beside the picture.
With the keyboard: Tab to a picture, then the arrow keys move the marked cell, Home and End go to
the first and last cell, Page Down and Page Up to the next and previous used bytes.</p>
<div id="layout">
<div id="pictures">
<h2>Whole V memory</h2>
<p id="scale" class="note"></p>
<canvas id="vmap" class="map" width="0" height="0" role="img" tabindex="0"
 aria-label="V memory map, whole V memory" aria-describedby="keys"></canvas>
<h2>Used regions enlarged</h2>
<p id="zoom-note" class="note"></p>
<div id="zoom"></div>
</div>
<div id="side">
<h2>Pages</h2>
<ul id="legend"></ul>
<h2>Cell</h2>
<div id="detail" role="status" aria-live="polite" aria-atomic="true">No cell chosen.</div>
</div>
</div>
<details>
<summary>Used ranges as a table</summary>
<table>
<caption>Used ranges in address order</caption>
<thead><tr><th scope="col">Start</th><th scope="col">End</th><th scope="col">Bytes</th>
<th scope="col">Page</th><th scope="col">Line</th><th scope="col">Values</th></tr></thead>
<tbody>
)HTML";

// Between the table and the embedded map data.
const char htmlTableEnd[] = R"HTML(</tbody>
</table>
</details>
<div id="tip" aria-hidden="true"></div>
</main>
<script type="application/json" id="map-data">)HTML";

// The drawing script. A view draws a run of bytes as a grid of cells of 1,
// 2, 4, ... bytes; a cell takes the colour of the page owning most of its
// bytes, drawn paler when part of it is free. The whole V memory is one view
// of at most 16384 cells; the used regions (used bytes with some context,
// long free runs left out) are drawn again as views of big cells.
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
  var free = "#ffffff";
  var tip = document.getElementById("tip"), detail = document.getElementById("detail");
  function colour(i, light) {
    var hue = (i * 137.508) % 360;
    return "hsl(" + hue.toFixed(1) + "," + (light ? "55%,82%)" : "65%,48%)");
  }
  function byteCount(n) { return n + (n === 1 ? " byte" : " bytes"); }
  function prefix(tag) {
    if ((tag >= 9 && tag <= 12) || tag === 30) return "VW";
    if ((tag >= 19 && tag <= 23) || tag === 31) return "VD";
    return "VB";
  }
  function describe(start, end) {
    var lines = [start === end ? "VB" + start : "VB" + start + "..VB" + end], seen = {};
    for (var a = start; a <= end; a++) {
      if (owner[a] < 0) { if (!seen.free) { seen.free = 1; lines.push("free"); } continue; }
      if (seen[owner[a]]) continue;
      seen[owner[a]] = 1;
      var v = values[owner[a]];
      lines.push(prefix(v[4]) + v[0] + "  " + v[5] + "\n  page " + pages[v[2]].name + ", line " + v[3]);
    }
    return lines.join("\n");
  }
  function usedIn(start, end) {
    for (var a = start; a <= end; a++) if (owner[a] >= 0) return true;
    return false;
  }

  // Bytes first..last drawn in cells of perCell bytes, cols to a row, px
  // pixels to a cell; margin pixels on the left hold row addresses.
  function View(canvas, first, last, perCell, cols, px, margin) {
    this.canvas = canvas; this.first = first; this.last = last; this.perCell = perCell;
    this.cols = cols; this.px = px; this.margin = margin; this.focus = -1;
    this.cells = Math.ceil((last - first + 1) / perCell);
    this.rows = Math.max(Math.ceil(this.cells / cols), 1);
    canvas.width = margin + cols * px;
    canvas.height = this.rows * px;
    this.ctx = canvas.getContext("2d");
  }
  View.prototype.range = function (c) {
    var start = this.first + c * this.perCell;
    return [start, Math.min(start + this.perCell - 1, this.last)];
  };
  View.prototype.paint = function (c) {
    if (c < 0) return;
    var r = this.range(c), counts = {}, used = 0, best = -1, ctx = this.ctx, px = this.px;
    for (var a = r[0]; a <= r[1]; a++) {
      if (owner[a] < 0) continue;
      var p = values[owner[a]][2];
      counts[p] = (counts[p] || 0) + 1;
      used++;
      if (best < 0 || counts[p] > counts[best]) best = p;
    }
    var x = this.margin + (c % this.cols) * px, y = Math.floor(c / this.cols) * px;
    ctx.fillStyle = best < 0 ? free : colour(best, used < r[1] - r[0] + 1);
    ctx.fillRect(x, y, px - 1, px - 1);
    if (c !== this.focus) return;
    ctx.strokeStyle = "#000";
    ctx.lineWidth = 2;
    ctx.strokeRect(x + 1, y + 1, Math.max(px - 3, 1), Math.max(px - 3, 1));
  };
  View.prototype.draw = function () {
    var ctx = this.ctx;
    ctx.fillStyle = "#d8d8d8";
    ctx.fillRect(this.margin, 0, this.canvas.width - this.margin, this.canvas.height);
    for (var c = 0; c < this.cells; c++) this.paint(c);
    if (!this.margin) return;
    ctx.fillStyle = "#222";
    ctx.font = Math.min(12, this.px - 4) + "px monospace";
    ctx.textBaseline = "middle";
    for (var row = 0; row < this.rows; row++)
      ctx.fillText("VB" + this.range(row * this.cols)[0], 2, row * this.px + this.px / 2);
  };
  View.prototype.show = function (c) {
    var old = this.focus;
    this.focus = c;
    this.paint(old);
    this.paint(c);
    var r = this.range(c);
    detail.textContent = describe(r[0], r[1]);
  };
  View.prototype.cellAt = function (ev) {
    var box = this.canvas.getBoundingClientRect();
    var x = Math.floor(((ev.clientX - box.left) * this.canvas.width / box.width - this.margin) / this.px);
    var y = Math.floor((ev.clientY - box.top) * this.canvas.height / box.height / this.px);
    var c = y * this.cols + x;
    return x >= 0 && x < this.cols && c >= 0 && c < this.cells ? c : -1;
  };
  // The first cell from c on (step +1 or -1) whose bytes are used or not.
  View.prototype.seek = function (c, step, used) {
    for (; c >= 0 && c < this.cells; c += step) {
      var r = this.range(c);
      if (usedIn(r[0], r[1]) === used) return c;
    }
    return -1;
  };
  // Page Down: past the used cells at c and the free ones after them.
  // Page Up: back to the first cell of the run of used cells before the
  // one at c.
  View.prototype.runStart = function (c) {
    return this.seek(c, -1, false) + 1;
  };
  View.prototype.jump = function (c, step) {
    if (step > 0) {
      var next = this.seek(this.seek(c, 1, false), 1, true);
      return next < 0 ? c : next;
    }
    var before = this.seek(this.runStart(c) - 1, -1, true);
    return before < 0 ? c : this.runStart(before);
  };
  View.prototype.key = function (ev) {
    var c = this.focus < 0 ? 0 : this.focus, last = this.cells - 1;
    var moves = {
      ArrowLeft: c - 1, ArrowRight: c + 1, ArrowUp: c - this.cols, ArrowDown: c + this.cols,
      Home: 0, End: last, PageDown: this.jump(c, 1), PageUp: this.jump(c, -1)
    };
    if (!(ev.key in moves)) return;
    ev.preventDefault();
    this.show(Math.max(0, Math.min(last, moves[ev.key])));
  };
  View.prototype.listen = function () {
    var view = this, canvas = this.canvas;
    canvas.addEventListener("mousemove", function (ev) {
      var c = view.cellAt(ev);
      if (c < 0) { tip.style.display = "none"; return; }
      var r = view.range(c);
      tip.textContent = describe(r[0], r[1]);
      tip.style.left = (ev.clientX + 14) + "px";
      tip.style.top = (ev.clientY + 14) + "px";
      tip.style.display = "block";
    });
    canvas.addEventListener("mouseleave", function () { tip.style.display = "none"; });
    canvas.addEventListener("click", function (ev) {
      var c = view.cellAt(ev);
      if (c >= 0) view.show(c);
    });
    canvas.addEventListener("keydown", function (ev) { view.key(ev); });
    // Focus from the keyboard starts on the first used cell.
    canvas.addEventListener("focus", function () {
      if (view.focus >= 0) { view.show(view.focus); return; }
      var c = view.seek(0, 1, true);
      view.show(c < 0 ? 0 : c);
    });
  };

  var perCell = 1;
  while (Math.ceil(extent / perCell) > 16384) perCell *= 2;
  var cells = Math.ceil(extent / perCell);
  // Swatch colours go into the style sheet: the page keeps no inline style.
  var legend = document.getElementById("legend"), sheet = document.styleSheets[0];
  function legendItem(fill, label) {
    var li = document.createElement("li"), sw = document.createElement("span");
    var name = "swatch-" + legend.childElementCount;
    sheet.insertRule("." + name + " { background: " + fill + "; }", sheet.cssRules.length);
    li.className = "legend-item";
    sw.className = "swatch " + name;
    li.appendChild(sw);
    li.appendChild(document.createTextNode(label));
    legend.appendChild(li);
  }
  var pageBytes = new Array(pages.length).fill(0), usedTotal = 0;
  for (var a = 0; a < extent; a++) if (owner[a] >= 0) pageBytes[values[owner[a]][2]]++;
  pages.forEach(function (page, i) {
    usedTotal += pageBytes[i];
    legendItem(colour(i, false), page.name + " (" + byteCount(pageBytes[i]) +
      (page.passwordEnabled ? ", password" : "") + ")");
  });
  legendItem(free, "free (" + byteCount(extent - usedTotal) + ")");

  // The used regions: runs of used bytes less than `gap` apart joined (the
  // gap doubled until there are at most 24 regions), each widened by 8 bytes
  // and out to whole rows, in cells small enough for 2048 cells in all.
  var zoomCols = 32, runs = [];
  for (a = 0; a < extent; a++) {
    if (owner[a] < 0) continue;
    if (runs.length && runs[runs.length - 1][1] === a - 1) runs[runs.length - 1][1] = a;
    else runs.push([a, a]);
  }
  function joined(list, gap) {
    var out = [];
    list.forEach(function (r) {
      var prev = out[out.length - 1];
      if (prev && r[0] - prev[1] <= gap) prev[1] = Math.max(prev[1], r[1]);
      else out.push([r[0], r[1]]);
    });
    return out;
  }
  var gap = 64, regions = joined(runs, gap);
  while (regions.length > 24) { gap *= 2; regions = joined(runs, gap); }
  function widened(zoomPerCell) {
    var row = zoomCols * zoomPerCell;
    return joined(regions.map(function (r) {
      return [Math.floor(Math.max(r[0] - 8, 0) / row) * row,
              Math.min((Math.floor((r[1] + 8) / row) + 1) * row, extent) - 1];
    }), 0);
  }
  function cellCount(list, zoomPerCell) {
    return list.reduce(function (n, r) { return n + Math.ceil((r[1] - r[0] + 1) / zoomPerCell); }, 0);
  }
  var zoomPerCell = 1, zoomed = widened(1);
  while (cellCount(zoomed, zoomPerCell) > 2048) { zoomPerCell *= 2; zoomed = widened(zoomPerCell); }
  var covered = zoomed.reduce(function (n, r) { return n + r[1] - r[0] + 1; }, 0);
  // Beside enlarged regions the whole memory is a strip of 256 cells to a
  // row; alone, it is a square of 128.
  var enlarge = runs.length > 0 && !(zoomPerCell >= perCell && covered * 2 > extent);
  var cols = cells <= 1024 ? 32 : enlarge ? 256 : 128;
  var canvas = document.getElementById("vmap");
  var overview = new View(canvas, 0, extent - 1, perCell, cols,
                          Math.max(3, Math.min(16, Math.floor(768 / cols))), 0);
  overview.draw();
  overview.listen();
  canvas.setAttribute("data-cells", String(cells));
  canvas.setAttribute("data-bytes-per-cell", String(perCell));
  document.getElementById("scale").textContent = cells + " cells of " + byteCount(perCell) +
    ", " + cols + " per row; white cells are free.";

  var note = document.getElementById("zoom-note"), zoom = document.getElementById("zoom");
  var zoomViews = [];
  if (!runs.length) {
    note.textContent = "No byte is used.";
  } else if (!enlarge) {
    note.textContent = "The used bytes spread over most of the V memory; the picture above shows them.";
  } else {
    note.textContent = zoomed.length + (zoomed.length === 1 ? " region" : " regions") +
      " around the used bytes, in cells of " + byteCount(zoomPerCell) + ", " + zoomCols +
      " per row; free runs between them are left out.";
    zoomed.forEach(function (r) {
      var used = 0;
      for (var b = r[0]; b <= r[1]; b++) if (owner[b] >= 0) used++;
      var h = document.createElement("h3"), c = document.createElement("canvas");
      var label = "VB" + r[0] + "..VB" + r[1];
      h.textContent = label + ": " + used + " of " + byteCount(r[1] - r[0] + 1) + " used";
      c.className = "map zoom";
      c.setAttribute("role", "img");
      c.setAttribute("tabindex", "0");
      c.setAttribute("aria-label", "V memory map, " + label + " enlarged");
      c.setAttribute("aria-describedby", "keys");
      zoom.appendChild(h);
      zoom.appendChild(c);
      var view = new View(c, r[0], r[1], zoomPerCell, zoomCols, 18, 64);
      view.draw();
      view.listen();
      zoomViews.push(view);
    });
  }
  zoom.setAttribute("data-regions", String(runs.length ? zoom.childElementCount / 2 : 0));

  // "map.html#VB24" opens with the cell of VB24 marked and described.
  var wanted = /^#VB(\d+)$/.exec(window.location.hash);
  if (wanted && Number(wanted[1]) < extent) {
    var byte = Number(wanted[1]);
    zoomViews.forEach(function (v) {
      if (byte >= v.first && byte <= v.last) v.show(Math.floor((byte - v.first) / v.perCell));
    });
    overview.show(Math.floor(byte / perCell));
  }
  document.body.setAttribute("data-drawn", "yes");
})();
</script>
</body>
</html>
)HTML";

// Qt escapes &, <, > and the double quote; every text placed in the HTML outside the JSON passes
// through here.
QString htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The embedded data: values as compact arrays
// [address, width, page, line, tag, text] to keep large maps small. The
// writer escapes "<", ">" and "&", so no text can close the script element.
QByteArray embeddedData(const MemoryMap &map)
{
    JsonWriter json;
    json.beginObject(JsonWriter::Compact);
    // The script makes one owner entry per byte below extent. It marks bytes address through
    // address+width-1 with the value's index, stops at extent, and lets a later value overwrite an
    // earlier one where they overlap.
    json.field("extent", map.extent());
    json.key("pages");
    json.beginArray(JsonWriter::Compact);
    // Pages are written in map order because values refer to them by position and the script
    // colours page i by i. Each page's name and password flag feed the legend.
    for (const MapPage &page : map.pages) {
        json.beginObject();
        json.field("name", page.name);
        json.field("passwordEnabled", page.passwordEnabled);
        json.endObject();
    }
    json.endArray();
    json.key("values");
    json.beginArray(JsonWriter::Compact);
    for (const MapValue &value : map.values) {
        // Position matters here, not keys: the script reads v[0] as the address, v[1] as the
        // width, v[2] as the page, v[3] as the line, v[4] as the tag and v[5] as the text, so this
        // order must match it.
        json.beginArray();
        json.value(value.address);
        json.value(value.width);
        // Every value's page must be a valid index into the pages array above, because the script
        // reads pages[v[2]].name when describing a cell and counts used bytes per page by it.
        json.value(value.page);
        json.value(value.line);
        // The script uses the tag only to choose the address prefix it shows in front of the
        // value's address.
        json.value(value.tag);
        // The text appears in the tooltip and the cell detail after the prefixed address, followed
        // by the page name and line.
        json.value(value.text);
        json.endArray();
    }
    json.endArray();
    json.endObject();
    return json.finish();
}

// The used ranges as table rows, as the text map lists them: the picture's
// content for a reader that cannot see it.
QString rangeRows(const MemoryMap &map, const QVector<MapRange> &used)
{
    // The rows are plain text here; the caller encodes them as UTF-8 and places them between the
    // head and the table end.
    QString rows;
    for (const MapRange &range : used) {
        // A page index outside the page list gives an empty page cell instead of failing.
        const QString page = range.page >= 0 && range.page < map.pages.size()
                                 ? map.pages.at(range.page).name
                                 : QString();
        // One pass over all arguments: a page name holding "%1" stays as it is.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td class=\"number\">%3</td><td>%4</td>"
                               "<td class=\"number\">%5</td><td class=\"number\">%6</td></tr>\n")
                    .arg(byteAddress(range.start), byteAddress(range.end),
                         QString::number(range.length()), htmlEscaped(page),
                         QString::number(range.line), QString::number(range.valueCount));
    }
    return rows;
}

// The file name of the input without its folders, cut to keep the window
// title short (the heading has the whole path).
QString shortTitle(const QString &path)
{
    // A name longer than 56 characters is cut to 55 UTF-16 units plus an ellipsis, so the title is
    // 56 units long; a name of 56 or fewer is kept whole.
    constexpr int maxLength = 56;
    QString name = QFileInfo(path).fileName();
    // A path ending in a folder separator has no file name, so the whole path is used instead.
    if (name.isEmpty())
        name = path;
    if (name.size() <= maxLength)
        return name;
    int cut = maxLength - 1;
    // If the last unit kept would be a high surrogate, one more unit is dropped so that no
    // surrogate pair is split and the title holds no lone half of one.
    if (name.at(cut - 1).isHighSurrogate())
        --cut;
    return name.left(cut) + QChar(0x2026);
}

QString summaryText(const MemoryMap &map, const QVector<MapRange> &used)
{
    // Free ranges are derived from the caller's used ranges, so the summary and the table describe
    // the same split of the memory.
    const QVector<MapRange> free = freeRanges(map, used);
    const MapSummary summary = summarize(map, used, free);
    // Each chained arg fills the lowest-numbered placeholder still left; every filled value is a
    // number or percent text computed from the map.
    QString text = QStringLiteral("%1 of %2 bytes used (%3%), %4 values, %5 pages")
                       .arg(summary.usedBytes)
                       .arg(summary.extent)
                       .arg(percentText(summary.usedBytes, summary.extent))
                       .arg(summary.valueCount)
                       .arg(map.pages.size());
    // The largest free range is mentioned only when the summary reports free space.
    if (summary.hasFree) {
        text +=
            QStringLiteral("; largest free range %1..%2 (%3)")
                .arg(byteAddress(summary.largestFree.start), byteAddress(summary.largestFree.end),
                     byteCountText(summary.largestFree.length()));
    }
    if (map.fromBlock)
        text += QStringLiteral("; a block records its image, not the PLC's V memory size");
    return text;
}

// The template with each %NAME% replaced in one pass, so that a replacement
// holding "%TITLE%" stays as it is.
QString filled(const QString &text, const QHash<QString, QString> &fields)
{
    // Only a name of upper-case ASCII letters between percent signs matches. The expression is
    // static, so it is compiled once for all calls.
    static const QRegularExpression field(QStringLiteral("%([A-Z]+)%"));
    QString out;
    int from = 0;
    QRegularExpressionMatchIterator it = field.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Text between matches is copied unchanged. A name with no entry in fields keeps its whole
        // match; for example, "%FOO%" stays in the page as written.
        out += text.mid(from, match.capturedStart() - from);
        out += fields.value(match.captured(1), match.captured(0));
        // Scanning resumes after the match in the template, never inside the inserted text. For
        // example, a TITLE of "a%SUMMARY%" is inserted as "a%SUMMARY%" exactly.
        from = match.capturedEnd();
    }
    // The tail after the last match is appended, so a template with no placeholders comes back
    // unchanged.
    return out + text.mid(from);
}

} // namespace

// Returns the whole page as UTF-8. In the browser, the script builds a per-byte owner array from
// the data and draws the whole extent with cells of 1, 2, 4 and so on bytes, doubling the cell
// size until at most 16384 cells remain. Each cell takes the colour of the page owning most of its
// used bytes, paler if any of its bytes is free. For example, an extent of 40000 bytes gives 4
// bytes per cell and 10000 cells, shown 128 or 256 to a row.
QByteArray mapHtml(const MemoryMap &map, const QString &path)
{
    // The used ranges are computed once and shared by the summary and the table rows.
    const QVector<MapRange> used = usedRanges(map);
    // The path is escaped for both places: as a file name cut short in the window title, and whole
    // in the heading.
    const QHash<QString, QString> fields = {
        {QStringLiteral("SHORTTITLE"), htmlEscaped(shortTitle(path))},
        {QStringLiteral("TITLE"), htmlEscaped(path)},
        {QStringLiteral("SUMMARY"), htmlEscaped(summaryText(map, used))}};
    // The script then groups the used bytes into regions. Runs of used bytes at most 64 bytes
    // apart are joined, and the gap doubles until 24 or fewer regions remain. Each region is
    // widened by 8 bytes and out to whole rows of 32 cells, then enlarged with the cell size
    // doubled until 2048 cells suffice. The enlarged views are skipped when no byte is used, or
    // when their cells are no finer than the overview's and they cover more than half the extent.
    // A #VB<n> fragment marks byte n in every view that contains it.
    return filled(QString::fromUtf8(htmlHead), fields).toUtf8() + rangeRows(map, used).toUtf8() +
           QByteArray(htmlTableEnd) + embeddedData(map) + QByteArray(htmlScript);
}

} // namespace cli
