#!/usr/bin/env python3
"""Mutants of the scene data: each one takes one thing out of one scene file and plays that scene.

    tools/mutants.py --game BIN [--assets DIR] [--jobs N] [--sample N] [--seed K]
                     [--match TEXT] [--list] [--keep DIR] [--timeout S]

A mutant is one scene file with one of these taken out:
  - an object, with its children (the objects whose "parent" chain leads to it: a child of a
    missing parent would refuse the whole scene, so the children go with it);
  - one component key of an object ("sprite", "button", "collider", ...), nothing else;
  - one entry of an object's "behaviours".

Each mutant is written into a folder of its own (the other scene files, the pictures and the
settings linked from DIR) and played with `BIN --headless --autoplay --scene N --assets ...`
for the scene's length: the game time the unmutated scene takes until another scene loads
(measured first, from the same folder, unmutated) plus a margin. The mutant passes when

  1. the run ends within the time limit (else: a hang), and not by a signal;
  2. stderr holds no sanitizer report, and the game wrote its trace whole (exit 3 when it
     could not: what is there is cut and judges nothing);
  3. it exits 0, or 1 with the autoplay's own stop line (stuck is allowed);
  4. every error line of its trace is a failure-rule line ("NullReferenceException: ...");
  5. every one of them names what was taken out: a removed object ("x" quoted in the part
     before " (in "), the type of a removed behaviour, or the object that lost a component or
     behaviour (a '"x" has no K' line must name a kind that component carries): no collateral
     failures;
  6. no failure line floods: each failing entry into game code writes its line once, so the
     same line comes again only from a new cause: never twice in one frame, and in the next
     frame only when pointer input came in it (a finger moving calls its drag handler every
     frame; an update failing every frame is a flood);
  7. the action that needed it failed: take the unmutated trace's first event in that scene
     that a verb on the removed object made (for a component, a verb needing that component).
     If the mutant's trace, without the events naming the removed objects and the error
     lines, is the unmutated one up to that event, the same code came to that action: the
     mutant must have written a failure line naming the object by that frame. Left out where
     the object (or one removed with it) carries behaviours of its own, since their events
     vanish with them and owe no line (a glow tints its own sprite only while it has one),
     and for behaviour mutants: the trace does not say which behaviour made an event.

  8. --validate named it first: for an object mutant, and for one that took the "sound" or the
     "button" of an object, `BIN --validate --assets` on the mutant's folder has a line on its
     scene file naming each removed object that a failure line of the play names (the scene's
     behaviours declare the objects, sounds and presses they touch, and --validate holds the
     file to them; the game itself still plays the scene, so checks 1-7 still apply).

A mutant whose scene the reader refuses (a button without its collider, a reference to a
removed object) is checked as bad data instead: exit 1 and exactly one error line, which names
the scene file, says "refused" and names what was taken out.

Prints one line per failing mutant (scene, what was removed, why), then the count, how many
passed and failed, the time taken, and how many of those passed were refused as bad data,
played with failure lines, and were held to check 7, and how many check 8 held. Exit 1 when
any failed, 2 when the unmutated scenes do not play cleanly (nothing to compare against).
Python 3 standard library only.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

# What scene data may give an object besides its behaviours (core/components.hpp), and the
# kinds the game names in '"x" has no K' for each: the drawing part comes with the sprite.
COMPONENT_KINDS = {
    "sprite": {"Sprite", "Renderer"},
    "animator": {"SpriteAnimator", "animation clip"},
    "text": {"TextLabel", "Renderer"},
    "button": {"PushButton"},
    "sound": {"SoundSource"},
    "collider": {"BoxCollider2D"},
    "particles": {"ParticleEmitter", "Renderer"},
    "imageView": {"ImageView", "Renderer"},
}
# The trace events a verb writes for the object it was given (core/verbs.cpp, core/world.cpp);
# for a component, the ones whose verb needs it.
VERB_EVENTS = {
    "tint", "tween", "sound", "button", "text", "animate", "particles", "active", "set",
    "parent", "visible", "collider", "sorting", "destroy", "attach", "remove", "image",
}
NEEDS = {
    "sprite": {"tint"},  # and the Renderer's, where nothing else on the object makes one
    "animator": {"animate"},
    "text": {"text"},
    "button": {"button"},
    "sound": {"sound"},
    "collider": {"collider"},
    "particles": {"particles"},
    "imageView": {"image"},
}
RENDERER_EVENTS = {"visible", "sorting"}
# Trace fields that name an object.
NAME_FIELDS = ("name", "object", "parent", "a", "b")

MARGIN_SECONDS = 2.0  # played past the scene's length: a stuck mutant shows it is stuck
BASELINE_SECONDS = 300.0  # longer than any scene takes unmutated
SANITIZER_REPORT = re.compile(
    r"ERROR: (AddressSanitizer|LeakSanitizer|ThreadSanitizer)|WARNING: ThreadSanitizer|"
    r"runtime error:|SUMMARY: UndefinedBehaviorSanitizer")
FAILURE_PREFIX = "NullReferenceException: "
AUTOPLAY_STOP = "assemblyline: autoplay: "
EXIT_TRACE_LOST = 3  # the game could not write its trace whole (and said why on stderr)


@dataclass
class Mutant:
    scene: int
    what: str  # for the report: 'object "x" with its children "y"', '"x" sprite', ...
    obj: str  # the object removed, or the one that lost a part
    key: str = ""  # the component key, or "behaviours"
    behaviour_index: int = -1
    removed: list = field(default_factory=list)  # object names gone with it
    removed_types: list = field(default_factory=list)  # behaviour types gone with it
    own_behaviours: bool = False  # the removed objects carry behaviours

    def label(self):
        return f"scene {self.scene:02d}: {self.what}"


def scene_files(assets):
    folder = os.path.join(assets, "scenes")
    found = {}
    for name in sorted(os.listdir(folder)):
        m = re.fullmatch(r"scene(\d{2,})\.json", name)
        if m:
            found[int(m.group(1))] = os.path.join(folder, name)
    return found


def descendants(objects, name):
    """`name` and every object whose parent chain leads to it, in scene order."""
    gone = {name}
    grew = True
    while grew:
        grew = False
        for o in objects:
            if o.get("parent") in gone and o["name"] not in gone:
                gone.add(o["name"])
                grew = True
    return [o["name"] for o in objects if o["name"] in gone]


def enumerate_mutants(scene, data):
    objects = data["objects"]
    out = []
    for o in objects:
        name = o["name"]
        gone = descendants(objects, name)
        gone_objects = [x for x in objects if x["name"] in gone]
        types = [b["type"] for x in gone_objects for b in x.get("behaviours", [])]
        what = f'object "{name}"'
        if len(gone) > 1:
            what += " with its children " + ", ".join(f'"{c}"' for c in gone[1:])
        out.append(Mutant(scene, what, name, removed=gone, removed_types=types,
                          own_behaviours=bool(types)))
        for key in o:
            if key in COMPONENT_KINDS:
                out.append(Mutant(scene, f'"{name}" {key}', name, key=key))
        for i, b in enumerate(o.get("behaviours", [])):
            out.append(Mutant(scene, f'"{name}" behaviour {b["type"]} (#{i})', name,
                              key="behaviours", behaviour_index=i, removed_types=[b["type"]]))
    return out


def mutate(data, m):
    data = json.loads(json.dumps(data))  # a deep copy, key order kept
    objects = data["objects"]
    if not m.key:
        data["objects"] = [o for o in objects if o["name"] not in m.removed]
        return data
    o = next(x for x in objects if x["name"] == m.obj)
    if m.key == "behaviours":
        del o["behaviours"][m.behaviour_index]
        if not o["behaviours"]:
            del o["behaviours"]
    else:
        del o[m.key]
    return data


def make_assets(root, assets, scene, text):
    """A folder like DIR with scene `scene` replaced by `text` (None: the shipped one)."""
    os.makedirs(os.path.join(root, "scenes"))
    for entry in os.listdir(assets):
        if entry != "scenes":
            os.symlink(os.path.abspath(os.path.join(assets, entry)), os.path.join(root, entry))
    for index, path in scene_files(assets).items():
        target = os.path.join(root, "scenes", os.path.basename(path))
        if index == scene and text is not None:
            with open(target, "w") as f:
                f.write(text)
        else:
            os.symlink(os.path.abspath(path), target)


@dataclass
class Run:
    code: int = 0
    hung: bool = False
    stderr: str = ""
    events: list = field(default_factory=list)
    trace_fault: str = ""
    validate: list = field(default_factory=list)  # the lines of --validate on the same folder
    validate_fault: str = ""  # --validate hung or was ended by a signal


def play(game, root, scene, seed, max_time, timeout, env):
    trace = os.path.join(root, "trace.jsonl")
    command = [game, "--headless", "--autoplay", "--scene", str(scene), "--seed", str(seed),
               "--max-time", f"{max_time:.3f}", "--assets", root, "--trace", trace]
    run = Run()
    # In a session of its own, so that a hung run goes with everything it started.
    with subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                          start_new_session=True) as p:
        try:
            _, stderr = p.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            _, stderr = p.communicate()
            run.hung = True
    run.stderr = stderr.decode(errors="replace")
    if run.hung:
        return run
    run.code = p.returncode
    if os.path.exists(trace):
        with open(trace) as f:
            for n, line in enumerate(f, 1):
                try:
                    run.events.append(json.loads(line))
                except ValueError:
                    run.trace_fault = f"trace line {n} is not JSON"
                    break
    return run


def validate(game, root, timeout, env, run):
    """`game --validate` on the assets folder `root`: its lines into `run`."""
    try:
        done = subprocess.run([game, "--validate", "--assets", root], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=env, timeout=timeout)
    except subprocess.TimeoutExpired:
        run.validate_fault = "--validate did not end within the time limit"
        return
    run.validate = done.stdout.decode(errors="replace").splitlines()
    stderr = done.stderr.decode(errors="replace")
    if done.returncode < 0:
        run.validate_fault = f"--validate ended by signal {-done.returncode}"
    elif SANITIZER_REPORT.search(stderr):
        run.validate_fault = "--validate: sanitizer report"


def names_in(e):
    return {e[k] for k in NAME_FIELDS if isinstance(e.get(k), str)}


def message_of(line):
    """The part of a failure line before its ' (in Type.handler ...)'."""
    at = line.rfind(" (in ")
    return line[:at] if at >= 0 else line


def names_removed(m, line):
    text = message_of(line)
    if m.key and m.key != "behaviours":
        if f'"{m.obj}"' not in text:
            return False
        kind = re.search(r'"' + re.escape(m.obj) + r'" has no (animation clip|\w+)', text)
        return kind is None or kind.group(1) in COMPONENT_KINDS[m.key]
    if any(f'"{n}"' in text for n in m.removed):
        return True
    if m.key == "behaviours" and f'"{m.obj}"' in text:
        return True
    return any(re.search(r"\b" + re.escape(t) + r"\b", text) for t in m.removed_types)


def needed_event(m, data, baseline):
    """The unmutated run's first event a verb on what `m` removes made, or None."""
    if m.key == "behaviours" or m.own_behaviours:
        return None
    obj = next(o for o in data["objects"] if o["name"] == m.obj)
    if obj.get("behaviours"):
        return None
    if not m.key:
        kinds, names = VERB_EVENTS, set(m.removed)
    else:
        kinds = set(NEEDS[m.key])
        others = [k for k in ("sprite", "text", "particles", "imageView")
                  if k != m.key and k in obj]
        if m.key in ("sprite", "text", "particles", "imageView") and not others:
            kinds |= RENDERER_EVENTS
        names = {m.obj}
    awake = {o["name"] for o in data["objects"] if o.get("sound", {}).get("playOnAwake")}
    loads = {e["f"] for e in baseline if e["ev"] == "load" and e["index"] == m.scene}
    for i, e in enumerate(baseline):
        if e["scene"] != m.scene or e["ev"] not in kinds or e.get("name") not in names:
            continue
        if e["ev"] == "sound" and e["name"] in awake and e["f"] in loads:
            continue  # played on awake by the engine as the scene loaded, not by a verb
        return i
    return None


