#!/usr/bin/env python3
"""Ratio tables and a plot of the benchmark programs' JSON reports.

    bench/ratios.py [--plot IMAGE] [--mode MODE] [--detail N] [--label TARGET] REPORT... [--label TARGET REPORT...]

Each report is labelled with the target it ran: the label given by the last
--label before it on the command line, else its context's "target" key, else
"default". Reports of one label are read together (bench_float, bench_fixed
and bench_gl of one run); a label's tables are printed apart from another's.

Renderer cases come in pairs named alike but for their last part, oracle and
fast. Times are per frame (the 'frames' counter); ns/step divides by the
'steps' counter. CPU time for the renderers, wall time where a case asked for
it. A case run several times (repetitions) counts its fastest run: on a
shared machine the slow ones measure the neighbours. The whole-frame cases
time the uploads alone and the frame in turn within one run (OpenGL works on
threads of its own) and report both as counters, per frame in ms.

Flight cases (build/flight/scene/size/...) are one frame per iteration; the
oracle's run counts the flight's steps per frame ('flight_steps'), which the
fast side takes too, and each flight row is also set against the memory-bound
case of its build and size (the pre-fill and one store of every output byte).
The flights of the demo map and of the 4096 x 4096 map are then set side by
side, and the fast frame beside two of its parts timed alone (build/flight/
scene/size/case/move and .../prefill, wall time set by the case): the moves
of the strips into the frame, and the pre-fill those moves take over.

--plot writes time per frame against view size of the still views (one
renderer mode and density, on the demo map) for float and fixed, fast and
oracle, one line per target; the image format follows the file's extension.

--readme FILE rewrites the speed table of FILE (the lines between the marks
SPEED_BEGIN and SPEED_END) from the flights at 1920 x 1080 of the first
label: per program and mode, time per frame and fast / oracle on the demo
map and on the large map, with the machine, target and commit the reports'
context names (run-bench passes them as --benchmark_context). With --browser
it rewrites the browser's table instead (between BROWSER_BEGIN and
BROWSER_END), from the benchmark page's report, naming the browser, with a
second table of the whole frame against its two uploads alone per view size.
--browser alone prints those tables in the README's form.
"""
import argparse
import json
import re
import sys

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
UNLABELLED = "default"
FLIGHT = re.compile(r"^(?P<build>[^/]+)/flight/(?P<scene>[^/]+)/(?P<size>\d+x\d+)/(?P<case>.+)$")
STILL = re.compile(r"^(?P<build>float|fixed)/(?P<scene>[^/]+)/(?P<w>\d+)x(?P<h>\d+)/d(?P<detail>\d+)/"
                   r"(?P<mode>[a-z_]+)/(?P<side>oracle|fast)$")


def read_reports(arguments):
    """(label, report) per file, in the order given."""
    reports = []
    for label, path in arguments:
        with open(path) as f:
            text = f.read()
        # A program whose filter matched no case writes an empty report.
        if not text.strip():
            print(f"ratios.py: {path}: no cases, left out", file=sys.stderr)
            continue
        report = json.loads(text)
        if label is None:
            label = report.get("context", {}).get("target") or UNLABELLED
        reports.append((label, report))
    return reports


def runs(reports):
    """Every single run of the reports, with its name less '/real_time' or
    '/manual_time' (and less the '/iterations:N', '/repeats:N' that fixed
    counts add) and whether it asked for wall time (or timed itself)."""
    for number, (_, report) in enumerate(reports):
        for b in report.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration":
                continue
            name = re.sub(r"(/(iterations|repeats):\d+)+(?=/real_time$|/manual_time$|$)", "", b["name"])
            real = re.search(r"/(real|manual)_time$", name)
            b["report_number"] = number
            yield (name[: real.start()] if real else name), bool(real), b


