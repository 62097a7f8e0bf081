#!/usr/bin/env python3
"""Runs the editor and the help window of the framework's demo program in a real pseudo-terminal
through tmux, under xterm-256color, screen-256color and linux: typing, the WordStar and PC keys,
selection with Shift, the clipboard, undo and redo, a bracketed paste, find and replace with the
prompt, saving with the backup, every byte value round-tripping, a failed save that loses
nothing, and the help viewer's navigation."""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_test import wait_gone  # noqa: E402
from terminal_test import TERMS, Terminal  # noqa: E402


def read(path):
    with open(path, "rb") as f:
        return f.read()


def settle():
    time.sleep(0.3)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--demo", required=True)
    opts = parser.parse_args()
    if not shutil.which("tmux"):
        print("tmux is missing (Debian package tmux): editor demo test skipped")
        return 0
    demo = os.path.abspath(opts.demo)
    failures = []

    def check(condition, what, term, screen=""):
        if not condition:
            failures.append(f"{term}: {what}")
            print(f"FAIL {term}: {what}\n{screen}")

    for term in TERMS:
        with tempfile.TemporaryDirectory() as work:
            lsp = os.path.join(work, "test.lsp")
            with open(lsp, "wb") as f:
                f.write(b"(defun square (x)\n  (* x x))\n")
            raw = bytes(range(128, 256)) + b"\n" + bytes(range(256)) + b"\r\nlast line"
            raw_path = os.path.join(work, "bytes.lsp")
            with open(raw_path, "wb") as f:
                f.write(raw)

            t = Terminal(f"{demo} -e test.lsp; echo demo-ended-$?; sleep 30", work, term, 80, 25)
            try:
                check(t.wait_for("(defun square (x)"), "the file in an editor window", term,
                      t.screen())
                check(" 1:1 " in t.screen(), "the indicator", term, t.screen())

                # The mouse (SGR reports, 1-based): a drag selects "defun", Ctrl+Ins copies it,
                # Shift+Ins pastes it at the line's end; a double click selects a word that
                # typing then replaces.
                t.text("\x1b[<0;3;3M")
                t.text("\x1b[<32;8;3M")
                t.text("\x1b[<0;8;3m")
                check(t.wait_for(" 1:7 "), "a drag selects", term, t.screen())
                t.keys("C-Insert", "End", "S-Insert")
                check(t.wait_for("(defun square (x)defun"), "the dragged text copied", term,
                      t.screen())
                t.keys("C-u")
                check(wait_gone(t, "(x)defun"), "the paste undone", term, t.screen())
                t.text("\x1b[<0;10;3M\x1b[<0;10;3m\x1b[<0;10;3M\x1b[<0;10;3m")
                time.sleep(0.3)
                t.text("cube")
                check(t.wait_for("(defun cube (x)"), "a double click selects a word", term,
                      t.screen())
                t.keys("C-u")
                check(t.wait_for("(defun square (x)"), "the word back", term, t.screen())
                t.keys("C-PageUp")

                # Typing at the end of line 2, Enter indents under the line above.
                t.keys("Down", "End")
                t.keys("Enter")
                t.text("(print 1)")
                check(t.wait_for("  (print 1)"), "auto-indent after Enter", term, t.screen())
                check(t.wait_for("* 3:12 "), "the indicator with the modified mark", term,
                      t.screen())

                # Ctrl+Y deletes the line; Ctrl+U takes it back; Ctrl+K U does it again.
                t.keys("C-y")
                check(wait_gone(t, "(print 1)"), "Ctrl+Y deletes the line", term, t.screen())
                t.keys("C-u")
                check(t.wait_for("(print 1)"), "Ctrl+U undoes", term, t.screen())
                t.keys("C-k", "u")
                check(wait_gone(t, "(print 1)"), "Ctrl+K U redoes", term, t.screen())

                # Shift+Home selects the line's start, Shift+Del cuts, Shift+Ins pastes it back
                # twice.
                t.keys("C-PageUp", "S-End")
                t.keys("S-Delete")
                check(wait_gone(t, "(defun square"), "Shift+Del cuts the selection", term,
                      t.screen())
                t.keys("S-Insert", "S-Insert")
                check(t.wait_for("(defun square (x)(defun square (x)"), "Shift+Ins pastes", term,
                      t.screen())
                t.keys("M-BSpace", "M-BSpace", "M-BSpace")
                settle()
                screen = t.screen()
                check("(defun square (x)" in screen and "(x)(defun" not in screen,
                      "Alt+Backspace undoes the pastes and the cut", term, screen)

                # A bracketed paste goes in verbatim, without auto-indent, as one undo step.
                t.keys("C-PageDown")
                t.tmux(["set-buffer", "-b", "p", "(a\n(b))"])
                t.tmux(["paste-buffer", "-p", "-b", "p", "-t", t.session])
                check(t.wait_for("(b))"), "the paste arrives", term, t.screen())
                screen = t.screen()
                check("│(b))" in screen or "║(b))" in screen, "no indent in a paste", term, screen)
                t.keys("C-u")
                check(wait_gone(t, "(b))"), "the paste undoes in one step", term, t.screen())

                # Find: Ctrl+Q F opens the dialog; Ctrl+L finds again; a missing text reports.
                t.keys("C-PageUp")
                t.keys("C-q", "f")
                check(t.wait_for("Найти"), "the find dialog", term, t.screen())
                t.text("x")
                t.keys("Enter")
                check(t.wait_for(" 1:17 "), "found the first x", term, t.screen())
                t.keys("C-l")
                check(t.wait_for(" 2:7 "), "Ctrl+L finds the next", term, t.screen())
                t.keys("C-q", "f")
                check(t.wait_for("Найти"), "the find dialog again", term, t.screen())
                t.keys("End")
                for _ in range(5):
                    t.keys("BSpace")
                t.text("nowhere")
                t.keys("Enter")
                check(t.wait_for("Искомой строки не найдено."), "the not-found message", term,
                      t.screen())
                t.keys("Enter")
                check(wait_gone(t, "Искомой строки"), "the message closes", term, t.screen())

                # Replace all x by y with the prompt: Yes, No, Yes...
                t.keys("C-PageUp")
                t.keys("C-q", "a")
                check(t.wait_for("Замена"), "the replace dialog", term, t.screen())
                t.keys("End")
                for _ in range(10):
                    t.keys("BSpace")
                t.text("x")
                t.keys("Tab")
                t.text("y")
                t.keys("Tab", "Down", "Down", "Down", "Space", "Enter")
                check(t.wait_for("Заменить это вхождение?"), "the replace prompt", term,
                      t.screen())
                t.keys("Enter")  # Yes
                time.sleep(0.3)
                t.keys("Tab", "Enter")  # No
                time.sleep(0.3)
                t.keys("Escape")  # Cancel the rest
                check(wait_gone(t, "Заменить это"), "the prompt closes", term, t.screen())
                check("(defun square (y)" in t.screen(), "the first x replaced", term,
                      t.screen())

                # F2 saves, keeping the old file as test.BAK.
                t.keys("F2")
                time.sleep(0.5)
                saved = read(lsp)
                check(saved.startswith(b"(defun square (y)"), "F2 saved the file", term,
                      saved.decode(errors="replace"))
                check(read(os.path.join(work, "test.BAK")) == b"(defun square (x)\n  (* x x))\n",
                      "the backup holds the old file", term)
                check(t.wait_for("╚══ 2:9 "), "no modified mark after saving", term, t.screen())

                t.keys("M-x")
                check(t.wait_for("demo-ended-0"), "Alt+X ends the demo", term, t.screen())
            finally:
                t.close()

            # Every byte value round-trips; the text is shown in code page 866.
            t = Terminal(f"{demo} -e bytes.lsp; echo demo-ended-$?; sleep 30", work, term, 80, 25)
            try:
                check(t.wait_for("last line"), "the file of every byte", term, t.screen())
                check("АБВГД" in t.screen(), "bytes 0x80.. shown in code page 866", term,
                      t.screen())
                t.keys("C-PageDown")
                t.text("ж")
                t.keys("F2")
                time.sleep(0.5)
                check(read(raw_path) == raw + b"\xa6", "every byte saved back, ж as 0xA6", term)
                t.keys("M-x")
                check(t.wait_for("demo-ended-0"), "Alt+X ends the demo", term, t.screen())
            finally:
                t.close()

            # A save that cannot create its file reports it and keeps the text modified.
            t = Terminal(f"{demo} -e gone/new.lsp; echo demo-ended-$?; sleep 30", work, term,
                         80, 25)
            try:
                check(t.wait_for("new.lsp"), "a missing file opens as a new text", term,
                      t.screen())
                t.text("(a)")
                t.keys("F2")
                check(t.wait_for("Ошибка в создании файла"), "the create-error message", term,
                      t.screen())
                t.keys("Enter")
                check(t.wait_for("* 1:4 "), "still modified after the failed save", term,
                      t.screen())
                check(sorted(os.listdir(work)) == ["bytes.BAK", "bytes.lsp", "test.BAK",
                                                   "test.lsp"],
                      "nothing left behind", term, str(os.listdir(work)))
                # Alt+X asks about the modified text; No discards it.
                t.keys("M-x")
                check(t.wait_for("изменен. Записать?"), "the save-modified question", term,
                      t.screen())
                t.keys("Tab", "Enter")
                check(t.wait_for("demo-ended-0"), "No ends the demo", term, t.screen())
            finally:
                t.close()

            # The help window: F1, Tab, Enter, Alt+F1, letters, Escape.
            t = Terminal(f"{demo} -e test.lsp; echo demo-ended-$?; sleep 30", work, term, 80, 25)
            try:
                check(t.wait_for("(defun square"), "the editor again", term, t.screen())
                t.keys("F1")
                check(t.wait_for("Помощь демонстрационной программы"), "F1 opens help", term,
                      t.screen())
                t.keys("Enter")  # the first reference: Файлы
                check(t.wait_for("F2 записывает файл"), "Enter follows the reference", term,
                      t.screen())
                t.keys("M-F1")
                check(t.wait_for("Помощь демонстрационной программы"), "Alt+F1 goes back", term,
                      t.screen())
                # The letter search: Ш is above the first letters of all three references
                # (Файлы, Редактор, Поиск, in code page order), so the last is selected.
                t.text("Ш")
                t.keys("Enter")
                check(t.wait_for("Ctrl+Q F ищет текст"), "the letter search then Enter", term,
                      t.screen())
                t.keys("Tab", "Enter")
                check(t.wait_for("клавиши WordStar"), "Tab then Enter", term, t.screen())
                t.keys("Escape")
                check(wait_gone(t, "клавиши WordStar"), "Escape closes the help window", term,
                      t.screen())
                t.keys("M-x")
                check(t.wait_for("demo-ended-0"), "Alt+X ends the demo", term, t.screen())
            finally:
                t.close()

    print("editor demo test:", "FAILED" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
