// The browser test: the page of build/web/ in headless Chromium held as a phone.
//
//   node tests/web/web_test.mjs --page build/web --game build/release/assemblyline \
//                               --out build/web-test
//
// 1. The title: the loading bar grows on a slowed line; the page run to a set moment
//    (?max-time) and its canvas compared with the native headless screenshot of the same
//    moment, within a tolerance.
// 2. Play: with the trace on the console (?trace), the rate button tapped and the gate's right
//    answer given (the store page opens
//    from the tap), Play tapped with real touch events where the game draws it (the first tap
//    also starts the sound), scene 1 loads, and the station's button clicked with the mouse.
//    Each press arrives once: a touch is not doubled by the mouse events browsers make of it.
//    A hidden page holds its frames and its sound.
// 3. On a phone: the page installs its service worker; held upright it shows the rotate
//    picture over a paused game (no game time passes) and turned back it plays on from there;
//    the sound button's setting is kept; then, with the network cut and the browser's own
//    cache out of the way, the page is loaded again from the service worker alone, starts
//    muted as it was left, and plays the title and the first station. The loading overlay
//    takes no pinch, selection or long press, and no page of ours puts an error or a warning
//    on the console.
// 4. The whole line played by the test's own touch events, the page's clock run faster: the
//    page's autoplay only asks for each press and drag (where, and how long), and the test
//    makes it by touch on the canvas; each full-screen ad closed by a tap on its X, the game
//    still under it (no game time, no game event between its pause and resume); once, at the
//    first station, held upright (a tap does nothing) and turned back, where the station's
//    control is pressed by touch and plays on.
// 5. A new build on the server: the page plays the old one while the new one is fetched in
//    the background, and the next start, again without a network, is the new build.
// Screenshots go to --out. Exit status 0 when all holds, 1 otherwise (each fault is named).
import { spawnSync } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { findChromium, launchChromium, loadPlaywright, serve } from "./browser.mjs";

const options = { page: "build/web", game: "build/release/assemblyline", out: "build/web-test" };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, "");
  if (!(name in options) || process.argv[i + 1] === undefined) {
    console.error("usage: web_test.mjs [--page DIR] [--game FILE] [--out DIR]");
    process.exit(2);
  }
  options[name] = process.argv[i + 1];
}
mkdirSync(options.out, { recursive: true });

const faults = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) faults.push(what);
  return ok;
}

// The line's run: the page's clock this many times as fast, at most this long, held upright
// once when a button of this station comes on.
const lineSpeed = 4;
const lineBudgetMs = 300000;
const uprightAt = 1;
// More asks for one thing in a row than the line ever needs (the circuit game's press is asked
// for ten times, the drill up to five).
const askedAgainAtMost = 15;
// The title at this game time, in both builds: the buttons are in, nothing moves fast.
const titleAt = 4.5;
const seed = 3;
// Design screen and world units (platform/screen_map.hpp).
const designW = 1920;
const designH = 1080;
const pixelsPerUnit = designH / 10;

// A design-screen point (px, origin top left) on the canvas, in CSS pixels of the page,
// through the letterbox.
function designToPage(box, [dx, dy]) {
  const scale = Math.min(box.width / designW, box.height / designH);
  const left = box.x + (box.width - designW * scale) / 2;
  const top = box.y + (box.height - designH * scale) / 2;
  return { x: left + dx * scale, y: top + dy * scale };
}

// A world point on the canvas, in CSS pixels of the page.
function worldToPage(box, [wx, wy]) {
  return designToPage(box, [wx * pixelsPerUnit + designW / 2, designH / 2 - wy * pixelsPerUnit]);
}

// Collects the page's console: trace events (JSON lines) and the rest.
function listen(page) {
  const seen = { events: [], other: [], errors: [] };
  page.on("console", (message) => {
    const text = message.text();
    if (text.startsWith('{"t":')) {
      try {
        seen.events.push(JSON.parse(text));
        return;
      } catch {
        // not a trace line after all
      }
    }
    seen.other.push(`${message.type()}: ${text}`);
  });
  page.on("pageerror", (e) => seen.errors.push(e.message));
  return seen;
}

// Waits until an event matching `match` is in the trace; returns it (or null after `ms`).
async function waitForEvent(page, seen, match, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const found = seen.events.find(match);
    if (found) return found;
    if (Date.now() > end) return null;
    await page.waitForTimeout(25);
  }
}

// Where the game last saw `name` (its watch samples), on the page.
async function placeOf(page, seen, name) {
  const box = await page.locator("#canvas").boundingBox();
  const sample = seen.events.findLast((e) => e.ev === "watch" && e.name === name);
  return sample ? worldToPage(box, sample.pos) : null;
}

