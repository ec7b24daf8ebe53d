// The HTML memory map checked with the web's own tools: html-validate and the
// Nu HTML checker on the file as written and on the page as the browser built
// it (after the inline script ran), axe-core in headless Chromium, and the
// keyboard: Tab to a picture, arrow keys, the details region.
//
//   node check-map.mjs INITDAT SOURCE_DIR WORK_DIR
//
// Any finding or failed expectation fails the run (exit 1).
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

// The packages are installed (npm ci) in the working directory, outside the
// source tree.
const require = createRequire(path.join(process.cwd(), "check-map.cjs"));
const { HtmlValidate } = require("html-validate");
const axe = require("axe-core");
const vnuJar = require("vnu-jar");
const puppeteer = require("puppeteer-core");

const [initdat, sourceDir, workDir] = process.argv.slice(2);
if (!initdat || !sourceDir || !workDir) {
  console.error("usage: node check-map.mjs INITDAT SOURCE_DIR WORK_DIR");
  process.exit(2);
}

let passed = 0;
let failed = 0;
function check(ok, what, detail) {
  if (ok) {
    passed++;
    return;
  }
  failed++;
  console.log(`FAIL: ${what}${detail ? `\n${detail}` : ""}`);
}

function run(...args) {
  execFileSync(initdat, args, { stdio: ["ignore", "ignore", "inherit"] });
}

// A project from page files: [name, text] pairs, in page order.
function project(name, pageList) {
  const dir = path.join(workDir, name);
  mkdirSync(dir, { recursive: true });
  const file = path.join(dir, `${name}.idp`);
  run("new", file, "--plc", "GENERIC", "--plc-version", "65536");
  pageList.forEach(([pageName, text], i) => {
    const pageFile = path.join(dir, `page${i}.txt`);
    writeFileSync(pageFile, text);
    run("page", "add", file, pageName, pageFile);
  });
  return file;
}

function map(input, name) {
  const html = path.join(workDir, `${name}.html`);
  run("map", input, "--html", html);
  return html;
}

// Every byte of the V memory used: 64 pages of 1,024 bytes, 16 to a line.
function fullPages() {
  const list = [];
  for (let p = 0; p < 64; p++) {
    const lines = [];
    for (let a = p * 1024; a < (p + 1) * 1024; a += 16)
      lines.push(`VB${a} ${Array.from({ length: 16 }, (_, i) => (a + i) % 256).join(", ")}`);
    list.push([`FULL${p}`, lines.join("\n") + "\n"]);
  }
  return list;
}

// Few bytes far apart, under names and texts that are markup.
const hostilePages = [
  ["</script><script>window.injected=1</script>", "VB10 1, 2\nVB30000 '</script><b>'\n"],
  ['<b>bold</b> & "quoted" \'single\' %1', "VW60000 16#1234\nVD65532 1.5\n"],
];

function maps() {
  rmSync(workDir, { recursive: true, force: true });
  mkdirSync(workDir, { recursive: true });
  const buildDir = path.dirname(path.dirname(initdat));
  const exampleDir = path.join(workDir, "example");
  execFileSync("sh", [path.join(sourceDir, "examples/build-example.sh"), buildDir, exampleDir], {
    stdio: ["ignore", "ignore", "inherit"],
  });
  return {
    example: map(path.join(exampleDir, "example.idp"), "example"),
    exampleBlock: map(path.join(exampleDir, "example.blk"), "example-block"),
    full: map(project("full", fullPages()), "full"),
    hostile: map(project("hostile", hostilePages), "hostile"),
  };
}

const validator = new HtmlValidate({ extends: ["html-validate:recommended"] });

async function htmlValidate(name, text) {
  const report = await validator.validateString(text, name);
  const messages = report.results.flatMap((r) =>
    r.messages.map((m) => `${name}:${m.line}:${m.column}: ${m.ruleId}: ${m.message}`),
  );
  check(messages.length === 0, `html-validate ${name}`, messages.slice(0, 20).join("\n"));
}

// The Nu checker on several files in one Java start; every message counts,
// warnings and notes included.
function vnu(files) {
  const result = spawnSync(
    "java",
    ["-Xss8m", "-jar", vnuJar, "--format", "json", "--also-check-css", ...files],
    { encoding: "utf8", maxBuffer: 64 * 1024 * 1024 },
  );
  let messages;
  try {
    messages = JSON.parse(result.stderr).messages;
  } catch {
    check(false, "vnu ran", `${result.status}\n${result.stderr.slice(0, 2000)}`);
    return;
  }
  for (const file of files) {
    const url = `file:${file}`;
    const own = messages.filter((m) => m.url && m.url.endsWith(file));
    check(
      own.length === 0,
      `vnu ${path.basename(file)}`,
      own.map((m) => `${url}:${m.lastLine}: ${m.type} ${m.subType || ""}: ${m.message}`).join("\n"),
    );
  }
  check(result.status === 0, "vnu exit code", String(result.status));
}

