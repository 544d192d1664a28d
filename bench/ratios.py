#!/usr/bin/env python3
"""Ratio tables of the benchmark programs' JSON reports.

Renderer cases come in pairs named alike but for their last part, oracle and
fast. Times are per frame (the 'frames' counter); ns/step divides by the
'steps' counter. CPU time for the renderers, wall time where a case asked for
it. A case run several times (repetitions) counts its fastest run: on a
shared machine the slow ones measure the neighbours. The whole-frame cases
time the uploads alone and the frame in turn within one run (OpenGL works on
threads of its own) and report both as counters, per frame in ms.

Flight cases ('/flight/' in the name) are one frame per iteration; the
oracle's run counts the flight's steps per frame ('flight_steps'), which the
fast side takes too, and each flight row is also set against the memory-bound
case of its build and size (the pre-fill and one store of every output byte).
"""
import json
import re
import sys

PAIRS = [
    ("oracle", "fast", "fast renderer against the oracle, per frame"),
]
UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def runs(paths):
    """Every single run of the reports, with its name less '/real_time' (and
    less the '/iterations:N', '/repeats:N' that fixed counts add) and whether
    it asked for wall time."""
    for number, path in enumerate(paths):
        with open(path) as f:
            report = json.load(f)
        for b in report.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration":
                continue
            name = re.sub(r"(/(iterations|repeats):\d+)+(?=/real_time$|$)", "", b["name"])
            real = name.endswith("/real_time")
            b["report_number"] = number
            yield (name[: -len("/real_time")] if real else name), real, b


# Steps per frame of each flight, counted by the oracle's runs.
flight_steps = {}


def load(paths):
    """Per case its fastest run, and the cases in the order they were
    registered (runs interleaved at random come in any order)."""
    cases, rank = {}, {}
    flight_steps.clear()
    for name, real, b in runs(paths):
        if "uploads_ms" in b:
            continue
        ms = (b["real_time"] if real else b["cpu_time"]) * UNIT_MS[b.get("time_unit", "ns")]
        frames = b.get("frames", 1) or 1
        steps = b.get("steps", 0)
        if "flight_steps" in b:
            flight_steps[name] = b["flight_steps"]
        timing = (ms / frames, ms * 1e6 / steps if steps else 0.0)
        if name not in cases or timing[0] < cases[name][0]:
            cases[name] = timing
        rank.setdefault(name, (b["report_number"], b.get("family_index", len(rank)), len(rank)))
    return cases, sorted(rank, key=rank.get)


# Cases that time both sides in turn report them as counters of one run.
IN_TURN = [
    ("frame_ms", "whole frame against the two uploads alone, timed in turn"),
    ("objects_ms", "uploads and objects without the terrain, against the uploads alone, timed in turn"),
]


def load_in_turn(paths):
    """Per case, the run whose two sides together took least."""
    cases, order = {}, []
    for name, _, b in runs(paths):
        if "uploads_ms" not in b:
            continue
        for key, _ in IN_TURN:
            if key in b:
                pair = (b["uploads_ms"], b[key])
                if name not in cases or sum(pair) < sum(cases[name][1]):
                    cases[name] = (key, pair)
        if name not in order:
            order.append(name)
    return cases, order


def print_in_turn(paths):
    cases, order = load_in_turn(paths)
    for key, title in IN_TURN:
        rows = []
        for name in order:
            if cases[name][0] != key:
                continue
            stem = name.rpartition("/")[0]
            a, b = cases[name][1]
            rows.append(f"{stem:<46} {a:9.3f} ms {b:9.3f} ms {b / a:8.3f}")
        if rows:
            compared = key[: -len("_ms")]
            print(f"\n{title}")
            print(f"{'case':<46} {'uploads':>12} {compared:>12} {'ratio':>8}")
            print("\n".join(rows))


def print_flights(cases, order):
    """Per flight: oracle, fast, their ratio, both per step, and fast against
    the memory-bound frame of the same build and size."""
    rows = []
    for name in order:
        stem, _, last = name.rpartition("/")
        if "/flight/" not in name or last != "oracle" or stem + "/fast" not in cases:
            continue
        a, b = cases[name][0], cases[stem + "/fast"][0]
        line = f"{stem:<46} {a:9.3f} ms {b:9.3f} ms {b / a:8.3f}"
        steps = flight_steps.get(name, 0)
        line += f" {a * 1e6 / steps:10.3f} {b * 1e6 / steps:10.3f}" if steps else f" {'':>10} {'':>10}"
        floor = cases.get("/".join(stem.split("/")[:3]) + "/memory_bound")
        if floor:
            line += f" {b / floor[0]:8.2f}"
        rows.append(line)
    if rows:
        print("\nflight from the start position, fast renderer against the oracle, per frame;"
              " last column fast / memory-bound frame")
        print(f"{'case':<46} {'oracle':>12} {'fast':>12} {'ratio':>8} {'ns/step':>10} {'ns/step':>10}"
              f" {'/memory':>8}")
        print("\n".join(rows))
        for name in order:
            if name.endswith("/memory_bound"):
                print(f"{name:<46} {cases[name][0]:9.3f} ms (pre-fill and one store of every output byte)")


def main():
    cases, order = load(sys.argv[1:])
    for base, compared, title in PAIRS:
        rows = []
        for name in order:
            stem, _, last = name.rpartition("/")
            if last != base or stem + "/" + compared not in cases or "/flight/" in name:
                continue
            (a, a_step), (b, b_step) = cases[name], cases[stem + "/" + compared]
            line = f"{stem:<46} {a:9.3f} ms {b:9.3f} ms {b / a:8.3f}"
            if a_step:
                line += f" {a_step:10.3f} {b_step:10.3f}"
            rows.append(line)
        if rows:
            print(f"\n{title}")
            print(f"{'case':<46} {base:>12} {compared:>12} {'ratio':>8} {'ns/step':>10} {'ns/step':>10}")
            print("\n".join(rows))
    print_flights(cases, order)
    print_in_turn(sys.argv[1:])


if __name__ == "__main__":
    main()