def comparable(events, gone):
    return [e for e in events if e["ev"] != "error" and not (names_in(e) & gone)]


def check_reach(m, data, baseline, run, verdict):
    at = needed_event(m, data, baseline)
    if at is None:
        return None
    target = baseline[at]
    gone = set(m.removed) | {m.obj}
    # The mutant came the same way when its trace, less what names the removed objects,
    # begins with the unmutated one's up to the target event.
    before = comparable(baseline[:at], gone)
    if comparable(run.events, gone)[:len(before)] != before:
        return None  # it went another way first
    verdict.reached = True
    failed = [e for e in run.events if e["ev"] == "error" and e["f"] <= target["f"]
              and names_removed(m, e["text"])]
    if failed:
        return None
    return (f"played as unmutated up to frame {target['f']} (t {target['t']}), where "
            f"{json.dumps({k: target[k] for k in target if k not in ('t', 'f', 'scene')})} "
            "needed it, but no failure line named it")


# The component mutants whose removed part a declaration names: a sound played, a button pressed.
DECLARED_KEYS = ("sound", "button")


def check_validated(m, run, verdict):
    """Check 8: --validate names, on the mutant's scene file, every removed object a failure
    line of its play names."""
    if m.key and m.key not in DECLARED_KEYS:
        return None
    gone = m.removed if not m.key else [m.obj]
    failed = [message_of(e["text"]) for e in run.events if e["ev"] == "error"]
    needed = [n for n in gone if any(f'"{n}"' in text for text in failed)]
    if not needed:
        return None
    file = f"scene{m.scene:02d}.json: "
    missed = [n for n in needed
              if not any(line.startswith(file) and f'"{n}"' in line for line in run.validate)]
    if missed:
        return ("--validate did not name " + ", ".join(f'"{n}"' for n in missed) +
                f" in {file[:-2]}, which the play failed on")
    verdict.validated = True
    return None


