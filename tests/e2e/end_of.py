#!/usr/bin/env python3
"""Runs a program and writes down how it ended: "signal N" where a signal ended it (a fault
dies of its signal), else "exit N"; the program's pid goes to OUT.pid first. The program
gets LIBRARY preloaded (the wrapper itself does not) and no core file.

Usage: end_of.py OUT LIBRARY PROGRAM [ARG ...]; exits as a shell reports the program's end.
"""
import os
import resource
import subprocess
import sys


def main():
    out, library, *command = sys.argv[1:]
    environment = dict(os.environ, LD_PRELOAD=library)
    # A sanitized program would refuse a library loaded before its runtime.
    environment["ASAN_OPTIONS"] = ":".join(
        part for part in (os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0") if part)
    no_core = lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    program = subprocess.Popen(command, env=environment, preexec_fn=no_core)
    with open(out + ".pid", "w") as pid_file:
        pid_file.write(f"{program.pid}\n")
    status = program.wait()
    with open(out, "w") as end:
        end.write(f"signal {-status}\n" if status < 0 else f"exit {status}\n")
    return 128 - status if status < 0 else status


if __name__ == "__main__":
    sys.exit(main())
