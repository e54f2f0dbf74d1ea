// Keeps the native context menu for editable fields and selected text only: elsewhere it would
// offer browser items (reload, back, inspect) that make no sense inside the app.
(function () {
  'use strict';

  var EDITABLE = "input, textarea, [contenteditable=''], [contenteditable='true']";

  window.addEventListener('contextmenu', function (event) {
    if (event.defaultPrevented) return;
    var target = event.target;
    var editable = target && typeof target.closest === 'function' ? target.closest(EDITABLE) : null;
    var selection = typeof window.getSelection === 'function' ? window.getSelection() : null;
    var selected = selection !== null && String(selection) !== '';
    if (!editable && !selected) event.preventDefault();
  });
})();
