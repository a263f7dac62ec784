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
  // (1 press, 2 key, 3 request to end, 4 new size, 5 hidden, 6 shown, 7 the box's OK, 8 a file
  // offered, its number as x), x, y, button, key code, shift state.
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
  // Files the player offers the page, waiting for the game's verdict: number -> {name, bytes,
  // done(taken)}.
  offered: new Map(),
  offers: 0,
  // What the page's key field held when its text last went to the game.
  typedText: "",
  // Whether the page itself leaves full screen (the game ended), and when F11 was last pressed:
  // the browser's own ways out of full screen, which are no Escape.
  leavingFullScreen: false,
  f11At: -1e9,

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
    if (keys) keys.addEventListener("input", () => this.typed(keys));
    document.addEventListener("fullscreenchange", () => this.fullScreenChanged());
    window.addEventListener("resize", () => this.push([4, 0, 0, 0, 0, 0]));
    document.addEventListener("visibilitychange", () =>
      this.push([document.hidden ? 5 : 6, 0, 0, 0, 0, 0]));
    // The page is closed or left: the game is asked to end, as a closed window asks it. What
    // the game does then (a name being typed saved) must be done before this event is over: a
    // page that the browser keeps for going back to (its back-forward cache) is frozen right
    // after it, and a page that goes runs nothing more either.
    window.addEventListener("pagehide", () => {
      Paare.storage.leave();
      this.push([3, 0, 0, 0, 0, 0]);
    });
    // Come back to such a kept page, the player finds the game as a new visit starts it: the
    // old one ended when the page was left.
    window.addEventListener("pageshow", (event) => {
      if (event.persisted) location.reload();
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
        page.requestFullscreen().then(() => {
          this.keepEscape();
          this.keepLandscape();
        }, () => {});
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
    if (event.keyCode === 122) this.f11At = performance.now();
    // An on-screen keyboard's text comes as input to the page's key field (typed below).
    if (event.isComposing || event.keyCode === 229) return;
    const target = event.target;
    const field = target && target.id === "paare-keys";
    // What types text into the key field reaches the game as the field's text (typed).
    const key = event.key || "";
    if (field && (key.length === 1 || key === "Backspace" || key === "Delete") &&
        !event.ctrlKey && !event.altKey && !event.metaKey) {
      return;
    }
    // Enter and Space press a button of the page that has the focus, Tab moves the focus
    // between them: the browser's, not the game's.
    const control = target && (target.tagName === "BUTTON" || target.tagName === "A");
    if (control && (event.keyCode === 13 || event.keyCode === 32)) return;
    this.push([2, 0, 0, 0, event.keyCode || 255, this.shift(event)]);
    if (field && event.keyCode === 13) {
      // The name is done: the field starts afresh for the next one.
      target.value = "";
      this.typedText = "";
    }
    if (!this.browsersKey(event) && event.keyCode !== 9) event.preventDefault();
  },

  // What an on-screen keyboard typed into the page's key field since the field last changed, as
  // the keys that type it: the field's text is compared with what it held, so that a keyboard
  // that sends each word as it composes it ("m", "ma", "max") types each letter once, and one
  // that corrects a word types the Backspaces and the letters that make the correction.
  typed(field) {
    const now = field.value;
    const before = this.typedText;
    let same = 0;
    while (same < before.length && same < now.length && before[same] === now[same]) ++same;
    for (let i = same; i < before.length; ++i) this.push([2, 0, 0, 0, 8, 0]);
    for (const character of now.slice(same).toUpperCase()) {
      const code = character.charCodeAt(0);
      const plain = (code >= 65 && code <= 90) || (code >= 48 && code <= 57) || code === 32;
      this.push([2, 0, 0, 0, plain ? code : 255, 0]);
    }
    this.typedText = now;
  },

  // The key field gets the focus, so that an on-screen keyboard opens for it: empty, and in the
  // accessibility tree only while it may be typed into.
  openKeys() {
    const field = document.getElementById("paare-keys");
    if (!field) return;
    field.value = "";
    this.typedText = "";
    field.removeAttribute("aria-hidden");
    field.tabIndex = 0;
    field.focus();
    field.addEventListener("blur", () => {
      field.setAttribute("aria-hidden", "true");
      field.tabIndex = -1;
    }, {once: true});
  },

  // --- full screen: Escape is the game's ---

  // Where the browser lets a page keep Escape in full screen (the Keyboard Lock API), the game
  // gets it, as on the desktop.
  keepEscape() {
    try {
      if (navigator.keyboard && navigator.keyboard.lock) {
        navigator.keyboard.lock(["Escape"]).catch(() => {});
      }
    } catch (error) {
    }
  },

  // In full screen a phone or tablet keeps the game in landscape, where the browser lets the page
  // say so (the Screen Orientation API); elsewhere the page asks the player to turn it.
  keepLandscape() {
    try {
      if (screen.orientation && screen.orientation.lock) {
        screen.orientation.lock("landscape").catch(() => {});
      }
    } catch (error) {
    }
  },

  // Elsewhere the browser takes Escape to leave full screen and the page never hears it: leaving
  // full screen while the game runs is that Escape (F11 and the page's own leaving excepted).
  fullScreenChanged() {
    if (document.fullscreenElement) return;
    const asked = this.leavingFullScreen;
    this.leavingFullScreen = false;
    if (asked || this.ending || performance.now() - this.f11At < 1500 || document.hidden) return;
    this.push([2, 0, 0, 0, 27, 0]);
  },

  leaveFullScreen() {
    try {
      if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    } catch (error) {
    }
    if (document.fullscreenElement && document.exitFullscreen) {
      this.leavingFullScreen = true;
      document.exitFullscreen().catch(() => { this.leavingFullScreen = false; });
    }
  },

  // --- the player's own files: checked by the game before the page takes them ---

  // Resolves to whether the game takes the file (its name as the game calls it, its bytes);
  // false at once when the game no longer runs.
  offer(name, bytes) {
    if (this.ending || !this.canvas) return Promise.resolve(null);
    const number = ++this.offers;
    return new Promise((done) => {
      this.offered.set(number, {name, bytes, done});
      this.push([8, number, 0, 0, 0, 0]);
    });
  },

  checked(number, taken) {
    const file = this.offered.get(number);
    if (!file) return;
    this.offered.delete(number);
    file.done(taken);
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
    // Enter, Space or Escape press it, as the system's box's does.
    ok.focus();
  },

  closeBox() {
    if (this.box) this.box.remove();
    this.box = null;
  },

  // The game has ended: nothing more is taken from the page.
  ended() {
    this.ending = true;
    this.queue = [];
    for (const number of Array.from(this.offered.keys())) this.checked(number, null);
    this.closeBox();
    this.stopSound();
    this.leaveFullScreen();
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

  // Pictures the page decoded before the game asked (the first screen's): [bytes, promise].
  earlier: [],

  // The browser's decoding of a file: its size and RGBA pixels, its size alone where the game
  // refuses it, or null where the browser cannot decode it.
  // (A decoding of its own, beside another, draws on a canvas of its own.)
  async pixels(bytes, type, own) {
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
      return {width, height, data: null};
    }
    let context;
    if (own) {
      const canvas = document.createElement("canvas");
      canvas.width = width;
      canvas.height = height;
      context = canvas.getContext("2d", {willReadFrequently: true});
    } else {
      context = this.surface(width, height);
      context.clearRect(0, 0, width, height);
    }
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    return {width, height, data: context.getImageData(0, 0, width, height).data};
  },

  // Starts decoding a file the game is about to read.
  early(bytes, type) {
    this.earlier.push([bytes, type, this.pixels(bytes, type, true)]);
  },

  // The early decoding of exactly these bytes, taken (once), or null.
  takeEarly(bytes, type) {
    const same = (a, b) => {
      if (a.length !== b.length) return false;
      for (let i = 0; i < a.length; ++i) {
        if (a[i] !== b[i]) return false;
      }
      return true;
    };
    const at = this.earlier.findIndex((entry) => entry[1] === type && same(entry[0], bytes));
    return at < 0 ? null : this.earlier.splice(at, 1)[0][2];
  },

  async decode(bytes, type) {
    const picture = await (this.takeEarly(bytes, type) || this.pixels(bytes, type, false));
    if (!picture) return null;
    this.decoded = picture.data;
    return {width: picture.width, height: picture.height};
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
//
// The folder itself is in memory (Emscripten's file system); each of its files is one record of
// the database, as earlier versions of the game kept them (Emscripten's IDBFS: the key is the
// file's path, the value {timestamp: Date, mode, contents}), so that the lists players already
// have are read as before. Only what changed is written, and only what another tab of the game
// changed is read. A tab writes only while it holds the browser's lock of the folder and has
// taken up what the others saved; every write checks, in the same transaction, that the record
// it replaces is the one it took up, so that a tab that had to write without the lock (another
// held it for longer than a save ever takes) never overwrites what another saved meanwhile.
//
// Nothing waits on the browser without a limit: a tab that keeps the lock or a transaction (a
// frozen tab, a deletion of the database waiting for others) holds up the start for a moment at
// most, and the game plays with what it knows. A browser without IndexedDB, or one that refuses
// it, leaves the folder in memory: the game plays, and the page says that the list is not kept.
Paare.storage = {
  // Where the player's files and the top-ten list are, and where the page keeps its own files.
  folder: "/paare",
  standardFolder: "/standard",
  // The page's own files still on their way: name -> promise.
  coming: new Map(),
  lockName: "paare-liste",
  // The folder lives in the game's memory, which is there once its code runs: the page starts
  // opening the database and taking the lock while the browser still compiles the code, and sets
  // this to what tells when the code runs (a promise); the folder is written only after that.
  runtime: Promise.resolve(),
  databaseName: "/paare",
  databaseVersion: 21,
  storeName: "FILE_DATA",
  // A record that cannot be used, and a copy of a list that did not read cleanly (the game names
  // those "liste.dat.beschaedigt-..."), is kept under such a name and never read into the folder;
  // of each file the newest keptCopies are kept.
  keptMark: ".beschaedigt-",
  keptCopies: 3,
  // The limits of the waits (milliseconds): to open the database, to read it.
  openWait: 800,
  readWait: 800,
  saveReadWait: 3000,
  writeWait: 5000,
  // What the page hears of trouble: onTrouble(what) with what "none" (the browser keeps nothing),
  // "unread" (the start could not read the stored folder), "unsaved" (a change could not be
  // stored), "conflict" (another tab saved the same file meanwhile), "stored" (a change was
  // stored again after such trouble).
  onTrouble: null,
  leaving: false,
  // Settles when the page is left (leave()): no wait of the folder's outlasts that.
  left: null,
  leaveNow: null,
  opened: false,
  startLock: null,
  held: null,
  holds: 0,
  database: null,
  connecting: null,
  unavailable: false,
  troubled: false,
  channel: null,
  // Of each file the folder holds as the database held it: the record's time (milliseconds).
  known: new Map(),

  // Marks a file of the folder (a path, or a name in the current folder) as newer than anything
  // the browser's storage held when the folder was last filled from it, and than anything this
  // page marked before, so that every tab sees a new time for every change.
  stamped: 0,

  stamp(name) {
    const path = name.startsWith("/") ? name : FS.cwd() + "/" + name;
    if (!FS.analyzePath(path).exists) return;
    const time = Math.max(Date.now(), this.stamped + 1);
    FS.utime(path, time, time);
    this.stamped = time;
  },

  trouble(what) {
    if (what === "stored" && !this.troubled) return;
    this.troubled = what !== "stored";
    if (this.onTrouble) this.onTrouble(what);
  },

  // Resolves to what the promise gives, or to fallback once ms have passed.
  within(promise, ms, fallback) {
    return new Promise((done) => {
      const timer = setTimeout(() => done(fallback), ms);
      promise.then((value) => {
        clearTimeout(timer);
        done(value);
      }, () => {
        clearTimeout(timer);
        done(fallback);
      });
    });
  },

  factory() {
    try {
      return typeof indexedDB !== "undefined" && indexedDB ? indexedDB : null;
    } catch (error) {
      return null;  // a browser that forbids storage may throw at the mere look
    }
  },

  // The open database, opened again where it was closed (the site's data cleared, another tab
  // deleting or upgrading it); null where the browser keeps none, or it did not open within ms.
  connect(ms) {
    if (this.database) return Promise.resolve(this.database);
    if (this.unavailable) return Promise.resolve(null);
    if (!this.connecting) this.connecting = this.opening();
    return this.within(this.connecting, ms, null);
  },

  opening() {
    return new Promise((done) => {
      const factory = this.factory();
      if (!factory) {
        this.unavailable = true;
        done(null);
        return;
      }
      const attempt = (version) => {
        let request;
        try {
          request = version ? factory.open(this.databaseName, version)
                            : factory.open(this.databaseName);
        } catch (error) {
          this.unavailable = true;
          this.connecting = null;
          done(null);
          return;
        }
        request.onupgradeneeded = () => {
          const database = request.result;
          const store = database.objectStoreNames.contains(this.storeName)
              ? request.transaction.objectStore(this.storeName)
              : database.createObjectStore(this.storeName);
          if (!store.indexNames.contains("timestamp")) {
            store.createIndex("timestamp", "timestamp", {unique: false});
          }
        };
        request.onsuccess = () => {
          const database = request.result;
          this.connecting = null;
          if (!database.objectStoreNames.contains(this.storeName)) {
            database.close();
            this.unavailable = true;
            done(null);
            return;
          }
          // Another tab deletes or upgrades the database: it must not wait for this one.
          database.onversionchange = () => this.disconnect(database);
          // The browser closed it (the site's data was cleared): opened again when next needed.
          database.onclose = () => this.disconnect(database);
          this.database = database;
          done(database);
        };
        request.onerror = (event) => {
          event.preventDefault();
          const error = request.error;
          if (version && error && error.name === "VersionError") {
            attempt(0);  // a newer game upgraded it: opened at the version it has
            return;
          }
          this.connecting = null;
          // Refused (no storage in this mode, a quota): the folder stays in memory.
          this.unavailable = !this.database;
          done(null);
        };
      };
      attempt(this.databaseVersion);
    });
  },

  disconnect(database) {
    try {
      database.close();
    } catch (error) {
    }
    if (this.database === database) this.database = null;
  },

  // Whether the browser keeps the folder (as far as it is known yet).
  keeps() {
    return !this.unavailable && this.factory() !== null;
  },

  // --- records ---

  nameOf(key) {
    const prefix = this.folder + "/";
    if (typeof key !== "string" || !key.startsWith(prefix)) return null;
    const name = key.slice(prefix.length);
    if (name === "" || name === "." || name === ".." || name.includes("/")) return null;
    return name;
  },

  isKept(name) {
    return name.includes(this.keptMark);
  },

  // The record's time, or null for a record the folder cannot take: no regular file's, no time,
  // no bytes.
  timeOf(record) {
    if (!record || typeof record !== "object") return null;
    const when = record.timestamp;
    if (!(when instanceof Date) || !Number.isFinite(when.getTime())) return null;
    if (typeof record.mode !== "number" || (record.mode & 0o170000) !== 0o100000) return null;
    const bytes = record.contents;
    if (!(ArrayBuffer.isView(bytes) || bytes instanceof ArrayBuffer)) return null;
    return when.getTime();
  },

  bytesOf(record) {
    const bytes = record.contents;
    if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
    return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  },

  recordOf(name) {
    const path = this.folder + "/" + name;
    const stat = FS.stat(path);
    return {timestamp: new Date(stat.mtime.getTime()), mode: stat.mode,
            contents: FS.readFile(path)};
  },

  // The folder's files: name -> time; kept copies apart.
  local() {
    const files = new Map();
    const kept = [];
    for (const name of FS.readdir(this.folder)) {
      if (name === "." || name === "..") continue;
      const stat = FS.stat(this.folder + "/" + name);
      if (!FS.isFile(stat.mode)) continue;
      if (this.isKept(name)) {
        kept.push(name);
      } else {
        files.set(name, stat.mtime.getTime());
      }
    }
    return {files, kept};
  },

  // A name for a kept copy of name, made now: "liste.dat.beschaedigt-YYYYMMDD-HHMMSS", numbered
  // on where keys holds it already.
  keptKey(name, keys) {
    const now = new Date();
    const two = (n) => String(n).padStart(2, "0");
    const stamp = now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) + "-" +
        two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds());
    const base = this.folder + "/" + name + this.keptMark + stamp;
    let key = base;
    for (let n = 2; keys.has(key); ++n) key = base + "-" + n;
    keys.add(key);
    return key;
  },

  // Of the kept copies of each file, all but the newest keptCopies go (in a transaction that
  // knows every key).
  prune(store, keys) {
    const copies = new Map();
    for (const key of keys) {
      const name = this.nameOf(key);
      if (!name || !this.isKept(name)) continue;
      const of = name.slice(0, name.indexOf(this.keptMark));
      if (!copies.has(of)) copies.set(of, []);
      copies.get(of).push(key);
    }
    const order = (key) => {
      const found = /beschaedigt-([0-9-]{15})(?:-([0-9]+))?$/.exec(key);
      return found ? [found[1], Number(found[2] || "1")] : ["", 1];
    };
    for (const list of copies.values()) {
      list.sort((a, b) => {
        const first = order(a);
        const second = order(b);
        if (first[0] !== second[0]) return first[0] < second[0] ? -1 : 1;
        return first[1] - second[1];
      });
      for (const key of list.slice(0, Math.max(0, list.length - this.keptCopies))) {
        store.delete(key);
        keys.delete(key);
      }
    }
  },

  // Runs a transaction; resolves to true once it is complete, false when it failed or did not
  // complete within ms (it may still complete later).
  transact(database, mode, body, ms) {
    let transaction;
    try {
      transaction = database.transaction([this.storeName], mode);
    } catch (error) {
      // The connection is closing: opened again next time.
      this.disconnect(database);
      return Promise.resolve(false);
    }
    const finished = new Promise((done) => {
      transaction.oncomplete = () => done(true);
      transaction.onabort = () => done(false);
      transaction.onerror = (event) => event.preventDefault();
    });
    try {
      body(transaction.objectStore(this.storeName), transaction);
    } catch (error) {
      try {
        transaction.abort();
      } catch (ignored) {
      }
      return Promise.resolve(false);
    }
    return ms === undefined ? finished : this.within(finished, ms, false);
  },

  // --- taking up what the others saved ---

  // Reads the stored folder and makes the folder in memory what it holds: the files another tab
  // wrote or removed since this one last saw them; kept copies stay in the database. Records the
  // folder cannot take are set aside as kept copies when this tab may write (it holds the lock).
  // False when the database could not be read within ms.
  async takeUp(ms, mayWrite) {
    const database = await this.connect(Math.min(ms, this.openWait));
    if (!database) return !this.keeps();
    const records = new Map();
    const unusable = [];
    const read = await this.transact(database, "readonly", (store) => {
      store.getAllKeys().onsuccess = (event) => {
        for (const key of event.target.result) {
          const name = this.nameOf(key);
          if (!name || this.isKept(name)) continue;
          store.get(key).onsuccess = (got) => {
            const record = got.target.result;
            if (this.timeOf(record) === null) {
              unusable.push(key);
            } else {
              records.set(name, record);
            }
          };
        }
      };
    }, ms);
    if (!read) return false;
    await this.runtime;
    const files = this.local().files;
    for (const entry of records) {
      const name = entry[0];
      const record = entry[1];
      const time = this.timeOf(record);
      if (time > this.stamped) this.stamped = time;
      if (this.known.get(name) === time && files.has(name)) continue;
      const path = this.folder + "/" + name;
      FS.writeFile(path, this.bytesOf(record));
      FS.utime(path, time, time);
      this.known.set(name, time);
    }
    for (const entry of Array.from(this.known)) {
      const name = entry[0];
      const time = entry[1];
      if (records.has(name)) continue;
      // Another tab removed it (its player's own picture went): so does this one, unless this
      // tab changed it since.
      if (files.get(name) === time) FS.unlink(this.folder + "/" + name);
      this.known.delete(name);
    }
    if (unusable.length > 0 && mayWrite) await this.setAside(database, unusable);
    return true;
  },

  setAside(database, keys) {
    return this.transact(database, "readwrite", (store) => {
      store.getAllKeys().onsuccess = (event) => {
        const all = new Set(event.target.result);
        for (const key of keys) {
          store.get(key).onsuccess = (got) => {
            const record = got.target.result;
            if (record === undefined || this.timeOf(record) !== null) return;
            store.put(record, this.keptKey(this.nameOf(key), all));
            store.delete(key);
            all.delete(key);
            this.prune(store, all);
          };
        }
      };
    }, this.writeWait);
  },

  // --- writing ---

  // What the folder changed since it was last stored or taken up: names written (or new) and
  // names removed, kept copies apart.
  changes() {
    const local = this.local();
    const files = local.files;
    const kept = local.kept;
    const names = [];
    for (const entry of files) {
      const name = entry[0];
      const time = entry[1];
      if (this.known.get(name) !== time) names.push(name);
    }
    for (const name of this.known.keys()) {
      if (!files.has(name)) names.push(name);
    }
    return {names, kept};
  },

  // Writes the files named (or, without names, everything that changed) to the database: each
  // file that the folder holds as its record, each that it lacks removed. A record that another
  // tab wrote since this one took it up is left as it is ("conflict"): this tab then takes up
  // the other's file. Kept copies are stored under names of their own and leave the folder.
  // Resolves to "stored", "unsaved" (kept in the folder, stored with the next change) or
  // "conflict".
  async write(names) {
    if (!this.opened) return "stored";
    const change = this.changes();
    const wanted = names || change.names;
    const kept = change.kept;
    if (wanted.length === 0 && kept.length === 0) return "stored";
    const database = await this.connect(this.openWait);
    if (!database) {
      this.trouble(this.keeps() ? "unsaved" : "none");
      return "unsaved";
    }
    const written = new Map();
    const others = new Map();
    const ok = await this.transact(database, "readwrite", (store) => {
      store.getAllKeys().onsuccess = (event) => {
        const all = new Set(event.target.result);
        for (const name of wanted) {
          const key = this.folder + "/" + name;
          const path = this.folder + "/" + name;
          store.get(key).onsuccess = (got) => {
            const stored = got.target.result;
            const time = stored === undefined ? null : this.timeOf(stored);
            if (stored !== undefined && time === null) {
              // Damaged: set aside, and this tab's file takes its place.
              store.put(stored, this.keptKey(name, all));
            } else if (stored !== undefined && time !== this.known.get(name)) {
              others.set(name, stored);
              return;
            }
            if (FS.analyzePath(path).exists) {
              const record = this.recordOf(name);
              store.put(record, key);
              written.set(name, record);
            } else if (stored !== undefined) {
              store.delete(key);
              written.set(name, null);
            }
          };
        }
        for (const name of kept) {
          // Under the name the game gave it, numbered on where an earlier start's copy has it.
          const base = this.folder + "/" + name;
          let key = base;
          for (let n = 2; all.has(key); ++n) key = base + "-" + n;
          all.add(key);
          store.put(this.recordOf(name), key);
        }
        this.prune(store, all);
      };
    }, this.writeWait);
    if (!ok) {
      this.trouble("unsaved");
      return "unsaved";
    }
    for (const name of kept) FS.unlink(this.folder + "/" + name);
    for (const entry of written) {
      const name = entry[0];
      const record = entry[1];
      if (record) {
        this.known.set(name, record.timestamp.getTime());
      } else {
        this.known.delete(name);
      }
    }
    for (const entry of others) {
      const name = entry[0];
      const record = entry[1];
      const time = this.timeOf(record);
      const path = this.folder + "/" + name;
      FS.writeFile(path, this.bytesOf(record));
      FS.utime(path, time, time);
      this.known.set(name, time);
      if (time > this.stamped) this.stamped = time;
    }
    this.tell(written);
    if (others.size > 0) {
      this.trouble("conflict");
      return "conflict";
    }
    this.trouble("stored");
    return "stored";
  },

  // The page is going: what changed is written at once, in a transaction asked to commit before
  // the page can wait for anything. Nothing is read first (the page would be gone before it
  // came); what other tabs saved reached this one as they saved it (tell).
  writeNow() {
    if (!this.opened || !this.database) return "unsaved";
    const change = this.changes();
    const names = change.names;
    const kept = change.kept;
    if (names.length === 0 && kept.length === 0) return "stored";
    try {
      const transaction = this.database.transaction([this.storeName], "readwrite");
      const store = transaction.objectStore(this.storeName);
      for (const name of names) {
        const key = this.folder + "/" + name;
        if (FS.analyzePath(key).exists) {
          store.put(this.recordOf(name), key);
        } else {
          store.delete(key);
        }
      }
      for (const name of kept) {
        store.put(this.recordOf(name), this.folder + "/" + name);
      }
      if (transaction.commit) transaction.commit();
      return "stored";
    } catch (error) {
      return "unsaved";
    }
  },

  // Other tabs of the game hear at once of what this one stored, so that their folders hold it
  // even before they next take up the database (a tab that is left writes without reading).
  tell(written) {
    if (!this.channel || written.size === 0) return;
    const files = [];
    for (const entry of written) files.push([entry[0], entry[1]]);
    try {
      this.channel.postMessage({database: this.databaseName, files});
    } catch (error) {
    }
  },

  heard(message) {
    if (!message || message.database !== this.databaseName || !Array.isArray(message.files)) {
      return;
    }
    // While this tab holds the folder (its own save, its start) it takes up the database itself.
    if (this.holds > 0 || this.startLock || this.leaving) return;
    const files = this.local().files;
    for (const entry of message.files) {
      if (!Array.isArray(entry)) continue;
      const name = entry[0];
      const record = entry[1];
      if (typeof name !== "string" || name.includes("/") || this.isKept(name)) continue;
      const path = this.folder + "/" + name;
      const time = record ? this.timeOf(record) : null;
      const mine = this.known.has(name) && files.get(name) === this.known.get(name);
      if (!mine && files.has(name)) continue;  // changed here since: left to the next save
      if (record && time !== null) {
        FS.writeFile(path, this.bytesOf(record));
        FS.utime(path, time, time);
        this.known.set(name, time);
        if (time > this.stamped) this.stamped = time;
      } else if (!record && files.has(name)) {
        FS.unlink(path);
        this.known.delete(name);
      }
    }
  },

  // --- the lock ---

  // Takes the browser's lock of the folder, waiting at most waitMs (< 0: however long it
  // takes); the lock's release function, or null when another tab held it all that time. Where
  // the browser keeps no locks, every tab has it (the writes' checks keep what others saved).
  async lock(waitMs) {
    let locks = null;
    try {
      locks = navigator.locks && navigator.locks.request ? navigator.locks : null;
    } catch (error) {
    }
    if (!locks) return () => {};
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
      try {
        locks.request(this.lockName, options, (lock) => {
          if (!lock) {
            done(false);
            return undefined;
          }
          done(true);
          return kept;
        }).catch(() => done(false));
      } catch (error) {
        done(false);
      }
    });
    if (timer !== null) clearTimeout(timer);
    return granted ? release : null;
  },

  // --- what the page and the game ask ---

  // The page's start: the folder made, held for the game's start (at most waitMs) and filled
  // from the database, all within about two seconds whatever other tabs do.
  async open(waitMs) {
    this.opened = true;
    if (typeof BroadcastChannel !== "undefined" && !this.channel) {
      try {
        this.channel = new BroadcastChannel("paare-folder");
        this.channel.onmessage = (event) => this.heard(event.data);
      } catch (error) {
        this.channel = null;
      }
    }
    const database = await this.connect(this.openWait);
    await this.runtime;
    FS.mkdirTree(this.folder);
    FS.mkdirTree(this.standardFolder);
    if (!database) {
      FS.chdir(this.folder);
      if (!this.keeps()) {
        // Nothing to share with other tabs: the start may write its folder as it likes.
        this.startLock = () => {};
        this.trouble("none");
      } else {
        this.trouble("unread");
      }
      return;
    }
    this.startLock = await this.lock(waitMs);
    const read = await this.takeUp(this.readWait, this.startLock !== null);
    if (!read) {
      // Another tab keeps the database busy: the game starts with what it knows, and writes
      // nothing back before a save has read what the others saved.
      if (this.startLock) this.startLock();
      this.startLock = null;
      this.trouble("unread");
    }
    FS.chdir(this.folder);
  },

  // Whether the start holds the folder: always where no page opened one (a test program's page
  // keeps no folder for other tabs to share).
  startHeld() {
    return this.startLock !== null || !this.opened;
  },

  // The game runs: the folder is let go once what the start wrote is stored (the game does not
  // wait for that).
  startDone(unsaved) {
    const release = this.startLock;
    this.startLock = null;
    const written = unsaved && release ? this.write() : Promise.resolve();
    if (release) written.then(release, release);
  },

  // The page is going: from now on nothing waits (for the lock, for the database), and what
  // the game changes is written at once (writeNow: without first reading what other tabs
  // saved, which the folder heard of already on their channel).
  leave() {
    this.leaving = true;
    if (this.leaveNow) this.leaveNow();
  },

  // What the promise gives, or what instead once the page is left before it settles.
  unlessLeft(promise, instead) {
    if (!this.left) this.left = new Promise((done) => { this.leaveNow = done; });
    if (this.leaving) this.leaveNow();
    return Promise.race([promise, this.left.then(() => instead)]);
  },

  // Holds the folder for the game's save (at most waitMs for the lock) and takes up what the
  // other tabs saved. False when another tab kept the lock or the database all that time.
  async hold(waitMs) {
    // The page is going: nothing can be waited for any more.
    if (this.leaving) return true;
    if (this.holds > 0) {
      this.holds += 1;
      return true;
    }
    const asked = this.lock(waitMs);
    const release = await this.unlessLeft(asked, "left");
    if (release === "left") {
      // Left while waiting: the save goes on without the lock, which is let go of at once
      // should it still come.
      asked.then((late) => late && late());
      return true;
    }
    if (!release) return false;
    this.held = release;
    this.holds = 1;
    if (this.opened && !(await this.unlessLeft(this.takeUp(this.saveReadWait, true), true))) {
      this.release();
      return false;
    }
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

  // Something in the folder changed (the game's save): it goes to the database. "conflict" when
  // another tab had stored the file meanwhile (the folder holds the other's then).
  async changed() {
    if (this.leaving) return this.writeNow();
    return this.write();
  },

  // The page changes files of the folder (the player's own pictures): under the lock, after
  // taking up what the others saved, and only the files named are written. apply() makes the
  // change and gives the names it touched. False when the folder could not be held.
  async change(apply) {
    if (!(await this.hold(this.writeWait))) return false;
    try {
      const names = apply();
      for (const name of names) this.stamp(this.folder + "/" + name);
      const outcome = await this.write(names);
      return outcome !== "conflict";
    } finally {
      this.release();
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
