#!/usr/bin/env python3
"""Runs every example of lispedit's help texts through norvo and compares what it prints.

An example is a no-wrap line "  > form" followed by the lines norvo prints for it, each
indented by two blanks, up to the next example or the end of the block. The examples of one
topic run in one fresh norvo, in a fresh directory, in order, so a later one may use what an
earlier one defined."""
import argparse
import os
import re
import subprocess
import sys
import tempfile

BANNER = 'NORVO version 2.0\n'


def unescape(text):
    return text.replace('{{', '{').replace('}}', '}')


def topics_with_examples(path):
    """Yields (topic line, [(form, [expected lines])]) for each topic of a help source."""
    topic, examples = None, []
    current = None
    for number, line in enumerate(open(path, encoding='utf-8').read().split('\n'), 1):
        if line.startswith('.topic'):
            if topic and examples:
                yield topic, examples
            topic, examples, current = '%s:%d %s' % (os.path.basename(path), number, line), [], None
        elif line.startswith('  > '):
            current = (unescape(line[4:]), [])
            examples.append(current)
        elif current is not None and (line.startswith('  ') or line == ''):
            current[1].append(unescape(line[2:]))
        else:
            current = None
    if topic and examples:
        yield topic, examples


def normalise(lines):
    lines = [line.rstrip() for line in lines]
    while lines and lines[-1] == '':
        lines.pop()
    return lines


def run(norvo, forms):
    """What norvo prints for each form, as lists of lines."""
    with tempfile.TemporaryDirectory() as directory:
        result = subprocess.run([norvo], input='\n'.join(forms) + '\n', stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, cwd=directory, timeout=60,
                                encoding='utf-8', errors='replace')
    out = result.stdout
    if not out.startswith(BANNER):
        return None
    parts = re.split(r'(?:^|(?<=\n))> ', out[len(BANNER):])
    if parts[0] != '' or len(parts) != len(forms) + 2:
        return None
    return [normalise(part.split('\n')) for part in parts[1:-1]]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--norvo', required=True)
    parser.add_argument('sources', nargs='+')
    args = parser.parse_args()
    failures = checked = 0
    for source in args.sources:
        for topic, examples in topics_with_examples(source):
            forms = [form for form, _ in examples]
            outputs = run(args.norvo, forms)
            if outputs is None:
                print('%s: norvo did not answer each form with one prompt' % topic)
                failures += 1
                continue
            for (form, expected), actual in zip(examples, outputs):
                checked += 1
                if normalise(expected) != actual:
                    failures += 1
                    print('%s\n  > %s\n  expected: %r\n  actual:   %r' % (topic, form,
                          normalise(expected), actual))
    print('%d examples checked, %d failed' % (checked, failures))
    return 1 if failures or checked == 0 else 0


if __name__ == '__main__':
    sys.exit(main())