def load(reports):
    """Per case its fastest run (ms per frame, ns per step), the flights'
    steps per frame, and the cases in the order they were registered (runs
    interleaved at random come in any order)."""
    cases, rank, flight_steps = {}, {}, {}
    for name, real, b in runs(reports):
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
    return cases, sorted(rank, key=rank.get), flight_steps


# Cases that time both sides in turn report them as counters of one run.
IN_TURN = [
    ("frame_ms", "whole frame against the two uploads alone, timed in turn"),
    ("objects_ms", "uploads and objects without the terrain, against the uploads alone, timed in turn"),
]


def in_turn_cases(reports):
    """Per case timed in turn, (counter, (uploads ms, other ms)) of the run
    whose two sides together took least; and the cases in order."""
    cases, order = {}, []
    for name, _, b in runs(reports):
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


def print_in_turn(reports):
    cases, order = in_turn_cases(reports)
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


def print_stills(cases, order):
    rows = []
    for name in order:
        stem, _, last = name.rpartition("/")
        if last != "oracle" or stem + "/fast" not in cases or FLIGHT.match(name):
            continue
        (a, a_step), (b, b_step) = cases[name], cases[stem + "/fast"]
        line = f"{stem:<46} {a:9.3f} ms {b:9.3f} ms {b / a:8.3f}"
        if a_step:
            line += f" {a_step:10.3f} {b_step:10.3f}"
        rows.append(line)
    if rows:
        print("\nstill views, fast renderer against the oracle, per frame")
        print(f"{'case':<46} {'oracle':>12} {'fast':>12} {'ratio':>8} {'ns/step':>10} {'ns/step':>10}")
        print("\n".join(rows))


def flight_pairs(cases, order):
    """(build, scene, size, case, oracle ms, fast ms, oracle name) per flight."""
    for name in order:
        m = FLIGHT.match(name)
        if not m or not name.endswith("/oracle"):
            continue
        fast = name[: -len("oracle")] + "fast"
        if fast in cases:
            yield (m["build"], m["scene"], m["size"], m["case"][: -len("/oracle")],
                   cases[name][0], cases[fast][0], name)


def print_flights(cases, order, flight_steps):
    """Per flight: oracle, fast, their ratio, both per step, and fast against
    the memory-bound frame of the same build and size; then the maps side by
    side."""
    pairs = list(flight_pairs(cases, order))
    if not pairs:
        return
    print("\nflight from the start position, fast renderer against the oracle, per frame;"
          " last column fast / memory-bound frame")
    print(f"{'case':<50} {'oracle':>12} {'fast':>12} {'ratio':>8} {'ns/step':>10} {'ns/step':>10}"
          f" {'/memory':>8}")
    for build, scene, size, case, a, b, name in pairs:
        stem = name[: -len("/oracle")]
        line = f"{stem:<50} {a:9.3f} ms {b:9.3f} ms {b / a:8.3f}"
        steps = flight_steps.get(name, 0)
        line += f" {a * 1e6 / steps:10.3f} {b * 1e6 / steps:10.3f}" if steps else f" {'':>10} {'':>10}"
        floor = cases.get(f"{build}/flight/{size}/memory_bound")
        if floor:
            line += f" {b / floor[0]:8.2f}"
        print(line)
    for name in order:
        if name.endswith("/memory_bound"):
            print(f"{name:<50} {cases[name][0]:9.3f} ms (pre-fill and one store of every output byte)")

    by_scene = {(build, size, case, scene): (a, b) for build, scene, size, case, a, b, _ in pairs}
    scenes = []
    for _, scene, _, _, _, _, _ in pairs:
        if scene not in scenes:
            scenes.append(scene)
    if "demo" not in scenes or len(scenes) < 2:
        return
    others = [s for s in scenes if s != "demo"]
    print("\nflights of the demo map and the larger maps: fast / oracle on each, and the fast"
          " frame's time on the larger map against the demo map's")
    header = f"{'case':<36} {'demo':>8}"
    for s in others:
        header += f" {s:>10} {'fast ' + s + '/demo':>20}"
    print(header)
    seen = []
    for build, _, size, case, _, _, _ in pairs:
        if (build, size, case) in seen:
            continue
        seen.append((build, size, case))
        demo = by_scene.get((build, size, case, "demo"))
        if not demo:
            continue
        line = f"{build + '/' + size + '/' + case:<36} {demo[1] / demo[0]:8.3f}"
        for s in others:
            other = by_scene.get((build, size, case, s))
            line += f" {other[1] / other[0]:10.3f} {other[1] / demo[1]:20.3f}" if other else f" {'-':>10} {'-':>20}"
        print(line)


