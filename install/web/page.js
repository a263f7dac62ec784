// The game's page: makes the game's folder before the game starts (the player's files and the
// top-ten list from the browser's storage, the default pictures and sound beside them, the
// fonts), takes the player's own pictures and sound dropped onto the page or chosen with its
// button once the game has checked them, says what the player must know (a file refused, a
// browser that keeps nothing), and says so when the game has ended. The game itself is paare.js,
// loaded after this file; its host's side in the browser is Paare (web_host.js, inside
// paare.js).

var Page = {
  // The files of the game's folder that a player may replace with files of their own.
  gameFiles: ["karte.bmp", "vorlage.jpg", "jingle.wav"].concat(
      Array.from({length: 16}, (unused, face) => face + ".bmp")),
  // Needed for the first screen: fetched before the game starts. The faces and the sound follow
  // once the first screen shows.
  firstFiles: ["karte.bmp", "vorlage.jpg"],
  fonts: ["LiberationSans-Regular.woff2", "LiberationSans-Bold.woff2"],
  // How long the start waits for a save of the game in another tab (milliseconds).
  startWait: 400,
  openRest: null,
  // The largest files the game reads of each kind (bytes), as its own readers limit them.
  largest: {bmp: (4 << 22) + (1 << 16), jpg: 4 << 23, wav: 8 << 20},
  // What the game says of a damaged file of each name, as on the desktop.
  damaged(name) {
    if (name === "karte.bmp" || name === "vorlage.jpg") return "Datei: " + name + " nicht gefunden.";
    if (name === "jingle.wav") return "Das Spiel kann diesen Klang nicht abspielen.";
    return "Datei nicht gefunden.";
  },
  // What the page says of trouble with the browser's storage (Paare.storage.onTrouble).
  troubles: {
    none: "Dieser Browser speichert für diese Seite nichts: die Bestenliste gilt nur, bis die " +
        "Seite geschlossen oder neu geladen wird.",
    unread: "Die gespeicherte Bestenliste konnte nicht gelesen werden (ein anderer Tab des " +
        "Spiels hält sie fest). Das Spiel zeigt bis zum nächsten Speichern, was es kennt.",
    unsaved: "Die Bestenliste konnte nicht im Browser gespeichert werden; das Spiel versucht " +
        "es beim nächsten Speichern wieder.",
    conflict: "Ein anderer Tab des Spiels hat die Bestenliste eben gespeichert; dieser Name " +
        "ist noch nicht gespeichert.",
  },

  async bytes(path) {
    const response = await fetch(path);
    if (!response.ok) throw new Error(path + ": " + response.status);
    return new Uint8Array(await response.arrayBuffer());
  },

  // Puts the page's own file where the game finds it; a file that did not come stays missing,
  // which the game reports as it reports a missing file.
  async fetchStandard(name) {
    try {
      FS.writeFile(Paare.storage.standardFolder + "/" + name, await this.bytes(name));
    } catch (error) {
      console.warn("paare: " + error.message);
    }
  },

  // The fonts and the first screen's files, asked for as soon as the page runs, while the
  // game's code still loads; a file that does not come is null.
  fetchFirst() {
    const named = (path, name) => this.bytes(path).then((bytes) => [name, bytes],
                                                        () => [name, null]);
    this.fontsComing = Promise.all(this.fonts.map((name) => named("fonts/" + name, name)));
    this.firstComing = Promise.all(this.firstFiles.map((name) => named(name, name)));
  },

  async installFonts() {
    const installed = {};
    for (const font of await this.fontsComing) {
      if (font[1]) installed[font[0]] = font[1];
    }
    await Paare.text.install(installed);
  },

  async prepare() {
    // The first screen's pictures are decoded as soon as they are here, both at once, while the
    // rest of the start goes on; the game takes the pictures when it reads those very files.
    this.firstComing.then((files) => {
      for (const [name, bytes] of files) {
        if (bytes) Paare.pictures.early(bytes, name.endsWith(".jpg") ? "image/jpeg" : "image/bmp");
      }
    });
    await Promise.all([Paare.storage.open(this.startWait), this.installFonts(),
                       PaareOffline.ready]);
    await Paare.storage.runtime;
    for (const file of await this.firstComing) {
      if (file[1]) FS.writeFile(Paare.storage.standardFolder + "/" + file[0], file[1]);
    }
    // The rest comes once the first screen shows (or a few seconds on at the latest); the game
    // waits for a file that it wants before it came.
    const rest = new Promise((open) => { this.openRest = open; });
    setTimeout(() => this.openRest(), 3000);
    for (const name of this.gameFiles) {
      if (this.firstFiles.includes(name)) continue;
      const coming = rest.then(() => this.fetchStandard(name)).then(
          () => Paare.storage.coming.delete(name));
      Paare.storage.coming.set(name, coming);
    }
  },

  // The game's name of a file the player offers (the case of its letters does not matter), or
  // null for a file that is none of the game's.
  gameName(name) {
    const lower = name.toLowerCase();
    const found = this.gameFiles.find((file) => file === lower);
    return found || null;
  },

  // Says text on the page: beside the buttons, and where they are folded away (the frame fills
  // the page) or the game has ended, in a line over everything until the player closes it.
  say(text) {
    document.getElementById("paare-note").textContent = text;
    document.getElementById("paare-end-note").textContent = text;
    const tools = document.getElementById("paare-tools");
    const folded = tools.hidden || tools.classList.contains("folded");
    if (text && folded && document.getElementById("paare-end").hidden) {
      document.getElementById("paare-notice-text").textContent = text;
      document.getElementById("paare-notice").hidden = false;
    }
  },

  // Says text beside the buttons and on the end screen, where nothing else is said there: what
  // the player may like to know but need not stop for.
  mention(text) {
    for (const id of ["paare-note", "paare-end-note"]) {
      const note = document.getElementById(id);
      if (!note.textContent) note.textContent = text;
    }
  },

  // The player's own files replace the game's of the same name, as files put beside the game
  // do on the desktop. The game checks each as it reads it; one it would not read is refused
  // here, with what the game says of it, so that no start after it fails.
  async takeOwnFiles(files) {
    const taken = new Map();
    const refused = [];
    const damaged = [];
    let idle = false;
    for (const file of files) {
      const name = this.gameName(file.name);
      if (!name) {
        refused.push(file.name);
        continue;
      }
      const kind = name.slice(name.lastIndexOf(".") + 1);
      let verdict = false;
      let bytes = null;
      if (file.size <= this.largest[kind]) {
        try {
          bytes = new Uint8Array(await file.arrayBuffer());
          verdict = await Paare.host.offer(name, bytes);
        } catch (error) {
          verdict = false;
        }
      }
      if (verdict === null) {
        idle = true;
      } else if (verdict) {
        taken.set(name, bytes);
      } else {
        damaged.push(name);
      }
    }
    let stored = true;
    if (taken.size > 0) {
      stored = await Paare.storage.change(() => {
        for (const name of taken.keys()) {
          FS.writeFile(Paare.storage.folder + "/" + name, taken.get(name));
        }
        return Array.from(taken.keys());
      });
    }
    const said = [];
    if (taken.size > 0 && stored) said.push("Übernommen: " + Array.from(taken.keys()).join(", ") + ".");
    if (taken.size > 0 && !stored) {
      said.push("Nicht übernommen: " + Array.from(taken.keys()).join(", ") +
                " (ein anderer Tab des Spiels speichert gerade; bitte noch einmal).");
    }
    for (const name of damaged) said.push("Nicht übernommen: " + name + " – " + this.damaged(name));
    if (idle) said.push("Eigene Dateien nimmt das Spiel, während es läuft.");
    if (refused.length > 0) {
      said.push("Nicht vom Spiel: " + refused.join(", ") +
                " (es nimmt karte.bmp, vorlage.jpg, 0.bmp bis 15.bmp und jingle.wav).");
    }
    this.say(said.join(" "));
  },

  // The player's own pictures and sound go; the game's own are there again.
  async bringBackStandard() {
    let removed = [];
    const done = await Paare.storage.change(() => {
      removed = this.gameFiles.filter((name) => {
        const path = Paare.storage.folder + "/" + name;
        if (!FS.analyzePath(path).exists) return false;
        FS.unlink(path);
        return true;
      });
      return removed;
    });
    if (!done) {
      this.say("Die Standardbilder konnten nicht gespeichert werden (ein anderer Tab des Spiels " +
               "speichert gerade; bitte noch einmal).");
      return;
    }
    this.say(removed.length > 0 ? "Die Standardbilder und der Standardklang sind wieder da."
                                : "Es sind schon die Standardbilder.");
  },

  // The buttons stand in the wider of the black bars beside the frame, never over it (in a bar
  // as narrow as a 16:10 screen leaves, their words on lines of their own). Where the frame
  // fills the page (a 4:3 screen), they fold into one small button in its top right corner, as
  // large as the board's margin there (the cards begin 27 pixels from the frame's top and end
  // 30 from its right), which unfolds them.
  placeTools(x, y, w, h) {
    const tools = document.getElementById("paare-tools");
    const side = x;
    const below = window.innerHeight - (y + h);
    tools.hidden = false;
    tools.style.cssText = "";
    const folded = side < 96 && below < 44;
    const menu = document.getElementById("paare-menu");
    menu.hidden = !folded;
    menu.style.top = y + "px";
    menu.style.right = Math.max(0, window.innerWidth - (x + w)) + "px";
    menu.style.width = Math.min(40, Math.floor(w * 30 / 800)) + "px";
    menu.style.height = Math.min(40, Math.floor(h * 27 / 600)) + "px";
    if (side >= 96) {
      tools.className = "beside";
      tools.style.right = "0px";
      tools.style.top = "0px";
      tools.style.width = side + "px";
    } else if (below >= 44) {
      tools.className = "below";
      tools.style.left = "0px";
      tools.style.bottom = "0px";
      tools.style.width = "100%";
      tools.style.height = below + "px";
    } else {
      tools.className = this.unfolded ? "folded open" : "folded";
      tools.style.right = Math.max(0, window.innerWidth - (x + w)) + "px";
      tools.style.top = y + "px";
    }
    menu.setAttribute("aria-expanded", this.unfolded && folded ? "true" : "false");
  },

  unfolded: false,

  fold(open) {
    this.unfolded = open;
    const tools = document.getElementById("paare-tools");
    if (tools.classList.contains("folded")) tools.classList.toggle("open", open);
    document.getElementById("paare-menu").setAttribute("aria-expanded", open ? "true" : "false");
  },

  ended() {
    document.getElementById("paare-frame").style.visibility = "hidden";
    document.getElementById("paare-tools").hidden = true;
    document.getElementById("paare-notice").hidden = true;
    document.getElementById("paare-end").hidden = false;
    document.getElementById("paare-again").focus();
  },

  // The page cannot run the game: it says why, in place of the game.
  cannot(text) {
    const line = document.getElementById("paare-cannot");
    line.textContent = text;
    line.hidden = false;
    document.getElementById("paare-frame").style.visibility = "hidden";
  },

  start() {
    const files = document.getElementById("paare-files");
    document.getElementById("paare-own").addEventListener("click", () => files.click());
    files.addEventListener("change", () => {
      this.takeOwnFiles(Array.from(files.files));
      files.value = "";
    });
    for (const id of ["paare-standard", "paare-end-standard"]) {
      document.getElementById(id).addEventListener("click", () => this.bringBackStandard());
    }
    document.getElementById("paare-again").addEventListener("click", () => location.reload());
    document.getElementById("paare-menu").addEventListener("click",
                                                           () => this.fold(!this.unfolded));
    document.getElementById("paare-notice-close").addEventListener("click", () => {
      document.getElementById("paare-notice").hidden = true;
    });
    // Presses on the page's own buttons are theirs, not the game's.
    for (const id of ["paare-tools", "paare-menu", "paare-notice"]) {
      document.getElementById(id).addEventListener("pointerdown",
                                                   (event) => event.stopPropagation());
    }
    // An on-screen keyboard opens for the page's key field, on devices that have no keys.
    if (window.matchMedia && window.matchMedia("(pointer: coarse)").matches) {
      const keyboard = document.getElementById("paare-keyboard");
      keyboard.hidden = false;
      keyboard.addEventListener("click", () => {
        this.fold(false);
        Paare.host.openKeys();
      });
    }
    Paare.storage.onTrouble = (what) => {
      if (this.troubles[what]) this.say(this.troubles[what]);
      if (what === "stored" &&
          Object.values(this.troubles).includes(document.getElementById("paare-note").textContent)) {
        this.say("Die Bestenliste ist wieder im Browser gespeichert.");
      }
    };
    const body = document.body;
    body.addEventListener("dragover", (event) => {
      event.preventDefault();
      body.classList.add("paare-dropping");
    });
    body.addEventListener("dragleave", () => body.classList.remove("paare-dropping"));
    body.addEventListener("drop", (event) => {
      event.preventDefault();
      body.classList.remove("paare-dropping");
      if (event.dataTransfer) this.takeOwnFiles(Array.from(event.dataTransfer.files));
    });
    Paare.host.onPlace = (x, y, w, h) => this.placeTools(x, y, w, h);
    Paare.host.onFirstFrame = () => {
      // The moment the board shows, for the start-up's figures (bench/web_start.py).
      if (performance.mark) performance.mark("paare-board");
      if (this.openRest) this.openRest();
    };
    Paare.host.onEnded = () => this.ended();
  },
};

