// What the browser test and the browser bench share: a static file server for a built page,
// and headless Chromium (the machine's own, driven by playwright-core) dressed as a phone.
import { spawnSync } from "node:child_process";
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";

// playwright-core from the folder tools/web_test_setup.sh installed it in.
export function loadPlaywright(modulesDir) {
  const require = createRequire(path.resolve(modulesDir, "package.json"));
  return require("playwright-core");
}

// Chromium: $CHROMIUM when set, else the first of the usual names on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome", "google-chrome-stable"]) {
    const found = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  throw new Error("no Chromium on PATH (Debian package chromium, or set CHROMIUM)");
}

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".webmanifest": "application/manifest+json",
};

// Serves `dir` as a plain static server does: no headers beyond the content type and
// length, nothing made at the server. Counts the bytes it sent per file. cut(true) stands for
// a network that is gone: every request is dropped unanswered; serveFolder(dir) puts another
// build in its place, as a deployment does.
export async function serve(folder) {
  let dir = path.resolve(folder);
  const sent = new Map();
  let cut = false;
  const server = createServer((req, res) => {
    if (cut) {
      req.socket.destroy();
      return;
    }
    const url = new URL(req.url, "http://localhost");
    let file = path.join(dir, decodeURIComponent(url.pathname));
    if (!file.startsWith(dir)) {
      res.writeHead(403).end();
      return;
    }
    if (existsSync(file) && statSync(file).isDirectory()) file = path.join(file, "index.html");
    if (!existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    const size = statSync(file).size;
    res.writeHead(200, {
      "Content-Type": types[path.extname(file)] || "application/octet-stream",
      "Content-Length": size,
      "Cache-Control": "no-store",
    });
    sent.set(path.basename(file), (sent.get(path.basename(file)) || 0) + size);
    createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    sent,
    serveFolder: (other) => {
      dir = path.resolve(other);
    },
    cut: (on) => {
      cut = on;
      if (on) server.closeAllConnections();
    },
    close: () => {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

// A phone held sideways: about 844x390 CSS pixels at three device pixels each, touch on.
export const phone = {
  viewport: { width: 844, height: 390 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
};

// Headless Chromium from `executable`, on a fresh profile that is removed by close(). The
// flags keep it off the network: this machine's network is closed, and a browser that keeps
// trying is slow to start. The sandbox is turned off only for root, where Chromium will not
// start with it.
export async function launchChromium(playwright, executable) {
  const profile = mkdtempSync(path.join(tmpdir(), "al-chromium-"));
  const isRoot = typeof process.getuid === "function" && process.getuid() === 0;
  const context = await playwright.chromium.launchPersistentContext(profile, {
    executablePath: executable,
    headless: true,
    chromiumSandbox: !isRoot,
    args: [
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      // WebGL on the software rasteriser: without a GPU, Chromium asks for this to be said.
      "--enable-unsafe-swiftshader",
    ],
    ...phone,
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