def print_parts(cases, order):
    """Per fast flight frame whose parts were timed: the frame, the strips'
    moves and their share of it, and the pre-fill alone."""
    rows = []
    for name in order:
        if not FLIGHT.match(name) or not name.endswith("/move"):
            continue
        stem = name[: -len("/move")]
        frame, prefill = cases.get(stem + "/fast"), cases.get(stem + "/prefill")
        if not frame:
            continue
        line = f"{stem:<46} {frame[0]:9.3f} ms {cases[name][0]:9.3f} ms {cases[name][0] / frame[0]:8.3f}"
        line += f" {prefill[0]:9.3f} ms" if prefill else f" {'-':>12}"
        rows.append(line)
    if rows:
        print("\nparts of the fast frame in flight, each timed alone: the strips' moves into the frame"
              " (with the sky rows they write) and the pre-fill they take over")
        print(f"{'case':<46} {'frame':>12} {'moves':>12} {'share':>8} {'pre-fill':>12}")
        print("\n".join(rows))


def plot(per_label, path, mode, detail):
    """Time per frame against view size, float and fixed side by side, fast
    and oracle per target."""
    try:
        import matplotlib
    except ImportError:
        sys.exit(f"ratios.py: the plot needs matplotlib (Debian: python3-matplotlib) for {sys.executable}")
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import matplotlib.ticker

    builds = ["float", "fixed"]
    fig, axes = plt.subplots(1, 2, figsize=(10, 4.2), sharey=True)
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    sizes_seen = {}
    drawn = False
    for ax, build in zip(axes, builds):
        for k, (label, (cases, _, _)) in enumerate(per_label.items()):
            for side, style in (("oracle", "--"), ("fast", "-")):
                points = []
                for name, (ms, _) in cases.items():
                    m = STILL.match(name)
                    # The fixed program has one density: its cases say d1.
                    want_detail = 1 if build == "fixed" else detail
                    if (m and m["build"] == build and m["scene"] == "demo" and m["mode"] == mode
                            and m["side"] == side and int(m["detail"]) == want_detail):
                        w, h = int(m["w"]), int(m["h"])
                        points.append((w * h, ms))
                        sizes_seen[w * h] = f"{w}x{h}"
                if not points:
                    continue
                points.sort()
                ax.plot([p for p, _ in points], [t for _, t in points], style, marker="o",
                        color=colours[k % len(colours)],
                        label=side if label == UNLABELLED else f"{side}, {label}")
                drawn = True
        title = f"{build}, {mode}" + (f", density {detail}" if build == "float" else "")
        ax.set_title(title)
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.set_xlabel("view size")
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(fontsize="small")
    if not drawn:
        sys.exit(f"ratios.py: no still views of mode {mode} on the demo map to plot")
    ticks = sorted(sizes_seen)
    for ax in axes:
        ax.set_xticks(ticks)
        ax.set_xticklabels([sizes_seen[t] for t in ticks], rotation=30)
        ax.minorticks_off()
        ax.yaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(lambda v, _: f"{v:g}"))
    axes[0].set_ylabel("ms per frame (fastest run)")
    fig.suptitle("time per frame of the still views on the demo map, fast renderer and oracle")
    fig.tight_layout()
    # No time stamp in the file: the same reports give the same bytes.
    fig.savefig(path, dpi=100, metadata={"Software": None} if path.endswith(".png") else {"Date": None})
    print(f"\nwrote {path}")


