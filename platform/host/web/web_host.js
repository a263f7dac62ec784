// The browser's side of the game's host (web_host.cpp, web_image.cpp, web_text.cpp) and of its
// folder (store_web.cpp). Emscripten puts this file in front of the game's own code, so that
// everything here is there before the game starts; the page that loads the game (page.js) only
// says where the game's folder and files are.
//
// Nothing here runs while the game is idle: the game waits in Paare.host.wait, which ends when
// the page reports input or the time is up.

var Paare = (typeof Paare !== "undefined" && Paare) || {};

Paare.host = {
  // The input the page reported that the game has not taken yet, as the host numbers it: kind
  // (1 press, 2 key, 3 request to end, 4 new size, 5 hidden, 6 shown, 7 the box's OK), x, y,
  // button, key code, shift state.
  queue: [],
  wake: null,
  canvas: null,
  context: null,
  image: null,
  box: null,
  ending: false,
  fullScreenAsked: false,
  // The page's wishes, set before the game starts.
  options: {fullScreenAtFirstPress: true},
  onPlace: null,
  onFirstFrame: null,
  onEnded: null,
  framed: false,

  listening: false,

  start() {
    const canvas = document.getElementById("paare-frame");
    if (!canvas || !canvas.getContext) return false;
    this.canvas = canvas;
    canvas.width = 800;
    canvas.height = 600;
    this.context = canvas.getContext("2d", {alpha: false});
    this.image = this.context.createImageData(800, 600);
    this.queue = [];
    this.ending = false;
    this.framed = false;
    if (this.listening) return true;
    this.listening = true;
    const stage = document.getElementById("paare-stage") || document.body;
    stage.addEventListener("pointerdown", (event) => this.pressed(event));
    stage.addEventListener("contextmenu", (event) => event.preventDefault());
    window.addEventListener("keydown", (event) => this.keyed(event));
    const keys = document.getElementById("paare-keys");
    if (keys) keys.addEventListener("beforeinput", (event) => this.typed(event));
    window.addEventListener("resize", () => this.push([4, 0, 0, 0, 0, 0]));
    document.addEventListener("visibilitychange", () =>
      this.push([document.hidden ? 5 : 6, 0, 0, 0, 0, 0]));
    // The page is closed or left: the game is asked to end, as a closed window asks it.
    window.addEventListener("pagehide", () => {
      Paare.storage.leaving = true;
      this.push([3, 0, 0, 0, 0, 0]);
    });
    return true;
  },

  push(input) {
    if (this.ending) return;
    this.queue.push(input);
    if (this.wake) {
      const wake = this.wake;
      this.wake = null;
      wake();
    }
  },

  // Takes the oldest input into out (five doubles: x, y, button, key code, shift state); its
  // kind, 0 when there is none.
  take(out) {
    const input = this.queue.shift();
    if (!input) return 0;
    for (let i = 1; i < 6; ++i) HEAPF64[(out >> 3) + i - 1] = input[i];
    return input[0];
  },

  // Waits until input comes or ms milliseconds have passed (ms < 0: however long it takes).
  wait(ms) {
    if (this.queue.length > 0) return Promise.resolve();
    return new Promise((resolve) => {
      let timer = null;
      const done = () => {
        if (timer !== null) clearTimeout(timer);
        if (this.wake === done) this.wake = null;
        resolve();
      };
      this.wake = done;
      if (ms >= 0) timer = setTimeout(done, ms);
    });
  },

  shift(event) {
    return (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0);
  },

  pressed(event) {
    this.startSound();
    if (this.options.fullScreenAtFirstPress && !this.fullScreenAsked) {
      // Browsers let a page take the whole screen only in answer to the player's own gesture.
      this.fullScreenAsked = true;
      const page = document.documentElement;
      if (page.requestFullscreen && !document.fullscreenElement) {
        page.requestFullscreen().catch(() => {});
      }
    }
    // A touch is a press of the left button where the finger is.
    const button = event.pointerType === "mouse" ? event.button : 0;
    this.push([1, event.clientX, event.clientY, button, 0, this.shift(event)]);
  },

  // Keys the browser keeps for itself: the function keys (F11 for full screen, F5 to reload)
  // and the shortcuts with Ctrl, Alt or the system key. They reach the game all the same.
  browsersKey(event) {
    return (event.keyCode >= 112 && event.keyCode <= 135) || event.ctrlKey || event.altKey ||
        event.metaKey;
  },

  keyed(event) {
    this.startSound();
    // An on-screen keyboard's text comes as input to the page's key field (typed below).
    if (event.isComposing || event.keyCode === 229) return;
    this.push([2, 0, 0, 0, event.keyCode || 255, this.shift(event)]);
    if (!this.browsersKey(event)) event.preventDefault();
  },

  // What an on-screen keyboard types into the page's key field, as the keys that type it.
  typed(event) {
    event.preventDefault();
    const keys = [];
    if (event.inputType === "deleteContentBackward") {
      keys.push(8);
    } else if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") {
      keys.push(13);
    } else if (typeof event.data === "string") {
      for (const character of event.data.toUpperCase()) {
        const code = character.charCodeAt(0);
        const plain = (code >= 65 && code <= 90) || (code >= 48 && code <= 57) || code === 32;
        keys.push(plain ? code : 255);
      }
    }
    for (const key of keys) this.push([2, 0, 0, 0, key, 0]);
  },

  pageWidth() {
    return Math.max(0, Math.floor(window.innerWidth));
  },

  pageHeight() {
    return Math.max(0, Math.floor(window.innerHeight));
  },

  // Puts the frame at (x, y) of the page at the size w x h (CSS pixels); the browser scales it.
  place(x, y, w, h) {
    const style = this.canvas.style;
    style.left = x + "px";
    style.top = y + "px";
    style.width = w + "px";
    style.height = h + "px";
    if (this.onPlace) this.onPlace(x, y, w, h);
  },

  show() {
    this.canvas.style.visibility = "visible";
  },

  // Shows the frame's RGBA pixels at rgba; count rectangles (x, y, w, h) at parts changed.
  present(rgba, parts, count) {
    this.image.data.set(HEAPU8.subarray(rgba, rgba + 800 * 600 * 4));
    for (let i = 0; i < count; ++i) {
      const at = (parts >> 2) + i * 4;
      this.context.putImageData(this.image, 0, 0, HEAP32[at], HEAP32[at + 1], HEAP32[at + 2],
                                HEAP32[at + 3]);
    }
    if (!this.framed) {
      this.framed = true;
      if (this.onFirstFrame) this.onFirstFrame();
    }
  },

  // --- sound: Web Audio, started at the player's first press or key (browsers let a page make
  // sound only from then on) ---
  audio: null,
  source: null,
  sound: 0,

  startSound() {
    if (!this.audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        this.audio = new Context();
      } catch (error) {
        return;
      }
    }
    if (this.audio.state === "suspended") this.audio.resume().catch(() => {});
  },

  playSound(bytes, length) {
    if (!this.audio || this.audio.state === "closed") return false;
    this.stopSound();
    const sound = this.sound;
    const file = HEAPU8.slice(bytes, bytes + length).buffer;
    this.audio.decodeAudioData(file).then((buffer) => {
      if (sound !== this.sound) return;  // another sound started, or it was stopped, meanwhile
      const source = this.audio.createBufferSource();
      source.buffer = buffer;
      source.connect(this.audio.destination);
      source.start();
      this.source = source;
    }, () => {});
    return true;
  },

  stopSound() {
    this.sound += 1;
    if (this.source) {
      try {
        this.source.stop();
      } catch (error) {
      }
      this.source = null;
    }
  },

  // --- the message box: modal, inside the page, one OK button ---
  openBox(caption, text) {
    this.closeBox();
    const shade = document.createElement("div");
    shade.id = "paare-box";
    shade.style.cssText = "position:fixed;inset:0;display:flex;align-items:center;" +
        "justify-content:center;background:rgba(0,0,0,0.35);z-index:10;";
    const box = document.createElement("div");
    box.setAttribute("role", "alertdialog");
    box.setAttribute("aria-modal", "true");
    box.style.cssText = "background:#ececec;color:#000;min-width:260px;max-width:90vw;" +
        "font:16px PaareSans,sans-serif;border:1px solid #5a5a5a;box-shadow:0 4px 24px #000a;";
    const title = document.createElement("div");
    title.textContent = caption;
    title.style.cssText = "background:#5a5a5a;color:#fff;padding:6px 12px;font-weight:700;";
    const message = document.createElement("div");
    message.textContent = text;
    message.style.cssText = "padding:24px;white-space:pre-line;";
    const ok = document.createElement("button");
    ok.textContent = "OK";
    ok.style.cssText = "display:block;margin:0 auto 20px;min-width:90px;height:32px;" +
        "font:inherit;background:#fafafa;border:1px solid #5a5a5a;";
    ok.addEventListener("click", () => this.push([7, 0, 0, 0, 0, 0]));
    // Presses on the box are the box's, not the game's.
    shade.addEventListener("pointerdown", (event) => event.stopPropagation());
    box.append(title, message, ok);
    shade.append(box);
    document.body.append(shade);
    box.setAttribute("aria-label", caption);
    this.box = shade;
  },

  closeBox() {
    if (this.box) this.box.remove();
    this.box = null;
  },

  // The game has ended: nothing more is taken from the page.
  ended() {
    this.ending = true;
    this.queue = [];
    this.closeBox();
    this.stopSound();
    if (this.onEnded) this.onEnded();
  },
};

