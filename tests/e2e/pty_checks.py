#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The real program under a bare pseudo-terminal, without tmux in between:
an idle program does not wake, and a terminal that goes away without SIGHUP
ends the program instead of making it spin.

Usage: pty_checks.py BUILD_DIR
"""
import fcntl
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

MENU = b"C E M or Q"
failures = 0


def check(name, ok, detail=""):
    global failures
    print(("ok: " if ok else "FAIL: ") + name + ("" if ok else "  " + detail))
    if not ok:
        failures += 1


def read_until(master, marker, seconds=10):
    seen = b""
    deadline = time.monotonic() + seconds
    while marker not in seen and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.5)
        if ready:
            try:
                seen += os.read(master, 65536)
            except OSError:
                break
    return marker in seen


def settle(master):
    time.sleep(0.3)  # let the paint finish
    while select.select([master], [], [], 0)[0]:
        os.read(master, 65536)


def start(build, workdir):
    """Starts nutrilog on a new pty. It runs in a session of its own without a
    controlling terminal, so closing the pty sends it no SIGHUP."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    env.pop("LC_ALL", None)
    proc = subprocess.Popen([os.path.join(build, "nutrilog")], cwd=workdir, env=env, stdin=slave,
                            stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)
    if not read_until(master, MENU):
        proc.kill()
        proc.wait()
        raise SystemExit("the menu never appeared")
    settle(master)
    return proc, master


def wakeups_and_cpu(pid):
    switches = 0
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                switches += int(line.split()[1])
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return switches, int(fields[11]) + int(fields[12])  # utime + stime, in clock ticks


def stop(proc, master):
    os.write(master, b"q")
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    os.close(master)


def main(build):
    workdir = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(build, "CALORIE.DAT"), workdir)

        # The menu waits on key_waiting, the meal screen on an accept.
        proc, master = start(build, workdir)
        for screen in ("menu", "meal screen"):
            if screen == "meal screen":
                os.write(master, b"c")
                check("the meal screen appears", read_until(master, b"Y O U R"))
                settle(master)
            before, _ = wakeups_and_cpu(proc.pid)
            time.sleep(10)
            after, _ = wakeups_and_cpu(proc.pid)
            check("an idle %s does not wake in 10 s" % screen, after == before, "%d wake-ups" % (after - before))
        os.write(master, b"\x1b")
        read_until(master, MENU)
        stop(proc, master)

        proc, master = start(build, workdir)
        _, cpu_before = wakeups_and_cpu(proc.pid)
        os.close(master)
        try:
            status = proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            _, cpu_after = wakeups_and_cpu(proc.pid)
            proc.kill()
            proc.wait()
            check("a terminal gone away ends the program", False,
                  "still running after 5 s, %d ticks of CPU" % (cpu_after - cpu_before))
        else:
            check("a terminal gone away ends the program with status 129", status == 129, "status %d" % status)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("%s" % ("all passed" if failures == 0 else "%d failed" % failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
