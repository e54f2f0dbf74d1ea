#!/usr/bin/env python3
"""Makes the demo's update release: a package of the demo program built as a later version, its
minisign signature and the release manifest that announces it, in one folder that demo/serve.py
serves under /releases/."""
import argparse
import base64
import os
import platform
import subprocess
import tarfile
import tempfile


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the demo program of the new version")
    parser.add_argument("--version", required=True)
    parser.add_argument("--secret-key", required=True, help="minisign secret key (no password)")
    parser.add_argument("--minisign", default="minisign")
    parser.add_argument("--base-url", required=True, help="where the folder is served")
    parser.add_argument("--output", required=True, help="the release folder")
    arguments = parser.parse_args()

    os.makedirs(arguments.output, exist_ok=True)
    name = f"brelm-demo-{arguments.version}.tar.gz"
    package = os.path.join(arguments.output, name)
    # The package holds one folder, which takes the installed folder's place: bin/ and the program.
    with tempfile.TemporaryDirectory() as staging:
        os.makedirs(os.path.join(staging, "brelm-demo", "bin"))
        with tarfile.open(package, "w:gz", compresslevel=1) as archive:
            archive.add(os.path.join(staging, "brelm-demo"), arcname="brelm-demo", recursive=False)
            archive.add(os.path.join(staging, "brelm-demo", "bin"), arcname="brelm-demo/bin",
                        recursive=False)
            archive.add(arguments.program, arcname="brelm-demo/bin/brelm-demo")
    signature = package + ".minisig"
    subprocess.run([arguments.minisign, "-S", "-s", arguments.secret_key, "-m", package,
                    "-x", signature, "-t", f"version:{arguments.version}"],
                   check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    with open(signature, "rb") as file:
        signature_text = base64.b64encode(file.read()).decode()
    platform_key = f"linux-{platform.machine()}"
    manifest = (
        '{"version": "%s", "notes": "The demo\'s next release", "platforms": '
        '{"%s": {"url": "%s/%s", "signature": "%s"}}}\n'
        % (arguments.version, platform_key, arguments.base_url, name, signature_text))
    with open(os.path.join(arguments.output, "latest.json"), "w") as file:
        file.write(manifest)


if __name__ == "__main__":
    main()
