#!/usr/bin/env python3
"""make install of lispedit into a temporary DESTDIR under two prefixes: both programs, the
help file in the data directory and both manual pages land in place; the installed lispedit
answers --help and --version, finds its help file and norvo from any directory; and the .deb
built by make deb holds the same files and names the libraries it needs."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "framework"))
from terminal_test import Terminal  # noqa: E402

FILES = ["bin/lispedit", "bin/norvo", "share/lispedit/LISPHELP.HLP",
         "share/man/man1/lispedit.1", "share/man/man1/norvo.1"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    opts = parser.parse_args()
    build = os.path.abspath(opts.build)
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
            print("FAIL:", what)
        return condition

    for prefix in ["/usr/local", "/opt/lisp"]:
        with tempfile.TemporaryDirectory(prefix="lispedit-install-") as destdir:
            done = subprocess.run(["make", "--no-print-directory", "-C", opts.source, "install",
                                   "BUILD=" + build, "PREFIX=" + prefix, "DESTDIR=" + destdir],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if not check(done.returncode == 0, f"make install PREFIX={prefix}:\n{done.stdout}"):
                continue
            root = destdir + prefix
            for f in FILES:
                check(os.path.isfile(os.path.join(root, f)), f"{prefix}: {f} is not installed")
            lispedit = os.path.join(root, "bin", "lispedit")
            version = subprocess.run([lispedit, "--version"], capture_output=True, text=True)
            check(version.returncode == 0 and version.stdout == "lispedit 1.1\n",
                  f"--version printed {version.stdout!r}")
            usage = subprocess.run([lispedit, "--help"], capture_output=True, text=True)
            check(usage.returncode == 0 and usage.stdout.startswith("Usage: lispedit "),
                  f"--help printed {usage.stdout[:60]!r}")
            bad = subprocess.run([lispedit, "--frobnicate"], capture_output=True, text=True)
            check(bad.returncode == 2 and "--help" in bad.stderr, "an unknown option")
            alone = subprocess.run([lispedit], stdin=subprocess.DEVNULL, capture_output=True,
                                   text=True)
            check(alone.returncode == 1 and "lispedit:" in alone.stderr,
                  f"without a terminal: status {alone.returncode}, {alone.stderr!r}")
            manual = os.path.join(root, "share/man/man1/lispedit.1")
            if shutil.which("groff"):
                lint = subprocess.run(["groff", "-k", "-man", "-ww", "-z", "-Tutf8", manual],
                                      capture_output=True, text=True)
                check(lint.returncode == 0 and not lint.stderr,
                      "lispedit.1 has formatting warnings:\n" + lint.stderr)
            if shutil.which("tmux"):
                installed_run(lispedit, check)

    deb(opts.source, build, check)
    print("lispedit install test:", "FAILED" if failures else "passed")
    return 1 if failures else 0


def installed_run(lispedit, check):
    """From a directory without the help file, F1 finds the installed one and Ctrl+F9 the
    installed norvo."""
    with tempfile.TemporaryDirectory() as cwd:
        with open(os.path.join(cwd, "a.lsp"), "w") as f:
            f.write("(print 'installed)\n")
        t = Terminal(f"PATH=/nonexistent {lispedit} a.lsp; sleep 30", cwd, "xterm-256color",
                     80, 25)
        try:
            if not check(t.wait_for("F10 Меню"), "the installed lispedit starts"):
                return
            t.keys("F1")
            check(t.wait_for("Окно редактора"), "the installed help file is found")
            t.keys("Escape")
            t.wait_for("F10 Меню")
            time.sleep(0.3)  # Escape and the next key in one read would be Alt with that key
            t.keys("C-F9")
            check(t.wait_for("INSTALLED"), "the installed norvo beside lispedit runs")
            t.keys("C-d")
            check(t.wait_for("F10 Меню"), "back from the installed norvo")
            t.keys("M-x")
        finally:
            t.close()


def deb(source, build, check):
    if not shutil.which("dpkg-shlibdeps") or not shutil.which("dpkg-deb"):
        print("dpkg-dev is missing (Debian package dpkg-dev): the .deb is not checked")
        return
    done = subprocess.run(["make", "--no-print-directory", "-C", source, "deb", "BUILD=" + build],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if not check(done.returncode == 0, "make deb:\n" + done.stdout):
        return
    debs = [f for f in os.listdir(build) if f.startswith("norvo_") and f.endswith(".deb")]
    if not check(len(debs) == 1, f"one .deb in the build directory: {debs}"):
        return
    package = os.path.join(build, debs[0])
    listing = subprocess.run(["dpkg-deb", "-c", package], capture_output=True, text=True).stdout
    for f in FILES:
        check(f"./usr/{f}" in listing, f"the .deb holds /usr/{f}")
    depends = subprocess.run(["dpkg-deb", "-f", package, "Depends"], capture_output=True,
                             text=True).stdout
    check("libc6" in depends and "libncursesw6" in depends,
          f"the .deb names the libraries it needs: {depends!r}")


if __name__ == "__main__":
    sys.exit(main())