// Compares two PNG files in the browser's own decoder: the native screenshot (the whole
// design screen) against the letterboxed picture inside the page's canvas, both scaled to
// 480x270. Returns the mean difference per channel (0..255) and the share of pixels that
// differ by more than 64 in some channel.
async function comparePictures(page, nativePng, webPng) {
  const toUrl = (file) => "data:image/png;base64," + readFileSync(file).toString("base64");
  return page.evaluate(
    async ({ native, web, designW, designH }) => {
      const load = (src) =>
        new Promise((resolve, reject) => {
          const img = new Image();
          img.onload = () => resolve(img);
          img.onerror = reject;
          img.src = src;
        });
      const [a, b] = await Promise.all([load(native), load(web)]);
      const w = 480;
      const h = 270;
      const pixels = (img, sx, sy, sw, sh) => {
        const c = document.createElement("canvas");
        c.width = w;
        c.height = h;
        const g = c.getContext("2d");
        g.imageSmoothingQuality = "high";
        g.drawImage(img, sx, sy, sw, sh, 0, 0, w, h);
        return g.getImageData(0, 0, w, h).data;
      };
      const scale = Math.min(b.width / designW, b.height / designH);
      const bw = designW * scale;
      const bh = designH * scale;
      const pa = pixels(a, 0, 0, a.width, a.height);
      const pb = pixels(b, (b.width - bw) / 2, (b.height - bh) / 2, bw, bh);
      let sum = 0;
      let far = 0;
      for (let i = 0; i < pa.length; i += 4) {
        let worst = 0;
        for (let k = 0; k < 3; ++k) {
          const d = Math.abs(pa[i + k] - pb[i + k]);
          sum += d;
          worst = Math.max(worst, d);
        }
        if (worst > 64) ++far;
      }
      return { meanDiff: sum / ((pa.length / 4) * 3), farShare: far / (pa.length / 4) };
    },
    { native: toUrl(nativePng), web: toUrl(webPng), designW, designH },
  );
}

// Browsers on phones start sound only from a gesture; headless Chromium starts it at once.
// This makes the page's sound start suspended, as a phone's would, so that the test sees
// the first tap start it.
function suspendSoundUntilGesture() {
  const Real = window.AudioContext || window.webkitAudioContext;
  if (!Real) return;
  class PhoneAudioContext extends Real {
    constructor(...args) {
      super(...args);
      this.suspend();
    }
  }
  window.AudioContext = PhoneAudioContext;
  window.webkitAudioContext = PhoneAudioContext;
}

// Records what the page asks of the screen (window.screenAsks): the full screen and the
// orientation lock, each passed on to the browser as asked.
function recordScreenAsks() {
  window.screenAsks = [];
  const fullscreen = Element.prototype.requestFullscreen;
  Element.prototype.requestFullscreen = function (...args) {
    window.screenAsks.push("fullscreen");
    return fullscreen.apply(this, args);
  };
  const orientation = screen.orientation;
  if (orientation && orientation.lock) {
    const lock = orientation.lock.bind(orientation);
    orientation.lock = (kind) => {
      window.screenAsks.push(`lock ${kind}`);
      return lock(kind);
    };
  }
}

// Records every width the loading bar takes, in percent (window.barWidths).
function recordLoadingBar() {
  window.barWidths = [];
  new MutationObserver(() => {
    const bar = document.querySelector("#bar > div");
    const width = bar ? parseFloat(bar.style.width) : NaN;
    if (!Number.isNaN(width) && width !== window.barWidths.at(-1)) window.barWidths.push(width);
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ["style"] });
}

// Page time runs `speed` times as fast as the real one (the game's clock reads it; the game
// still cuts a frame's step to 0.1 s, so a slow frame rate caps the gain).
function runClockFaster(speed) {
  const now = performance.now.bind(performance);
  const start = now();
  performance.now = () => start + (now() - start) * speed;
}

// The ads' close button: 1.5 units square in the top right corner, 0.2 units in
// (ads/networks/sim_screen.cpp).
const closeButtonCentre = [designW / pixelsPerUnit / 2 - 0.95, designH / pixelsPerUnit / 2 - 0.95];
// What may happen while a full-screen ad is up: the touches it takes and the networks' own
// events; nothing of the game.
const adsOwn = (e) =>
  (e.ev === "input" && /^(full-screen ad|ad close button)$/.test(e.object)) ||
  (e.ev === "ad" && e.event !== undefined);

// A finger on the page's canvas: taps, and drags moved over time, as Chromium's touch
// events (the page's own touch path, as on a phone). Counts the fingers put down.
function fingerOn(page, cdp) {
  const point = ({ x, y }) => ({ x, y, id: 0, radiusX: 4, radiusY: 4, force: 1 });
  const touch = (type, at) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: at ? [point(at)] : [] });
  const finger = {
    downs: 0,
    async tap(at) {
      ++finger.downs;
      await page.touchscreen.tap(at.x, at.y);
    },
    // From `from` to `to` in `ms` of real time, a move every frame or so.
    async drag(from, to, ms) {
      ++finger.downs;
      await touch("touchStart", from);
      const start = Date.now();
      for (;;) {
        const f = Math.min(1, (Date.now() - start) / ms);
        await touch("touchMove", { x: from.x + (to.x - from.x) * f,
                                   y: from.y + (to.y - from.y) * f });
        if (f >= 1) break;
        await page.waitForTimeout(16);
      }
      await touch("touchEnd", null);
    },
  };
  return finger;
}

