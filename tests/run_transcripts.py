#!/usr/bin/env python3
"""Runs transcript tests: each case pipes its input into a fresh norvo and compares the exact
combined output (standard output and standard error on one pipe).

A transcript file is a table of cases:

    === title of the case
    @args -v prog          command-line arguments (optional)
    @env NAME=value        an environment variable for the run (optional, repeatable)
    @file prog.lsp         a file made in the case's directory, up to @end (optional, repeatable)
    (print 1)
    @end
    @skip-stress           not run in the collect-at-every-allocation build
    @raw                   compare the whole output, banner and final prompt included
    @status 0              expected exit status (default 0)
    @mask-addresses        node addresses in the output, as in #<Object: #55d0c8>, compare
                           as #<Object: #...>
    (input lines ...)
    ---
    (expected output lines ...)
    +++                    the next run of the same case, in the same directory (optional,
    (input lines ...)      repeatable): its own directives, input and expected output
    ---
    (expected output lines ...)

Unless @raw is given, the banner line is removed from the front of the output and the final
prompt "> " from its end, and the expected block ends with a newline. Lines starting with "#"
before the first case are comments.
"""
import argparse
import os
import re
import resource
import subprocess
import sys
import tempfile

BANNER = b"NORVO version 2.0\n"
ADDRESS = re.compile(rb": #[0-9a-f]+>")


class Case:
    def __init__(self, title, line):
        self.title = title
        self.line = line
        self.args = []
        self.env = {}
        self.files = []
        self.skip_stress = False
        self.raw = False
        self.status = 0
        self.mask_addresses = False
        self.input = []
        self.expected = []
        self.next_run = None  # a later run in the same directory


def parse(path):
    cases = []
    case = None
    section = None
    file_name = None
    file_lines = None
    with open(path, "rb") as f:
        data = f.read()
    for number, raw in enumerate(data.split(b"\n"), 1):
        if file_lines is not None:
            if raw == b"@end":
                case.files.append((file_name, b"\n".join(file_lines) + b"\n"))
                file_lines = None
            else:
                file_lines.append(raw)
            continue
        if raw.startswith(b"=== "):
            case = Case(raw[4:].decode("utf-8", "replace"), number)
            cases.append(case)
            section = "input"
            continue
        if case is None:
            continue
        if section == "input" and raw.startswith(b"@"):
            word, _, rest = raw.partition(b" ")
            if word == b"@args":
                case.args = [a.decode() for a in rest.split()]
            elif word == b"@env":
                name, _, value = rest.decode().partition("=")
                case.env[name] = value
            elif word == b"@file":
                file_name = rest.decode()
                file_lines = []
            elif word == b"@skip-stress":
                case.skip_stress = True
            elif word == b"@raw":
                case.raw = True
            elif word == b"@mask-addresses":
                case.mask_addresses = True
            elif word == b"@status":
                case.status = int(rest)
            else:
                sys.exit(f"{path}:{number}: unknown directive {word.decode()}")
            continue
        if section == "input" and raw == b"---":
            section = "expected"
            continue
        if section == "expected" and raw == b"+++":
            run = Case(case.title, number)
            run.skip_stress = case.skip_stress
            case.next_run = run
            case = run
            section = "input"
            continue
        (case.input if section == "input" else case.expected).append(raw)
    for c in (run for first in cases for run in runs(first)):
        # A file ends with a newline; the blank line that leaves behind separates cases.
        while c.expected and c.expected[-1] == b"":
            c.expected.pop()
    return cases


def runs(case):
    while case:
        yield case
        case = case.next_run


def run_case(norvo, case, cwd, limits, timeout):
    def apply_limits():
        if limits.stack_kb:
            size = limits.stack_kb * 1024
            resource.setrlimit(resource.RLIMIT_STACK, (size, size))
        if limits.address_space_mb:
            size = limits.address_space_mb << 20
            resource.setrlimit(resource.RLIMIT_AS, (size, size))

    env = dict(os.environ, **case.env)
    # Environment strings lie above main's frame and count against the stack limit. The host
    # passes at most a quarter of the stack limit of them, and no single string of more than
    # 128 KB, so the padding is cut to keep it and the environment already there within that.
    padding = limits.env_kb * 1024
    if limits.stack_kb:
        held = sum(len(k) + len(v) + 2 for k, v in env.items())
        padding = min(padding, limits.stack_kb * 1024 // 4 - 8192 - held)
    for i in range(0, max(padding, 0), 32768):
        env[f"NORVO_TEST_PADDING_{i}"] = "x" * min(32768, padding - i)

    for name, content in case.files:
        full = os.path.join(cwd, name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(content)
    stdin = b"\n".join(case.input) + (b"\n" if case.input else b"")
    proc = subprocess.run([norvo] + case.args, input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, cwd=cwd, timeout=timeout, env=env,
                          preexec_fn=apply_limits)
    return proc.returncode, proc.stdout


def expected_output(case):
    text = b"\n".join(case.expected)
    if case.raw:
        return text
    return text + b"\n" if case.expected else b""


def actual_output(case, out):
    if case.mask_addresses:
        out = ADDRESS.sub(b": #...>", out)
    if case.raw:
        return out
    if out.startswith(BANNER):
        out = out[len(BANNER):]
    if out.endswith(b"> "):
        out = out[:-2]
    return out


def show(b):
    return b.decode("latin-1")


def run_passes(norvo, path, case, cwd, opts):
    where = f"{path}:{case.line}: {case.title}"
    try:
        status, out = run_case(norvo, case, cwd, opts, opts.timeout)
    except subprocess.TimeoutExpired:
        print(f"FAIL {where}: timed out")
        return False
    want = expected_output(case)
    got = actual_output(case, out)
    if got == want and status == case.status:
        return True
    print(f"FAIL {where}")
    if status != case.status:
        print(f"  exit status {status}, expected {case.status}")
    if got != want:
        print("  expected:")
        print("".join("    |" + l + "\n" for l in show(want).split("\n")), end="")
        print("  got:")
        print("".join("    |" + l + "\n" for l in show(got).split("\n")), end="")
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--norvo", required=True)
    parser.add_argument("--stress", action="store_true", help="skip @skip-stress cases")
    parser.add_argument("--stack-kb", type=int, default=0, help="native stack limit")
    parser.add_argument("--address-space-mb", type=int, default=0, help="address-space limit")
    parser.add_argument("--env-kb", type=int, default=0, help="environment padding")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("files", nargs="+")
    opts = parser.parse_args()
    if opts.stress:
        opts.timeout *= 5  # collecting at every allocation makes the long cases several times slower
    norvo = os.path.abspath(opts.norvo)
    failed = 0
    total = 0
    for path in opts.files:
        for case in parse(path):
            if opts.stress and case.skip_stress:
                continue
            total += 1
            with tempfile.TemporaryDirectory(prefix="norvo-test-") as cwd:
                for run in runs(case):
                    if not run_passes(norvo, path, run, cwd, opts):
                        failed += 1
                        break
    print(f"{total - failed} of {total} transcript cases passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
