#!/usr/bin/env python3
"""bench/ratios.py on small made-up reports: the fastest run of a case
counts, flights of the two maps side by side, reports labelled by their
context's target or the command line, and the plot of time per frame."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

RATIOS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "ratios.py")
BROWSER_BEGIN = "<!-- browser speed table: bench/ratios.py --readme --browser writes it -->"
BROWSER_END = "<!-- end of the browser speed table -->"


def run_case(name, ms, **counters):
    case = {"name": name, "run_type": "iteration", "family_index": 0, "real_time": ms,
            "cpu_time": ms, "time_unit": "ms", "frames": 1}
    case.update(counters)
    return case


def flight(build, scene, case, side, ms, **counters):
    return run_case(f"{build}/flight/{scene}/1920x1080/{case}/{side}/iterations:256/repeats:6", ms,
                    **counters)


def still(build, size, mode, side, ms):
    return run_case(f"{build}/demo/{size}/d1/{mode}/{side}", ms, frames=9)


class RatiosTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def report(self, name, benchmarks, target=None):
        context = {"num_cpus": 1}
        if target:
            context["target"] = target
        path = os.path.join(self.dir.name, name)
        with open(path, "w") as f:
            json.dump({"context": context, "benchmarks": benchmarks}, f)
        return path

    def ratios(self, *args):
        done = subprocess.run([sys.executable, RATIOS, *args], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def rewritten(self, head, begin, end, *args):
        """Runs ratios.py on a README holding an old table between begin and
        end after head; checks that only the table changed and returns the
        README's text and what ratios.py printed."""
        readme = os.path.join(self.dir.name, "README.md")
        with open(readme, "w") as f:
            f.write(f"{head}{begin}\nold rows\n{end}\nafter\n")
        printed = self.ratios("--readme", readme, *args)
        with open(readme) as f:
            text = f.read()
        self.assertTrue(text.startswith(f"{head}{begin}\n"), text)
        self.assertTrue(text.endswith(f"{end}\nafter\n"), text)
        self.assertNotIn("old rows", text)
        return text, printed

    def row(self, out, start):
        rows = [line.split() for line in out.splitlines() if line.startswith(start + " ")]
        self.assertEqual(len(rows), 1, f"rows starting {start!r} in\n{out}")
        return rows[0]

    def test_flights_of_both_maps_side_by_side_from_the_fastest_runs(self):
        path = self.report("float.json", [
            flight("float", "demo", "d1/plain", "oracle", 10.0, flight_steps=1000),
            flight("float", "demo", "d1/plain", "oracle", 14.0, flight_steps=1000),
            flight("float", "demo", "d1/plain", "fast", 2.5),
            flight("float", "demo", "d1/plain", "fast", 2.0),
            flight("float", "large4096", "d1/plain", "oracle", 12.0, flight_steps=1000),
            flight("float", "large4096", "d1/plain", "fast", 3.0),
            run_case("float/flight/1920x1080/memory_bound", 1.0),
        ])
        out = self.ratios(path)
        # oracle, fast, ratio, ns/step of both, fast / memory-bound
        demo = self.row(out, "float/flight/demo/1920x1080/d1/plain")
        self.assertEqual(demo[1:], ["10.000", "ms", "2.000", "ms", "0.200", "10000.000", "2000.000", "2.00"])
        large = self.row(out, "float/flight/large4096/1920x1080/d1/plain")
        self.assertEqual(large[5], "0.250")
        self.assertEqual(large[-1], "3.00")
        # demo ratio, large ratio, fast large / fast demo
        both = self.row(out, "float/1920x1080/d1/plain")
        self.assertEqual(both[1:], ["0.200", "0.250", "1.500"])

    def test_a_map_without_its_demo_flight_has_no_side_by_side_row(self):
        path = self.report("float.json", [
            flight("float", "large4096", "d1/plain", "oracle", 12.0),
            flight("float", "large4096", "d1/plain", "fast", 3.0),
        ])
        out = self.ratios(path)
        self.assertIn("float/flight/large4096/1920x1080/d1/plain", out)
        self.assertNotIn("larger maps", out)

    def test_reports_are_read_per_target_label(self):
        cases = [still("float", "320x200", "depth", "oracle", 9.0),
                 still("float", "320x200", "depth", "fast", 1.8)]
        slower = [still("float", "320x200", "depth", "oracle", 9.0),
                  still("float", "320x200", "depth", "fast", 4.5)]
        avx2 = self.report("avx2.json", cases, target="AVX2")
        other = self.report("other.json", slower, target="AVX2")
        out = self.ratios(avx2, "--label", "SSE4", other)
        sections = out.split("==== target ")[1:]
        self.assertEqual([s.splitlines()[0] for s in sections], ["AVX2", "SSE4"])
        # Each target's own pair: 0.2 and 0.5, never one run against the other.
        self.assertEqual(self.row(sections[0], "float/demo/320x200/d1/depth")[5], "0.200")
        self.assertEqual(self.row(sections[1], "float/demo/320x200/d1/depth")[5], "0.500")

    def test_one_unlabelled_report_prints_no_target_heading(self):
        path = self.report("float.json", [still("float", "320x200", "depth", "oracle", 9.0),
                                          still("float", "320x200", "depth", "fast", 1.8)])
        self.assertNotIn("==== target", self.ratios(path))

    def test_plot_is_written_and_refused_without_its_cases(self):
        cases = []
        for size in ("320x200", "640x480", "1920x1080"):
            for build in ("float", "fixed"):
                cases += [still(build, size, "depth", "oracle", 9.0), still(build, size, "depth", "fast", 2.0)]
        path = self.report("all.json", cases, target="AVX2")
        image = os.path.join(self.dir.name, "plot.png")
        self.ratios("--plot", image, path)
        with open(image, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        done = subprocess.run([sys.executable, RATIOS, "--plot", image, "--mode", "plain", path],
                              capture_output=True, text=True)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("no still views of mode plain", done.stderr)

    def test_readme_speed_table_replaces_only_the_marked_lines(self):
        path = self.report("float.json", [
            flight("float", "demo", "d1/plain", "oracle", 10.0),
            flight("float", "demo", "d1/plain", "fast", 2.0),
            flight("float", "land4096", "d1/plain", "oracle", 8.0),
            flight("float", "land4096", "d1/plain", "fast", 2.4),
            flight("fixed", "demo", "depth", "oracle", 5.0),
            flight("fixed", "demo", "depth", "fast", 1.0),
        ], target="AVX3")
        text, _ = self.rewritten("# top\n", "<!-- speed table: bench/ratios.py --readme writes it -->",
                                 "<!-- end of the speed table -->", path)
        readme = os.path.join(self.dir.name, "README.md")
        self.assertIn("target AVX3", text)
        rows = {line.split("|")[1].strip(): [c.strip() for c in line.split("|")[2:-1]]
                for line in text.splitlines() if line.startswith("| f")}
        # demo: fast, oracle, ratio; then the large map's
        self.assertEqual(rows["float d1 plain"], ["2.000", "10.000", "0.200", "2.400", "8.000", "0.300"])
        self.assertEqual(rows["fixed depth"], ["1.000", "5.000", "0.200", "-", "-", "-"])
        with open(readme, "w") as f:
            f.write("no marks\n")
        done = subprocess.run([sys.executable, RATIOS, "--readme", readme, path], capture_output=True, text=True)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("no speed table marks", done.stderr)

    def test_browser_speed_table_leaves_the_desktop_table_alone(self):
        path = self.report("web.json", [
            flight("float", "demo", "d1/plain", "oracle", 5.0),
            flight("float", "demo", "d1/plain", "fast", 2.5),
        ], target="WASM")
        with open(path) as f:
            report = json.load(f)
        report["context"]["browser"] = "Chromium 156"
        with open(path, "w") as f:
            json.dump(report, f)
        desktop = ("<!-- speed table: bench/ratios.py --readme writes it -->\ndesktop rows\n"
                   "<!-- end of the speed table -->\n")
        text, _ = self.rewritten(f"{desktop}between\n", BROWSER_BEGIN, BROWSER_END, "--browser", path)
        readme = os.path.join(self.dir.name, "README.md")
        self.assertIn("in headless Chromium 156", text)
        self.assertIn("target WASM", text)
        self.assertIn("| float d1 plain | 2.500 | 5.000 | 0.500 |", text)
        with open(readme, "w") as f:
            f.write(desktop)
        done = subprocess.run([sys.executable, RATIOS, "--readme", readme, "--browser", path],
                              capture_output=True, text=True)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("no browser speed table marks", done.stderr)

    def test_browser_whole_frame_table_takes_each_size_and_reading_from_its_quickest_run(self):
        def whole(size, uploads, frame, reading="frame_in_turn"):
            return {"name": f"webgl/{size}/depth/{reading}", "run_type": "iteration", "real_time": 0,
                    "cpu_time": 0, "time_unit": "ms", "uploads_ms": uploads, "frame_ms": frame, "frames": 1}
        path = self.report("web.json", [
            flight("float", "demo", "d1/plain", "oracle", 5.0),
            flight("float", "demo", "d1/plain", "fast", 2.5),
            whole("640x480", 1.0, 1.5), whole("640x480", 0.8, 0.9, "frame_over_flight"),
            whole("1920x1080", 8.0, 12.0),
            # Slower in sum though its ratio is lower: not the run counted.
            whole("640x480", 3.0, 3.3), whole("1920x1080", 6.0, 9.0),
            whole("640x480", 2.0, 2.1, "frame_over_flight"),
        ], target="WASM")
        text, printed = self.rewritten("", BROWSER_BEGIN, BROWSER_END, "--browser", path)
        want = ["| 640 × 480 | each frame waited for | 1.500 | 1.000 | 1.500 |",
                "| 640 × 480 | over the flight | 0.900 | 0.800 | 1.125 |",
                "| 1920 × 1080 | each frame waited for | 9.000 | 6.000 | 1.500 |"]
        for out in (text, printed):
            lines = out.splitlines()
            self.assertIn("| float d1 plain | 2.500 | 5.000 | 0.500 |", lines)
            header = lines.index("| size | timed | whole frame | uploads alone | whole / uploads |")
            self.assertEqual(lines[header + 2:header + 5], want, out)
        # The flights' report alone has no such table.
        flights = self.report("flights.json", [flight("float", "demo", "d1/plain", "oracle", 5.0),
                                               flight("float", "demo", "d1/plain", "fast", 2.5)])
        self.assertNotIn("| size |", self.ratios("--browser", flights))

    def test_an_empty_report_is_left_out(self):
        path = self.report("float.json", [still("float", "320x200", "depth", "oracle", 9.0),
                                          still("float", "320x200", "depth", "fast", 1.8)])
        empty = os.path.join(self.dir.name, "gl.json")
        open(empty, "w").close()
        out = self.ratios(path, empty)
        self.assertEqual(self.row(out, "float/demo/320x200/d1/depth")[5], "0.200")

    def test_usage_errors(self):
        for args in ([], ["--label"], ["--mode", "sideways", "x.json"]):
            done = subprocess.run([sys.executable, RATIOS, *args], capture_output=True, text=True)
            self.assertEqual(done.returncode, 2, args)


if __name__ == "__main__":
    unittest.main()
