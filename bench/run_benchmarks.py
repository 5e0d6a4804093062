#!/usr/bin/env python3
"""`make bench`: every performance figure of the program side by side with a
reference taken in the same run, one line per figure and size.

Whole commands are timed from outside: the runner starts our command and the
reference in turns (ours first in one round, the reference first in the next),
so a machine that gets busier or quieter weighs on both alike. In-process
figures come from the Google Benchmark programs, as CPU time per iteration.
Every input is generated here, once, into BUILD/bench-data.

Usage: run_benchmarks.py BUILD [--only NAME,...] [--runs N] [--json FILE]
Figures: scan, pack, extract-many, extract-one, fetch, pane, startup, idle, lsp,
lsp-cost.
"""
import argparse
import json
import os
import platform
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

MiB = 1 << 20
HERE = os.path.dirname(os.path.abspath(__file__))


# ---------------------------------------------------------------- timing ---

class Sample:
    def __init__(self):
        self.times = []  # seconds
        self.cpu = []  # seconds of CPU, user and system, where known
        self.peak_kib = 0

    def add(self, seconds, peak_kib=0, cpu=None):
        self.times.append(seconds)
        self.peak_kib = max(self.peak_kib, peak_kib)
        if cpu is not None:
            self.cpu.append(cpu)

    @property
    def cpu_median(self):
        return statistics.median(self.cpu)

    @property
    def median(self):
        return statistics.median(self.times)

    def text(self, unit="ms"):
        scale = 1000.0 if unit == "ms" else 1.0
        return "%s %s (min %s, max %s)" % (
            num(self.median * scale), unit, num(min(self.times) * scale),
            num(max(self.times) * scale))


def num(value):
    if value >= 100:
        return "%.0f" % value
    if value >= 10:
        return "%.1f" % value
    return "%.2f" % value


def run_timed(argv, cwd=None, env=None, memory=False):
    """Runs argv to its end with output to a scratch file (not /dev/null,
    which grep would notice and stop early); gives (seconds, peak KiB, output).
    The peak is measured only with `memory`, through GNU time, as the forked
    runner's own pages would otherwise count."""
    with tempfile.TemporaryFile() as out, tempfile.NamedTemporaryFile("r") as peak:
        if memory:
            argv = ["/usr/bin/time", "-q", "-f", "%M", "-o", peak.name] + argv
        start = time.perf_counter()
        child = subprocess.Popen(argv, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        out.seek(0)
        output = out.read().decode(errors="replace")
        peak_kib = int(peak.read().strip() or 0) if memory else 0
    if code != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(argv), code, output[-500:]))
    return seconds, peak_kib, output, usage.ru_utime + usage.ru_stime


def alternate(ours, reference, runs, setup=None, check=None, **kwargs):
    """Times the two commands in turns; one untimed round first warms the
    caches. setup() runs before every command, outside the timing."""
    results = {"ours": Sample(), "reference": Sample()}
    commands = {"ours": ours, "reference": reference}
    for round_ in range(runs + 1):
        order = ["ours", "reference"] if round_ % 2 == 0 else ["reference", "ours"]
        for who in order:
            if setup:
                setup()
            seconds, peak, output, cpu = run_timed(commands[who], **kwargs)
            if check:
                check(who, output)
            if round_ > 0:
                results[who].add(seconds, peak, cpu)
    return results["ours"], results["reference"]


def sync():
    """Writes dirty pages out, so that a run starts with none pending from
    the one before."""
    subprocess.run(["sync"], check=True)


REPORT = []


def cpu_note(ours, reference):
    """The CPU time of the two commands: steadier than the elapsed time on a
    machine that others share, though it leaves out waiting for the disk."""
    return "CPU %s against %s ms, ratio %.2f" % (
        num(ours.cpu_median * 1000), num(reference.cpu_median * 1000),
        ours.cpu_median / reference.cpu_median)


def report(figure, size, ours, reference, reference_name, ratio, target, met, note=""):
    """`met` None: a figure shown for comparison, without a target."""
    verdict = "-" if met is None else "met" if met else "MISSED"
    line = "%-13s %-14s ours %-34s %-10s %-34s ratio %5.2f  target %-7s %s%s" % (
        figure, size, ours, reference_name, reference, ratio, target,
        verdict, ("  " + note) if note else "")
    print(line, flush=True)
    REPORT.append({"figure": figure, "size": size, "ours": ours, "reference": reference,
                   "reference_name": reference_name, "ratio": round(ratio, 3),
                   "target": target, "met": met, "note": note})


# ------------------------------------------------------------------ data ---