def check_floods(events):
    """A failure line written again with no new cause: in the same frame, or in the next frame
    when no pointer input came in it (a finger moving calls its drag handler every frame)."""
    touched = {e["f"] for e in events if e["ev"] == "input"}
    last = {}
    for e in events:
        if e["ev"] != "error":
            continue
        line, frame = e["text"], e["f"]
        if last.get(line) == frame:
            return f"the same failure line twice in frame {frame}: {line}"
        if last.get(line) == frame - 1 and frame not in touched:
            return (f"the same failure line in frames {frame - 1} and {frame}, no input between: "
                    f"{line}")
        last[line] = frame
    return None


@dataclass
class Verdict:
    why: list = field(default_factory=list)  # empty: passed
    refused: bool = False  # the scene reader refused the mutant
    failure_lines: int = 0
    reached: bool = False  # check 7 applied: the mutant came to the action that needed it
    validated: bool = False  # check 8 applied: --validate named what the play failed on


def judge(m, data, baseline, run):
    v = Verdict()
    if run.hung:
        v.why.append("hang: the run did not end within the time limit")
        return v
    report = SANITIZER_REPORT.search(run.stderr)
    if report:
        start = run.stderr.rfind("\n", 0, report.start()) + 1
        v.why.append("sanitizer report: " + run.stderr[start:].splitlines()[0])
        return v
    if run.code < 0:
        v.why.append(f"crash: ended by signal {-run.code}")
        return v
    if run.code == EXIT_TRACE_LOST:
        told = [line for line in run.stderr.splitlines()
                if "the trace could not be written" in line]
        v.why.append("trace lost: " + (told[0] if told else f"exit {EXIT_TRACE_LOST}"))
        return v
    if run.trace_fault:
        v.why.append(run.trace_fault)
        return v
    if run.validate_fault:
        v.why.append(run.validate_fault)
        return v
    errors = [e for e in run.events if e["ev"] == "error"]
    v.failure_lines = len(errors)
    if not any(e["ev"] == "load" and e.get("index") == m.scene for e in run.events):
        v.refused = True
        file = f"scene{m.scene:02d}.json"
        if run.code != 1:
            v.why.append(f"refused scene, but exit {run.code} (expected 1)")
        if len(errors) != 1:
            v.why.append(f"refused scene, but {len(errors)} error lines (expected 1)")
        for e in errors[:1]:
            t = e["text"]
            wanted = [f'"{n}"' for n in (m.removed or [m.obj])]
            if m.key:
                wanted.append(f'"{m.key}"')
            if m.removed_types:  # a handler that only a removed behaviour had
                wanted.append("unknown handler")
            if file not in t or "refused" not in t or not any(w in t for w in wanted):
                v.why.append(f"refusal does not name {file} and what was removed: {t}")
        return v
    if run.code not in (0, 1):
        v.why.append(f"exit {run.code}")
    elif run.code == 1 and AUTOPLAY_STOP not in run.stderr:
        v.why.append("exit 1 without the autoplay's stop line")
    for e in errors:
        if not e["text"].startswith(FAILURE_PREFIX):
            v.why.append(f"not a failure-rule line: {e['text']}")
        elif not names_removed(m, e["text"]):
            v.why.append(f"collateral failure (names nothing removed): {e['text']}")
    for problem in (check_floods(run.events), check_reach(m, data, baseline, run, v),
                    check_validated(m, run, v)):
        if problem:
            v.why.append(problem)
    return v


