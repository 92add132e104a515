#!/usr/bin/env python3
"""End-to-end runs of the Windows build of lorix under Wine.

Each case starts lorix.exe (or md2ansi.exe) through spawn.exe, which sets the Windows
environment and working directory exactly, and compares standard output, standard error and
the exit status byte for byte. Paths are handed over in Windows form (Z:\\...), the way a
Windows user has them. Prints one line per case and closes with "N passed, N failed".
"""

import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tarfile
import time

ARGS = None
RESULTS = {"passed": 0, "failed": 0}

USAGE_OUT = (
    "Usage:\n\nlorix <name of Go binary>\n\nlorix is man for Go binaries. It attempts to fetch "
    "the README file of a Go binary's project and displays it in the terminal, if found.\n\n"
    "\nModule info: github.com/lorix-dev/lorix v0.1.0\n")
LISTING = ("  -r\tSkip local search (as the local file may be outdated)\n"
           "  -v\tVerbose error output\n")


def win(path):
    """The Windows form of a Linux path under Wine's Z: drive."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def plant(path, text):
    """Writes `text` to `path`, making its folders."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def run(program, args, env=None, unset=(), cwd=None, spawn_opts=(), timeout=60):
    cmd = [ARGS.wine, ARGS.spawn]
    # A fixed, minimal environment for every run, so that the host's GOPATH or PATH never
    # leak in. SystemRoot and the system directory keep Windows itself working.
    base = {"PATH": "C:\\windows\\system32", "GOPATH": "", "USERPROFILE": "",
            "PATHEXT": ".COM;.EXE;.BAT;.CMD"}
    base.update(env or {})
    for k, v in base.items():
        cmd += ["--env", f"{k}={v}"]
    for k in unset:
        cmd += ["--unset", k]
    if cwd:
        cmd += ["--cwd", win(cwd)]
    cmd += list(spawn_opts)
    cmd += ["--", win(program)] + list(args)
    p = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
    return p.returncode, p.stdout.decode("utf-8", "surrogateescape"), \
        p.stderr.decode("utf-8", "surrogateescape")


def check(name, got, want):
    """`want` is (status, stdout, stderr); a callable field is a predicate instead."""
    ok = True
    lines = []
    for label, g, w in zip(("status", "stdout", "stderr"), got, want):
        good = w(g) if callable(w) else g == w
        if not good:
            ok = False
            lines.append(f"  {label}: got {g!r}" + ("" if callable(w) else f"\n  {label}: want {w!r}"))
    RESULTS["passed" if ok else "failed"] += 1
    print(("ok   " if ok else "FAIL ") + name, flush=True)
    for line in lines:
        print(line, flush=True)


def prog_line(program):
    return "Usage of " + win(program) + ":\n"


def options_and_usage():
    lorix = ARGS.lorix
    check("no argument: usage", run(lorix, []), (0, USAGE_OUT, prog_line(lorix) + LISTING))
    check("two arguments: usage", run(lorix, ["foo", "-v"]),
          (0, USAGE_OUT, prog_line(lorix) + LISTING))
    check("-h: listing only", run(lorix, ["-h"]), (0, "", prog_line(lorix) + LISTING))
    check("--help as option", run(lorix, ["--help"]), (0, "", prog_line(lorix) + LISTING))
    check("-? undefined", run(lorix, ["-?"]),
          (2, "", "flag provided but not defined: -?\n" + prog_line(lorix) + LISTING))
    check("bad boolean", run(lorix, ["-v=maybe", "x"]),
          (2, "", 'invalid boolean value "maybe" for -v: parse error\n' + prog_line(lorix) +
           LISTING))
    check("three dashes", run(lorix, ["---v", "x"]),
          (2, "", "bad flag syntax: ---v\n" + prog_line(lorix) + LISTING))
    check("name not found", run(lorix, ["nosuch"]), (0, "", "nosuch: command not found\n"))
    check("name not found, -v", run(lorix, ["-v", "nosuch"], env={"GOPATH": "C:\\g1;C:\\g2"}),
          (0, "", "nosuch: command not found\n"
           "nosuch not found in any of C:\\windows\\system32:C:\\g1:C:\\g2\n"))
    # Outside text reaches the terminal in caret notation only.
    check("control characters in the name", run(lorix, ["a\x1b[2Jb"]),
          (0, "", "a^[[2Jb: command not found\n"))
    check("argument that is not UTF-16", run(lorix, ["-v"], spawn_opts=["--bad-utf16"]),
          (2, "", "argument 2 is not valid UTF-16: unpaired surrogate U+D800 at position 1\n"))