// The whole line, every touch the test's own: the page's autoplay only asks for each press
// and drag (trace `ask`, design-screen px) and waits for it, and the test makes it where it
// asks, by touch; each full-screen ad is closed by a tap on its X.
async function playTheLine(browser, server) {
  const page = await browser.context.newPage();
  await page.addInitScript(runClockFaster, lineSpeed);
  const seen = listen(page);
  const started = Date.now();
  await page.goto(`${server.url}?trace&seed=${seed}&autoplay&autoplay-asks&loops=1`);
  await page.waitForFunction(() => window.firstFrameMs !== undefined, null, { timeout: 30000 });
  const finger = fingerOn(page, await browser.context.newCDPSession(page));
  // The canvas's place, asked again only where the window changes shape.
  const placeCanvas = () => page.locator("#canvas").boundingBox();
  let box = await placeCanvas();
  const ads = [];  // the index of each ad's pause in the trace
  const asks = [];  // the index of each ask in the trace
  let upright = null;
  let playsOn = null;
  let next = 0;
  let stuck = null;
  let waiting = null;  // the ask whose touch has not been seen in the game yet, and until when
  let adUp = null;  // the ad whose X was tapped and that has not closed yet, and until when
  const deadline = Date.now() + lineBudgetMs;
  // The page says so on the console as its run ends (asking the page would wait for a frame).
  const over = () => seen.other.some((l) => /the run ended with exit code/.test(l));
  // Whether the touch the game asked for came: the next pointer down after the ask.
  const answered = (at) =>
    seen.events.findIndex((e, i) => i > at && e.ev === "input" && e.op === "down");
  // Whether the game went on after the ad whose pause is at `at`.
  const resumed = (at) =>
    seen.events.findIndex((e, i) => i > at && e.ev === "resume" && e.cause === "ad") >= 0;
  const touchAsked = async (ask) => {
    const from = designToPage(box, [ask.x, ask.y]);
    if (ask.op === "press") return finger.tap(from);
    const to = designToPage(box, [ask.to_x, ask.to_y]);
    return finger.drag(from, to, (1000 * ask.seconds) / lineSpeed);
  };
  while (!stuck && !over() && Date.now() < deadline) {
    for (; next < seen.events.length && !stuck; ++next) {
      const e = seen.events[next];
      if (e.ev === "pause" && e.cause === "ad") {
        ads.push(next);
        await finger.tap(worldToPage(box, closeButtonCentre));
        adUp = { at: next, until: Date.now() + 5000 };
      } else if (e.ev === "ask") {
        // The same thing asked for again and again: the touches reach the game but do nothing
        // there (a drag whose moves are lost goes back each time).
        const last = asks.slice(-askedAgainAtMost).map((at) => seen.events[at]);
        if (last.length === askedAgainAtMost &&
            last.every((a) => a.name === e.name && a.scene === e.scene)) {
          stuck = `${e.op} ${e.name} was asked for ${askedAgainAtMost + 1} times in a row at ` +
                  `scene ${e.scene}: the touches do not play it`;
          break;
        }
        asks.push(next);
        if (!upright && e.scene === uprightAt) {
          // Upright, the station cannot be played: a touch there does nothing; turned back,
          // the control asked for is pressed by touch and the station plays on.
          upright = await holdUpright(page, seen, [e.x, e.y]);
          box = await placeCanvas();
          const mark = seen.events.length;
          await touchAsked(e);
          playsOn = await waitForEvent(
            page, seen, (p) => seen.events.indexOf(p) >= mark && p.ev === "press", 5000);
          playsOn = playsOn && { press: playsOn, asked: e.name };
        } else {
          await touchAsked(e);
        }
        waiting = { at: next, until: Date.now() + 5000 };
      }
    }
    if (adUp && resumed(adUp.at)) adUp = null;
    if (adUp && Date.now() > adUp.until)
      stuck = `the full-screen ad at ${seen.events[adUp.at].t} s stayed after the tap on its X`;
    if (waiting && answered(waiting.at) >= 0) waiting = null;
    if (waiting && Date.now() > waiting.until) {
      const ask = seen.events[waiting.at];
      stuck = `the touch asked for (${ask.op} ${ask.name} at ${ask.t} s) never reached the game`;
    }
    await page.waitForTimeout(10);
  }
  const code = await page.evaluate(() => window.gameExitCode);
  const loop = seen.other.find((l) => /autoplay: loop 1/.test(l)) ?? "no loop line";
  console.log(`     the line took ${((Date.now() - started) / 1000).toFixed(0)} s (${loop}, ` +
              `${asks.length} touches asked for)`);
  check(!stuck, `each touch the game asked for reached it and each ad closed ${stuck ?? ""}`);
  check(code === 0 && / 0 errors/.test(loop), `the line was played through by touch (exit code ` +
                                                `${code}, ${loop})`);
  const scenes = new Set(seen.events.filter((e) => e.ev === "load").map((e) => e.index));
  check(scenes.size === 16, `every scene loaded (${[...scenes].sort((a, b) => a - b).join(" ")})`);

  // Every finger that came down in the game is one the test put down, on what was asked for.
  const downs = seen.events.filter((e) => e.ev === "input" && e.op === "down");
  const missed = asks
    .map((at) => [seen.events[at], seen.events[answered(at)]])
    .filter(([ask, down]) => down?.object !== ask.name)
    .map(([ask, down]) => `${ask.op} ${ask.name} at ${ask.t} s came down on ${down?.object}`);
  check(asks.length > 50 && missed.length === 0,
        `each of the ${asks.length} touches landed on what was asked for ${missed.join("; ")}`);
  check(downs.length === finger.downs,
        `every finger down in the game is the test's (${downs.length} in the trace, ` +
          `${finger.downs} touches made)`);
  const presses = seen.events.filter((e) => e.ev === "press").length;
  const fitted = seen.events.filter((e) => e.ev === "remove" && e.behaviour === "Drag").length;
  check(presses > 30 && fitted > 15, `the touches pressed ${presses} buttons and fitted ` +
                                      `${fitted} dragged parts`);

  check(ads.length >= 2, `full-screen ads came up during the line (${ads.length})`);
  const faults = [];
  for (const at of ads) {
    const pause = seen.events[at];
    const end = seen.events.findIndex((e, i) => i > at && e.ev === "resume" && e.cause === "ad");
    if (end < 0) {
      faults.push(`the ad at ${pause.t} s never let the game go on`);
      continue;
    }
    const between = seen.events.slice(at + 1, end);
    const closed = between.some((e) => e.ev === "input" && e.object === "ad close button");
    const game = between.filter((e) => !adsOwn(e)).map((e) => `${e.ev} ${e.name ?? ""}`);
    const moved = [...between, seen.events[end]].filter((e) => e.t !== pause.t).length;
    if (!closed) faults.push(`the ad at ${pause.t} s closed without its X`);
    if (game.length > 0) faults.push(`under the ad at ${pause.t} s: ${game.join(", ")}`);
    if (moved > 0) faults.push(`under the ad at ${pause.t} s the game clock ran (${moved} events)`);
  }
  check(faults.length === 0,
        `each full-screen ad closed by a tap on its X, the game still under it ${faults.join("; ")}`);
  check(upright !== null, `the phone was held upright at scene ${uprightAt}`);
  check(playsOn !== null && playsOn.press.name === playsOn.asked,
        `turned back, the station's next control was pressed by touch and played on ` +
          `(${playsOn?.press.name} pressed, ${playsOn?.asked} asked for)`);
  const failures = seen.events.filter((e) => e.ev === "error").map((e) => e.text);
  check(failures.length === 0, `no error lines in the line's trace ${failures.join("; ")}`);
  check(seen.errors.length === 0, `no page errors during the line ${seen.errors.join("; ")}`);
  await page.close();
}

