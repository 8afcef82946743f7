#!/usr/bin/env python3
"""Every command in the code blocks of README.md and docs/*.md works as written.

A block fenced as `sh` holds commands; the line just before its fence marks how they are
checked (docs/testing.md has the table):
  <!-- commands: run -->              run in a scratch directory and a HOME of its own
  <!-- commands: run tree -->         run in the source tree (commands that only read it)
  <!-- commands: help [PROGRAM ...] -->  run with --help after them (all, or those of the
                                      programs named; the others as with run)
  <!-- commands: exists -->           not run; their program must exist and be executable
A command ends with exit code 0, or N where its comment begins with "# exit N". A `sh`
block without a mark fails, as does a mark without one. Every relative link of the
documents must lead to a file (and heading) that exists, and the README must link every
document in docs/.

Usage: commands_test.py BINARY          checks them against the build's binary
       commands_test.py --list SOURCE   prints each block's mark and commands
"""
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

SOURCE = pathlib.Path(__file__).resolve().parents[2]
FIXTURES = SOURCE / "tests/interchange/fixtures"
# The scratch directory's sample files, and the contacts of the book made for each block.
SAMPLES = {"contacts.vcf": "phone_4_0.vcf", "contacts.csv": "mail_program.csv"}
BOOK_CONTACTS = "mail_3_0.vcf"
FENCE = re.compile(r"^```\s*(\S*)\s*$")
MARK = re.compile(r"^<!-- (commands|file): (.*?) -->$")
MODES = {"run", "help", "exists"}
# Environment that would choose another book, printer or configuration than the test's own.
FOREIGN = re.compile(r"^(XDG_|TELVORA_)|^(LPDEST|PRINTER|COLORTERM|NO_COLOR)$")


class Block:
    def __init__(self, path, line, kind, mark):
        self.path, self.line, self.kind, self.mark = path, line, kind, mark
        self.commands = []  # (line number, command)
        self.text = ""  # the block as written
        self.file = None  # where a file block is written: a path under ~

    def where(self, line=None):
        return f"{self.path.relative_to(SOURCE)}:{line or self.line}"


def documents(root):
    return [root / "README.md"] + sorted((root / "docs").glob("*.md"))


def read_blocks(path, problems):
    """The marked fenced blocks of a document: commands, and files the commands read (a
    `<!-- file: ~/PATH -->` mark). A sh block without a mark is a problem."""
    blocks, block, pending = [], None, None
    lines = path.read_text(encoding="utf-8").split("\n")
    for number, text in enumerate(lines, 1):
        fence = FENCE.match(text)
        if block is not None:
            if fence and not fence.group(1):
                blocks.append(block)
                block = None
                continue
            block.text += text + "\n"
            if text.strip() and not text.lstrip().startswith("#"):
                if block.commands and block.commands[-1][1].endswith("\\"):
                    start, before = block.commands.pop()
                    block.commands.append((start, before[:-1] + " " + text.strip()))
                else:
                    block.commands.append((number, text.strip()))
            continue
        if fence:
            mark = pending if pending and pending[0] == number - 1 else (0, None, None)
            block = Block(path, number, fence.group(1), None)
            if mark[1] == "commands":
                block.mark = mark[2].split()
            elif mark[1] == "file":
                block.file = mark[2]
            if block.kind == "sh" and block.mark is None:
                problems.append(f"{block.where()}: a sh block without a mark (docs/testing.md)")
            if (block.kind != "sh" and block.mark) or (block.kind == "sh" and block.file):
                problems.append(f"{block.where()}: a commands mark on a block that is not sh, "
                                "or a file mark on one that is")
            if block.file and not block.file.startswith("~/"):
                problems.append(f"{block.where()}: a file mark outside ~: {block.file}")
            pending = None
            continue
        found = MARK.match(text)
        pending = (number, found.group(1), found.group(2)) if found else None
    if block is not None:
        problems.append(f"{block.where()}: a block that is never closed")
    return [b for b in blocks if (b.kind == "sh" and b.mark) or (b.kind != "sh" and b.file)]


def split_comment(command):
    """The command and its comment (from a # after a blank, outside quotes)."""
    quote = None
    for at, char in enumerate(command):
        if quote:
            if char == quote:
                quote = None
        elif char in "'\"":
            quote = char
        elif char == "#" and at > 0 and command[at - 1].isspace():
            return command[:at].rstrip(), command[at:]
    return command, ""


def program_of(command):
    """The program a command starts (past sudo and VAR=VALUE), and a script it runs."""
    try:
        words = shlex.split(split_comment(command)[0])
    except ValueError:  # bash says what is wrong with it
        return "", None
    while words and (words[0] == "sudo" or re.match(r"^\w+=", words[0])):
        words.pop(0)
    if not words:
        return "", None
    script = words[1] if words[0] in ("bash", "python3") and len(words) > 1 else None
    return words[0], script


def expected_code(command):
    found = re.match(r"#\s*exit (\d+)", split_comment(command)[1])
    return int(found.group(1)) if found else 0


def tree_file_problem(name):
    path = SOURCE / name
    if not path.is_file():
        return f"{name} is not a file of the source tree"
    return None