SPEED_BEGIN = "<!-- speed table: bench/ratios.py --readme writes it -->"
SPEED_END = "<!-- end of the speed table -->"
SPEED_SIZE = "1920x1080"
BROWSER_BEGIN = "<!-- browser speed table: bench/ratios.py --readme --browser writes it -->"
BROWSER_END = "<!-- end of the browser speed table -->"


def speed_table(reports, cases, order, browser=False):
    """Markdown: one row per program and mode of the 1920 x 1080 flights,
    the demo map's and the large map's time per frame and fast / oracle;
    browser: the benchmark page's, between the browser table's marks."""
    pairs = [p for p in flight_pairs(cases, order) if p[2] == SPEED_SIZE]
    scenes = []
    for _, scene, _, _, _, _, _ in pairs:
        if scene not in scenes:
            scenes.append(scene)
    scenes.sort(key=lambda s: s != "demo")
    by_key = {(build, case, scene): (a, b) for build, scene, _, case, a, b, _ in pairs}
    context = reports[0][1].get("context", {}) if reports else {}
    machine = context.get("machine") or context.get("host_name", "?")
    cpus = context.get("num_cpus")
    where = f"on {machine}{f' ({cpus} cores, one used)' if cpus else ''}"
    if browser:
        where = f"in headless {context.get('browser', 'browser')} {where}"
    lines = [BROWSER_BEGIN if browser else SPEED_BEGIN,
             f"Flights at 1920 × 1080 {where}, "
             f"target {context.get('target', reports[0][0] if reports else '?')}, "
             f"commit {context.get('commit', '?')}: milliseconds per frame, fast renderer and oracle "
             "(the plain reading), and fast / oracle.",
             ""]
    header = "| program, mode |"
    rule = "|---|"
    for scene in scenes:
        header += f" {scene}: fast | oracle | fast / oracle |"
        rule += "---|---|---|"
    lines += [header, rule]
    rows = []
    for build, _, _, case, _, _, _ in pairs:
        if (build, case) not in rows:
            rows.append((build, case))
    for build, case in rows:
        line = f"| {build} {case.replace('/', ' ')} |"
        for scene in scenes:
            got = by_key.get((build, case, scene))
            line += f" {got[1]:.3f} | {got[0]:.3f} | {got[1] / got[0]:.3f} |" if got else " - | - | - |"
        lines.append(line)
    if browser:
        lines += whole_frame_table(reports)
    lines.append(BROWSER_END if browser else SPEED_END)
    return "\n".join(lines) + "\n"


WHOLE_FRAME_LIMIT = 1.3


# How each whole-frame case was timed, by the end of its name.
WHOLE_FRAME_READINGS = [
    ("frame_in_turn", "each frame waited for"),
    ("frame_over_flight", "over the flight"),
]


def whole_frame_table(reports):
    """Markdown lines: per view size and reading, the whole frame against
    its two uploads alone (the cases with frame_ms), none without such
    cases."""
    cases, order = in_turn_cases(reports)
    rows = []
    for name in order:
        key, (uploads, frame) = cases[name]
        size = re.search(r"/(\d+)x(\d+)/", name)
        reading = next((text for end, text in WHOLE_FRAME_READINGS if name.endswith(end)), None)
        if key != "frame_ms" or not size or not reading:
            continue
        rows.append(f"| {size[1]} × {size[2]} | {reading} | {frame:.3f} | {uploads:.3f} | {frame / uploads:.3f} |")
    if not rows:
        return []
    return ["",
            "The whole frame (the fast renderer's terrain, both uploads, the depth triangle, the objects) "
            "against the two uploads and the depth triangle alone over the same flight (density 1, depth "
            "mode, objects on): milliseconds per frame, target at most "
            f"{WHOLE_FRAME_LIMIT}. Each frame waited for: both sides in turn, each frame ended by a wait "
            "for the GL; over the flight: each side's 256 frames waited for at the end only, as the page "
            "runs, the uploads alone sent strip by strip as the frame sends them.",
            "",
            "| size | timed | whole frame | uploads alone | whole / uploads |",
            "|---|---|---|---|---|"] + rows