// From a file of the computer (file://) the browser lets the page load nothing of the game.
var Served = location.protocol !== "file:";
if (Served) Page.fetchFirst();

var Module = {
  // The folder is made while the browser still compiles the game's WebAssembly (preInit comes
  // as soon as paare.js has run, before its code is ready); the game starts when both are done.
  preInit: [function () {
    if (!Served) return;
    Paare.storage.runtime = new Promise((running) => { Page.running = running; });
    Page.start();
    Page.preparing = Page.prepare().catch((error) => console.error(error));
  }],
  preRun: [function () {
    if (!Served) return;
    Page.running();
    addRunDependency("paare-folder");
    Page.preparing.then(() => removeRunDependency("paare-folder"));
  }],
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: () => {
    if (!Served) return;
    Page.cannot("Das Spiel konnte nicht geladen werden. Bitte die Seite neu laden.");
  },
};

if (!Served) {
  document.addEventListener("DOMContentLoaded", () => {
    Page.cannot("paare muss von einem Webserver kommen: Der Browser lädt das Spiel nicht aus " +
                "einer Datei des Rechners. Im Ordner des Spiels zum Beispiel " +
                "„python3 -m http.server 8000“ starten und dann http://127.0.0.1:8000/ " +
                "öffnen (mehr in LIESMICH.txt).");
  });
}
