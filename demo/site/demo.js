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

  function call(command, args) {
    var shellBridge = bridge();
    if (!shellBridge) {
      show(command + ': not inside the desktop program');
      return;
    }
    shellBridge.invoke(command, args).then(function () {
      show(command + ': done');
    }, function (reason) {
      show(command + ' refused: ' + reason);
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
    call('install_update');
  });

  document.getElementById('badge-set').addEventListener('click', function () {
    call('set_badge', { count: Number(document.getElementById('badge-count').value) });
  });
  document.getElementById('badge-clear').addEventListener('click', function () {
    call('set_badge', {});
  });
  document.getElementById('print').addEventListener('click', function () { window.print(); });
  document.getElementById('quit').addEventListener('click', function () { call('quit_app'); });
  document.getElementById('window-open').addEventListener('click', function () {
    var opened = window.open('https://www.debian.org/News/');
    show('window.open returned ' + opened);
  });
})();
