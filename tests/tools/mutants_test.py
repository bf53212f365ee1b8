"""The judging of tools/mutants.py on small made-up runs: each fault it exists to catch makes a
mutant fail, and what the failure rule allows passes. Run by CTest (mutants_judging)."""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # nothing left in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import mutants  # noqa: E402  (tools/mutants.py, found through the path above)

SCENE = 3
DATA = {"objects": [
    {"name": "GameController", "behaviours": [{"type": "script2"}]},
    {"name": "hand", "sprite": {"image": "hand"}},
    {"name": "onLever", "sprite": {"image": "lever"}, "collider": {},
     "button": {"handler": "onLeverFunction"}},
    {"name": "ding", "sound": {"clip": "ding"}},
]}
HAND = mutants.Mutant(SCENE, 'object "hand"', "hand", removed=["hand"])
LEVER_SPRITE = mutants.Mutant(SCENE, '"onLever" sprite', "onLever", key="sprite")
DING_SOUND = mutants.Mutant(SCENE, '"ding" sound', "ding", key="sound")
NO_DING = 'NullReferenceException: "ding" has no SoundSource (in script2.foreplay)'


def ev(frame, kind, **fields):
    return {"t": round(frame / 60, 6), "f": frame, "scene": SCENE, "ev": kind, **fields}


def error(frame, text):
    return ev(frame, "error", text=text)


MISSING_HAND = 'NullReferenceException: no active object named "hand" (in script2.foreplay at ' \
    'scenes/lever_press.cpp:20)'
# The unmutated scene: the controller shows the hand at frame 10, the child presses at 40.
BASELINE = [ev(0, "load", index=SCENE), ev(0, "button", name="onLever", on=False),
            ev(10, "tint", name="hand", rgba=[1, 1, 1, 1]),
            ev(10, "button", name="onLever", on=True),
            ev(40, "input", op="down", x=1, y=1, object="onLever"),
            ev(41, "tint", name="onLever", rgba=[1, 1, 1, 0])]
# The hand mutant as the failure rule has it: the routine stops at the hand, at frame 10.
STUCK = BASELINE[:2] + [error(10, MISSING_HAND)]


# What --validate says of the hand mutant: the controller declares the hand it touches.
VALIDATE_HAND = ['scene03.json: /objects: no object named "hand" (script2 touches it)',
                 "checked 16 scenes, 1 fault"]


def run(events, code=0, stderr="", hung=False, validate=None):
    return mutants.Run(code=code, hung=hung, stderr=stderr, events=events,
                       validate=VALIDATE_HAND if validate is None else validate)


class Judging(unittest.TestCase):
    def test_table(self):
        refusal = ('scene03.json: /objects/2/button/target: no object named "hand" in this '
                   'scene; scene 3 refused')
        cases = [
            # (what, mutant, run, the start of the one reason, or "" for a pass)
            ("the failure rule's line where the hand was needed", HAND, run(STUCK), ""),
            ("stuck, ended by the autoplay", HAND,
             run(STUCK, code=1, stderr="assemblyline: autoplay: nothing to press for 90 s\n"), ""),
            ("exit 1 without the autoplay's word", HAND, run(STUCK, code=1),
             "exit 1 without"),
            ("a crash", HAND, run(STUCK, code=-11), "crash"),
            ("a hang", HAND, run([], hung=True), "hang"),
            ("a trace the game could not write whole", HAND,
             run(STUCK, code=3, stderr="assemblyline: t.jsonl: the trace could not be written "
                 "whole (No space left on device); it ends there\n"), "trace lost"),
            ("a sanitizer report", HAND,
             run(STUCK, stderr="==1==ERROR: AddressSanitizer: heap-use-after-free\n"),
             "sanitizer report"),
            ("another kind of error", HAND,
             run(STUCK + [error(12, "exception: bad_alloc (in script2.start)")]),
             "not a failure-rule line"),
            ("a failure on an object that is still there", HAND,
             run(STUCK + [error(12, 'NullReferenceException: no active object named "onLever" '
                                    '(in script2.foreplay)')]),
             "collateral"),
            ("the wrong kind for the component taken", LEVER_SPRITE,
             run(BASELINE[:1] + [error(0, 'NullReferenceException: "onLever" has no PushButton '
                                          '(in script2.start)')]),
             "collateral"),
            ("a line twice in one frame", HAND, run(STUCK + [error(10, MISSING_HAND)]),
             "the same failure line twice"),
            ("a line in the next frame with nothing new", HAND,
             run(STUCK + [error(11, MISSING_HAND)]), "the same failure line in frames"),
            ("a line in the next frame as the finger moves", HAND,
             run(STUCK + [ev(11, "input", op="move", x=2, y=2, object=""),
                          error(11, MISSING_HAND)]), ""),
            ("the action that needed the hand went on without a line", HAND,
             run([e for e in BASELINE if e.get("name") != "hand"]), "played as unmutated"),
            ("another way before the hand was needed", HAND,
             run(BASELINE[:1] + [ev(5, "button", name="onLever", on=True)]), ""),
            ("--validate silent on the hand the play failed on", HAND,
             run(STUCK, validate=["checked 16 scenes, 0 faults"]), "--validate did not name"),
            ("--validate naming the hand in another scene file", HAND,
             run(STUCK, validate=['scene04.json: /objects: no object named "hand" (script3 '
                                  'touches it)']), "--validate did not name"),
            ("--validate silent, and the play needed nothing taken out", HAND,
             run(BASELINE[:1] + [ev(5, "button", name="onLever", on=True)],
                 validate=["checked 16 scenes, 0 faults"]), ""),
            ("a sound the play failed on, named by --validate", DING_SOUND,
             run(BASELINE[:1] + [error(0, NO_DING)],
                 validate=['scene03.json: /objects/3: "ding" has no sound (script2 plays it)']),
             ""),
            ("a sound the play failed on, --validate silent", DING_SOUND,
             run(BASELINE[:1] + [error(0, NO_DING)], validate=[]), "--validate did not name"),
            ("--validate itself crashed", HAND,
             mutants.Run(events=STUCK, validate_fault="--validate ended by signal 11"),
             "--validate ended by signal"),
            ("refused with its one message", HAND, run([error(0, refusal)], code=1), ""),
            ("refused with a second line", HAND,
             run([error(0, refusal), error(0, refusal)], code=1), "refused scene, but 2"),
        ]
        for what, mutant, result, reason in cases:
            with self.subTest(what):
                why = mutants.judge(mutant, DATA, BASELINE, result).why
                if reason:
                    self.assertEqual(len(why), 1, why)
                    self.assertTrue(why[0].startswith(reason), why)
                else:
                    self.assertEqual(why, [])


if __name__ == "__main__":
    unittest.main()