def rendered(markdown_file):
    """What lorix prints for a README: md2ansi.exe with lorix's settings is the oracle."""
    status, out, err = run(ARGS.md2ansi, ["--ext", "95", "--width", "80", "--flags", "0",
                                          win(markdown_file)])
    assert status == 0 and err == "", err
    return out


def local_readmes(work, fixtures):
    lorix = ARGS.lorix
    bin_dir = os.path.join(work, "bin")
    gp1 = os.path.join(work, "gp1")
    gp2 = os.path.join(work, "gp2")
    cwd = os.path.join(work, "cwd")
    for d in (bin_dir, gp1, cwd):
        os.makedirs(d, exist_ok=True)
    shutil.copy(os.path.join(fixtures, "hello-windows-amd64.exe"), os.path.join(bin_dir, "hello.exe"))
    readme = os.path.join(gp2, "src", "example.com", "owner", "hello", "README.md")
    plant(readme, "# Hello\n\nThe *hello* program, planted for the Windows test.\n\n- one\n- two\n")
    want_readme = rendered(readme)
    gopath = win(gp1) + ";" + win(gp2)
    source = win(gp2) + "\\src\\example.com\\owner\\hello\\README.md"
    env = {"PATH": "C:\\windows\\system32;" + win(bin_dir), "GOPATH": gopath}
    want = (0, want_readme + "\n\n(Source: " + source + ")\n\n",
            "example.com/owner/hello/cmd/hello\n")
    check("PE Go executable through PATH and PATHEXT, README in the second GOPATH entry",
          run(lorix, ["hello"], env=env, cwd=cwd), want)
    check("PATHEXT unset: the default extensions", run(lorix, ["hello"], env=env, unset=["PATHEXT"],
                                                       cwd=cwd), want)
    check("PATHEXT without .EXE: not found",
          run(lorix, ["hello"], env={**env, "PATHEXT": ".COM;.BAT"}, cwd=cwd),
          (0, "", "hello: command not found\n"))
    check("name with its extension", run(lorix, ["HELLO.EXE"], env=env, cwd=cwd), want)

    # A directory called hello.exe earlier on PATH is no hit.
    os.makedirs(os.path.join(work, "decoy", "hello.exe"), exist_ok=True)
    check("a directory on PATH is no hit",
          run(lorix, ["hello"], env={**env, "PATH": win(os.path.join(work, "decoy")) + ";" +
                                     win(bin_dir)}, cwd=cwd), want)

    # The current directory comes before PATH: another Go executable there named hello.exe.
    shutil.copy(os.path.join(fixtures, "modcache-linux-amd64"), os.path.join(cwd, "hello.exe"))
    tool = os.path.join(gp1, "pkg", "mod", "example.com", "owner", "tool@v1.0.0", "README.md")
    plant(tool, "The tool's README in the module cache.\n")
    tool_src = os.path.join(gp1, "src", "example.com", "owner", "tool", "README")
    plant(tool_src, "The tool's README in the source tree.\n")
    check("the current directory comes first",
          run(lorix, ["hello"], env=env, cwd=cwd),
          (0, rendered(tool_src) + "\n\n(Source: " + win(gp1) +
           "\\src\\example.com\\owner\\tool\\README)\n\n", "example.com/owner/tool/cmd/tool\n"))
    # Without the source tree's README: the module cache's, at the executable's exact version.
    os.remove(tool_src)
    older = os.path.join(gp1, "pkg", "mod", "example.com", "owner", "tool@v0.9.0", "README.md")
    plant(older, "An older version's README.\n")
    check("the module cache at the executable's version",
          run(lorix, ["hello"], env=env, cwd=cwd),
          (0, rendered(tool) + "\n\n(Source: " + win(gp1) +
           "\\pkg\\mod\\example.com\\owner\\tool@v1.0.0\\README.md)\n\n",
           "example.com/owner/tool/cmd/tool\n"))
    os.remove(os.path.join(cwd, "hello.exe"))

    # Found with USERPROFILE's default GOPATH, an executable inside that GOPATH entry.
    home = os.path.join(work, "home")
    shutil.copytree(gp2, os.path.join(home, "go"))
    shutil.copy(os.path.join(fixtures, "hello-windows-amd64-s.exe"),
                os.path.join(home, "go", "hi.exe"))
    check("default GOPATH under USERPROFILE, executable inside it",
          run(lorix, ["hi"], env={"USERPROFILE": win(home)}, unset=["GOPATH"], cwd=cwd),
          (0, want_readme + "\n\n(Source: " + win(home) +
           "\\go\\src\\example.com\\owner\\hello\\README.md)\n\n",
           lambda e: e in ("", "example.com/owner/hello/cmd/hello\n")))

    # Executables that are no Go programs, or no programs at all.
    check("a Windows program that is no Go program",
          run(lorix, [win(ARGS.md2ansi)], env=env, cwd=cwd),
          (0, "", "No source path in " + win(ARGS.md2ansi) + " - " + win(ARGS.md2ansi) +
           " is perhaps no Go binary\n"))
    with open(os.path.join(bin_dir, "cut.exe"), "wb") as f:
        with open(os.path.join(fixtures, "hello-windows-amd64.exe"), "rb") as src:
            f.write(src.read(300))
    check("a cut PE file", run(lorix, ["cut"], env=env, cwd=cwd),
          (0, "", "No source path in " + win(bin_dir) + "\\cut.exe - cut is perhaps no Go binary\n"))

    hostile = os.path.join(gp1, "src", "example.com", "owner", "hello", "README.md")
    plant(hostile, "\x1b]52;c;QUJD\x07 title \x1b[2J\n")
    status, out, err = run(lorix, ["hello"], env=env, cwd=cwd)
    check("control sequences in a README are shown in caret notation",
          (status, out, err),
          (0, lambda o: "\x1b]" not in o and "\x1b[2J" not in o and "^[]52;c;QUJD^G" in o,
           "example.com/owner/hello/cmd/hello\n"))