def exists_problem(command):
    syntax = subprocess.run(["bash", "-n", "-c", command], capture_output=True, text=True)
    if syntax.returncode != 0:
        return f"bash cannot parse it: {syntax.stderr.strip()}"
    program, script = program_of(command)
    if script and "/" in script:
        return tree_file_problem(script)
    if "/" in program:
        problem = tree_file_problem(program)
        if problem is None and not os.access(SOURCE / program, os.X_OK):
            problem = f"{program} is not executable"
        return problem
    if shutil.which(program) is None:
        return f"{program} is not on PATH"
    return None


class Runner:
    """Runs commands in scratch copies of a template: a HOME with the sample book and the
    documents' files, and a working directory with the sample contacts."""

    def __init__(self, binary, work, files):
        self.work = work
        self.env = {k: v for k, v in os.environ.items() if not FOREIGN.search(k)}
        self.env["PATH"] = f"{binary.parent}{os.pathsep}{os.environ.get('PATH', '')}"
        self.template = work / "template"
        (self.template / "home").mkdir(parents=True)
        (self.template / "here").mkdir()
        for name, fixture in SAMPLES.items():
            shutil.copy(FIXTURES / fixture, self.template / "here" / name)
        for block in files:
            target = self.template / "home" / block.file[2:]
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(block.text, encoding="utf-8")
        made = self.run(self.template, f"telvora import {shlex.quote(str(FIXTURES / BOOK_CONTACTS))}")
        if made.returncode != 0:
            sys.exit(f"FAIL: the sample book could not be made: {made.stderr}")
        self.blocks = 0

    def fresh(self):
        """A scratch copy of the template: its HOME and working directory."""
        self.blocks += 1
        place = self.work / f"block{self.blocks}"
        shutil.copytree(self.template, place, symlinks=True)
        return place

    def run(self, place, command, cwd=None):
        env = dict(self.env, HOME=str(place / "home"))
        return subprocess.run(["bash", "-c", command], cwd=cwd or place / "here", env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=60)

    def check(self, block):
        mode, programs = block.mark[0], block.mark[1:]
        place = self.fresh()
        problems = []
        for line, command in block.commands:
            if mode == "exists":
                problem = exists_problem(command)
                if problem:
                    problems.append(f"{block.where(line)}: {command}\n    {problem}")
                continue
            runnable, want = command, expected_code(command)
            cwd = SOURCE if programs == ["tree"] else None
            if mode == "help" and (not programs or program_of(command)[0] in programs):
                runnable, want = split_comment(command)[0] + " --help", 0
            done = self.run(place, runnable, cwd)
            if done.returncode != want:
                problems.append(f"{block.where(line)}: {runnable}\n    exit code "
                                f"{done.returncode}, not {want}: {done.stderr.strip()[-400:]}")
        return problems


def slug(heading):
    """The anchor a heading gets: small letters, no punctuation, blanks as hyphens."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower().replace("`", ""))
    return text.replace(" ", "-")


def link_problems(root):
    problems, anchors, linked = [], {}, set()
    for path in documents(root):
        text = path.read_text(encoding="utf-8")
        anchors[path] = {slug(h) for h in re.findall(r"^#+ (.+)$", text, re.M)}
    for path in documents(root):
        text = path.read_text(encoding="utf-8")
        for target in re.findall(r"\]\(([^)\s]+)\)", text):
            if re.match(r"^[a-z]+:", target):
                continue
            name, _, anchor = target.partition("#")
            goal = (path.parent / name).resolve() if name else path
            if path.name == "README.md":
                linked.add(goal)
            if not goal.exists():
                problems.append(f"{path.relative_to(root)}: a link to {target}, which is not there")
            elif anchor and goal.suffix == ".md" and anchor not in anchors.get(goal, set()):
                problems.append(f"{path.relative_to(root)}: a link to {target}: no such heading")
    for path in documents(root)[1:]:
        if path.resolve() not in linked:
            problems.append(f"README.md does not link {path.relative_to(root)}")
    return problems


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--list":
        problems = []
        for path in documents(pathlib.Path(sys.argv[2]).resolve()):
            for block in read_blocks(path, problems):
                if block.file:
                    print(f"{block.where()}: file {block.file}")
                    continue
                print(f"{block.where()}: {' '.join(block.mark)}")
                for _, command in block.commands:
                    print(f"    {command}")
        print("\n".join(problems), file=sys.stderr)
        return 1 if problems else 0
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    binary = pathlib.Path(sys.argv[1]).resolve()
    problems, blocks = [], []
    for path in documents(SOURCE):
        blocks += read_blocks(path, problems)
    files = [block for block in blocks if block.file]
    blocks = [block for block in blocks if block.mark]
    for block in blocks:
        if block.mark[0] not in MODES or (block.mark[0] != "help" and block.mark[1:] not in ([], ["tree"])):
            problems.append(f"{block.where()}: an unknown mark {' '.join(block.mark)}")
    problems += link_problems(SOURCE)
    commands = 0
    with tempfile.TemporaryDirectory(prefix="telvora-docs-") as work:
        runner = Runner(binary, pathlib.Path(work), files)
        for block in blocks:
            if block.mark[0] in MODES:
                problems += runner.check(block)
                commands += len(block.commands)
    if problems:
        print("FAIL:\n" + "\n".join(problems))
        return 1
    print(f"{commands} commands in {len(blocks)} blocks work as written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