def write_speed_table(path, table, browser=False):
    """Replaces the marked table in the file; the marks must be there."""
    begin_mark, end_mark = (BROWSER_BEGIN, BROWSER_END) if browser else (SPEED_BEGIN, SPEED_END)
    with open(path) as f:
        text = f.read()
    begin, end = text.find(begin_mark), text.find(end_mark)
    if begin < 0 or end < begin:
        sys.exit(f"ratios.py: {path} has no {'browser ' if browser else ''}speed table marks")
    with open(path, "w") as f:
        f.write(text[:begin] + table + text[end + len(end_mark) + 1:])
    print(f"\nwrote the speed table of {path}")


def parse_arguments(argv):
    """Options, and the reports each with the label named before it."""
    parser = argparse.ArgumentParser(prog="ratios.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("--plot", metavar="IMAGE", help="write the plot of time per frame against view size")
    parser.add_argument("--mode", default="depth", choices=["plain", "depth", "bilinear", "bilinear_depth"],
                        help="renderer mode of the plot (default depth, the viewer's start)")
    parser.add_argument("--detail", type=int, default=1, help="float density of the plot (default 1)")
    parser.add_argument("--readme", metavar="FILE", help="rewrite FILE's speed table from the flights")
    parser.add_argument("--browser", action="store_true",
                        help="the browser's speed tables, from the benchmark page's report: printed in the README's "
                             "form, and with --readme written there")
    reports, label, rest = [], None, []
    i = 0
    while i < len(argv):
        if argv[i] == "--label":
            if i + 1 >= len(argv):
                parser.error("--label needs a target name")
            label = argv[i + 1]
            i += 2
            continue
        if argv[i].startswith("--label="):
            label = argv[i][len("--label="):]
        elif argv[i].startswith("-"):
            rest.append(argv[i])
            if argv[i] in ("--plot", "--mode", "--detail", "--readme") and i + 1 < len(argv):
                rest.append(argv[i + 1])
                i += 1
        else:
            reports.append((label, argv[i]))
        i += 1
    options = parser.parse_args(rest)
    if not reports:
        parser.error("no benchmark report given")
    return options, reports


def main():
    options, arguments = parse_arguments(sys.argv[1:])
    try:
        reports = read_reports(arguments)
    except (OSError, ValueError) as error:
        sys.exit(f"ratios.py: {error}")
    labels = []
    for label, _ in reports:
        if label not in labels:
            labels.append(label)
    per_label = {}
    for label in labels:
        mine = [r for r in reports if r[0] == label]
        per_label[label] = load(mine)
        if len(labels) > 1 or label != UNLABELLED:
            print(f"\n==== target {label}")
        cases, order, flight_steps = per_label[label]
        print_stills(cases, order)
        print_flights(cases, order, flight_steps)
        print_parts(cases, order)
        print_in_turn(mine)
    # The table first: a run of the flights alone has no still views to plot.
    if options.readme or options.browser:
        first = labels[0]
        cases, order, _ = per_label[first]
        table = speed_table([r for r in reports if r[0] == first], cases, order, options.browser)
        if options.browser:
            print("\nin the README's form\n")
            print("\n".join(table.splitlines()[1:-1]))
        if options.readme:
            write_speed_table(options.readme, table, options.browser)
    if options.plot:
        plot(per_label, options.plot, options.mode, options.detail)


if __name__ == "__main__":
    main()
