// Lets the page move and maximize its window from elements it marks as drag regions, such as a
// custom title bar drawn under an overlaid native one.
(function () {
  'use strict';
  var ATTRIBUTE = 'data-brelm-drag-region';
  var MAIN_BUTTON = 0;

  function isDragRegion(target) {
    // Only the marked element itself: buttons and fields placed inside a title bar keep working.
    return target instanceof Element && target.hasAttribute(ATTRIBUTE);
  }

  function send(command) {
    var bridge = window.__brelmBridge;
    if (!bridge || typeof bridge.invoke !== 'function') return;
    // A refused or failed call changes nothing on the page; nothing is left to report.
    Promise.resolve(bridge.invoke(command)).catch(function () {});
  }

  document.addEventListener('mousedown', function (event) {
    // The second press of a double click belongs to the dblclick below, not to a new move.
    if (event.button !== MAIN_BUTTON || event.detail > 1 || !isDragRegion(event.target)) return;
    event.preventDefault();
    send('plugin:window|start_dragging');
  });

  document.addEventListener('dblclick', function (event) {
    if (event.button !== MAIN_BUTTON || !isDragRegion(event.target)) return;
    event.preventDefault();
    send('plugin:window|internal_toggle_maximize');
  });
})();
