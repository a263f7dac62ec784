// The game's page: makes the game's folder before the game starts (the player's files and the
// top-ten list from the browser's storage, the default pictures and sound beside them, the
// fonts), takes the player's own pictures and sound dropped onto the page or chosen with its
// button, and says so when the game has ended. The game itself is paare.js, loaded after this
// file; its host's side in the browser is Paare (web_host.js, inside paare.js).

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
    await Promise.all([Paare.storage.open(this.startWait), this.installFonts(),
                       PaareOffline.ready]);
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

  note(text) {
    document.getElementById("paare-note").textContent = text;
  },

  // The player's own files replace the game's of the same name, as files put beside the game
  // do on the desktop; the game reads each when it next needs it (and says so when it cannot).
  async takeOwnFiles(files) {
    const taken = [];
    const refused = [];
    for (const file of files) {
      const name = this.gameName(file.name);
      if (!name) {
        refused.push(file.name);
        continue;
      }
      const path = Paare.storage.folder + "/" + name;
      FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
      Paare.storage.stamp(path);
      taken.push(name);
    }
    if (taken.length > 0) await Paare.storage.push();
    const said = [];
    if (taken.length > 0) said.push("Übernommen: " + taken.join(", ") + ".");
    if (refused.length > 0) {
      said.push("Nicht vom Spiel: " + refused.join(", ") +
                " (es nimmt karte.bmp, vorlage.jpg, 0.bmp bis 15.bmp und jingle.wav).");
    }
    this.note(said.join(" "));
  },

  // The player's own pictures and sound go; the game's own are there again.
  async bringBackStandard() {
    let removed = 0;
    for (const name of this.gameFiles) {
      const path = Paare.storage.folder + "/" + name;
      if (FS.analyzePath(path).exists) {
        FS.unlink(path);
        removed += 1;
      }
    }
    if (removed > 0) await Paare.storage.push();
    this.note(removed > 0 ? "Die Standardbilder und der Standardklang sind wieder da."
                          : "Es sind schon die Standardbilder.");
  },

  // The buttons stand in the wider of the black bars beside the frame, never over it; where the
  // frame fills the page, they are hidden (dropping files still works).
  placeTools(x, y, w, h) {
    const tools = document.getElementById("paare-tools");
    const side = x;
    const below = window.innerHeight - (y + h);
    tools.hidden = false;
    tools.style.cssText = "";
    if (side >= 140) {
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
      tools.hidden = true;
    }
  },

  ended() {
    document.getElementById("paare-frame").style.visibility = "hidden";
    document.getElementById("paare-end").hidden = false;
  },

  start() {
    const files = document.getElementById("paare-files");
    document.getElementById("paare-own").addEventListener("click", () => files.click());
    files.addEventListener("change", () => {
      this.takeOwnFiles(Array.from(files.files));
      files.value = "";
    });
    document.getElementById("paare-standard").addEventListener(
        "click", () => this.bringBackStandard());
    document.getElementById("paare-again").addEventListener("click", () => location.reload());
    // An on-screen keyboard opens for the page's key field, on devices that have no keys.
    if (window.matchMedia && window.matchMedia("(pointer: coarse)").matches) {
      const keyboard = document.getElementById("paare-keyboard");
      keyboard.hidden = false;
      keyboard.addEventListener("click", () => document.getElementById("paare-keys").focus());
    }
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

Page.fetchFirst();

var Module = {
  preRun: [function () {
    Page.start();
    addRunDependency("paare-folder");
    Page.prepare().then(() => removeRunDependency("paare-folder"), (error) => {
      console.error(error);
      removeRunDependency("paare-folder");
    });
  }],
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};
