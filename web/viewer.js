"use strict";
// One start of a program inside the page's frame: the program's files
// checked, the scene put into its file system, its messages handed to the
// page. Opened on its own (no page around it) it runs the demo scene of
// ?program=, its messages on the console.
(function () {
  const page = window.parent !== window && window.parent.voxelPage ? window.parent.voxelPage : null;
  const request = page ? page.take_start() : null;
  const asked = new URLSearchParams(location.search).get("program");
  const program = request ? request.program : asked === "voxel_fixed" ? "voxel_fixed" : "voxel_float";
  const scene = request ? request.scene : null;
  // Where the build puts the demo scene in the program's file system.
  const DEMO_FOLDER = "/scene";
  // The user's scene goes into a folder of its own: nothing of the demo's.
  const SCENE_FOLDER = "/cena";

  const say = request ? request.message : (text, title) => console.error(title + ": " + text);
  const ended = request ? request.ended : () => console.log("O programa terminou.");
  const lost = request ? request.lost : (names) => console.error("Faltam arquivos: " + names);

  function fileSystem() {
    return typeof FS !== "undefined" ? FS : window.Module.FS;
  }

  function exists(fs, path) {
    try {
      fs.stat(path);
      return true;
    } catch (e) {
      return false;
    }
  }

  // Runs once the demo's files are in place and before the program's main:
  // the working folder is the scene's, as a desktop start in its folder.
  function enterScene() {
    const fs = fileSystem();
    if (!scene) {
      fs.chdir(DEMO_FOLDER);
      return;
    }
    fs.mkdir(SCENE_FOLDER);
    for (const file of scene.files) {
      const parts = file.path.split("/").filter((p) => p && p !== "." && p !== "..");
      if (!parts.length) continue;
      let dir = SCENE_FOLDER;
      for (const part of parts.slice(0, -1)) {
        dir += "/" + part;
        if (!exists(fs, dir)) fs.mkdir(dir);
      }
      fs.writeFile(dir + "/" + parts[parts.length - 1], file.bytes);
    }
    fs.chdir(SCENE_FOLDER);
  }

  // The frame covers the page: a folder dropped on the view is the page's.
  if (page)
    for (const type of ["dragenter", "dragover", "dragleave", "drop"])
      document.addEventListener(type, page.drag_event);

  const canvas = document.getElementById("canvas");
  window.Module = {
    canvas: canvas,
    show_message: say,
    program_ended: ended,
    onRuntimeInitialized: enterScene,
    onAbort: function (what) {
      say("O programa parou: " + what, "Erro");
      ended();
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };

  // Opened from the disk, the browser refuses the program's own files to
  // the page: say what serves it instead of naming them all as lost.
  if (location.protocol === "file:") {
    say("A página precisa ser servida por um servidor web (por exemplo ./scripts/run-web);" +
        " aberta do disco, o navegador não lhe entrega os arquivos do programa.", "Erro");
    ended();
    return;
  }

  // A page that lost a file says which before anything starts: the program
  // would otherwise wait for it for ever.
  // A file is lost when the server says so; a request that failed on the
  // way (a connection reset under load) is asked again before that.
  function present(name, tries) {
    return fetch(name, { method: "HEAD", cache: "no-store" }).then(
      (answer) => answer.ok,
      () => (tries > 1 ? new Promise((wake) => setTimeout(wake, 250)).then(() => present(name, tries - 1))
                       : false));
  }
  const needed = [program + ".js", program + ".wasm", program + ".data"];
  Promise.all(needed.map((name) => present(name, 4).then((ok) => (ok ? null : name))))
    .then(function (missing) {
      missing = missing.filter(Boolean);
      if (missing.length) {
        lost(missing);
        return;
      }
      const script = document.createElement("script");
      script.src = program + ".js";
      script.onerror = () => lost([program + ".js"]);
      document.body.appendChild(script);
      canvas.focus();
    });
})();
