#!/usr/bin/env python3
"""Files where a transcript case cannot look: a file without permission (the suite may run as
root, who may read anything, so norvo then runs as an unprivileged user), and what the
program's open files hold after it ends."""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile

NOBODY = 65534


def run(norvo, cwd, text, as_nobody=False, args=(), open_files=None, closed=None):
    def prepare():
        if closed is not None:
            os.close(closed)
        if open_files:
            resource.setrlimit(resource.RLIMIT_NOFILE, (open_files, open_files))
        if as_nobody:
            os.setgid(NOBODY)
            os.setuid(NOBODY)

    done = subprocess.run([norvo] + list(args), input=None if closed == 0 else text.encode(),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=cwd, timeout=60,
                          preexec_fn=prepare)
    return done.returncode, done.stdout.decode("latin-1")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--norvo", required=True)
    opts = parser.parse_args()
    norvo = os.path.abspath(opts.norvo)
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory(prefix="norvo-files-") as cwd:
        os.chmod(cwd, 0o777)
        locked = os.path.join(cwd, "locked.lsp")
        with open(locked, "w") as f:
            f.write("(print 'read)\n")
        os.chmod(locked, 0)
        as_nobody = os.geteuid() == 0
        if as_nobody:
            # The build may lie where the unprivileged user cannot reach: run a copy.
            shutil.copy(norvo, os.path.join(cwd, "norvo"))
            os.chmod(os.path.join(cwd, "norvo"), 0o755)
        unprivileged = os.path.join(cwd, "norvo") if as_nobody else norvo
        if as_nobody or not os.access(locked, os.R_OK):
            status, out = run(unprivileged, cwd, '(open "locked.lsp")\n(load "locked")\n'
                              '(open "locked.lsp" :direction :output)\n(dribble "locked.lsp")\n'
                              '(+ 1 2)\n', as_nobody)
            check(out == "NORVO version 2.0\n> NIL\n> NIL\n> NIL\n> NIL\n> 3\n> ",
                  "a file without permission opens as NIL: %r" % out)
            status, out = run(unprivileged, cwd, "", as_nobody, ["locked"])
            check("error: can't load file - \"locked\"" in out,
                  "a command-line file without permission cannot be loaded: %r" % out)
        else:
            print("note: a file without permission is readable here: that case is skipped")

        # With few files allowed and a heap large enough that no collection comes by itself,
        # opening still finds the files that unreachable streams held.
        with open(os.path.join(cwd, "some.txt"), "w") as f:
            f.write("(+ 1 2)\n")
        text = ('(alloc 400000)\n(expand 1)\n'
                '(let ((k 0)) (dotimes (i 300 k) (if (open "some.txt") (setq k (+ k 1)))))\n'
                '(let ((k 0)) (dotimes (i 300 k) (if (open "new.txt" :direction :output) '
                '(setq k (+ k 1)))))\n'
                '(let ((k 0)) (dotimes (i 300 k) (if (load "some.txt" :verbose nil) '
                '(setq k (+ k 1)))))\n')
        status, out = run(norvo, cwd, text, open_files=40)
        check(out == "NORVO version 2.0\n> 2000\n> 1\n> 300\n> 300\n> 300\n> ",
              "opening collects unreachable streams when no file is left: %r" % out)

        # Output still buffered in files the program left open is written at every end.
        for how, ending in [("EXIT", "(exit)\n"), ("end of input", "")]:
            name = "left-open.txt"
            path = os.path.join(cwd, name)
            if os.path.exists(path):
                os.unlink(path)
            text = ('(setq o (open "%s" :direction :output))\n(princ "kept to the end" o)\n'
                    '(dribble "t.log")\n(print \'logged)\n' % name) + ending
            status, out = run(norvo, cwd, text)
            check(status == 0, "%s: status %d" % (how, status))
            with open(path) as f:
                check(f.read() == "kept to the end", "%s: the open file is complete" % how)
            with open(os.path.join(cwd, "t.log")) as f:
                check("LOGGED\nLOGGED\n" in f.read(), "%s: the transcript is complete" % how)

        # A standard handle closed at start used to be taken by the first file the program
        # opened: the console then read from a file being loaded (past what the loader had
        # buffered), or wrote its output and error reports into a file among the program's data.
        with open(os.path.join(cwd, "prog.lsp"), "w") as f:
            f.write("(setq x (read))\n;" + "-" * 8000 + "\n(print 'last)\n(print x)\n")
        write_data = ('(setq o (open "data.txt" :direction :output))\n(system "true")\n'
                      '(car 5)\n(princ "data" o)\n(close o)\n')
        for handle, args, text in [(0, ["prog"], ""), (1, [], write_data), (2, [], write_data)]:
            if os.path.exists(os.path.join(cwd, "data.txt")):
                os.unlink(os.path.join(cwd, "data.txt"))
            status, out = run(norvo, cwd, text, args=args, closed=handle)
            check(status == 0, "handle %d closed: status %d" % (handle, status))
            if args:
                check(out == 'NORVO version 2.0\n; loading "prog.lsp"\nLAST\nNIL\n> ',
                      "handle 0 closed: the file loads whole and READ finds no input: %r" % out)
            else:
                with open(os.path.join(cwd, "data.txt")) as f:
                    data = f.read()
                check(data == "data", "handle %d closed: the file holds only its data: %r"
                      % (handle, data))

    for f in failures:
        print("FAIL", f)
    print(f"files test: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