async function open(browser, file, hash = "") {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 1000 });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(`file://${file}${hash}`);
  await page.waitForSelector("body[data-drawn=yes]", { timeout: 60000 });
  check(errors.length === 0, `${path.basename(file)}: no script error`, errors.join("\n"));
  return page;
}

async function axeCheck(page, name) {
  await page.addScriptTag({ content: axe.source });
  const result = await page.evaluate(async () => {
    const r = await window.axe.run(document);
    return r.violations.map(
      (v) => `${v.id} (${v.impact}): ${v.help}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`,
    );
  });
  check(result.length === 0, `axe ${name}`, result.join("\n"));
}

const detail = (page) => page.$eval("#detail", (e) => e.textContent);
const active = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);

// Tab from the top of the page until `predicate` holds for the focused element.
async function tabTo(page, predicate, what) {
  for (let i = 0; i < 20; i++) {
    await page.keyboard.press("Tab");
    if (await page.evaluate(predicate)) return true;
  }
  check(false, `Tab reaches ${what}`);
  return false;
}

async function press(page, key, expected, what) {
  await page.keyboard.press(key);
  const text = await detail(page);
  check(text.startsWith(expected), `${what}: ${key}`, `details: ${JSON.stringify(text)}`);
}

// The example: VB0..VB3 DATA1 line 6 (4 bytes a cell in the overview).
async function keyboardExample(page) {
  if (!(await tabTo(page, () => document.activeElement.id === "vmap", "the overview"))) return;
  check((await detail(page)).startsWith("VB0..VB3\nVB0  "), "focus starts on the first used cell",
        await detail(page));
  await press(page, "ArrowRight", "VB4..VB7\nVB4  \"Line$N1\"\n  page DATA1, line 10", "overview");
  await press(page, "ArrowDown", "VB1028..VB1031\nfree", "overview: 256 cells to a row");
  await press(page, "ArrowUp", "VB4..VB7\n", "overview");
  await press(page, "ArrowLeft", "VB0..VB3\n", "overview");
  await press(page, "ArrowLeft", "VB0..VB3\n", "overview stays at its first cell");
  await press(page, "End", "VB65532..VB65535\nfree", "overview");
  await press(page, "PageUp", "VB100..VB103\nVD100  3.141590\n  page DATA2, line 4",
              "overview: back to the last used run");
  await press(page, "PageUp", "VB0..VB3\n", "overview: back to the first used run");
  await press(page, "PageDown", "VB100..VB103\n", "overview: past VB0..VB39 and the free cells");
  await press(page, "PageDown", "VB100..VB103\n", "overview: no used run after VB143");
  await press(page, "Home", "VB0..VB3\n", "overview");
  // The enlarged region: one byte a cell, 32 to a row.
  await page.keyboard.press("Tab");
  check((await active(page)) !== "vmap" &&
        (await page.evaluate(() => document.activeElement.classList.contains("zoom"))),
        "Tab goes on to the enlarged region");
  await press(page, "ArrowRight", "VB1\nVB1  16#7F\n  page DATA1, line 6", "region");
  await press(page, "ArrowDown", "VB33\nVW32  'AB'\n  page DATA1, line 15", "region");
  const live = await page.$eval("#detail", (e) => e.getAttribute("aria-live"));
  check(live === "polite", "the details region is live", live);
}

// The page as the browser built it, before axe adds its own script.
async function renderedDom(page) {
  return `<!DOCTYPE html>\n${await page.evaluate(() => document.documentElement.outerHTML)}\n`;
}

async function main() {
  const files = maps();
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: [
      "--headless=new",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
  const rendered = [];
  try {
    for (const [name, file] of Object.entries(files)) {
      await htmlValidate(`${name}.html`, readFileSync(file, "utf8"));
      const page = await open(browser, file);
      const dom = await renderedDom(page);
      await axeCheck(page, name);
      await htmlValidate(`${name}.rendered.html`, dom);
      const domFile = path.join(workDir, `${name}.rendered.html`);
      writeFileSync(domFile, dom);
      rendered.push(file, domFile);
      if (name === "hostile") {
        check((await page.evaluate(() => window.injected)) === undefined, "page names stay text");
        const legend = await page.$eval("#legend", (e) => e.textContent);
        check(legend.includes("</script><script>window.injected=1</script> (14 bytes)") &&
              legend.includes('<b>bold</b> & "quoted" \'single\' %1 (6 bytes)'),
              "hostile page names shown as written", legend);
        const cells = await page.$eval("tbody", (e) => e.textContent);
        check(cells.includes('<b>bold</b> & "quoted" \'single\' %1'), "table keeps the name", cells);
        const regions = await page.$eval("#zoom", (e) => e.getAttribute("data-regions"));
        check(regions === "4", "four regions enlarged: VB10, VB30000, VB60000, VB65532", regions);
      }
      if (name === "full") {
        const note = await page.$eval("#zoom-note", (e) => e.textContent);
        check(note.includes("spread over most"), "a full memory is not enlarged again", note);
      }
      await page.close();
    }
    const page = await open(browser, files.example);
    await keyboardExample(page);
    await page.close();
  } finally {
    await browser.close();
  }
  vnu(rendered);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