def elf_sections(data):
    """(name, header offset, sh_offset, sh_size) of each section of a 64-bit little-endian ELF."""
    shoff = struct.unpack_from("<Q", data, 0x28)[0]
    entsize, count, names = struct.unpack_from("<HHH", data, 0x3A)
    names_off = struct.unpack_from("<Q", data, shoff + names * entsize + 0x18)[0]
    found = []
    for i in range(count):
        h = shoff + i * entsize
        name_at = names_off + struct.unpack_from("<I", data, h)[0]
        name = data[name_at:data.index(b"\0", name_at)].decode()
        offset, size = struct.unpack_from("<QQ", data, h + 0x18)
        found.append((name, h, offset, size))
    return found


def hostile_executables(work, fixtures):
    """Executables made to be expensive: the Windows build must refuse them as the Linux build
    does, in one line, without copying or searching gigabytes."""
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(fixtures, "hello-linux-amd64"), "rb") as f:
        original = f.read()
    # Without the build-information record lorix falls back on the symbol table.
    magic = b"\xff Go buildinf:"
    assert magic in original
    no_record = bytearray(original.replace(magic, b"\0" * len(magic)))
    sections = {name: (h, off, size) for name, h, off, size in elf_sections(original)}

    # .gopclntab claims 12 GiB; the file is made that long, sparse, so the claim is in bounds.
    claimed = bytearray(no_record)
    h, off, _ = sections[".gopclntab"]
    struct.pack_into("<Q", claimed, h + 0x20, (12 << 30) - off)
    # The section names without their NUL bytes: every lookup would run to the table's end.
    nameless = bytearray(no_record)
    _, off, size = sections[".shstrtab"]
    nameless[off:off + size] = bytes(b if b else 0x61 for b in nameless[off:off + size])

    for name, data, length in (("claimed", claimed, 12 << 30), ("nameless", nameless, None)):
        path = os.path.join(work, name + ".exe")
        with open(path, "wb") as f:
            f.write(data)
            if length:
                f.truncate(length)
        begin = time.monotonic()
        got = run(ARGS.lorix, [win(path)], timeout=120)
        seconds = time.monotonic() - begin
        check(f"hostile executable ({name}): one line, refused",
              (got[0], got[1], got[2] if seconds < 30 else f"took {seconds:.0f} s"),
              (0, "", "No source path in " + win(path) + " - " + win(path) +
               " is perhaps no Go binary\n"))
        os.remove(path)


def hostile_readme(work, fixtures):
    """A README whose rendering would be far larger than the README: lorix stops at its output
    limit with one line."""
    gopath = os.path.join(work, "gopath")
    readme = os.path.join(gopath, "src", "example.com", "owner", "hello", "README.md")
    plant(readme, "***\n" * 80_000)
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    shutil.copy(os.path.join(fixtures, "hello-windows-amd64.exe"), os.path.join(bin_dir, "hello.exe"))
    check("a README beyond the output limit",
          run(ARGS.lorix, ["hello"], env={"PATH": win(bin_dir), "GOPATH": win(gopath)}),
          (0, "", "example.com/owner/hello/cmd/hello\nCould not render the README: output limit "
           "exceeded\n"))