// Held upright in the middle of a station: the rotate picture shows, nothing of the game
// happens and its clock stands still, also for a tap where the control at design point
// `control` would be; turned back, it goes on from there.
async function holdUpright(page, seen, control) {
  const mark = seen.events.length;
  await page.setViewportSize({ width: 390, height: 844 });
  const pausedAt = await waitForEvent(
    page, seen, (e) => seen.events.indexOf(e) >= mark && e.ev === "pause", 5000);
  const shows = await page.evaluate(() => getComputedStyle(document.getElementById("rotate")).display);
  await page.waitForTimeout(200);
  const there = designToPage(await page.locator("#canvas").boundingBox(), control);
  await page.touchscreen.tap(there.x, there.y);
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(options.out, "line-portrait-web.png") });
  const still = seen.events.length;
  await page.setViewportSize({ width: 844, height: 390 });
  const resumed = await waitForEvent(
    page, seen, (e) => seen.events.indexOf(e) >= still && e.ev === "resume", 5000);
  const from = pausedAt ? seen.events.indexOf(pausedAt) : mark;
  const until = resumed ? seen.events.indexOf(resumed) : seen.events.length;
  const during = seen.events.slice(from + 1, until).map((e) => `${e.ev} ${e.name ?? ""}`);
  check(pausedAt?.cause === "portrait" && shows === "flex",
        `upright at a station, the game pauses (${pausedAt?.cause}) under the rotate picture ` +
          `(${shows})`);
  check(during.length === 0 && resumed?.cause === "portrait" && resumed.t === pausedAt.t,
        `turned back, the station goes on where it stopped (paused at ${pausedAt?.t} s, ` +
          `resumed at ${resumed?.t} s, ${during.length} events between ${during.join(", ")})`);
  return pausedAt;
}

const nativeTitle = path.join(options.out, "title-native.png");
const webTitle = path.join(options.out, "title-web.png");
const station = path.join(options.out, "station-web.png");

const native = spawnSync(
  options.game,
  ["--headless", "--seed", String(seed), "--screenshot", nativeTitle, "--at", String(titleAt)],
  { encoding: "utf8" },
);
check(native.status === 0, `the native build drew the title at ${titleAt} s (${nativeTitle})`);

