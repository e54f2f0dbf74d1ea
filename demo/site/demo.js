// The demo web app: every button calls one of the program's page commands and shows the answer.
(function () {
  'use strict';

  var log = document.getElementById('log');
  function show(line) {
    log.textContent = line + '\n' + log.textContent;
  }

  function bridge() {
    var candidate = window.__brelmBridge;
    return candidate && typeof candidate.invoke === 'function' ? candidate : null;
  }

  // Resolves to whether the program did it.
  function call(command, args) {
    var shellBridge = bridge();
    if (!shellBridge) {
      show(command + ': not inside the desktop program');
      return Promise.resolve(false);
    }
    return shellBridge.invoke(command, args).then(function () {
      show(command + ': done');
      return true;
    }, function (reason) {
      show(command + ' refused: ' + reason);
      return false;
    });
  }

  var shell = window.__BRELM_SHELL__;
  if (shell) {
    document.getElementById('shell-info').textContent =
        'Brelm ' + shell.version + ' · commands: ' + shell.commands.join(', ');
  }

  // The program announces what its update check found; the page decides when to install.
  var notice = document.getElementById('update-notice');
  var install = document.getElementById('update-install');
  window.__brelmDesktopUpdate = function (update) {
    show('update notice: ' + JSON.stringify(update));
    if (update.state === 'available') {
      notice.textContent = 'Version ' + update.version + ' is available.';
      install.hidden = false;
    } else if (update.state === 'current') {
      notice.textContent = 'This is the latest version.';
    } else {
      notice.textContent = 'The update check failed.';
    }
  };
  fetch('/releases/listening', { method: 'POST' });
  install.addEventListener('click', function () {
    notice.textContent = 'Installing…';
    call('install_update').then(function (installed) {
      if (!installed) notice.textContent = 'The update was not installed (see Answers).';
    });
  });

  document.getElementById('badge-set').addEventListener('click', function () {
    call('set_badge', { count: Number(document.getElementById('badge-count').value) });
  });
  document.getElementById('badge-clear').addEventListener('click', function () {
    call('set_badge', {});
  });
  document.getElementById('print').addEventListener('click', function () { window.print(); });
  document.getElementById('quit').addEventListener('click', function () { call('quit_app'); });
  // The page's own menu items and Dock items come back here by id; the built-in ids (quit,
  // reload, zoom_in, ...) the program handles itself.
  window.__brelmDesktopMenu = function (id) {
    show('menu: ' + id + (id === 'say.hello' ? ' (hello from the page)' : ''));
  };
  // Quitting asks the page first; it may quit, or say no.
  window.__brelmDesktopQuit = function () {
    if (!document.getElementById('ask-before-quit').checked || window.confirm('Quit Brelm?')) {
      call('quit_app');
    } else {
      show('quit: the page said no');
    }
  };
  call('set_menu', {
    menus: [
      { label: 'Brelm', items: [{ kind: 'native', role: 'about' }, { kind: 'separator' },
                                { kind: 'item', id: 'quit', label: 'Quit Brelm', accel: 'CmdOrCtrl+Q' }] },
      { label: 'Edit', items: [{ kind: 'native', role: 'undo' }, { kind: 'native', role: 'redo' },
                               { kind: 'separator' }, { kind: 'native', role: 'cut' },
                               { kind: 'native', role: 'copy' }, { kind: 'native', role: 'paste' }] },
      { label: 'View', items: [{ kind: 'item', id: 'back', label: 'Back', accel: 'CmdOrCtrl+[' },
                               { kind: 'item', id: 'reload', label: 'Reload', accel: 'CmdOrCtrl+R' },
                               { kind: 'item', id: 'zoom_in', label: 'Zoom In', accel: 'CmdOrCtrl+=' },
                               { kind: 'item', id: 'zoom_out', label: 'Zoom Out', accel: 'CmdOrCtrl+-' },
                               { kind: 'item', id: 'actual_size', label: 'Actual Size', accel: 'CmdOrCtrl+0' }] },
      { label: 'Demo', items: [{ kind: 'item', id: 'say.hello', label: 'Say Hello', accel: 'CmdOrCtrl+Shift+H' },
                               { kind: 'item', id: 'print', label: 'Print…', accel: 'CmdOrCtrl+P' }] },
    ],
    dock: [{ id: 'say.hello', label: 'Say Hello' }, { id: 'reload', label: 'Reload' },
           { id: 'quit', label: 'Quit' }],
  });

  document.getElementById('window-open').addEventListener('click', function () {
    var opened = window.open('https://www.debian.org/News/');
    show('window.open returned ' + opened);
  });
})();
