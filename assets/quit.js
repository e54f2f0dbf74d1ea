
// Asks the page whether the program may quit: its own hook decides when it has one; otherwise the
// page quits through the program's quit command. Nothing waits for the answer.
(function () {
  if (typeof window.__brelmDesktopQuit === 'function') {
    window.__brelmDesktopQuit();
    return;
  }
  var bridge = window.__brelmBridge;
  if (bridge) {
    bridge.invoke('quit_app');
  }
})();
