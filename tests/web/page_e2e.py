#!/usr/bin/python3
"""The page of the two programs end to end in headless Chromium.

  page_e2e.py SITE SCENE DESKTOP_BUILD

SITE is the browser build's site, SCENE the demo scene it preloads and
DESKTOP_BUILD the desktop build tree, whose desktop_frame_<kind> programs
(built here if they are not up to date) give the desktop's frame for the
same keys and size, and whose viewers give the desktop's messages.

For each program: the page loads and frames come; stopped before its first
frame (as the desktop's end-to-end tests stop theirs), Left, Up, a density
key, I and O act, and the canvas read back equals the desktop's frame byte
for byte with the objects off; with them on again the objects stand where
the desktop draws them, the terrain around them unchanged; after a resize
the view fills the page again and equals the desktop's frame at the new
size. A scene folder with a bad map (picked, dropped on the view as a
folder and as loose files), and a scene of 256 x 256 maps in voxel_fixed,
give the desktop's Portuguese message in the page's box and the page says
the program ended. A browser without WebGL gets the desktop's pixel-format
message and no frame. A site without its .data says so. No request
leaves the page's origin. Exit status 0 when all of that holds."""
import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_run import PageSession  # noqa: E402

SIZE = (640, 480)
SIZE_AFTER = (401, 257)  # odd: rows of colour bytes not a multiple of 4

# Stops the program before its first frame: the first animation frame of
# the viewer's document is preceded by a Pause key, as the desktop's tests
# press Pause while the program is held before its first frame.
PAUSE_FIRST = r"""
if (location.pathname.endsWith("/viewer.html")) {
  const ask = window.requestAnimationFrame.bind(window);
  let first = true;
  window.requestAnimationFrame = function (callback) {
    return ask(function (time) {
      if (first) {
        first = false;
        window.dispatchEvent(new KeyboardEvent("keydown", {key: "Pause", code: "Pause"}));
      }
      callback(time);
    });
  };
}
"""

# The canvas's pixels as the program left them, rows top-down, RGB.
READ_CANVAS = r"""
const c = document.getElementById("canvas");
const gl = c.getContext("webgl2");
const w = c.width, h = c.height;
const rgba = new Uint8Array(w * h * 4);
gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
const rgb = new Uint8Array(w * h * 3);
for (let y = 0; y < h; y++)
  for (let x = 0; x < w; x++)
    for (let k = 0; k < 3; k++)
      rgb[((h - 1 - y) * w + x) * 3 + k] = rgba[(y * w + x) * 4 + k];
let text = "";
for (let i = 0; i < rgb.length; i += 32768)
  text += String.fromCharCode.apply(null, rgb.subarray(i, i + 32768));
return [w, h, btoa(text), window.innerWidth, window.innerHeight];
"""

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        sys.stderr.write("page_e2e: " + text + "\n")
    return condition


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = data.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    return width, height, fields[4][:width * height * 3]


