// The browser build's size and speed (run by `make bench` once `make web-test` has set up).
//
//   node bench/web/bench_web.mjs --page build/web --bare build/web-bench --modules build/web-test \
//                                [--runs N]
//
// 1. Bytes of a first visit: every file of the page, as stored and gzipped (level 6, as a
//    static server compresses them). Goal: 1.6 MB or less, gzipped.
// 2. Navigation to the first frame in headless Chromium (performance.now() when the page
//    hears of its first frame: the page's clock starts at navigation; and when the browser
//    shows it, at the start of its next rendering step, after the code has handed back
//    control: work done in the same task after the frame holds it back), the game's page
//    against the bare page (bench/web/bare_page.cpp: SDL2 started and the title's background
//    picture drawn with SDL_image at the canvas's size, built the same way), alternately, N
//    times each, each load in a browser of its own on a fresh profile (nothing cached, nothing
//    compiled before); medians. Goal: at most 1.2 times the bare page's.
// Prints the figures; exits 0 whatever they are (a benchmark, not a test).
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { gzipSync } from "node:zlib";
import { findChromium, launchChromium, loadPlaywright, serve } from "../../tests/web/browser.mjs";

const options = {
  page: "build/web",
  bare: "build/web-bench",
  modules: "build/web-test",
  runs: "9",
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
console.log(`  goal: 1600 kB gzipped or less: ${gameBytes <= 1.6e6 ? "met" : "NOT met"}`);
// Each data file's files, from its loader's list: a file packed twice would be sent twice.
const packed = new Map();
for (const name of readdirSync(options.page).filter((n) => n.endsWith(".js"))) {
  const loader = readFileSync(path.join(options.page, name), "utf8");
  for (const m of loader.matchAll(/"filename":\s*"([^"]+)"/g))
    packed.set(m[1], [...(packed.get(m[1]) || []), name]);
}
const twice = [...packed].filter(([, loaders]) => loaders.length > 1).map(([file]) => file);
console.log(`  ${packed.size} files in the data, ` +
            (twice.length ? `packed twice: ${twice.join(", ")}` : "none packed twice"));
console.log(`bytes of the bare page, ${options.bare}/:`);
sizes(options.bare);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const playwright = loadPlaywright(options.modules);
const game = await serve(options.page);
const bare = await serve(options.bare);
const chromium = findChromium();
const times = { game: [], bare: [], rest: [], gameShown: [], bareShown: [] };
const hasRest = existsSync(path.join(options.page, "assemblyline-rest.data"));
// One load in a browser started for it, on a profile of its own.
const firstFrame = async (url) => {
  const browser = await launchChromium(playwright, chromium);
  try {
    const page = browser.context.pages()[0] ?? (await browser.context.newPage());
    await page.goto(url);
    await page.waitForFunction(() => window.firstShownMs !== undefined, null, { timeout: 30000 });
    const ms = await page.evaluate(() => [window.firstFrameMs, window.firstShownMs]);
    if (url === game.url && hasRest) {
      // The rest of the game's data is there some time later (not counted above).
      await page.waitForFunction(() => window.restMountedMs !== undefined, null, { timeout: 30000 });
      times.rest.push(await page.evaluate(() => window.restMountedMs));
    }
    return ms;
  } finally {
    await browser.close();
  }
};
try {
  for (let i = 0; i < Number(options.runs); ++i) {
    const [gameHeard, gameShown] = await firstFrame(game.url);
    const [bareHeard, bareShown] = await firstFrame(bare.url);
    times.game.push(gameHeard);
    times.bare.push(bareHeard);
    times.gameShown.push(gameShown);
    times.bareShown.push(bareShown);
  }
} finally {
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
const verdict = g / b <= 1.2 ? "met" : "NOT met";
console.log(`  ratio      ${(g / b).toFixed(2)}   goal: 1.2 or less: ${verdict}`);
console.log("  shown by the browser (its next rendering step):");
line("game page ", times.gameShown);
line("bare page ", times.bareShown);
const gs = median(times.gameShown);
const bs = median(times.bareShown);
console.log(`  ratio      ${(gs / bs).toFixed(2)}   goal: 1.2 or less: ${gs / bs <= 1.2 ? "met" : "NOT met"}`);
if (hasRest) line("rest there", times.rest);  // the rest of the game's data mounted
