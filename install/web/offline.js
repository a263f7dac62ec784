// The game offline and installed: registers the service worker (sw.js), which keeps the whole
// site in the browser's cache, and takes up a new build that it found at an earlier visit at the
// next start, before the game starts (the page waits for PaareOffline.ready). Where the browser
// has no service workers, or the page does not come from https:// or this machine, the game
// plays as a page that needs the network.
var PaareOffline = {
  ready: Promise.resolve(),
};

(function () {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  const taken = "paare-taken-up";
  const register = () => navigator.serviceWorker.register("sw.js").catch(
      (error) => console.warn("paare: no offline play: " + error.message));

  // A build that an earlier visit brought waits: it takes over now, and the page loads again
  // from it, once a start and only while this is the game's only tab (sw.js decides that). The
  // game starts meanwhile only where the worker does not take over within two seconds.
  PaareOffline.ready = navigator.serviceWorker.getRegistration().then((registration) => {
    const waiting = registration && registration.waiting;
    if (!waiting || !navigator.serviceWorker.controller) return;
    try {
      if (sessionStorage.getItem(taken) === waiting.scriptURL) return;
      sessionStorage.setItem(taken, waiting.scriptURL);
    } catch (error) {
      return;  // no session storage: no way to know whether this start took it up already
    }
    return new Promise((go) => {
      let started = false;
      const start = () => {
        started = true;
        go();
      };
      navigator.serviceWorker.addEventListener("controllerchange", () => {
        if (!started) location.reload();
      });
      navigator.serviceWorker.addEventListener("message", (event) => {
        if (event.data === "paare-not-now") start();
      });
      navigator.serviceWorker.startMessages();
      waiting.postMessage("paare-take-up");
      setTimeout(start, 2000);
    });
  }, () => undefined);

  // The check for a new build, once the page has what it needs.
  window.addEventListener("load", register);
})();
