#!/usr/bin/env python3
"""lorix's pager, driven through a pseudo-terminal.

Usage: pager_test.py LORIX DEMO_DIR

lorix runs on the demo program (DEMO_DIR/bin/hello, its README in a GOPATH tree) with standard
input and output on a pseudo-terminal of 80 columns and standard error on a pipe. The pager is
a fake: a shell script that records its arguments, environment and standard input in files
under its folder, and behaves as the variable FAKE_MODE asks.
"""

import os
import pty
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import threading
import time
import unittest

LORIX = ""
DEMO = ""

FAKE_PAGER = r"""#!/bin/sh
here=$(dirname "$0")
echo $$ > "$here/pid"
printf '%s\n' "$@" > "$here/args"
printf '%s' "${LESS-unset}" > "$here/less"
case "$FAKE_MODE" in
  early)
    head -c 10 > "$here/stdin"
    ;;
  hold)
    exec 2>/dev/null  # no shell notes about the sleeps the termination ends
    trap 'echo int >> "$here/signals"' INT
    trap 'echo term >> "$here/signals"; sleep 0.5; echo ended > "$here/ended"; exit 0' TERM
    cat > "$here/stdin"
    echo started > "$here/started"
    while :; do sleep 0.05; done
    ;;
  *)
    cat > "$here/stdin"
    ;;
esac
"""


def wait_for(predicate, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.02)
    return False


class Run:
    """lorix under a pseudo-terminal (or with standard output on a pipe)."""

    def __init__(self, env, tty=True, args=("hello",)):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        self.screen = b""
        stdout = slave if tty else subprocess.PIPE

        # As from an interactive shell: lorix leads a process group in the foreground of its
        # controlling terminal, the pseudo-terminal.
        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen([LORIX, *args], stdin=slave, stdout=stdout,
                                     stderr=subprocess.PIPE, env=env,
                                     preexec_fn=controlling_terminal)
        os.close(slave)
        self.reader = threading.Thread(target=self._drain, daemon=True)
        self.reader.start()

    def _drain(self):
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.screen += chunk

    def finish(self, timeout=20):
        out, err = self.proc.communicate(timeout=timeout)
        self.reader.join(timeout=5)
        os.close(self.master)
        # The terminal turns each newline into CR LF.
        screen = self.screen.replace(b"\r\n", b"\n")
        return self.proc.returncode, out if out is not None else screen, err


class PagerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="lorix-pager-")
        # A folder name with a space, so the command needs the shell's quoting.
        cls.pager_dir = os.path.join(cls.tmp, "fake pager")
        os.mkdir(cls.pager_dir)
        cls.pager = os.path.join(cls.pager_dir, "pager")
        with open(cls.pager, "w") as f:
            f.write(FAKE_PAGER)
        os.chmod(cls.pager, 0o755)
        # What lorix writes to a pipe today: the bytes every pager must receive.
        env = cls.env(cls, {})
        piped = subprocess.run([LORIX, "hello"], env=env, capture_output=True, timeout=20)
        cls.expected = piped.stdout
        assert piped.returncode == 0 and b"(Source: " in cls.expected, piped

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def setUp(self):
        for name in os.listdir(self.pager_dir):
            if name != "pager":
                os.remove(os.path.join(self.pager_dir, name))

    def env(self, extra):
        env = {k: v for k, v in os.environ.items()
               if k not in ("LORIX_PAGER", "PAGER", "LESS", "NO_COLOR")}
        env["PATH"] = os.path.join(DEMO, "bin") + ":" + env.get("PATH", "/usr/bin:/bin")
        env["GOPATH"] = os.path.join(DEMO, "gopath")
        env["LC_ALL"] = "C"
        for k, v in extra.items():
            if v is None:
                env.pop(k, None)
            else:
                env[k] = v
        return env

    def quoted_pager(self, *args):
        return "'" + self.pager + "'" + "".join(" " + a for a in args)

    def recorded(self, name):
        path = os.path.join(self.pager_dir, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def test_pager_gets_the_piped_bytes_and_less_defaults(self):
        # LORIX_PAGER wins over PAGER; arguments with quotes reach the pager as the shell
        # splits them; LESS is FRX when unset and left alone when set.
        for less, want in ((None, b"FRX"), ("-S", b"-S"), ("", b"")):
            with self.subTest(LESS=less):
                self.setUp()
                run = Run(self.env({"LORIX_PAGER": self.quoted_pager("'a b'", '"c"'),
                                    "PAGER": "false", "LESS": less}))
                status, screen, err = run.finish()
                self.assertEqual(status, 0)
                self.assertEqual(self.recorded("stdin"), self.expected)
                self.assertEqual(self.recorded("args"), b"a b\nc\n")
                self.assertEqual(self.recorded("less"), want)
                self.assertEqual(screen, b"")
                self.assertEqual(err, b"github.com/lorix-dev/hello\n")

    def test_pager_variable_order(self):
        # PAGER when LORIX_PAGER is unset.
        run = Run(self.env({"PAGER": self.quoted_pager()}))
        status, screen, _ = run.finish()
        self.assertEqual((status, screen), (0, b""))
        self.assertEqual(self.recorded("stdin"), self.expected)

    def test_no_pager_writes_directly(self):
        # An empty LORIX_PAGER, an empty PAGER or cat: the text goes straight to the terminal
        # and the pager named elsewhere never starts.
        cases = ({"LORIX_PAGER": "", "PAGER": self.quoted_pager()},
                 {"PAGER": ""},
                 {"LORIX_PAGER": " cat ", "PAGER": self.quoted_pager()})
        for extra in cases:
            with self.subTest(env=extra):
                self.setUp()
                status, screen, err = Run(self.env(extra)).finish()
                self.assertEqual(status, 0)
                self.assertEqual(screen, self.expected)
                self.assertIsNone(self.recorded("pid"))

    def test_pager_that_cannot_start(self):
        # A missing program, with and without arguments: direct output after the shell's own
        # message.
        for command in ("/nonexistent/pager", "'/nonexistent/pa ger' -x 'y z'",
                        self.pager_dir):
            with self.subTest(command=command):
                status, screen, err = Run(self.env({"LORIX_PAGER": command})).finish()
                self.assertEqual(status, 0)
                self.assertEqual(screen, self.expected)
                self.assertTrue(err.startswith(b"github.com/lorix-dev/hello\n"), err)

    def test_no_pager_when_output_is_a_pipe(self):
        run = Run(self.env({"LORIX_PAGER": self.quoted_pager()}), tty=False)
        status, out, err = run.finish()
        self.assertEqual((status, out), (0, self.expected))
        self.assertIsNone(self.recorded("pid"))

    def big_readme_env(self, extra):
        # The demo's program with a README far larger than a pipe's buffer.
        gopath = os.path.join(self.tmp, "big")
        folder = os.path.join(gopath, "src", "github.com", "lorix-dev", "hello")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "README.md"), "w") as f:
            f.write("# Big\n\n" + "Some words to fill the page with.\n\n" * 20000)
        env = self.env(extra)
        env["GOPATH"] = gopath
        return env

    def test_pager_that_quits_early(self):
        # The pager reads 10 bytes and quits: lorix ends quietly with status 0, nothing on
        # standard error after the import path, and the pager is gone.
        run = Run(self.big_readme_env({"LORIX_PAGER": self.quoted_pager(),
                                       "FAKE_MODE": "early"}))
        status, screen, err = run.finish()
        self.assertEqual((status, screen), (0, b""))
        self.assertEqual(err, b"github.com/lorix-dev/hello\n")
        self.assertEqual(len(self.recorded("stdin")), 10)
        pid = int(self.recorded("pid"))
        with self.assertRaises(ProcessLookupError):
            os.kill(pid, 0)

    def test_signals_while_paging(self):
        run = Run(self.env({"LORIX_PAGER": self.quoted_pager(), "FAKE_MODE": "hold"}))
        self.assertTrue(wait_for(lambda: self.recorded("started") is not None))
        # An interrupt from the keyboard is the pager's: lorix stays and says nothing.
        os.write(run.master, b"\x03")
        self.assertTrue(wait_for(lambda: self.recorded("signals") == b"int\n"))
        time.sleep(0.2)
        self.assertIsNone(run.proc.poll())
        # A termination ends the pager (which takes half a second over it) and then lorix,
        # with today's message and status, written after the pager ended.
        os.kill(run.proc.pid, signal.SIGTERM)
        self.assertTrue(wait_for(lambda: self.recorded("signals") == b"int\nterm\n"),
                        self.recorded("signals"))
        self.assertIsNone(run.proc.poll())
        status, screen, err = run.finish()
        self.assertIsNotNone(self.recorded("ended"))
        self.assertEqual(status, 1)
        self.assertIn(screen, (b"", b"^C"))  # the terminal's own echo of the interrupt
        self.assertEqual(err, b"github.com/lorix-dev/hello\nreceived signal terminated\n")
        self.assertEqual(self.recorded("stdin"), self.expected)


if __name__ == "__main__":
    LORIX, DEMO = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