def select(mutants, sample, seed):
    """A fixed share of the mutants, every scene among them, in their order."""
    if not sample or sample >= len(mutants):
        return mutants
    by_scene = {}
    for i, m in enumerate(mutants):
        by_scene.setdefault(m.scene, []).append(i)
    chosen = []
    for scene, indices in by_scene.items():
        k = max(1, round(sample * len(indices) / len(mutants)))
        chosen += random.Random(seed * 1000 + scene).sample(indices, min(k, len(indices)))
    return [mutants[i] for i in sorted(chosen)]


def environment():
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "dummy")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    return env


def command_line():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(
        description="Mutants of the scene data: each takes one thing out of one scene file and "
        "plays that scene (see the top of this file for the checks).")
    parser.add_argument("--game", required=True, help="the game binary")
    parser.add_argument("--assets", default=os.path.join(here, "..", "assets"),
                        help="the assets folder the mutants are made from (the shipped one)")
    parser.add_argument("--jobs", type=int, default=2, help="runs side by side (2)")
    parser.add_argument("--sample", type=int, default=0,
                        help="play about this many, every scene among them, the same ones each "
                        "time (0: all)")
    parser.add_argument("--seed", type=int, default=3, help="the game's seed (3)")
    parser.add_argument("--timeout", type=float, default=120,
                        help="wall seconds one run may take before it counts as a hang (120)")
    parser.add_argument("--match", default="",
                        help="only the mutants whose description holds this text")
    parser.add_argument("--list", action="store_true", help="print the mutants, play none")
    parser.add_argument("--keep", help="keep each failing mutant's folder under this folder")
    return parser.parse_args()


