// The browser build's size and speed (run by `make bench` once `make web-test` has set up).
//
//   node bench/web/bench_web.mjs --page build/web --bare build/web-bench --modules build/web-test \
//                                [--runs N]
//
// 1. Bytes of a first visit: every file of the page, as stored and gzipped (level 6, as a
//    static server compresses them). Goal: 5 MB or less, gzipped.
// 2. Navigation to the first frame in headless Chromium (performance.now() when the page
//    hears of its first frame: the page's clock starts at navigation), the game's page
//    against the bare page (bench/bare_window.cpp: SDL2 started, one frame drawn, built the
//    same way), each loaded afresh, alternately, N times; medians. Goal: at most 1.5 times
//    the bare page's.
// Prints the figures; exits 0 whatever they are (a benchmark, not a test).
import { readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { gzipSync } from "node:zlib";
import { findChromium, launchChromium, loadPlaywright, serve } from "../../tests/web/browser.mjs";

const options = {
  page: "build/web",
  bare: "build/web-bench",
  modules: "build/web-test",
  runs: "15",
};
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, "");
  if (!(name in options) || process.argv[i + 1] === undefined) {
    console.error("usage: bench_web.mjs [--page DIR] [--bare DIR] [--modules DIR] [--runs N]");
    process.exit(2);
  }
  options[name] = process.argv[i + 1];
}

const kb = (n) => `${(n / 1000).toFixed(0).padStart(6)} kB`;

function sizes(dir) {
  let raw = 0;
  let gz = 0;
  for (const name of readdirSync(dir).sort()) {
    const file = path.join(dir, name);
    if (!statSync(file).isFile()) continue;
    const bytes = readFileSync(file);
    const packed = gzipSync(bytes, { level: 6 }).length;
    raw += bytes.length;
    gz += packed;
    console.log(`  ${name.padEnd(22)} ${kb(bytes.length)}   gzipped ${kb(packed)}`);
  }
  console.log(`  ${"first visit".padEnd(22)} ${kb(raw)}   gzipped ${kb(gz)}`);
  return gz;
}

console.log(`bytes of a first visit, ${options.page}/:`);
const gameBytes = sizes(options.page);
console.log(`  goal: 5000 kB gzipped or less: ${gameBytes <= 5e6 ? "met" : "NOT met"}`);
console.log(`bytes of the bare page, ${options.bare}/:`);
sizes(options.bare);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const playwright = loadPlaywright(options.modules);
const game = await serve(options.page);
const bare = await serve(options.bare);
const browser = await launchChromium(playwright, findChromium());
const times = { game: [], bare: [] };
try {
  const firstFrame = async (url) => {
    const page = await browser.context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.firstFrameMs !== undefined, null, { timeout: 30000 });
    const ms = await page.evaluate(() => window.firstFrameMs);
    await page.close();
    return ms;
  };
  await firstFrame(game.url); // a warm-up of each: the browser's own start is not counted
  await firstFrame(bare.url);
  for (let i = 0; i < Number(options.runs); ++i) {
    times.game.push(await firstFrame(game.url));
    times.bare.push(await firstFrame(bare.url));
  }
} finally {
  await browser.close();
  await game.close();
  await bare.close();
}
const g = median(times.game);
const b = median(times.bare);
const line = (name, xs) => {
  const ms = (x) => x.toFixed(0);
  console.log(`  ${name} ${ms(median(xs)).padStart(5)} ms   (min ${ms(Math.min(...xs))}, ` +
              `max ${ms(Math.max(...xs))})`);
};
console.log(`navigation to the first frame, median of ${times.game.length} ` +
            "(headless Chromium, localhost, a phone's 844x390 at 3 pixels a point):");
line("game page ", times.game);
line("bare page ", times.bare);
const verdict = g / b <= 1.5 ? "met" : "NOT met";
console.log(`  ratio      ${(g / b).toFixed(2)}   goal: 1.5 or less: ${verdict}`);