class Page:
    def __init__(self, session):
        self.s = session
        self.d = session.driver

    def top(self):
        self.d.switch_to.default_content()

    def viewer(self):
        self.top()
        self.d.switch_to.frame(self.d.find_element("id", "viewer"))

    def frames(self):
        self.top()
        return self.d.execute_script("return voxelPage.frames()")

    def wait_frames(self, more, timeout=60):
        """Waits until the program has drawn more frames than now."""
        start = self.frames()
        self.top()
        return self.s.wait_for("return voxelPage.frames() >= %d" % (start + more), timeout)

    def keys(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        names = {"Left": Keys.LEFT, "Up": Keys.UP, "Right": Keys.RIGHT, "Down": Keys.DOWN}
        self.viewer()
        for key in keys:
            ActionChains(self.d).send_keys(names.get(key, key)).perform()
            # Each key's own frame and the horizon's drift back after it.
            self.wait_frames(8)

    def canvas(self):
        self.viewer()
        w, h, data, inner_w, inner_h = self.d.execute_script(READ_CANVAS)
        self.top()
        return w, h, base64.b64decode(data), (inner_w, inner_h)

    def start(self, program, files=None):
        """Starts program on the demo, or on files {path: bytes} through the
        page's folder picker."""
        self.top()
        if files is None:
            self.d.execute_script("voxelPage.start(arguments[0], null)", program)
            return
        scene = write_folder(files)
        from selenium.webdriver.support.ui import Select
        Select(self.d.find_element("id", "program")).select_by_value(program)
        self.d.find_element("id", "folder").send_keys(scene)
        picked = self.s.wait_for("return voxelPage.scene && voxelPage.scene.name === 'minha_cena'"
                                 " && voxelPage.program === %r" % program, 30)
        shutil.rmtree(os.path.dirname(scene), ignore_errors=True)
        check(picked, "the folder picker did not start %s on the scene" % program)

    def state(self):
        self.top()
        return self.d.execute_script("return voxelPage.state()")

    def wait_state(self, state, timeout):
        self.top()
        return self.s.wait_for("return voxelPage.state() === %r" % state, timeout)

    def messages(self):
        self.top()
        return self.d.execute_script("return voxelPage.messages")


def write_folder(files):
    """A folder "minha_cena" holding files {name: bytes}, in a fresh
    temporary folder."""
    scene = os.path.join(tempfile.mkdtemp(prefix="voxel-scene-"), "minha_cena")
    os.makedirs(scene)
    for path, data in files.items():
        with open(os.path.join(scene, path), "wb") as f:
            f.write(data)
    return scene


def dismiss_boxes(page):
    """Every message box up, dismissed with its OK button; their count."""
    page.top()
    shown = 0
    while page.d.find_element("id", "box").is_displayed() and shown < 20:
        page.d.find_element("id", "box-ok").click()
        shown += 1
    return shown


def drop_on_view(page, paths):
    """The files or folders at paths dragged from the desktop and dropped in
    the middle of the view."""
    page.top()
    w, h = page.d.execute_script("return [innerWidth, innerHeight]")
    drag = {"x": w // 2, "y": h // 2, "modifiers": 0,
            "data": {"items": [], "files": list(paths), "dragOperationsMask": 1}}
    for kind in ("dragEnter", "dragOver", "drop"):
        page.d.execute_cdp_cmd("Input.dispatchDragEvent", dict(drag, type=kind))


def desktop_frame(build, kind, scene, size, keys):
    out = tempfile.NamedTemporaryFile(suffix=".ppm", delete=False).name
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    env.pop("DISPLAY", None)
    subprocess.run([os.path.join(build, "tests", "desktop_frame_" + kind), scene,
                    str(size[0]), str(size[1]), out] + list(keys), check=True, env=env)
    frame = read_ppm(out)
    os.unlink(out)
    return frame


def desktop_message(build, program, files):
    """What the desktop's program says on standard error (no box can show)
    in a folder holding files."""
    folder = tempfile.mkdtemp(prefix="voxel-desktop-")
    for path, data in files.items():
        with open(os.path.join(folder, path), "wb") as f:
            f.write(data)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    env.pop("DISPLAY", None)
    run = subprocess.run([os.path.join(build, program)], cwd=folder, env=env,
                         capture_output=True, text=True, timeout=60)
    shutil.rmtree(folder, ignore_errors=True)
    return run.stderr.strip()


def differing(a, b):
    return [i // 3 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]]


def bmp(width, height, value):
    """An 8-bit grey BMP of one value."""
    stride = (width + 3) & ~3
    palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    data = (bytes([value]) * width + b"\0" * (stride - width)) * height
    offset = 14 + 40 + len(palette)
    return (struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, 256, 0) +
            palette + data)


def frames_and_keys(page, build, scene, program, kind):
    page.start(program)
    check(page.wait_state("rodando", 120), program + ": no frames came")
    keys = ["Left", "Up", "9", "I", "O"]
    page.keys(*keys)
    w, h, shown, inner = page.canvas()
    check((w, h) == inner, "%s: the canvas is %dx%d in a page of %dx%d" % (program, w, h, *inner))
    dw, dh, desktop = desktop_frame(build, kind, scene, (w, h), keys)
    wrong = differing(shown, desktop)
    check(not wrong, "%s: the terrain after %s differs from the desktop's in %d of %d pixels"
          % (program, " ".join(keys), len(wrong), w * h))
    flat = desktop

    # The objects back on: where the desktop draws them, within what two
    # rasterisers make of the same edges; the terrain elsewhere unchanged.
    page.keys("O")
    _, _, shown_on, _ = page.canvas()
    _, _, desktop_on = desktop_frame(build, kind, scene, (w, h), keys + ["O"])
    desktop_objects = set(differing(desktop_on, flat))
    page_objects = set(differing(shown_on, flat))
    check(len(desktop_objects) > 200, "%s: too few object pixels in the desktop's frame (%d)"
          % (program, len(desktop_objects)))
    apart = desktop_objects ^ page_objects
    print("%s: objects cover %d pixels on the desktop, %d in the page, %d not in both"
          % (program, len(desktop_objects), len(page_objects), len(apart)))
    check(len(apart) <= 0.05 * len(desktop_objects) + 20,
          "%s: the objects cover %d pixels here, %d on the desktop, %d not in both"
          % (program, len(page_objects), len(desktop_objects), len(apart)))
    near = set()
    for p in desktop_objects | page_objects:
        x, y = p % w, p // w
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                near.add((y + dy) * w + x + dx)
    elsewhere = [p for p in differing(shown_on, desktop_on) if p not in near]
    check(not elsewhere, "%s: %d pixels away from the objects differ from the desktop's"
          % (program, len(elsewhere)))

    # A new size: the view follows the page through the resize path and
    # shows the desktop's frame for that size (camera, heading and modes
    # kept, the horizon back at rest).
    page.keys("O")
    page.top()
    page.d.set_window_size(*SIZE_AFTER)
    page.wait_frames(10)
    w2, h2, resized, inner2 = page.canvas()
    check((w2, h2) == inner2 and (w2, h2) != (w, h),
          "%s: after the resize the canvas is %dx%d in a page of %dx%d" % (program, w2, h2, *inner2))
    _, _, desktop2 = desktop_frame(build, kind, scene, (w2, h2), keys)
    wrong = differing(resized, desktop2)
    check(not wrong, "%s: after the resize %d of %d pixels differ from the desktop's"
          % (program, len(wrong), w2 * h2))
    page.d.set_window_size(*SIZE)


def bad_scenes(page, build, scene_files):
    # A height map that is no picture: the desktop's message, in the page.
    bad = dict(scene_files)
    bad["Alturas.PCX"] = b"isto nao e uma imagem" * 10
    said = desktop_message(build, "voxel_float", bad)
    page.start("voxel_float", bad)
    check(page.wait_state("terminou", 60), "bad map: the page does not say that the program ended")
    messages = page.messages()
    check(said.startswith("Erro: Erro na leitura do arquivo"), "bad map: the desktop said %r" % said)
    check(any(m["title"] + ": " + m["text"] == said for m in messages),
          "bad map: the page showed %r, the desktop %r" % (messages, said))
    boxes = dismiss_boxes(page)
    check(boxes == len(messages), "bad map: %d messages but %d boxes" % (len(messages), boxes))
    check(page.d.find_element("id", "ended").is_displayed(),
          "bad map: no word on the page that the program ended")

    # The same folder dropped on the view (the program's frame), and its
    # files dropped loose: the browser's own drops, made through DevTools.
    folder = write_folder(bad)
    for paths, name in (([folder], "minha_cena"),
                        ([os.path.join(folder, f) for f in sorted(bad)], "cena")):
        dismiss_boxes(page)
        page.d.find_element("id", "demo").click()
        page.wait_state("rodando", 60)
        drop_on_view(page, paths)
        check(page.s.wait_for("return voxelPage.scene && voxelPage.scene.name === %r"
                              " && voxelPage.scene.files.length === %d" % (name, len(bad)), 30),
              "drop %s: the dropped files did not start the program" % name)
        check(page.wait_state("terminou", 60), "drop %s: the page does not say that the program"
              " ended" % name)
        check(any(m["title"] + ": " + m["text"] == said for m in page.messages()),
              "drop %s: the page showed %r, the desktop %r" % (name, page.messages(), said))
    shutil.rmtree(os.path.dirname(folder), ignore_errors=True)

    # voxel_fixed takes 512 x 512 maps only; voxel_float takes these.
    small = {"voxel.dat": b'ESCALA = 0.5\nTERRENO_ALT = "alt.bmp"\nTERRENO_COR = "cor.bmp"\n',
             "alt.bmp": bmp(256, 256, 20), "cor.bmp": bmp(256, 256, 7),
             "Edificio.PCX": scene_files["Edificio.PCX"]}
    said = desktop_message(build, "voxel_fixed", small)
    page.start("voxel_fixed", small)
    check(page.wait_state("terminou", 60), "small maps: voxel_fixed did not end")
    check(any(m["title"] + ": " + m["text"] == said for m in page.messages()),
          "small maps: the page showed %r, the desktop %r" % (page.messages(), said))
    page.start("voxel_float", small)
    check(page.wait_state("rodando", 60), "small maps: voxel_float draws no frame")
    check(not page.messages(), "small maps: voxel_float said %r" % page.messages())


def main():
    site, scene, build = (os.path.abspath(a) for a in sys.argv[1:4])
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        sys.stderr.write("page_e2e: no desktop build in %s to hold the page to"
                         " (cmake -S . -B build, or set VOXEL_DESKTOP_BUILD)\n" % build)
        return 2
    subprocess.run(["cmake", "--build", build, "--target", "desktop_frame_float",
                    "desktop_frame_fixed", "voxel_float", "voxel_fixed"],
                   check=True, stdout=subprocess.DEVNULL)
    scene_files = {}
    for name in os.listdir(scene):
        with open(os.path.join(scene, name), "rb") as f:
            scene_files[name] = f.read()

    flags = ["--window-size=%d,%d" % SIZE]
    with PageSession(site, flags) as session:
        session.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                       {"source": PAUSE_FIRST})
        session.load("index.html")
        page = Page(session)
        for program, kind in (("voxel_float", "float"), ("voxel_fixed", "fixed")):
            frames_and_keys(page, build, scene, program, kind)
        bad_scenes(page, build, scene_files)
        foreign = session.foreign_requests()
        check(not foreign, "requests outside the page's origin: %r" % foreign)

    # A browser without WebGL: the desktop's message for a pixel format that
    # cannot be had, and the program ends before any frame.
    with PageSession(site, flags + ["--disable-webgl", "--disable-webgl2"]) as session:
        session.load("index.html")
        page = Page(session)
        check(page.wait_state("terminou", 60), "no WebGL: the page does not say the program ended")
        check({"title": "Erro", "text": "ChoosePixelFormat falhou"} in page.messages(),
              "no WebGL: the page showed %r" % page.messages())
        check(page.frames() == 0, "no WebGL: %d frames were drawn" % page.frames())

    # A site that lost the programs' data: the page says so.
    lost = tempfile.mkdtemp(prefix="voxel-site-")
    try:
        for name in os.listdir(site):
            if name != "voxel_float.data":
                shutil.copy(os.path.join(site, name), lost)
        with PageSession(lost, flags) as session:
            session.load("index.html")
            page = Page(session)
            check(page.wait_state("sem-arquivos", 60), "lost .data: the page does not say so")
            check(any("voxel_float.data" in m["text"] for m in page.messages()),
                  "lost .data: the page showed %r" % page.messages())
    finally:
        shutil.rmtree(lost, ignore_errors=True)

    if failures:
        sys.stderr.write("page_e2e: %d checks failed\n" % len(failures))
        return 1
    print("page_e2e: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