def md2ansi_golden():
    golden = os.path.join(ARGS.source, "tests", "e2e", "golden")
    with open(os.path.join(golden, "readme_like.ansi"), encoding="utf-8", newline="") as f:
        want = f.read()
    check("md2ansi.exe renders the README-like document byte for byte",
          run(ARGS.md2ansi, ["--width", "80", win(os.path.join(golden, "readme_like.md"))]),
          (0, want, ""))


class Server:
    """tests/readme/https_server.py on 127.0.0.1, for the download cases."""

    def __init__(self, work):
        self.dir = os.path.join(work, "server")
        os.makedirs(os.path.join(self.dir, "root"), exist_ok=True)
        script = os.path.join(ARGS.source, "tests", "readme", "https_server.py")
        self.proc = subprocess.Popen([sys.executable, script, self.dir], stdout=subprocess.PIPE,
                                     stdin=subprocess.DEVNULL)
        self.port = self.proc.stdout.readline().decode().strip()
        self.host = "127.0.0.1:" + self.port

    def mark(self):
        log = os.path.join(self.dir, "requests.log")
        return os.path.getsize(log) if os.path.exists(log) else 0

    def requests_since(self, mark):
        log = os.path.join(self.dir, "requests.log")
        if not os.path.exists(log):
            return []
        with open(log) as f:
            f.seek(mark)
            return f.read().splitlines()

    def put(self, rel, text):
        plant(os.path.join(self.dir, "root", rel), text)

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def downloads(work):
    # The demo program (github.com/lorix-dev/hello, an ELF file), named as Windows wants it.
    os.makedirs(work, exist_ok=True)
    hello = os.path.join(work, "hello.exe")
    shutil.copy(os.path.join(ARGS.source, "demo", "bin", "hello"), hello)
    server = Server(work)
    try:
        server.put("lorix-dev/hello/master/README.md", "Downloaded README for hello.\n")
        readme = os.path.join(work, "downloaded.md")
        with open(readme, "w") as f:
            f.write("Downloaded README for hello.\n")
        env = {"LORIX_TEST_PRIMARY_RAW_HOST": server.host,
               "LORIX_TEST_CA_FILE": win(os.path.join(server.dir, "ca.pem")),
               "LORIX_TEST_TIMEOUT_MS": "5000"}
        check("download from the test server with its CA",
              run(ARGS.testhooks, ["-r", win(hello)], env=env),
              (0, rendered(readme) + "\n\n(Source: https://" + server.host +
               "/lorix-dev/hello/master/)\n\n", "github.com/lorix-dev/hello\n"))
        # The release build does not trust the test CA: every request fails verification.
        status, out, err = run(ARGS.lorix, ["-r", "-v", win(hello)],
                               env={"LORIX_TEST_PRIMARY_RAW_HOST": server.host})
        check("the release build has no test settings", (status, out, err),
              (0, "", lambda e: e.startswith("github.com/lorix-dev/hello\nNo README found for ")
               and "127.0.0.1" not in e))
        # The failures below end in the error of the last URL tried, which is on a host the
        # tests cannot reach; what happened at the test server shows in its request log.
        not_found = (0, "", "github.com/lorix-dev/hello\nNo README found for " + win(hello) +
                     " at github.com/lorix-dev/hello\n")
        # Two prefixes of github.com/lorix-dev/hello are long enough for the raw-file host; then
        # the project's default branch (HEAD) is tried.
        paths = [d + n for d in ("/lorix-dev/hello/master/", "/lorix-dev/master/",
                                 "/lorix-dev/hello/HEAD/")
                 for n in ("README.md", "README", "README.txt", "README.markdown")]
        # The test build checks the test CA and the name itself, after WinHTTP has sent the
        # request (see https_win.cpp), so the server sees the requests; their answers are
        # refused. The release build leaves both checks to WinHTTP, before anything is sent.
        cases = [
            ("a certificate from another CA is refused", "",
             {"LORIX_TEST_CA_FILE": win(os.path.join(server.dir, "other-ca.pem"))},
             lambda reqs: reqs == paths),
            ("a name that is not the certificate's", "",
             {"LORIX_TEST_PRIMARY_RAW_HOST": "localhost:" + server.port},
             lambda reqs: reqs == paths),
            ("a redirect to http is not followed", "/to-http", {},
             lambda reqs: reqs == ["/to-http" + p for p in paths]),
            ("ten redirects are too many", "/redirect/10", {},
             lambda reqs: len(reqs) == 10 * len(paths) and not set(paths) & set(reqs)
             and all("/redirect/1" + p in reqs for p in paths)),
            ("404 for every name", "/status/404", {},
             lambda reqs: reqs == ["/status/404" + p for p in paths]),
        ]
        for name, prefix, extra, requests_ok in cases:
            mark = server.mark()
            case_env = {**env, "LORIX_TEST_PRIMARY_RAW_HOST": server.host + prefix, **extra}
            got = run(ARGS.testhooks, ["-r", win(hello)], env=case_env, timeout=120)
            reqs = server.requests_since(mark)
            check(name, got, not_found)
            check(name + ": requests seen by the server", (0, reqs, ""),
                  (0, requests_ok, ""))
        status, out, err = run(ARGS.testhooks, ["-r", "-v", win(hello)],
                               env={**env, "LORIX_TEST_PRIMARY_RAW_HOST":
                                    server.host + "/nul"})
        check("a body with a NUL byte ends after it", (status, out, err),
              (0, lambda o: "(Source: https://" in o, "github.com/lorix-dev/hello\n"))
        # Not run: a server that stalls before its headers. Under Wine, WinHTTP did not always
        # give up at the time limit set with WinHttpSetTimeouts (runs waited for the server's
        # full minute), so the case would test Wine rather than lorix.
        ctrl_c(hello, env, server)
        # Last: the server goes on pushing the big bodies into closed connections for a while.
        mark = server.mark()
        got = run(ARGS.testhooks, ["-r", win(hello)],
                  env={**env, "LORIX_TEST_PRIMARY_RAW_HOST": server.host + "/big"}, timeout=180)
        check("a body over 64 MiB", got, not_found)
        check("a body over 64 MiB: requests seen by the server",
              (0, server.requests_since(mark), ""), (0, ["/big" + p for p in paths], ""))
    finally:
        server.stop()


