// Sends links and window.open calls that leave the page's origin to the program, which opens them
// in the system's browser, and sends window.print to the program's print command.
(function () {
  'use strict';

  var OUTSIDE_PROTOCOLS = ['http:', 'https:', 'mailto:', 'tel:'];

  // Looked up on every use: the bridge may arrive after this script has run.
  function bridge() {
    var candidate = window.__brelmBridge;
    return candidate && typeof candidate.invoke === 'function' ? candidate : null;
  }

  // Relative to the page's own address unless another base is given.
  function resolve(text, base) {
    try {
      return new URL(text, base === undefined ? location.href : base);
    } catch (error) {
      return null;
    }
  }

  // Where the engine will go when the link is followed. An HTML link's href is already resolved
  // against the document's base address, which a <base> element can make differ from the page's
  // own; an SVG link's href is no text, and the engine resolves its attribute against that base.
  function followedAddress(link) {
    return resolve(typeof link.href === 'string' ? link.href : link.getAttribute('href'),
                   document.baseURI);
  }

  // Opaque origins (serialised as "null") are equal to no other origin, not even to each other.
  function sameOrigin(address) {
    return address.origin !== 'null' && address.origin === location.origin;
  }

  function isOutside(address) {
    return OUTSIDE_PROTOCOLS.indexOf(address.protocol) !== -1 && !sameOrigin(address);
  }

  function openOutside(shellBridge, address) {
    shellBridge.invoke('open_url', { url: address.href }).catch(function (reason) {
      console.error('Could not open the link:', reason);
    });
  }

  var keptOpen = window.open;
  window.open = function () {
    var shellBridge = bridge();
    var first = arguments[0];
    // Resolved as the engine resolves it: against the document's base address.
    var address = shellBridge && typeof first === 'string' && first !== ''
        ? resolve(first, document.baseURI)
        : null;
    if (address && isOutside(address)) {
      openOutside(shellBridge, address);
      return null;
    }
    if (address && sameOrigin(address)) {
      location.assign(address.href);
      return null;
    }
    return keptOpen.apply(window, arguments);
  };

  // Bubbling phase, so that the page's own handlers on the link and its ancestors run first.
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0) return;
    if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
    var shellBridge = bridge();
    if (!shellBridge) return;
    var target = event.target;
    var link = target && typeof target.closest === 'function' ? target.closest('a[href]') : null;
    if (!link || link.hasAttribute('download')) return;
    var address = followedAddress(link);
    if (address && isOutside(address)) {
      event.preventDefault();
      openOutside(shellBridge, address);
    }
  });

  var keptPrint = window.print;
  window.print = function () {
    var shellBridge = bridge();
    if (!shellBridge) {
      keptPrint.call(window);
      return;
    }
    shellBridge.invoke('print_page').catch(function (reason) {
      console.error('Print could not open:', reason);
    });
  };
})();