def measure(args, env, scenes, root):
    """Plays each unmutated scene from `root`: its length (until another scene loads, plus the
    margin) and its trace up to there. Third: what did not play cleanly."""
    def one(index):
        folder = os.path.join(root, f"s{index}")
        make_assets(folder, args.assets, -1, None)
        return index, play(args.game, folder, index, args.seed, BASELINE_SECONDS, args.timeout,
                           env)

    lengths, baselines, broken = {}, {}, []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for index, run in pool.map(one, scenes):
            errors = [e["text"] for e in run.events if e["ev"] == "error"]
            if run.hung or run.code != 0 or errors or SANITIZER_REPORT.search(run.stderr):
                broken.append(f"scene {index:02d}: exit {run.code}{', hung' if run.hung else ''}"
                              f", errors {errors[:3]}, stderr {run.stderr[-300:]!r}")
                continue
            next_load = next((e["t"] for e in run.events
                              if e["ev"] == "load" and e["index"] != index), BASELINE_SECONDS)
            lengths[index] = next_load + MARGIN_SECONDS
            baselines[index] = [e for e in run.events if e["t"] <= lengths[index] + 1e-6]
    return lengths, baselines, broken


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # a listing piped into head ends quietly
    args = command_line()
    started = time.monotonic()
    env = environment()
    scenes = {}
    for index, path in scene_files(args.assets).items():
        with open(path) as f:
            scenes[index] = json.load(f)
    mutants = [m for index, data in scenes.items() for m in enumerate_mutants(index, data)]
    total = len(mutants)
    mutants = [m for m in select(mutants, args.sample, args.seed) if args.match in m.label()]
    if args.list:
        for m in mutants:
            print(m.label())
        return 0

    work = tempfile.mkdtemp(prefix="al-mutants-")
    try:
        lengths, baselines, broken = measure(args, env, scenes, work)
        if broken:
            print("mutants: the unmutated scenes do not play cleanly:", *broken, sep="\n  ")
            return 2

        def one(numbered):
            n, m = numbered
            folder = os.path.join(work, f"m{n}")
            make_assets(folder, args.assets, m.scene,
                        json.dumps(mutate(scenes[m.scene], m), indent=1))
            run = play(args.game, folder, m.scene, args.seed, lengths[m.scene], args.timeout,
                       env)
            if not run.hung:
                validate(args.game, folder, args.timeout, env, run)
            verdict = judge(m, scenes[m.scene], baselines[m.scene], run)
            if verdict.why and args.keep:
                kept = os.path.abspath(os.path.join(args.keep, f"m{n}"))
                shutil.copytree(folder, kept, symlinks=True, dirs_exist_ok=True)
                verdict.why.append(
                    f"kept in {kept}; replay: {args.game} --headless --autoplay --scene {m.scene} "
                    f"--seed {args.seed} --max-time {lengths[m.scene]:.3f} --assets {kept}")
            shutil.rmtree(folder, ignore_errors=True)
            return m, verdict

        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            results = list(pool.map(one, enumerate(mutants)))
        failed = [(m, v) for m, v in results if v.why]
        for m, v in failed:
            print(f"FAIL {m.label()}: " + "; ".join(v.why))
        passed = [v for m, v in results if not v.why]
        of = f" (of {total})" if len(mutants) < total else ""
        print(f"mutants: {len(mutants)} mutants{of} of {len(scenes)} scenes played: "
              f"{len(passed)} passed, {len(failed)} failed, {time.monotonic() - started:.1f} s")
        print(f"mutants: of those passed, {sum(v.refused for v in passed)} refused as bad data; "
              f"{sum(v.failure_lines > 0 for v in passed if not v.refused)} played with failure "
              f"lines, {sum(v.reached for v in passed)} of them checked to fail at the action "
              "that needed what was removed; the rest needed nothing removed, or went another "
              "way first")
        print(f"mutants: in {sum(v.validated for v in passed)} of those passed (an object, or "
              "the sound or button of one, taken out), --validate had named every removed object "
              "the play failed on")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