def ctrl_c(hello, env, server):
    """Ctrl+C during a stalled download. Wine turns SIGINT into the console's Ctrl+C event
    (CTRL_C_EVENT to the process's control handlers), so the program runs straight under Wine
    here, with its environment from the Linux side."""
    connections = os.path.join(server.dir, "requests.log.connections")
    before = os.path.getsize(connections) if os.path.exists(connections) else 0
    wine_env = {**os.environ, **env, "LORIX_TEST_TIMEOUT_MS": "30000",
                "LORIX_TEST_PRIMARY_RAW_HOST": server.host + "/stall", "GOPATH": "C:\\none"}
    p = subprocess.Popen([ARGS.wine, ARGS.testhooks, "-r", win(hello)], env=wine_env,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if os.path.exists(connections) and os.path.getsize(connections) > before:
            break
        time.sleep(0.1)
    time.sleep(0.5)  # the request is on its way; lorix waits for the stalled headers
    p.send_signal(signal.SIGINT)
    try:
        out, err = p.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
    check("Ctrl+C during a stalled download", (p.returncode, out.decode(), err.decode()),
          (1, "", "github.com/lorix-dev/hello\nreceived signal interrupt\n"))


def main():
    global ARGS
    p = argparse.ArgumentParser()
    for opt in ("wine", "lorix", "testhooks", "md2ansi", "spawn", "source", "work"):
        p.add_argument("--" + opt, required=True)
    ARGS = p.parse_args()
    work = ARGS.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    fixtures = os.path.join(work, "fixtures")
    os.makedirs(fixtures)
    tar = os.path.join(ARGS.source, "tests", "goexe", "fixtures", "go-fixtures.tar.xz")
    with tarfile.open(tar) as t:
        t.extractall(fixtures)
    start = time.monotonic()
    options_and_usage()
    md2ansi_golden()
    local_readmes(os.path.join(work, "local"), fixtures)
    hostile_executables(os.path.join(work, "hostile"), fixtures)
    hostile_readme(os.path.join(work, "hostile-readme"), fixtures)
    downloads(os.path.join(work, "remote"))
    print(f"wine end-to-end: {time.monotonic() - start:.0f} s", flush=True)
    print(f"{RESULTS['passed']} passed, {RESULTS['failed']} failed")
    return 1 if RESULTS["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
