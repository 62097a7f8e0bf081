#!/usr/bin/env python3
"""make install into a temporary DESTDIR: the program and its manual page land under PREFIX in
the usual places, the installed program runs, and the manual page formats without warnings."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HELP_FIRST_LINE = "Usage: norvo [-tFILE] [-v] [-sN] [FILE ...]"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, help="top of the repository")
    parser.add_argument("--build", required=True, help="the configured build directory")
    opts = parser.parse_args()
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    for prefix in ["/usr/local", "/opt/norvo"]:
        with tempfile.TemporaryDirectory(prefix="norvo-install-") as destdir:
            done = subprocess.run(["make", "--no-print-directory", "-C", opts.source, "install",
                                   "BUILD=" + os.path.abspath(opts.build), "PREFIX=" + prefix,
                                   "DESTDIR=" + destdir],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if done.returncode != 0:
                failures.append("make install PREFIX=%s failed:\n%s" % (prefix, done.stdout))
                continue
            root = destdir + prefix
            program = os.path.join(root, "bin", "norvo")
            manual = os.path.join(root, "share", "man", "man1", "norvo.1")
            check(os.access(program, os.X_OK), "%s is not an installed program" % program)
            check(os.path.isfile(manual), "%s is not installed" % manual)
            outside = [os.path.join(d, f) for d, _, files in os.walk(destdir) for f in files
                       if not os.path.join(d, f).startswith(root + os.sep)]
            check(not outside, "files installed outside the prefix: %s" % outside)
            if not os.access(program, os.X_OK):
                continue
            version = subprocess.run([program, "--version"], input="(print 1)\n",
                                     capture_output=True, text=True)
            check(version.returncode == 0 and version.stdout == "NORVO version 2.0\n",
                  "--version printed %r with status %d" % (version.stdout, version.returncode))
            usage = subprocess.run([program, "--help"], capture_output=True, text=True)
            check(usage.returncode == 0 and usage.stdout.startswith(HELP_FIRST_LINE + "\n"),
                  "--help printed %r" % usage.stdout[:80])
            with tempfile.TemporaryDirectory() as cwd:
                run = subprocess.run([program], input="(+ 1 2)\n", capture_output=True,
                                     text=True, cwd=cwd)
                check(run.stdout == "NORVO version 2.0\n> 3\n> ",
                      "the installed program printed %r" % run.stdout)
            if shutil.which("groff") and os.path.isfile(manual):
                lint = subprocess.run(["groff", "-man", "-ww", "-z", "-Tutf8", manual],
                                      capture_output=True, text=True)
                check(lint.returncode == 0 and not lint.stderr,
                      "the manual page has formatting warnings:\n" + lint.stderr)
                text = subprocess.run(["groff", "-man", "-Tutf8", "-P", "-cbou", manual],
                                      capture_output=True, text=True).stdout
                for section in ["OPTIONS", "KEYS", "TRANSCRIPT", "FILES", "ENVIRONMENT"]:
                    check("\n" + section + "\n" in text, "the manual page has no " + section)
                for word in ["-t", "-v", "-s", "--help", "--version", "Ctrl-B", "Ctrl-C",
                             "Ctrl-T", "Ctrl-D", "Ctrl-Z", "Left", "Right", "Home", "End",
                             "Delete", "Ctrl+Left", "Up", "init.lsp", "norvo.wks",
                             "NORVO_STACKS"]:
                    check(word in text, "the manual page does not mention " + word)

    for failure in failures:
        print("FAIL " + failure)
    print("install: %s" % ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
