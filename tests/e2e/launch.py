#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Starts a program the way a hostile parent would: with signals ignored or
blocked. With --report FILE it waits for the program and writes how it ended
("exit N" or "signal N"); without, it becomes the program.

Usage: launch.py [--ignore SIG]... [--block SIG]... [--report FILE] -- PROGRAM [ARG]...
"""
import os
import signal
import sys


def main(argv):
    ignore, block, report = [], [], None
    while argv and argv[0] != "--":
        opt, value = argv[0], argv[1]
        argv = argv[2:]
        if opt == "--ignore":
            ignore.append(getattr(signal, "SIG" + value))
        elif opt == "--block":
            block.append(getattr(signal, "SIG" + value))
        elif opt == "--report":
            report = value
        else:
            sys.exit("launch.py: unknown option " + opt)
    program = argv[1:]

    def prepare():
        # Python ignores SIGPIPE and SIGXFSZ for itself; the program gets the
        # defaults a shell would give it, then what the test asks for.
        for sig in (signal.SIGPIPE, signal.SIGXFSZ):
            signal.signal(sig, signal.SIG_DFL)
        for sig in ignore:
            signal.signal(sig, signal.SIG_IGN)
        signal.pthread_sigmask(signal.SIG_SETMASK, block)

    if report is None:
        prepare()
        os.execvp(program[0], program)
    pid = os.fork()
    if pid == 0:
        prepare()
        os.execvp(program[0], program)
    # Like system(): keys typed at the terminal are the program's to answer.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGQUIT, signal.SIG_IGN)
    _, status = os.waitpid(pid, 0)
    with open(report, "w") as out:
        if os.WIFSIGNALED(status):
            out.write("signal %d\n" % os.WTERMSIG(status))
        else:
            out.write("exit %d\n" % os.WEXITSTATUS(status))


if __name__ == "__main__":
    main(sys.argv[1:])