const playwright = loadPlaywright(options.out);
const server = await serve(options.page);
const browser = await launchChromium(playwright, findChromium());
const report = { firstFrameMs: {}, sentBytes: {} };
try {
  // The store page stays inside the test: the machine's network is closed.
  await browser.context.route(/^https?:\/\/(?!127\.0\.0\.1)/, (route) =>
    route.fulfill({ contentType: "text/html", body: "<title>store</title>store page" }),
  );

  // --- 1. The loading bar on a slower line, then the title at a set moment, against the
  // native picture.
  {
    const page = await browser.context.newPage();
    const seen = listen(page);
    const cdp = await browser.context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", {
      offline: false,
      latency: 20,
      downloadThroughput: 8e6,  // bytes per second: the data file takes most of a second
      uploadThroughput: 1e6,
    });
    await page.addInitScript(recordLoadingBar);
    await page.goto(`${server.url}?seed=${seed}&max-time=${titleAt}`);
    await page.waitForFunction(() => window.gameExitCode !== undefined, null, { timeout: 30000 });
    const widths = await page.evaluate(() => window.barWidths);
    check(
      widths.some((w) => w > 0 && w < 100) && widths.at(-1) === 100,
      `the loading bar grows while the data file loads (${widths.map(Math.round).join(" ")})`,
    );
    const exitCode = await page.evaluate(() => window.gameExitCode);
    check(exitCode === 0, `the page's run ended at --max-time (exit code ${exitCode})`);
    await page
      .waitForFunction(() => window.restMountedMs !== undefined, null, { timeout: 15000 })
      .catch(() => {});
    const [first, rest] = await page.evaluate(() => [window.firstFrameMs, window.restMountedMs]);
    check(
      first > 0 && rest > first,
      `the first frame did not wait for the rest of the data (first frame ${first.toFixed(0)} ` +
        `ms, the rest mounted ${rest === undefined ? "never" : rest.toFixed(0) + " ms"})`,
    );
    await page.locator("#canvas").screenshot({ path: webTitle });
    if (native.status === 0) {
      const diff = await comparePictures(page, nativeTitle, webTitle);
      report.titleDiff = diff;
      // Measured: 1.8 and 0.4% (the renderers filter and rasterise a little differently); the
      // title 1.5 s off measures 2.4 and 1.1%, a blank or wrong scene far more.
      check(
        diff.meanDiff < 2.5 && diff.farShare < 0.008,
        `the page's title matches the native one (mean difference ${diff.meanDiff.toFixed(2)} ` +
          `of 255, ${(100 * diff.farShare).toFixed(2)}% of pixels far off)`,
      );
    }
    check(seen.errors.length === 0, `no page errors on the title ${seen.errors.join("; ")}`);
    await page.close();
  }

  // --- 2. Play through the pointer path: touch, then the mouse.
  {
    const page = await browser.context.newPage();
    await page.addInitScript(suspendSoundUntilGesture);
    await page.addInitScript(recordScreenAsks);
    const seen = listen(page);
    const started = Date.now();
    await page.goto(
      `${server.url}?trace&seed=${seed}` +
        "&watch=playButton,rateButton,buttonOn,gateAnswer1,gateAnswer2,gateAnswer3,gateAnswer4",
    );
    await page.waitForFunction(() => window.firstFrameMs !== undefined, null, { timeout: 30000 });
    report.firstFrameMs.game = await page.evaluate(() => window.firstFrameMs);
    console.log(`     first frame ${report.firstFrameMs.game.toFixed(0)} ms after navigation ` +
                `(${Date.now() - started} ms by the test's clock)`);
    const bar = await page.locator("#loading").evaluate((e) => getComputedStyle(e).display);
    check(bar === "none", `the loading bar is gone once the first frame is there (${bar})`);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight };
    });
    check(
      canvas.cssW === 844 && canvas.cssH === 390 && canvas.w === 844 * 3 && canvas.h === 390 * 3,
      `the canvas fills the window at the screen's pixels (${canvas.w}x${canvas.h} for ` +
        `${canvas.cssW}x${canvas.cssH})`,
    );
    const sound = () => page.evaluate(() => Module.SDL2?.audioContext?.state);
    const trace = (match, ms) => waitForEvent(page, seen, match, ms);
    const is = (ev, name) => (e) => e.ev === ev && e.name === name;
    check((await sound()) === "suspended", "the sound waits for a gesture before the first tap");

    const buttonsOn = await trace((e) => is("button", "rateButton")(e) && e.on);
    check(buttonsOn !== null, "the title's buttons come on");

    // The store page, from a tap on the rate button and the grown-ups' right answer.
    const ratePlace = await placeOf(page, seen, "rateButton");
    await page.touchscreen.tap(ratePlace.x, ratePlace.y);
    const gate = await trace((e) => e.ev === "gate" && e.op === "shown");
    check(gate !== null, "a tap on the rate button shows the grown-ups' gate");
    await page.waitForTimeout(200);  // the answers' places are sampled once the gate is up
    const answerPlace = gate && (await placeOf(page, seen, gate.button));
    const popup = browser.context.waitForEvent("page", { timeout: 5000 }).catch(() => null);
    if (answerPlace) await page.touchscreen.tap(answerPlace.x, answerPlace.y);
    const store = await popup;
    if (store) await store.waitForURL(/^https?:/, { timeout: 5000 }).catch(() => {});
    const asked = await trace((e) => e.ev === "open_url");
    check(asked !== null, "the right answer asks for the store page");
    const address = store && store.url();
    check(/^https:\/\//.test(address), `the store page opened from the tap (${address})`);
    if (store) await store.close();
    await page.bringToFront();
    await page.waitForTimeout(300);
    check((await sound()) === "running", "the first tap started the sound");
    // Headless Chromium may grant the full screen and refuses the lock: the game plays on.
    const asks = await page.evaluate(() => window.screenAsks);
    check(asks.join(", ") === "fullscreen, lock landscape",
          `the first tap asked for the full screen and a landscape lock, once ` +
            `(${asks.join(", ")})`);

    // Play, by touch, where the game draws it.
    const playPlace = await placeOf(page, seen, "playButton");
    const before = seen.events.length;
    await page.touchscreen.tap(playPlace.x, playPlace.y);
    const press = await trace(is("press", "playButton"));
    check(press?.handler === "playFunction", "the tap pressed Play (playFunction)");
    const loaded = await trace((e) => e.ev === "load" && e.index === 1);
    check(loaded !== null, "scene 1 loaded");
    const downs = seen.events.slice(before).filter((e) => e.ev === "input" && e.op === "down");
    check(
      downs.length === 1 && downs[0].object === "playButton",
      `one tap is one press (${downs.length} pointer down${downs.length === 1 ? "" : "s"})`,
    );

    // The station's button, with the mouse, once it glows.
    const on = await trace((e) => is("button", "buttonOn")(e) && e.on, 20000);
    check(on !== null, "the station's button comes on");
    if (on) {
      await page.waitForTimeout(200);
      const place = await placeOf(page, seen, "buttonOn");
      const mark = seen.events.length;
      await page.mouse.click(place.x, place.y);
      const pressed = await trace(is("press", "buttonOn"));
      check(pressed?.handler === "onFunction", "a click pressed the station's button (onFunction)");
      const after = (match) => (e) => seen.events.indexOf(e) >= mark && match(e);
      const reacted = await trace(after((e) => is("sound", "btnPressSound")(e) && e.op === "play"));
      check(reacted !== null, "the station answered the press (btnPressSound)");
      await page.waitForTimeout(1500);
      await page.screenshot({ path: station });
    }
    // Hidden (as when the phone's user switches away): the sound pauses and the game holds
    // its frames; shown again, both go on. Headless pages are never hidden, so the page is
    // told it is, as the browser would tell it.
    const setHidden = (hidden) =>
      page.evaluate((on) => {
        const state = { hidden: on, visibilityState: on ? "hidden" : "visible" };
        for (const [name, value] of Object.entries(state))
          Object.defineProperty(document, name, { configurable: true, get: () => value });
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
    const framesIn = async (ms) => {
      const from = seen.events.length;
      await page.waitForTimeout(ms);
      return seen.events.slice(from).filter((e) => e.ev === "watch").length;
    };
    await setHidden(true);
    await page.waitForTimeout(200);
    const hiddenFrames = await framesIn(500);
    check(hiddenFrames === 0 && (await sound()) === "suspended",
          `a hidden page holds its frames (${hiddenFrames} drawn) and its sound`);
    await setHidden(false);
    await page.waitForTimeout(200);
    const shownFrames = await framesIn(500);
    check(shownFrames > 5 && (await sound()) === "running",
          `shown again, the frames (${shownFrames}) and the sound go on`);

    const failures = seen.events.filter((e) => e.ev === "error");
    const lines = failures.map((e) => e.text).join("; ");
    check(failures.length === 0, `no error lines in the trace ${lines}`);
    // The platform log's own error lines (a sound that cannot be played, a picture that
    // cannot be drawn) reach the console too.
    const logged = seen.other.filter((l) => /^\w+: error: /.test(l));
    check(logged.length === 0, `no error lines in the log ${logged.join("; ")}`);
    check(seen.errors.length === 0, `no page errors ${seen.errors.join("; ")}`);
    await page.close();
  }
  report.sentBytes = Object.fromEntries(server.sent);

  // --- 3. Upright and turned back, the sound setting, and offline.
  {
    const page = await browser.context.newPage();
    const seen = listen(page);
    const noisy = [];
    // Chromium's own notice that SDL's sound output (a ScriptProcessorNode: SDL 2 has no
    // other in the browser) is deprecated is the browser's, not ours; every other one counts.
    const browsersOwn = /^The ScriptProcessorNode is deprecated\./;
    page.on("console", (m) => {
      if ((m.type() === "error" || m.type() === "warning") && !browsersOwn.test(m.text()))
        noisy.push(`${m.type()}: ${m.text()}`);
    });
    const trace = (match, ms) => waitForEvent(page, seen, match, ms);
    const is = (ev, name) => (e) => e.ev === ev && e.name === name;
    const watched = "playButton,soundButton,buttonOn,rateButton";
    const address = `${server.url}?trace&seed=${seed}&watch=${watched}`;
    await page.goto(address);
    await page.waitForFunction(() => window.firstFrameMs !== undefined, null, { timeout: 30000 });

    // The loading overlay is held as the canvas is: no pinch, selection or long-press menu.
    const overlay = await page.evaluate(() => {
      const style = getComputedStyle(document.getElementById("loading"));
      const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
      document.getElementById("loading").dispatchEvent(menu);
      return { touch: style.touchAction, select: style.userSelect, menu: menu.defaultPrevented };
    });
    check(
      overlay.touch === "none" && overlay.select === "none" && overlay.menu,
      `the loading overlay takes no pinch, selection or long press (touch-action ` +
        `${overlay.touch}, user-select ${overlay.select}, menu held ${overlay.menu})`,
    );

    // The manifest as a browser reads it for the home screen, and each icon at its size.
    const app = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const manifest = await (await fetch(link.href)).json();
      const size = (src) =>
        new Promise((resolve) => {
          const img = new Image();
          img.onload = () => resolve(`${img.naturalWidth}x${img.naturalHeight}`);
          img.onerror = () => resolve("none");
          img.src = new URL(src, link.href).href;
        });
      const icons = [];
      for (const icon of manifest.icons)
        icons.push({ want: icon.sizes, got: await size(icon.src), purpose: icon.purpose });
      const touch = document.querySelector('link[rel="apple-touch-icon"]');
      icons.push({ want: "180x180", got: await size(touch.href), purpose: "apple-touch-icon" });
      return { manifest, icons };
    });
    const { manifest } = app;
    check(
      manifest.display === "fullscreen" && manifest.orientation === "landscape" &&
        manifest.name && manifest.short_name && manifest.theme_color && manifest.background_color,
      `the manifest: ${manifest.name} (${manifest.short_name}), ${manifest.display}, ` +
        `${manifest.orientation}, ${manifest.theme_color} on ${manifest.background_color}`,
    );
    const sizes = app.icons.map((i) => `${i.purpose} ${i.got}`).join(", ");
    check(
      app.icons.every((i) => i.got === i.want) &&
        ["192x192", "512x512"].every((want) =>
          ["any", "maskable"].every((purpose) =>
            app.icons.some((i) => i.purpose === purpose && i.got === want)),
        ),
      `the icons are there at their sizes, plain and maskable (${sizes})`,
    );

    const worker = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      return registration.active ? registration.active.state : "none";
    });
    check(worker === "activated", `the service worker kept the page's files (${worker})`);

    // Upright: the picture shows, the game pauses and its time stands still.
    await trace((e) => is("button", "rateButton")(e) && e.on);
    await page.setViewportSize({ width: 390, height: 844 });
    const paused = await trace((e) => e.ev === "pause" && e.cause === "portrait", 5000);
    check(paused !== null, "held upright, the game pauses (cause portrait)");
    await page.waitForTimeout(300);
    const rotate = await page.evaluate(() => {
      const picture = document.querySelector("#rotate img");
      const style = getComputedStyle(document.getElementById("rotate"));
      return { display: style.display, loaded: picture.complete && picture.naturalWidth > 0 };
    });
    check(rotate.display === "flex" && rotate.loaded,
          `the rotate picture shows over the game (${JSON.stringify(rotate)})`);
    await page.screenshot({ path: path.join(options.out, "portrait-web.png") });
    const mark = seen.events.length;
    await page.waitForTimeout(1000);
    const during = seen.events.slice(mark).filter((e) => e.ev === "watch").length;
    check(during === 0, `no game time passes while upright (${during} frames ran)`);

    // Turned back: the picture goes and the game goes on from where it stopped.
    await page.setViewportSize({ width: 844, height: 390 });
    const resumed = await trace((e) => e.ev === "resume" && e.cause === "portrait", 5000);
    check(resumed !== null && paused !== null && resumed.t === paused.t,
          `turned back, the game goes on where it stopped (paused at ${paused?.t} s, ` +
            `resumed at ${resumed?.t} s)`);
    await page.waitForTimeout(300);
    const gone = await page.evaluate(
      () => getComputedStyle(document.getElementById("rotate")).display);
    check(gone === "none", `turned back, the rotate picture is gone (${gone})`);

    // The sound off, by touch: kept for the next start.
    await page.waitForTimeout(200);
    const soundPlace = await placeOf(page, seen, "soundButton");
    await page.touchscreen.tap(soundPlace.x, soundPlace.y);
    const muted = await trace((e) => e.ev === "mute" && e.on === true);
    check(muted !== null, "a tap on the sound button turns the sound off");

    // No network, and no HTTP cache: only the service worker can answer.
    const cdp = await browser.context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    server.cut(true);
    await browser.context.setOffline(true);
    seen.events.length = 0;
    await page.reload();
    const offline = await page
      .waitForFunction(() => window.firstFrameMs !== undefined, null, { timeout: 30000 })
      .then(() => true, () => false);
    check(offline, "with the network cut, the page starts from the service worker");
    const startsMuted = await trace((e) => e.ev === "mute", 5000);
    check(startsMuted?.on === true, "the sound setting survived the reload (the run starts muted)");
    const playOn = await trace((e) => is("button", "playButton")(e) && e.on, 15000);
    if (check(playOn !== null, "offline, the title's buttons come on")) {
      await page.waitForTimeout(200);
      const playPlace = await placeOf(page, seen, "playButton");
      await page.touchscreen.tap(playPlace.x, playPlace.y);
      check((await trace((e) => e.ev === "load" && e.index === 1)) !== null,
            "offline, Play loads the first station");
      const on = await trace((e) => is("button", "buttonOn")(e) && e.on, 20000);
      if (check(on !== null, "offline, the station's button comes on")) {
        await page.waitForTimeout(200);
        const place = await placeOf(page, seen, "buttonOn");
        await page.touchscreen.tap(place.x, place.y);
        const answered = await trace(is("press", "buttonOn"));
        check(answered !== null, "offline, the station answers a tap");
      }
    }
    await page.screenshot({ path: path.join(options.out, "offline-web.png") });
    check(noisy.length === 0, `no errors or warnings on the console ${noisy.join("; ")}`);
    check(seen.errors.length === 0, `no page errors offline ${seen.errors.join("; ")}`);
    await browser.context.setOffline(false);
    server.cut(false);
    await page.close();
  }

  // --- 4. The whole line by touch, with the clock run faster: every press and drag asked
  // for is made by the test's touch; every full-screen ad is closed by a tap on its X and held
  // the game still while it was up; once, at a station, the phone is held upright and turned
  // back.
  await playTheLine(browser, server);

  // --- 5. A new build: fetched in the background while the old one plays, used from the
  // next start. It is the same build with a mark in its page and its worker's list written
  // afresh by the build's own script.
  {
    const next = mkdtempSync(path.join(tmpdir(), "al-next-build-"));
    try {
      cpSync(options.page, next, { recursive: true });
      const index = path.join(next, "index.html");
      const mark = '<script>window.buildMark = "next";</script>\n</body>';
      writeFileSync(index, readFileSync(index, "utf8").replace("</body>", mark));
      const listed = readFileSync(path.join(next, "sw.js"), "utf8").matchAll(/"url": "([^"]+)"/g);
      const files = [...listed].map((m) => m[1]).filter((url) => url !== "./");
      const web = fileURLToPath(new URL("../../platform/web/", import.meta.url));
      const written = spawnSync("cmake", [
        `-DPAGE=${next}`, `-DTEMPLATE=${path.join(web, "service_worker.js")}`,
        `-DFILES=${files.join(";")}`, "-P", path.join(web, "write_service_worker.cmake"),
      ], { encoding: "utf8" });
      check(written.status === 0, `the next build's worker was written ${written.stderr}`);
      server.serveFolder(next);

      const page = await browser.context.newPage();
      await page.goto(`${server.url}?seed=${seed}`);
      await page.waitForFunction(() => window.firstFrameMs !== undefined, null, { timeout: 30000 });
      const waiting = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update().catch(() => {});
        for (let i = 0; i < 400 && !registration.waiting; ++i)
          await new Promise((resolve) => setTimeout(resolve, 50));
        return registration.waiting ? registration.waiting.state : "none";
      });
      const playing = await page.evaluate(() => window.buildMark);
      check(waiting === "installed" && playing === undefined,
            `the next build is kept in the background (${waiting}) while the old one plays ` +
              `(${playing ?? "the old page"})`);
      await page.close();
      // With the last page of the old build gone, the new worker takes over (a moment later,
      // as when the home-screen app is closed and opened again).
      const nextWorker = readFileSync(path.join(next, "sw.js"), "utf8");
      const nextCache = /const CACHE = "([^"]+)"/.exec(nextWorker)[1];
      const stateOf = async (cache) => {
        for (const worker of browser.context.serviceWorkers()) {
          const seen = await worker
            .evaluate(() => `${CACHE} ${self.serviceWorker ? self.serviceWorker.state : "?"}`)
            .catch(() => "");
          if (seen.startsWith(`${cache} `)) return seen.slice(cache.length + 1);
        }
        return "none";
      };
      let state = "none";
      for (let i = 0; i < 200 && state !== "activated"; ++i) {
        state = await stateOf(nextCache);
        if (state !== "activated") await new Promise((resolve) => setTimeout(resolve, 50));
      }
      check(state === "activated",
            `with the old page closed, the new build's worker takes over (${state})`);

      server.cut(true);
      await browser.context.setOffline(true);
      const again = await browser.context.newPage();
      await again.goto(`${server.url}?seed=${seed}`).catch(() => {});
      const started = await again
        .waitForFunction(() => window.firstFrameMs !== undefined, null, { timeout: 30000 })
        .then(() => true, () => false);
      const build = await again.evaluate(() => window.buildMark).catch(() => undefined);
      check(started && build === "next",
            `the next start, without a network, is the new build (${build ?? "the old page"})`);
      await again.close();
      await browser.context.setOffline(false);
      server.cut(false);
    } finally {
      rmSync(next, { recursive: true, force: true });
    }
  }
} finally {
  await browser.close();
  await server.close();
}

writeFileSync(path.join(options.out, "web-test.json"), JSON.stringify(report, null, 2) + "\n");
console.log(`web-test: screenshots in ${options.out}/ (${path.basename(webTitle)}, ` +
            `${path.basename(nativeTitle)}, ${path.basename(station)})`);
if (faults.length > 0) {
  console.error(`web-test: ${faults.length} fault${faults.length === 1 ? "" : "s"}`);
  process.exit(1);
}
console.log("web-test: all good");
