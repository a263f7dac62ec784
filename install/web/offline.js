// The game offline and installed: registers the service worker (sw.js), which keeps the whole
// site in the browser's cache, and takes up a new build that it found at an earlier visit at the
// next start, before the game starts (the page waits for PaareOffline.ready). Where the browser
// has no service workers, or the page does not come from https:// or this machine, the game
// plays as a page that needs the network, and the page says so beside its buttons.
var PaareOffline = {
  ready: Promise.resolve(),
};

(function () {
  const workers = "serviceWorker" in navigator && window.isSecureContext;
  const taken = "paare-taken-up";

  // A build that an earlier visit brought waits: it takes over now, and the page loads again
  // from it, only while this is the game's only tab (sw.js decides that). The game starts
  // meanwhile only where the worker does not take over within two seconds. The load that a
  // take-up makes asks for no other, so that a worker that never takes over reloads the page
  // once at most; every other start asks anew, for each new build and after another tab held
  // one back.
  if (workers) {
    PaareOffline.ready = navigator.serviceWorker.getRegistration().then((registration) => {
      let reloaded;
      try {
        reloaded = sessionStorage.getItem(taken) !== null;
        sessionStorage.removeItem(taken);
      } catch (error) {
        return;  // no session storage: no way to know whether this start took it up already
      }
      const waiting = registration && registration.waiting;
      if (reloaded || !waiting || !navigator.serviceWorker.controller) return;
      return new Promise((go) => {
        let started = false;
        const start = () => {
          if (started) return;
          started = true;
          try {
            sessionStorage.removeItem(taken);
          } catch (error) {
          }
          go();
        };
        navigator.serviceWorker.addEventListener("controllerchange", () => {
          if (!started) location.reload();
        });
        navigator.serviceWorker.addEventListener("message", (event) => {
          if (event.data === "paare-not-now") start();
        });
        navigator.serviceWorker.startMessages();
        try {
          sessionStorage.setItem(taken, "1");
        } catch (error) {
          start();
          return;
        }
        waiting.postMessage("paare-take-up");
        setTimeout(start, 2000);
      });
    }, () => undefined);
  }

  // Where the game cannot be kept for offline play, the page says so, quietly (the game plays).
  const mention = (text) => {
    if (typeof Page === "object" && Page.mention) Page.mention(text);
  };

  // The web app's manifest and the worker come once the board shows, so that what the browser
  // fetches for them (the manifest's icons; the whole site, into the worker's cache) never holds
  // the first screen back on a slow network: at the page's mark of the first frame, or ten
  // seconds after the page loaded.
  let done = false;
  const afterTheBoard = () => {
    if (done) return;
    done = true;
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.appendChild(manifest);
    if (workers) {
      navigator.serviceWorker.register("sw.js").catch((error) => {
        console.warn("paare: no offline play: " + error.message);
        mention("Dieser Browser hält das Spiel nicht zum Spielen ohne Netz bereit.");
      });
    } else if (location.protocol !== "file:") {
      mention(window.isSecureContext
                  ? "Dieser Browser hält das Spiel nicht zum Spielen ohne Netz bereit."
                  : "Ohne Netz spielt das Spiel nur, wenn die Seite über https:// kommt.");
    }
  };
  if (typeof PerformanceObserver === "function") {
    new PerformanceObserver((list, observer) => {
      if (list.getEntriesByName("paare-board").length) {
        observer.disconnect();
        afterTheBoard();
      }
    }).observe({type: "mark", buffered: true});
  }
  window.addEventListener("load", () => setTimeout(afterTheBoard, 10000));
})();