// Pictures decoded by the browser into a canvas, and JPEG files encoded by it.
Paare.pictures = {
  canvas: null,
  decoded: null,
  encoded: null,

  surface(width, height) {
    if (!this.canvas) this.canvas = document.createElement("canvas");
    this.canvas.width = width;
    this.canvas.height = height;
    return this.canvas.getContext("2d", {willReadFrequently: true});
  },

  async decode(bytes, type) {
    let bitmap;
    try {
      bitmap = await createImageBitmap(new Blob([bytes], {type}),
                                       {premultiplyAlpha: "none", colorSpaceConversion: "none"});
    } catch (error) {
      return null;
    }
    const width = bitmap.width;
    const height = bitmap.height;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
      bitmap.close();
      return {width, height};
    }
    const context = this.surface(width, height);
    context.clearRect(0, 0, width, height);
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    this.decoded = context.getImageData(0, 0, width, height).data;
    return {width, height};
  },

  take(pixels) {
    // RGBA bytes, read as little-endian words (0xAABBGGRR), become 0x00RRGGBB.
    const words = new Uint32Array(this.decoded.buffer, this.decoded.byteOffset,
                                  this.decoded.length >> 2);
    const out = HEAPU32.subarray(pixels >> 2, (pixels >> 2) + words.length);
    for (let i = 0; i < words.length; ++i) {
      const word = words[i];
      out[i] = ((word & 0xFF) << 16) | (word & 0xFF00) | ((word >>> 16) & 0xFF);
    }
    this.decoded = null;
  },

  async encode(pixels, width, height, quality) {
    const context = this.surface(width, height);
    const image = context.createImageData(width, height);
    const base = pixels >> 2;
    for (let i = 0; i < width * height; ++i) {
      const pixel = HEAPU32[base + i];
      image.data[4 * i] = (pixel >> 16) & 255;
      image.data[4 * i + 1] = (pixel >> 8) & 255;
      image.data[4 * i + 2] = pixel & 255;
      image.data[4 * i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    const blob = await new Promise((done) => this.canvas.toBlob(done, "image/jpeg", quality / 100));
    if (!blob) return 0;
    this.encoded = new Uint8Array(await blob.arrayBuffer());
    return this.encoded.length;
  },

  takeEncoded(bytes) {
    HEAPU8.set(this.encoded, bytes);
    this.encoded = null;
  },
};

// Text drawn by the browser with the fonts the page brings (declared as "PaareSans").
Paare.text = {
  canvas: null,
  // The weights whose font the page handed to the browser.
  installed: new Set(),

  surface(width, height) {
    if (!this.canvas) this.canvas = document.createElement("canvas");
    if (this.canvas.width < width) this.canvas.width = width;
    if (this.canvas.height < height) this.canvas.height = height;
    return this.canvas.getContext("2d", {willReadFrequently: true});
  },

  width(font, text) {
    const context = this.surface(1, 1);
    context.font = font;
    return context.measureText(text).width;
  },

  render(font, text, width, height, baseline, underTop, underHeight, strikeTop, strikeHeight,
         out) {
    const context = this.surface(width, height);
    context.clearRect(0, 0, width, height);
    context.font = font;
    context.textBaseline = "alphabetic";
    context.fillStyle = "#fff";
    context.fillText(text, 0, baseline);
    if (underHeight > 0) context.fillRect(0, underTop, width, underHeight);
    if (strikeHeight > 0) context.fillRect(0, strikeTop, width, strikeHeight);
    const data = context.getImageData(0, 0, width, height).data;
    for (let i = 0, n = width * height; i < n; ++i) HEAPU8[out + i] = data[4 * i + 3];
  },

  // Hands the fonts to the browser (the game knows their metrics from the build).
  // files: {"LiberationSans-Regular.woff2": bytes, ...}
  async install(files) {
    const weights = {"LiberationSans-Regular.woff2": "400", "LiberationSans-Bold.woff2": "700"};
    await Promise.all(Object.keys(files).map(async (name) => {
      const weight = weights[name] || "400";
      const face = new FontFace("PaareSans", files[name], {weight: weight});
      await face.load();
      document.fonts.add(face);
      this.installed.add(Number(weight));
    }));
  },
};

// The game's folder, kept in the browser's IndexedDB (see store_web.h).
Paare.storage = {
  // Where the player's files and the top-ten list are, and where the page keeps its own files.
  folder: "/paare",
  standardFolder: "/standard",
  // The page's own files still on their way: name -> promise.
  coming: new Map(),
  lockName: "paare-liste",
  chain: Promise.resolve(),
  leaving: false,
  opened: false,
  startLock: null,
  held: null,
  holds: 0,

  // Marks a file of the folder (a path, or a name in the current folder) as newer than anything
  // the browser's storage held when the folder was last filled from it, and than anything this
  // page marked before: IndexedDB is told of a file only when its time differs from the one it
  // keeps, and a save within the same millisecond as another tab's, or on a clock set back, would
  // keep the same time.
  stamped: 0,

  stamp(name) {
    const path = name.startsWith("/") ? name : FS.cwd() + "/" + name;
    if (!FS.analyzePath(path).exists) return;
    const time = Math.max(Date.now(), this.stamped + 1);
    FS.utime(path, time, time);
    this.stamped = time;
  },

  // Takes note of the newest time in the folder, as the browser's storage just filled it.
  noteTimes() {
    for (const entry of FS.readdir(this.folder)) {
      if (entry === "." || entry === "..") continue;
      const time = FS.stat(this.folder + "/" + entry).mtime.getTime();
      if (time > this.stamped) this.stamped = time;
    }
  },

  // Runs one of IndexedDB's synchronisations after those before it.
  sync(populate) {
    const next = this.chain.then(() => new Promise((done) => {
      FS.syncfs(populate, (error) => {
        if (error) console.warn("paare: the browser's storage failed: " + error);
        done(!error);
      });
    }));
    this.chain = next;
    return next;
  },

  pull() {
    return this.sync(true).then((done) => {
      this.noteTimes();
      return done;
    });
  },

  push() {
    return this.sync(false);
  },

  // Takes the browser's lock of the folder, waiting at most waitMs (< 0: however long it
  // takes); the lock's release function, or null when another tab held it all that time or the
  // browser keeps no locks.
  async lock(waitMs) {
    if (!navigator.locks || !navigator.locks.request) return () => {};
    let release = null;
    const kept = new Promise((done) => { release = done; });
    const options = {};
    let timer = null;
    if (waitMs === 0) {
      options.ifAvailable = true;
    } else if (waitMs > 0 && typeof AbortController !== "undefined") {
      const abort = new AbortController();
      options.signal = abort.signal;
      timer = setTimeout(() => abort.abort(), waitMs);
    }
    const granted = await new Promise((done) => {
      navigator.locks.request(this.lockName, options, (lock) => {
        if (!lock) {
          done(false);
          return undefined;
        }
        done(true);
        return kept;
      }).catch(() => done(false));
    });
    if (timer !== null) clearTimeout(timer);
    return granted ? release : null;
  },

  // The page's start: the folder mounted, held for the game's start (at most waitMs) and filled
  // from IndexedDB.
  async open(waitMs) {
    this.opened = true;
    FS.mkdirTree(this.folder);
    FS.mount(IDBFS, {}, this.folder);
    FS.mkdirTree(this.standardFolder);
    this.startLock = await this.lock(waitMs);
    await this.pull();
    FS.chdir(this.folder);
  },

  // Whether the start holds the folder: always where no page opened one (a test program's page
  // keeps no folder for other tabs to share).
  startHeld() {
    return this.startLock !== null || !this.opened;
  },

  // The game runs: the folder is let go once what the start wrote is in IndexedDB (the game does
  // not wait for that).
  startDone(unsaved) {
    const release = this.startLock;
    this.startLock = null;
    const written = unsaved ? this.push() : Promise.resolve();
    if (release) written.then(release, release);
  },

  async hold(waitMs) {
    // The page is going: nothing can be waited for any more.
    if (this.leaving) return true;
    if (this.holds > 0) {
      this.holds += 1;
      return true;
    }
    const release = await this.lock(waitMs);
    if (!release) return false;
    this.held = release;
    this.holds = 1;
    return true;
  },

  release() {
    if (this.holds === 0) return;
    this.holds -= 1;
    if (this.holds === 0 && this.held) {
      this.held();
      this.held = null;
    }
  },

  // The page's own file of that name, when the folder lacks one: its path, or "".
  standardNow(name) {
    if (name.includes("/")) return "";
    const path = this.standardFolder + "/" + name;
    return FS.analyzePath(path).exists ? path : "";
  },

  async standard(name) {
    const coming = this.coming.get(name);
    if (coming) await coming;
    return this.standardNow(name);
  },
};
