#!/usr/bin/env python3
"""Ratio tables of the benchmark programs' JSON reports.

Cases come in pairs named alike but for their last part: oracle and fast for
the renderers, uploads against frame (and objects) for the whole frame. Times
are per frame (the 'frames' counter); ns/step divides by the 'steps' counter.
CPU time for the renderers, wall time where a case asked for it (OpenGL
works on threads of its own). A case run several times (repetitions) counts
its fastest run: on a shared machine the slow ones measure the neighbours.
"""
import json
import sys

PAIRS = [
    ("oracle", "fast", "fast renderer against the oracle, per frame"),
    ("uploads", "frame", "whole frame against the two uploads alone"),
    ("uploads", "objects", "uploads and objects without the terrain, against the uploads alone"),
]
UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load(paths):
    cases, order = {}, []
    for path in paths:
        with open(path) as f:
            report = json.load(f)
        for b in report.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration":
                continue
            name = b["name"]
            real = name.endswith("/real_time")
            if real:
                name = name[: -len("/real_time")]
            ms = (b["real_time"] if real else b["cpu_time"]) * UNIT_MS[b.get("time_unit", "ns")]
            frames = b.get("frames", 1) or 1
            steps = b.get("steps", 0)
            timing = (ms / frames, ms * 1e6 / steps if steps else 0.0)
            if name not in cases or timing[0] < cases[name][0]:
                cases[name] = timing
            if name not in order:
                order.append(name)
    return cases, order


def main():
    cases, order = load(sys.argv[1:])
    for base, compared, title in PAIRS:
        rows = []
        for name in order:
            stem, _, last = name.rpartition("/")
            if last != base or stem + "/" + compared not in cases:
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


if __name__ == "__main__":
    main()
