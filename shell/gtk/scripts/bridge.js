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
  const toJson = JSON.stringify;
  const parseJson = JSON.parse;
  const toText = String;
  const EngineError = Error;
  const EnginePromise = Promise;
  const Bytes = Uint8Array;
  const isArray = Array.isArray;
  const ownNames = Object.keys;
  const isView = ArrayBuffer.isView;
  const call = Function.prototype.call;
  const then = call.bind(Promise.prototype.then);
  const rejected = Promise.reject.bind(Promise);
  const includes = call.bind(String.prototype.includes);
  const wellFormed = call.bind(String.prototype.toWellFormed);
  const typeTag = call.bind(Object.prototype.toString);
  // By its tag, not instanceof: an ArrayBuffer made in another frame is bytes too.
  const isBytes = (value) => isView(value) || typeTag(value) === '[object ArrayBuffer]';

  // A buffer handed on to a worker (detached) holds no bytes any more, and a view of one has none.
  const base64Of = (value) => {
    if (value.byteLength === 0) return '';
    const bytes = isView(value)
      ? new Bytes(value.buffer, value.byteOffset, value.byteLength)
      : new Bytes(value);
    let binary = '';
    for (let at = 0; at < bytes.length; at += 0x8000) {
      binary += fromCharCodes(bytes.subarray(at, at + 0x8000));
    }
    return encodeBase64(binary);
  };

  // Arguments travel as JSON text, made here once. JSON.stringify would quietly leave out a
  // function or a Symbol, fail on a BigInt, and write a lone surrogate as an escape that no UTF-8
  // reader takes; each of those would reach the program as something the page did not send, so
  // the call is refused instead, with the reason.
  class Unsendable {
    constructor(reason) {
      this.reason = reason;
    }
  }
  const sendable = (name, value) => {
    switch (typeof value) {
      case 'function':
        throw new Unsendable('a function cannot be turned into JSON');
      case 'symbol':
        throw new Unsendable('a Symbol cannot be turned into JSON');
      case 'bigint':
        throw new Unsendable('a BigInt cannot be turned into JSON');
    }
    return value;
  };
  // A replacer costs a call into the page's realm for every value and keeps the engine off its
  // fast path: for the largest set_menu it was most of the page's time. Plain data is written
  // without one, after a walk over its objects and arrays for the functions and Symbols that would
  // be left out. The engine's own error (a BigInt, a cycle) and anything the walk cannot vouch for
  // (a toJSON that may answer anything) go the exact way, with the replacer, which names the first
  // value JSON cannot carry in the order it meets them.
  const needsReplacer = (value) => {
    switch (typeof value) {
      case 'function':
      case 'symbol':
        return true;
      case 'object': {
        if (value === null) return false;
        if (typeof value.toJSON === 'function') return true;
        if (isArray(value)) {
          for (let at = 0; at < value.length; at++) {
            if (needsReplacer(value[at])) return true;
          }
          return false;
        }
        const names = ownNames(value);
        for (let at = 0; at < names.length; at++) {
          if (needsReplacer(value[names[at]])) return true;
        }
        return false;
      }
    }
    return false;
  };
  // The JSON text of plain data, or undefined for anything else.
  const plainJsonOf = (args) => {
    try {
      const text = toJson(args);
      return needsReplacer(args) ? undefined : text;
    } catch {
      return undefined;
    }
  };
  // A lone surrogate, in a name or in a string, comes out as a \ud800-\udfff escape (JSON.stringify
  // writes the digits in lower case) that is not itself escaped. A plain search for "\ud" clears
  // nearly every text at once; the pattern, whose look-behind makes it many times slower, only
  // looks at a text that holds one.
  const escapedSurrogate = RegExp.prototype.test.bind(/(?<!\\)(?:\\\\)*\\ud[89a-f]/);
  const holdsLoneSurrogate = (text) => includes(text, '\\ud') && escapedSurrogate(text);
  const jsonOf = (args) => {
    const text = plainJsonOf(args) ?? toJson(args, sendable);
    if (holdsLoneSurrogate(text)) throw new Unsendable('a string holds a lone UTF-16 surrogate');
    return text;
  };
  const reasonOf = (error) => {
    if (error instanceof Unsendable) return error.reason;
    let engineText = 'unknown error';
    try {
      engineText = toText(error && error.message !== undefined ? error.message : error);
    } catch {}
    return 'the arguments cannot be turned into JSON: ' + engineText;
  };

  // A call travels as one string, the cheapest message to post and to read: the key, a NUL, a
  // letter for what follows ('j': the arguments as JSON text, empty for none; 'b': bytes as
  // Base64; 'u': why the arguments could not be sent, as a JSON string), that text, a NUL, and the
  // command name last, since it alone may hold a NUL. The native side answers a 'u' only after its
  // own checks of the key and of the command. Whatever the page passes, a message is made: a call
  // that threw here, or that the native side could not read, would never be answered.
  const payloadOf = (args) => {
    try {
      if (isBytes(args)) return 'b' + base64Of(args);
      if (args === undefined || args === null) return 'j';
      return 'j' + jsonOf(args);
    } catch (error) {
      // The reason may quote the page's own text, lone surrogates and all.
      return 'u' + toJson(wellFormed(reasonOf(error)));
    }
  };
  // Posted, a lone surrogate would cut the name short on its way to UTF-8, and what is left of it
  // might be a command the table allows. As U+FFFD, which no command's name holds, it makes a name
  // the table refuses like any other it does not know.
  const messageFor = (cmd, args) => key + '\0' + payloadOf(args) + '\0' + wellFormed(cmd);

  // Success arrives as the plain value. A failure arrives as WebKit's error reply, whose message
  // is the program's text written as a JSON string, and comes back to the page as that plain
  // text; an empty message marks a call the program dropped, which stays pending.
  const plainFailure = (error) => {
    const text = error instanceof EngineError ? error.message : undefined;
    if (text === '') return new EnginePromise(() => {});
    let reason;
    try {
      reason = parseJson(text);
    } catch {
      throw error;
    }
    throw reason;
  };

  const invoke = (cmd, args) => {
    if (typeof cmd !== 'string') {
      const kind = cmd === null ? 'null' : typeof cmd;
      return rejected(`invalid command name: expected a string, got ${kind}`);
    }
    return then(post(messageFor(cmd, args)), undefined, plainFailure);
  };

  Object.defineProperty(window, bridgeName, {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})(BRELM_INVOKE_KEY, BRELM_HANDLER_NAME, BRELM_BRIDGE_NAME);
