"use strict";
// The page of the two programs: it starts voxel_float or voxel_fixed on the
// demo scene or on a scene folder of the user's (picked or dropped), draws
// the programs' messages in a box of its own and says when a program has
// ended.
//
// Every start is a fresh frame (viewer.html) with a fresh module. The
// programs keep their state in process-wide variables made for one run
// (the maps, the configuration's interpreter, the GL objects, "first size
// event" and the like), so a restart inside one module would have to undo
// all of it; and the two programs' scripts define the same globals, so they
// cannot meet in one window. A new frame gives a new instance, a new memory,
// a new file system and a new WebGL context; removing the old frame frees
// them all.
(function () {
  const PROGRAMS = ["voxel_float", "voxel_fixed"];
  const $ = (id) => document.getElementById(id);
  const view = $("view"), chooser = $("program"), folder = $("folder");
  const box = $("box"), boxTitle = $("box-title"), boxText = $("box-text"), boxOk = $("box-ok");

  let starts = 0;
  let pending = null;
  let frame = null;
  let queue = [];

  // What the tests and the frame read: the program and scene of the current
  // start, every message shown since it began, and how far it has come.
  const page = window.voxelPage = {
    program: null,
    scene: null,
    messages: [],
    ended: false,
    files_missing: null,
    start: start,
    // The frame's window, or null.
    viewer: () => (frame ? frame.contentWindow : null),
    frames: function () {
      const w = page.viewer();
      return w && w.Module ? w.Module.frames_shown | 0 : 0;
    },
    // "carregando" (loading), "rodando" (frames come), "terminou" (the
    // program ended), "sem-arquivos" (the page lost files it needs).
    state: function () {
      if (page.files_missing) return "sem-arquivos";
      if (page.ended) return "terminou";
      return page.frames() > 0 ? "rodando" : "carregando";
    },
  };

  // Called by the frame as it starts: what it is to run, taken once, with
  // the calls it speaks to the page by. A replaced frame may still finish
  // what it began (a fetch aborted with it fails late), so only the current
  // start's calls reach the page.
  page.take_start = function () {
    const request = pending;
    pending = null;
    if (request) {
      const current = () => request.start === starts;
      request.message = (text, title) => { if (current()) page.message(text, title); };
      request.ended = () => { if (current()) page.program_ended(); };
      request.lost = (names) => { if (current()) page.lost_files(names); };
    }
    return request;
  };

  page.message = function (text, title) {
    page.messages.push({ title: title, text: text });
    queue.push({ title: title, text: text });
    if (box.hidden) showNext();
  };

  page.program_ended = function () {
    page.ended = true;
    $("ended").hidden = false;
  };

  page.lost_files = function (names) {
    page.files_missing = names;
    page.message("Faltam arquivos da página: " + names.join(", ") +
                 ".\nSem eles o programa não pode começar.", "Erro");
    page.program_ended();
  };

  function showNext() {
    const next = queue.shift();
    if (!next) {
      box.hidden = true;
      focusViewer();
      return;
    }
    boxTitle.textContent = next.title;
    boxText.textContent = next.text;
    box.hidden = false;
    boxOk.focus();
  }
  boxOk.addEventListener("click", showNext);
  box.addEventListener("keydown", function (e) {
    if (e.key === "Enter" || e.key === "Escape") {
      e.preventDefault();
      showNext();
    }
  });

  function focusViewer() {
    const w = page.viewer();
    if (!w || !box.hidden) return;
    w.focus();
    const canvas = w.document && w.document.getElementById("canvas");
    if (canvas) canvas.focus();
  }

  // scene: null for the demo, else {name, files: [{path, bytes}]}.
  function start(program, scene) {
    if (PROGRAMS.indexOf(program) < 0) program = PROGRAMS[0];
    chooser.value = program;
    page.program = program;
    page.scene = scene;
    page.messages = [];
    page.ended = false;
    page.files_missing = null;
    queue = [];
    box.hidden = true;
    $("ended").hidden = true;
    $("scene-name").textContent = scene ? "Cena: " + scene.name : "Cena de demonstração";
    pending = { program: program, scene: scene, start: ++starts };
    view.replaceChildren();
    frame = document.createElement("iframe");
    frame.id = "viewer";
    frame.title = "Horiz. Flutuante com Z-Buffer";
    frame.src = "viewer.html";
    frame.addEventListener("load", focusViewer);
    view.appendChild(frame);
  }

  // A folder's files with their paths inside it.
  function readAll(entries, name) {
    return Promise.all(entries.map((e) => e.file.arrayBuffer().then(
      (buffer) => ({ path: e.path, bytes: new Uint8Array(buffer) }))))
      .then((files) => start(chooser.value, { name: name, files: files }));
  }

  folder.addEventListener("change", function () {
    const files = Array.from(folder.files);
    if (!files.length) return;
    const top = (files[0].webkitRelativePath || "").split("/")[0] || "cena";
    const entries = files.map((f) => ({
      path: (f.webkitRelativePath || f.name).split("/").slice(1).join("/") || f.name,
      file: f,
    }));
    folder.value = "";
    readAll(entries, top);
  });

  // Every file below a dropped folder entry, its path relative to root.
  function walk(entry, prefix, out) {
    if (entry.isFile) {
      return new Promise((done) => entry.file(
        (file) => { out.push({ path: prefix + entry.name, file: file }); done(); },
        () => done()));
    }
    const reader = entry.createReader();
    const inner = prefix === null ? "" : prefix + entry.name + "/";
    return new Promise(function (done) {
      const batch = function () {
        reader.readEntries(function (list) {
          if (!list.length) return done();
          Promise.all(list.map((e) => walk(e, inner, out))).then(batch);
        }, () => done());
      };
      batch();
    });
  }

  // Drags over the page or over the program's frame (which covers the
  // page and hands its own drag events here).
  let dragging = 0;
  const drop = $("drop");
  page.drag_event = function (e) {
    e.preventDefault();
    if (e.type === "dragenter") {
      dragging++;
      drop.hidden = false;
    } else if (e.type === "dragleave") {
      if (--dragging <= 0) {
        dragging = 0;
        drop.hidden = true;
      }
    } else if (e.type === "drop") {
      dragging = 0;
      drop.hidden = true;
      dropped(e.dataTransfer);
    }
  };
  for (const type of ["dragenter", "dragover", "dragleave", "drop"])
    document.addEventListener(type, page.drag_event);

  function dropped(transfer) {
    const items = Array.from(transfer.items || [])
      .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
      .filter(Boolean);
    const out = [];
    // One folder dropped is the scene; loose files are the scene's files.
    if (items.length === 1 && items[0].isDirectory) {
      walk(items[0], null, out).then(() => readAll(out, items[0].name));
    } else if (items.length) {
      Promise.all(items.map((entry) => walk(entry, "", out))).then(() => readAll(out, "cena"));
    } else {
      const files = Array.from(transfer.files || []);
      readAll(files.map((f) => ({ path: f.name, file: f })), "cena");
    }
  }

  chooser.addEventListener("change", () => start(chooser.value, page.scene));
  $("demo").addEventListener("click", () => start(chooser.value, null));

  const query = new URLSearchParams(location.search);
  start(query.get("programa") || query.get("program") || PROGRAMS[0], null);
})();