def text_block(seed, size):
    """Source-like text: words, blanks and line ends, deflating to about a third."""
    rnd = random.Random(seed)
    words = [bytes(rnd.choice(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJ_0123456789")
                   for _ in range(rnd.randint(1, 10))) for _ in range(5000)]
    parts, length = [], 0
    while length < size:
        word = rnd.choice(words) + (b"\r\n" if rnd.random() < 0.08 else b" ")
        parts.append(word)
        length += len(word)
    return b"".join(parts)[:size]


def make_scan_source(folder, size):
    """A commands source of `size` bytes with a marker every 2 KiB."""
    path = os.path.join(folder, "Commands.ino")
    if os.path.exists(path):
        return path
    os.makedirs(folder, exist_ok=True)
    filler = b"    x = ReadValue(pos); if (x < 0) { ShowError(\"bad value\"); return; }\r\n"
    body = filler * (2048 // len(filler) + 1)
    with open(path + ".tmp", "wb") as f:
        written, i = 0, 0
        while written < size:
            head = b'  } else if (Param0 == "CMD%d") {\r\n' % i
            chunk = (head + body)[:2048][:size - written]
            f.write(chunk)
            written += len(chunk)
            i += 1
    os.rename(path + ".tmp", path)
    return path


def make_many_files_zip(path, files, total):
    """`files` files of equal size, `total` bytes in all, in folders of 100,
    each folder's entry ahead of its files, deflated."""
    if os.path.exists(path):
        return path
    per = total // files
    block = text_block(files, 4 * MiB)
    rnd = random.Random(files)
    with zipfile.ZipFile(path + ".tmp", "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("tree/", b"")
        for i in range(files):
            if i % 100 == 0:
                z.writestr("tree/d%03d/" % (i // 100), b"")
            offset = rnd.randrange(0, len(block) - per)
            z.writestr("tree/d%03d/f%05d.txt" % (i // 100, i), block[offset:offset + per])
    os.rename(path + ".tmp", path)
    return path


def make_one_entry_zip(path, size):
    """One deflated entry of `size` bytes of text."""
    if os.path.exists(path):
        return path
    block = text_block(size, 8 * MiB)
    with zipfile.ZipFile(path + ".tmp", "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        with z.open("big.txt", "w", force_zip64=True) as entry:
            written, rnd = 0, random.Random(size)
            while written < size:
                offset = rnd.randrange(0, MiB)
                piece = block[offset:offset + min(4 * MiB, size - written)]
                entry.write(piece)
                written += len(piece)
    os.rename(path + ".tmp", path)
    return path


def make_random_file(path, size):
    if os.path.exists(path):
        return path
    with open(path + ".tmp", "wb") as f:
        for _ in range(size // MiB):
            f.write(os.urandom(MiB))
    os.rename(path + ".tmp", path)
    return path


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    sync()


def count_files(folder):
    return sum(len(names) for _, _, names in os.walk(folder))


# --------------------------------------------------------------- figures ---

def bench_scan(ctx):
    """Refresh of one large commands source, the whole process, against
    grep -c -F counting the marker lines of the same file."""
    for size_mib in ctx.sizes("scan", [16, 64, 192]):
        folder = os.path.join(ctx.data, "scan-%d" % size_mib)
        source = make_scan_source(folder, size_mib * MiB)
        counts = {}

        def check(who, output):
            counts[who] = output.strip()
        ours, ref = alternate([ctx.bin("bench/refresh_command"), folder + "/"],
                              ["grep", "-c", "-F", "Param0 ==", source],
                              ctx.runs(11), check=check, memory=True)
        if counts["ours"] != counts["reference"]:
            raise RuntimeError("scan: %s keywords against %s marker lines" % (
                counts["ours"], counts["reference"]))
        ratio = ours.median / ref.median
        peak_mib = ours.peak_kib / 1024
        limit_mib = size_mib + 16
        report("scan", "%d MiB" % size_mib, ours.text(), ref.text(), "grep -c -F", ratio,
               "<= 2", ratio <= 2 and peak_mib <= limit_mib,
               "peak %.0f MiB (limit %d); %s" % (peak_mib, limit_mib, cpu_note(ours, ref)))


def google_benchmark(ctx, program, name_filter, repetitions):
    """{benchmark name: [CPU seconds per iteration, one per repetition]}."""
    out = os.path.join(ctx.data, "gbench.json")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.run([ctx.bin(program), "--benchmark_filter=" + name_filter,
                    "--benchmark_repetitions=%d" % repetitions,
                    "--benchmark_enable_random_interleaving=true",
                    "--benchmark_out=" + out, "--benchmark_out_format=json"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    with open(out) as f:
        data = json.load(f)
    times = {}
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        if b.get("error_occurred"):
            raise RuntimeError("%s: %s" % (b["name"], b.get("error_message")))
        times.setdefault(b["run_name"], []).append(b["cpu_time"] * scale[b["time_unit"]])
    return times


def samples(values):
    s = Sample()
    for v in values:
        s.add(v)
    return s


def bench_pack(ctx):
    """Sort and pack, and the whole Export (pane and clipboard in memory),
    against sorting alone, in-process."""
    sizes = ctx.sizes("pack", [250000, 1000000, 4000000])
    pattern = "^BM_(Sort|SortAndPack|Export)/(%s)$" % "|".join(str(s) for s in sizes)
    times = google_benchmark(ctx, "bench/export_keywords_perftest", pattern, ctx.runs(5))
    for size in sizes:
        sort = samples(times["BM_Sort/%d" % size])
        pack = samples(times["BM_SortAndPack/%d" % size])
        export = samples(times["BM_Export/%d" % size])
        ratio = pack.median / sort.median
        export_ratio = export.median / sort.median
        report("sort+pack", "%d" % size, pack.text(), sort.text(), "sort", ratio,
               "<= 1.1", ratio <= 1.1 and export_ratio <= 1.3,
               "whole Export %s, ratio %.2f (target <= 1.3)" % (export.text(), export_ratio))


def bench_extract_many(ctx):
    """Extraction of a ZIP of many files into an empty folder, against
    bsdtar -xf."""
    for files in ctx.sizes("extract-many", [1000, 5000, 20000]):
        archive = make_many_files_zip(os.path.join(ctx.data, "many-%d.zip" % files),
                                      files, 200 * MiB)
        target = os.path.join(ctx.data, "many-out")
        made = {}

        def check(who, output):
            made[who] = count_files(target)
        ours, ref = alternate([ctx.bin("bench/extract_command"), archive, target + "/"],
                              ["bsdtar", "-xf", archive, "-C", target],
                              ctx.runs(4), setup=lambda: fresh_folder(target), check=check)
        shutil.rmtree(target, ignore_errors=True)
        if made["ours"] != files or made["reference"] != files:
            raise RuntimeError("extract-many: %s" % made)
        ratio = ours.median / ref.median
        report("extract-many", "%d files" % files, ours.text(), ref.text(), "bsdtar -xf",
               ratio, "<= 1.0", ratio <= 1.0, "200 MiB of data; " + cpu_note(ours, ref))


def bench_extract_one(ctx):
    """Extraction of a ZIP holding one large entry, against bsdtar -xf."""
    for size_mib in ctx.sizes("extract-one", [128, 512, 1024]):
        archive = make_one_entry_zip(os.path.join(ctx.data, "one-%d.zip" % size_mib),
                                     size_mib * MiB)
        target = os.path.join(ctx.data, "one-out")
        ours, ref = alternate([ctx.bin("bench/extract_command"), archive, target + "/"],
                              ["bsdtar", "-xf", archive, "-C", target],
                              ctx.runs(3), setup=lambda: fresh_folder(target), memory=True)
        big = os.path.join(target, "big.txt")
        ok = os.path.getsize(big) == size_mib * MiB
        shutil.rmtree(target, ignore_errors=True)
        if not ok:
            raise RuntimeError("extract-one: wrong size")
        ratio = ours.median / ref.median
        report("extract-one", "%d MiB" % size_mib, ours.text(), ref.text(), "bsdtar -xf",
               ratio, "<= 1.15", ratio <= 1.15,
               "peak %.0f MiB; %s" % (ours.peak_kib / 1024, cpu_note(ours, ref)))


def bench_fetch(ctx):
    """A download from a local HTTP server into a new file, against curl -s -o."""
    sizes = ctx.sizes("fetch", [128, 512, 1024])
    served = os.path.join(ctx.data, "served")
    os.makedirs(served, exist_ok=True)
    for size_mib in sizes:
        make_random_file(os.path.join(served, "file-%d.bin" % size_mib), size_mib * MiB)
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "file_server.py"), served],
                              stdout=subprocess.PIPE)
    try:
        port = int(server.stdout.readline())
        target = os.path.join(ctx.data, "fetched.bin")

        def setup():
            if os.path.exists(target):
                os.unlink(target)
            sync()
        for size_mib in sizes:
            url = "http://127.0.0.1:%d/file-%d.bin" % (port, size_mib)
            ours, ref = alternate([ctx.bin("bench/fetch_command"), url, target],
                                  ["curl", "-s", "-o", target, url], ctx.runs(5), setup=setup)
            os.unlink(target)
            ratio = ours.median / ref.median
            report("fetch", "%d MiB" % size_mib, ours.text(), ref.text(), "curl -s -o",
                   ratio, "<= 1.0", ratio <= 1.0, cpu_note(ours, ref))
    finally:
        server.terminate()
        server.wait()


def bench_pane(ctx):
    """Refresh into the real pane against one setPlainText of the text it
    leaves, in-process on the offscreen platform."""
    sizes = ctx.sizes("pane", [50000, 200000, 800000])
    pattern = "^BM_(RefreshIntoPane|SetPlainText)/(%s)$" % "|".join(str(s) for s in sizes)
    times = google_benchmark(ctx, "bench/pane_widget_perftest", pattern, ctx.runs(3))
    for size in sizes:
        ours = samples(times["BM_RefreshIntoPane/%d" % size])
        ref = samples(times["BM_SetPlainText/%d" % size])
        ratio = ours.median / ref.median
        report("pane", "%d lines" % size, ours.text(), ref.text(), "setPlainText", ratio,
               "<= 1.2", ratio <= 1.2)


class Display:
    """A private Xvfb without a window manager."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"], pass_fds=[write_end],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            self.env.pop(name, None)
        self.env.setdefault("XDG_RUNTIME_DIR", tempfile.mkdtemp(prefix="qvx-bench-xdg-"))
        os.chmod(self.env["XDG_RUNTIME_DIR"], 0o700)
        return self

    def __exit__(self, *exc):
        self.xvfb.terminate()
        self.xvfb.wait()


def program_folder(ctx):
    """A working folder whose settings file names a base folder, so the
    program starts without asking for one."""
    folder = os.path.join(ctx.data, "program")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "QVXbasic.ini"), "wb") as f:
        f.write(b"\xef\xbb\xbfFolder = " + folder.encode() + b"/\r\n")
    return folder


def bench_startup(ctx):
    """Start to the first drawing in the window, against the smallest Qt
    Widgets program built the same way."""
    folder = program_folder(ctx)
    timer = ctx.bin("bench/first_paint")
    with Display() as display:
        results = {"ours": Sample(), "reference": Sample(), "same size": Sample()}
        # The window's default client size, 680 x 330, given to the button:
        # what is left beside it is the cost of the window's area.
        commands = {"ours": [timer, ctx.bin("qvxkeywords")],
                    "reference": [timer, ctx.bin("bench/one_button")],
                    "same size": [timer, ctx.bin("bench/one_button"), "680", "330"]}
        for round_ in range(ctx.runs(21) + 1):
            order = ["ours", "reference", "same size"]
            for who in order[round_ % 3:] + order[:round_ % 3]:
                for attempt in range(3):  # a start that fails is tried again
                    out = subprocess.run(commands[who], cwd=folder, env=display.env,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                         text=True)
                    if out.returncode == 0:
                        break
                    print("startup: %s: %s" % (who, out.stderr.strip()[-300:]), flush=True)
                else:
                    raise RuntimeError("startup: %s does not start" % who)
                ms, peak, cpu_ms = out.stdout.split()
                if round_ > 0:
                    results[who].add(float(ms) / 1000, int(peak), float(cpu_ms) / 1000)
    ours, ref = results["ours"], results["reference"]
    ratio = ours.median / ref.median
    libraries = len(subprocess.run(["ldd", ctx.bin("qvxkeywords")], check=True, text=True,
                                   stdout=subprocess.PIPE).stdout.splitlines())
    report("startup", "first paint", ours.text(), ref.text(), "one button", ratio, "<= 1.15",
           ratio <= 1.15, "%d shared objects; %s (to the end, shutdown included)" % (
               libraries, cpu_note(ours, ref)))
    same = results["same size"]
    report("startup", "same size", ours.text(), same.text(), "button 680x330",
           ours.median / same.median, "-", None,
           "the one button at the window's size: what is left is not the window's area")


def bench_cli_version(ctx):
    """`qvxkeywords-cli --version` as a whole process against the smallest Qt
    Core program: what the command line pays to start."""
    cli = ctx.bin("qvxkeywords-cli")
    ours, ref = alternate([cli, "--version"], [ctx.bin("bench/core_only")], ctx.runs(41))
    ratio = ours.median / ref.median
    libraries = len(subprocess.run(["ldd", cli], check=True, text=True,
                                   stdout=subprocess.PIPE).stdout.splitlines())
    report("cli-version", "--version", ours.text(), ref.text(), "Qt Core", ratio, "<= 1.3",
           ratio <= 1.3, "%d shared objects; %s" % (libraries, cpu_note(ours, ref)))


def bench_cli_list(ctx):
    """`qvxkeywords-cli list` of one large commands source as a whole process,
    against grep -c -F counting the marker lines of the same file."""
    for size_mib in ctx.sizes("cli-list", [64]):
        base = os.path.join(ctx.data, "cli-list-%d" % size_mib)
        source = make_scan_source(os.path.join(base, "Basic-master", "QVX4179Basic"),
                                  size_mib * MiB)
        counts = {}

        def check(who, output):
            counts[who] = (str(len(output.splitlines())) if who == "ours"
                           else output.strip())
        ours, ref = alternate([ctx.bin("qvxkeywords-cli"), "-q", "--folder", base + "/", "list"],
                              ["grep", "-c", "-F", "Param0 ==", source],
                              ctx.runs(11), check=check, cwd=ctx.data)
        if counts["ours"] != counts["reference"]:
            raise RuntimeError("cli-list: %s keywords against %s marker lines" % (
                counts["ours"], counts["reference"]))
        ratio = ours.median / ref.median
        report("cli-list", "%d MiB" % size_mib, ours.text(), ref.text(), "grep -c -F", ratio,
               "<= 1.5", ratio <= 1.5, cpu_note(ours, ref))


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def wakeups(pid):
    """Voluntary context switches of all the process's threads: one per
    wake-up from a wait."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches"):
                    total += int(line.split()[1])
    return total


def bench_idle(ctx):
    """CPU ticks the open, focused window takes in 10 s without input, once
    10 s without input have passed; the reference is no program at all."""
    folder = program_folder(ctx)
    with Display() as display:
        program = subprocess.Popen([ctx.bin("qvxkeywords")], cwd=folder, env=display.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = subprocess.run(
                ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(program.pid)],
                env=display.env, check=True, text=True, stdout=subprocess.PIPE,
                timeout=30).stdout.split()[0]
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=display.env,
                           check=True, timeout=30)
            start, woken = cpu_ticks(program.pid), wakeups(program.pid)
            time.sleep(10)
            first = cpu_ticks(program.pid) - start
            first_woken = wakeups(program.pid) - woken
            time.sleep(1)
            start, woken = cpu_ticks(program.pid), wakeups(program.pid)
            time.sleep(10)
            idle = cpu_ticks(program.pid) - start
            idle_woken = wakeups(program.pid) - woken
        finally:
            program.send_signal(signal.SIGTERM)
            program.wait()
    note = "%d wake-ups; in the first 10 s after focus %d ticks, %d wake-ups" % (
        idle_woken, first, first_woken)
    print("%-13s %-14s ours %d ticks in 10 s   reference 0 ticks (nothing)   target 0   %s  %s" % (
        "idle", "focused", idle, "met" if idle == 0 else "MISSED", note), flush=True)
    REPORT.append({"figure": "idle", "size": "focused", "ours": "%d ticks" % idle,
                   "reference": "0 ticks", "reference_name": "nothing", "ratio": None,
                   "target": "0", "met": idle == 0, "note": note})


# ------------------------------------------------------- language server ---

class LspClient:
    """The language server (qvxkeywords-cli lsp) on pipes, with the framing of
    its protocol: just enough of a client to time it."""

    def __init__(self, argv, cwd):
        self.started = time.perf_counter()
        self.child = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.next_id = 0

    def send(self, message):
        body = json.dumps(message).encode()
        self.child.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.child.stdin.flush()

    def receive(self):
        length = None
        while True:
            line = self.child.stdout.readline()
            if not line:
                raise RuntimeError("lsp: the server ended")
            if line in (b"\r\n", b"\n"):
                break
            name, _, value = line.decode().partition(":")
            if name.strip().lower() == "content-length":
                length = int(value)
        return json.loads(self.child.stdout.read(length))

    def request(self, method, params):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        while True:
            message = self.receive()
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("lsp: %s: %s" % (method, message["error"]))
                return message["result"]

    def peak_kib(self):
        with open("/proc/%d/status" % self.child.pid) as f:
            for line in f:
                if line.startswith("VmHWM"):
                    return int(line.split()[1])
        return 0

    def close(self):
        self.request("shutdown", None)
        self.send({"jsonrpc": "2.0", "method": "exit"})
        if self.child.wait(timeout=60) != 0:
            raise RuntimeError("lsp: exit status %d" % self.child.returncode)


def make_keyword_tree(folder, count, seed=17):
    """A base folder whose sources define `count` distinct keywords of 4 to 12
    letters, digits and "_", seven in ten commands, the rest functions."""
    rng = random.Random(seed)
    sources = os.path.join(folder, "Basic-master", "QVX4179Basic")
    if os.path.exists(os.path.join(sources, "done")):
        return
    os.makedirs(sources, exist_ok=True)
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    rest = letters + "0123456789_"
    words = set()
    while len(words) < count:
        words.add(rng.choice(letters) + "".join(
            rng.choice(rest) for _ in range(rng.randint(3, 11))))
    words = sorted(words)
    rng.shuffle(words)
    commands = count * 7 // 10
    with open(os.path.join(sources, "QVX4179Basic.ino"), "w") as f:
        f.write('const char* BasicVersion = "QVX Basic bench";\n')
    with open(os.path.join(sources, "Commands.ino"), "w") as f:
        f.writelines('  if (Param0 == "%s") { return true; }\n' % w for w in words[:commands])
    with open(os.path.join(sources, "Functions_and_var_management.ino"), "w") as f:
        f.writelines('  if (FunctionName == "%s") { return 1; }\n' % w
                     for w in words[commands:])
    open(os.path.join(sources, "done"), "w").close()


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def bench_lsp(ctx):
    """The language server: completion of a two-letter prefix among 100,000
    keywords, timed by the client from request to answer; start to the answer
    of initialize against the command line's own list on the same sources;
    the server's peak memory with 100,000 keywords against list's."""
    cli = ctx.bin("qvxkeywords-cli")
    for count in ctx.sizes("lsp", [100000]):
        folder = os.path.join(ctx.data, "lsp-%d" % count)
        make_keyword_tree(folder, count)
        client = LspClient([cli, "--folder", folder, "lsp"], folder)
        # As current editors announce: one range for the list, documentation
        # fetched as an item is shown.
        client.request("initialize", {"processId": None, "capabilities": {
            "textDocument": {"completion": {
                "completionList": {"itemDefaults": ["editRange"]},
                "completionItem": {"resolveSupport": {"properties": ["documentation"]}}}}}})
        client.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
        prefixes = [a + b for a in "ABCDEFGHIJKLMNOPQRSTUVWXYZ" for b in "AEIOUX"]
        text = "\n".join(prefixes)
        client.send({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {
            "textDocument": {"uri": "file:///bench.bas", "languageId": "qvxbasic",
                             "version": 1, "text": text}}})
        times = []
        items = []
        rng = random.Random(5)
        for round_ in range(ctx.runs(2000) + 50):
            line = rng.randrange(len(prefixes))
            start = time.perf_counter()
            result = client.request("textDocument/completion", {
                "textDocument": {"uri": "file:///bench.bas"},
                "position": {"line": line, "character": 2}})
            seconds = time.perf_counter() - start
            if round_ >= 50:  # the first ones warm the caches
                times.append(seconds)
                items.append(len(result["items"]))
        server_peak = client.peak_kib()
        client.close()
        median = statistics.median(times) * 1000
        p99 = percentile(times, 0.99) * 1000
        REPORT.append({"figure": "lsp", "size": "%d keywords" % count,
                       "ours": "completion median %s ms, p99 %s ms" % (num(median), num(p99)),
                       "reference": None, "reference_name": "target", "ratio": None,
                       "target": "p99 <= 5 ms", "met": p99 <= 5.0,
                       "note": "%d requests, %s items each on the median" % (
                           len(times), num(statistics.median(items)))})
        print("%-13s %-14s completion median %s ms, p99 %s ms (max %s)  target p99 <= 5 ms %s"
              "  %d requests, median %d items" % (
                  "lsp", "%dk keywords" % (count // 1000), num(median), num(p99),
                  num(max(times) * 1000), "met" if p99 <= 5.0 else "MISSED", len(times),
                  statistics.median(items)), flush=True)

        # The same in-process, without pipes and client: the server's own time,
        # for such a client and for one that announces nothing.
        for form, figure in (("lean", "lsp-inside"), ("full", "lsp-inside-full")):
            inside = json.loads(subprocess.run(
                [ctx.bin("bench/lsp_completion_perftest"), str(count), str(ctx.runs(2000)),
                 form], check=True, stdout=subprocess.PIPE, text=True).stdout)
            met = inside["cpu_p99_ms"] <= 5.0
            REPORT.append({"figure": figure, "size": "%d keywords" % count,
                           "ours": "CPU median %s ms, p99 %s ms; wall p99 %s ms" % (
                               num(inside["cpu_median_ms"]), num(inside["cpu_p99_ms"]),
                               num(inside["wall_p99_ms"])),
                           "reference": None, "reference_name": "target", "ratio": None,
                           "target": "p99 <= 5 ms", "met": met,
                           "note": "in-process, %d bytes an answer" % inside["answer_bytes"]})
            print("%-15s %-14s CPU median %s ms, p99 %s ms; wall median %s ms, p99 %s ms  "
                  "target p99 <= 5 ms %s  %d bytes an answer" % (
                      figure, "%dk keywords" % (count // 1000), num(inside["cpu_median_ms"]),
                      num(inside["cpu_p99_ms"]), num(inside["wall_median_ms"]),
                      num(inside["wall_p99_ms"]), "met" if met else "MISSED",
                      inside["answer_bytes"]), flush=True)

        _, list_peak, _, _ = run_timed([cli, "--folder", folder, "list"], cwd=folder,
                                       memory=True)
        ratio = server_peak / list_peak
        report("lsp-memory", "%dk keywords" % (count // 1000), "%d KiB" % server_peak,
               "%d KiB" % list_peak, "list", ratio, "<= 3", ratio <= 3,
               "peak resident memory; the server keeps the index and a document")

    # Start to the answer of initialize, on the sample sources, against list.
    sample = os.path.join(os.path.dirname(HERE), "sample")
    results = {"ours": Sample(), "reference": Sample()}
    for round_ in range(ctx.runs(21) + 1):
        for who in (["ours", "reference"] if round_ % 2 == 0 else ["reference", "ours"]):
            if who == "ours":
                client = LspClient([cli, "--folder", sample, "lsp"], sample)
                client.request("initialize", {"processId": None, "capabilities": {}})
                seconds = time.perf_counter() - client.started
                client.close()
                cpu = None
            else:
                seconds, _, _, cpu = run_timed([cli, "--folder", sample, "list"], cwd=sample)
            if round_ > 0:
                results[who].add(seconds, 0, cpu)
    ours, ref = results["ours"], results["reference"]
    ratio = ours.median / ref.median
    report("lsp-start", "sample", ours.text(), ref.text(), "list", ratio, "<= 1.5",
           ratio <= 1.5, "start to the answer of initialize; list to its end")


def bench_lsp_cost(ctx):
    """What the language server's work costs against what it is given: 2,000
    one-character changes in one didChange on a 2 MB document against the same
    on a 2 KB one; semanticTokens/range of 100 lines of a 100,000-line
    document; start to the answer of initialize, and to the first completion
    answer that holds keywords, against `list` on the same 100,000-keyword
    tree."""
    cli = ctx.bin("qvxkeywords-cli")
    count = 100000
    folder = os.path.join(ctx.data, "lsp-%d" % count)
    make_keyword_tree(folder, count)
    with open(os.path.join(folder, "Basic-master", "QVX4179Basic", "Commands.ino")) as f:
        words = [line.split('"')[1] for line in f]

    def started():
        client = LspClient([cli, "--folder", folder, "lsp"], folder)
        client.request("initialize", {"processId": None, "capabilities": {}})
        client.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
        return client

    def open_document(client, uri, text):
        client.send({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {
            "textDocument": {"uri": uri, "languageId": "qvxbasic", "version": 1, "text": text}}})

    # One-character changes: a document of lines of 50 characters, each
    # change a letter typed at a random place.
    rng = random.Random(3)
    results = {}
    client = started()
    for name, size in (("2 KB", 2000), ("2 MB", 2000000)):
        line = "10 %s x, y : REM a line of fifty characters.." % words[0]
        line = (line + " " * 50)[:49] + "\n"
        lines = size // len(line)
        uri = "file:///changes-%d.bas" % size
        open_document(client, uri, line * lines)
        times = []
        for round_ in range(ctx.runs(11) + 1):
            changes = []
            for _ in range(2000):
                at = {"line": rng.randrange(lines), "character": rng.randrange(49)}
                changes.append({"range": {"start": at, "end": at}, "text": "a"})
            body = json.dumps({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
                "textDocument": {"uri": uri, "version": round_ + 2},
                "contentChanges": changes}}).encode()
            start = time.perf_counter()
            client.child.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
            client.child.stdin.flush()
            client.request("textDocument/hover", {"textDocument": {"uri": uri},
                                                  "position": {"line": 0, "character": 4}})
            if round_ > 0:
                times.append(time.perf_counter() - start)
        results[name] = statistics.median(times)
    client.close()
    ratio = results["2 MB"] / results["2 KB"]
    report("lsp-changes", "2,000 changes", "%s ms on 2 MB" % num(results["2 MB"] * 1000),
           "%s ms on 2 KB" % num(results["2 KB"] * 1000), "2 KB document", ratio, "<= 2",
           ratio <= 2, "one didChange of 2,000 one-character changes, to the next answer")

    # semanticTokens/range of 100 lines somewhere in 100,000 lines.
    client = started()
    doc_lines = ["%d %s x, %s(y) : z = 1" % (n, words[n % len(words)], words[(n * 7) % len(words)])
                 for n in range(100000)]
    open_document(client, "file:///range.bas", "\n".join(doc_lines))
    times = []
    tokens = []
    for round_ in range(ctx.runs(200) + 10):
        first = rng.randrange(100000 - 100)
        start = time.perf_counter()
        result = client.request("textDocument/semanticTokens/range", {
            "textDocument": {"uri": "file:///range.bas"},
            "range": {"start": {"line": first, "character": 0},
                      "end": {"line": first + 99, "character": 30}}})
        if round_ >= 10:
            times.append(time.perf_counter() - start)
            tokens.append(len(result["data"]) // 5)
    client.close()
    median = statistics.median(times) * 1000
    REPORT.append({"figure": "lsp-range", "size": "100 of 100,000 lines",
                   "ours": "median %s ms" % num(median), "reference": None,
                   "reference_name": "target", "ratio": None, "target": "median <= 5 ms",
                   "met": median <= 5.0, "note": "%d tokens an answer, timed by the client" %
                   statistics.median(tokens)})
    print("%-13s %-14s median %s ms, p99 %s ms  target median <= 5 ms %s  %d tokens" % (
        "lsp-range", "100 lines", num(median), num(percentile(times, 0.99) * 1000),
        "met" if median <= 5.0 else "MISSED", statistics.median(tokens)), flush=True)

    # Start to the answer of initialize on the 100,000-keyword tree, against
    # list to its end; then start to the first completion answer that holds
    # keywords, what an editor opening a file waits for, against the same
    # runs of list. The client announces nothing, so every item comes whole.
    results = {"ours": Sample(), "reference": Sample(), "first": Sample()}
    prefix = words[0][:2]
    for round_ in range(ctx.runs(11) + 1):
        for who in (["ours", "reference"] if round_ % 2 == 0 else ["reference", "ours"]):
            if who == "ours":
                client = LspClient([cli, "--folder", folder, "lsp"], folder)
                client.request("initialize", {"processId": None, "capabilities": {}})
                seconds = time.perf_counter() - client.started
                client.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
                open_document(client, "file:///first.bas", prefix)
                answer = client.request("textDocument/completion", {
                    "textDocument": {"uri": "file:///first.bas"},
                    "position": {"line": 0, "character": len(prefix)}})
                first = time.perf_counter() - client.started
                if not answer["items"]:
                    raise RuntimeError("lsp: the first completion holds no keywords")
                client.close()
                cpu = None
            else:
                seconds, _, _, cpu = run_timed([cli, "--folder", folder, "list"], cwd=folder)
            if round_ > 0:
                results[who].add(seconds, 0, cpu)
                if who == "ours":
                    results["first"].add(first)
    ours, ref, first = results["ours"], results["reference"], results["first"]
    ratio = ours.median / ref.median
    report("lsp-start", "100k keywords", ours.text(), ref.text(), "list", ratio, "<= 1.3",
           ratio <= 1.3, "start to the answer of initialize; the keyword list is read after it")
    ratio = first.median / ref.median
    report("lsp-first", "100k keywords", first.text(), ref.text(), "list", ratio, "<= 1.3",
           ratio <= 1.3, "start to the first completion answer that holds keywords "
           "(%d items of \"%s\"); list to its end" % (len(answer["items"]), prefix))


FIGURES = {
    "scan": bench_scan,
    "pack": bench_pack,
    "extract-many": bench_extract_many,
    "extract-one": bench_extract_one,
    "fetch": bench_fetch,
    "pane": bench_pane,
    "startup": bench_startup,
    "cli-version": bench_cli_version,
    "cli-list": bench_cli_list,
    "idle": bench_idle,
    "lsp": bench_lsp,
    "lsp-cost": bench_lsp_cost,
}


class Context:
    def __init__(self, build, runs, sizes):
        self.build = os.path.abspath(build)
        self.data = os.path.join(self.build, "bench-data")
        os.makedirs(self.data, exist_ok=True)
        self._runs = runs
        self._sizes = sizes

    def bin(self, name):
        return os.path.join(self.build, name)

    def runs(self, default):
        return self._runs or default

    def sizes(self, figure, default):
        return self._sizes.get(figure, default)


def machine():
    model = ""
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        memory = int(f.readline().split()[1]) // 1024
    return "%s, %d cores, %d MiB, %s" % (model, os.cpu_count(), memory, platform.platform())


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--only", default=",".join(FIGURES))
    parser.add_argument("--runs", type=int, default=0, help="timed runs per command")
    parser.add_argument("--size", action="append", default=[],
                        help="FIGURE=N[,N...]: other sizes for one figure")
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()
    sizes = {}
    for item in args.size:
        figure, values = item.split("=", 1)
        sizes[figure] = [int(v) for v in values.split(",")]
    ctx = Context(args.build, args.runs, sizes)
    started = time.monotonic()
    print("machine: %s" % machine())
    print("load average at start: %s" % " ".join(open("/proc/loadavg").read().split()[:3]),
          flush=True)
    for name in args.only.split(","):
        FIGURES[name](ctx)
    print("load average at end: %s; %.0f s in all" % (
        " ".join(open("/proc/loadavg").read().split()[:3]), time.monotonic() - started))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"machine": machine(), "figures": REPORT}, f, indent=1)


if __name__ == "__main__":
    main()
