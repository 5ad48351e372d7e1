#!/usr/bin/env python3
"""chargerctl ended by SIGINT or SIGTERM dies by the signal, as a shell and
Python's subprocess expect: a bash loop around watch stops at the first
Ctrl-C sent to its process group, and subprocess reports a negative return
code; record and replay, which stop between two samples, die by it too once
the session or the replay's root is whole.

Usage: chargerctl_signals_test.py PHONE_ROOT [LAUNCHER...] CHARGERCTL
"""
import json
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PHONE = ""
COMMAND = []  # the launcher of a cross build, then chargerctl


class SignalTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="chargerctl-signals-")
        self.root = os.path.join(self.dir, "phone")
        shutil.copytree(PHONE, self.root, symlinks=True)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def watch(self, *extra):
        return COMMAND + ["--root", self.root, "watch", "capacity", "--interval", "0.2", *extra]

    def test_a_shell_loop_around_watch_stops_at_the_first_ctrl_c(self):
        # bash waits for its foreground child and, when the child died of
        # SIGINT, takes the SIGINT as its own; a child that exits with 130
        # instead tells it that the child handled the signal, and the loop
        # goes on (the fault this checks for).
        marker = os.path.join(self.dir, "runs")
        loop = "while :; do echo run >> {m}; {w}; done".format(
            m=shlex.quote(marker), w=" ".join(shlex.quote(a) for a in self.watch()))
        shell = subprocess.Popen(["bash", "-c", loop], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                 start_new_session=True)
        try:
            line = shell.stdout.readline()  # watch runs and has printed a sample
            self.assertIn(b"capacity: 87", line)
            os.killpg(shell.pid, signal.SIGINT)  # what Ctrl-C sends to the terminal's group
            try:
                shell.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.fail("the loop went on after SIGINT to its process group")
            with open(marker) as runs:
                self.assertEqual(runs.read(), "run\n", "watch ran once")
            self.assertEqual(shell.returncode, -signal.SIGINT)
        finally:
            if shell.poll() is None:
                os.killpg(shell.pid, signal.SIGKILL)
                shell.wait()
            shell.stdout.close()
            shell.stderr.close()

    def test_subprocess_sees_a_negative_return_code(self):
        cases = [
            (["--csv"], signal.SIGINT),
            (["--csv"], signal.SIGTERM),
            (["--json", "--svg", os.path.join(self.dir, "chart.svg")], signal.SIGTERM),
        ]
        for extra, sig in cases:
            with self.subTest(extra=extra, signal=sig.name):
                child = subprocess.Popen(self.watch(*extra), stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
                try:
                    first = child.stdout.readline()
                    self.assertTrue(first.endswith(b"\n"), first)
                    child.send_signal(sig)
                    out, err = child.communicate(timeout=10)
                finally:
                    if child.poll() is None:
                        child.kill()
                        child.communicate()
                self.assertEqual(child.returncode, -sig, err)
                self.assertEqual(err, b"")
                self.assertTrue(out == b"" or out.endswith(b"\n"), "whole lines only")

    def test_record_and_replay_die_by_the_signal_after_their_cleanup(self):
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig.name):
                session = os.path.join(self.dir, "session-" + sig.name)
                record = subprocess.Popen(
                    COMMAND + ["--root", self.root, "record", session, "--interval", "0.05"],
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
                try:
                    for line in record.stdout:
                        if line.startswith(b"record: a sample every"):
                            break
                    time.sleep(0.3)  # a few samples, so that the replay has a wait to cut
                    record.send_signal(sig)
                    out, err = record.communicate(timeout=10)
                finally:
                    if record.poll() is None:
                        record.kill()
                        record.communicate()
                self.assertEqual(record.returncode, -sig, err)
                self.assertIn(b"ended by signal\n", out)
                with open(os.path.join(session, "session.json")) as f:
                    self.assertEqual(json.load(f)["ended_by"], "signal")

                root = os.path.join(self.dir, "replayed-" + sig.name)
                replay = subprocess.Popen(
                    COMMAND + ["replay", session, "--into", root, "--speed", "0.01"],
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
                try:
                    first = replay.stdout.readline()
                    self.assertTrue(first.startswith(b"replay: " + root.encode()), first)
                    replay.send_signal(sig)
                    out, err = replay.communicate(timeout=10)
                finally:
                    if replay.poll() is None:
                        replay.kill()
                        replay.communicate()
                self.assertEqual(replay.returncode, -sig, err)
                self.assertIn(b"replay: stopped by a signal; " + root.encode() + b" is at sample ",
                              out)

    def test_an_exit_status_stays_an_exit_status(self):
        # Only the stop signals die by a signal: a run that ends by itself
        # exits with its status.
        done = subprocess.run(self.watch("--count", "1"), capture_output=True, timeout=30)
        self.assertEqual(done.returncode, 0, done.stderr)
        unknown = subprocess.run(COMMAND + ["--root", self.root, "watch", "Capacity"],
                                 capture_output=True, timeout=30)
        self.assertEqual(unknown.returncode, 3)


if __name__ == "__main__":
    PHONE = sys.argv[1]
    COMMAND = sys.argv[2:]
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
