// The page side of the command bridge. It runs in the top frame before any script of the page,
// so everything it captures here is still the engine's own. The invoke key lives only in this
// closure: the page can call invoke() but cannot read the key, and a sub-frame, which never runs
// this script, cannot produce a call the program answers.
((key, handlerName, bridgeName) => {
  'use strict';
  const handler = window.webkit.messageHandlers[handlerName];
  const post = handler.postMessage.bind(handler);
  const encodeBase64 = window.btoa.bind(window);
  const fromCharCodes = Function.prototype.apply.bind(String.fromCharCode, null);
  const isBytes = (value) => value instanceof ArrayBuffer || ArrayBuffer.isView(value);

  // Messages to the native side carry only JSON-like values (a typed array would arrive as a
  // plain object), so bytes travel as Base64 text.
  const base64Of = (value) => {
    const bytes = value instanceof ArrayBuffer
      ? new Uint8Array(value)
      : new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    let binary = '';
    for (let at = 0; at < bytes.length; at += 0x8000) {
      binary += fromCharCodes(bytes.subarray(at, at + 0x8000));
    }
    return encodeBase64(binary);
  };

  // The native side always resolves with an envelope, so that a failure reaches the page as the
  // plain error value rather than as an engine-made Error object, and a call the program dropped
  // stays pending instead of failing.
  const unpack = (reply) => {
    if (reply.pending) return new Promise(() => {});
    if (reply.ok) return reply.value;
    throw reply.error;
  };

  const invoke = (cmd, args) => {
    const message = isBytes(args) ? { cmd, key, bytes: base64Of(args) } : { cmd, key, args };
    return post(message).then(unpack);
  };

  Object.defineProperty(window, bridgeName, {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})(BRELM_INVOKE_KEY, BRELM_HANDLER_NAME, BRELM_BRIDGE_NAME);
