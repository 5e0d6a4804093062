"""A private X session for the window tests: Xvfb on a free display with
openbox on it, and the small helpers the tests share (the settings file a
run leaves, a window's place as the window manager frames it).

Standard library only. Used as

    with XSession(scratch) as session:
        session.run(["xdotool", ...])

which stops openbox and Xvfb again however the block ends.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(probe, what, timeout=20.0, interval=0.1):
    """Polls probe() until it gives a true value; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(interval)


DEFAULT_URL = "https://github.com/qvx4179/Basic/archive/master.zip"


def settings_bytes(folder, x, y, w, h, url=DEFAULT_URL):
    """The settings file a run leaves when it started from none (or from one
    like it): byte-order mark, an empty line, then the ten entries."""
    entries = [
        ("MainX", x), ("MainY", y), ("MainW", w), ("MainH", h),
        ("Folder", folder), ("Sub folder", "Basic-master\\QVX4179Basic\\"),
        ("Main", "QVX4179Basic.ino"), ("Functions", "Functions_and_var_management.ino"),
        ("Commands", "Commands.ino"), ("HTTP file", url),
    ]
    text = "\r\n" + "".join(f"{key} = {value}\r\n" for key, value in entries)
    return b"\xef\xbb\xbf" + text.encode("utf-8")


def missing_tools(tools):
    """The programs of that list that are not on the PATH, in its order."""
    return [tool for tool in tools if shutil.which(tool) is None]


def _read_display_number(fd, xvfb):
    """What Xvfb writes to -displayfd: its display number and a newline."""
    data = b""
    deadline = time.monotonic() + 20
    os.set_blocking(fd, False)
    try:
        while not data.endswith(b"\n"):
            check(xvfb.poll() is None, "Xvfb exited at start")
            check(time.monotonic() < deadline, "Xvfb did not report its display")
            try:
                chunk = os.read(fd, 64)
            except BlockingIOError:
                time.sleep(0.05)
                continue
            check(chunk != b"", "Xvfb closed its display pipe")
            data += chunk
    finally:
        os.close(fd)
    return int(data.strip())


# What the tests of the real program on a session of their own drive it with.
TOOLS = ("Xvfb", "openbox", "xdotool", "wmctrl", "xprop", "xwininfo")


def run_test(name, usage, test, tools=TOOLS):
    """The main() of a test of the real program on a private session: takes
    the program's path as the one argument, checks that the tools are there,
    and calls test(binary, session, workdir) with an empty working directory
    inside the scratch folder. Prints one line with the outcome and returns
    the exit status (0 passed, 1 failed, 2 wrong arguments)."""
    if len(sys.argv) != 2:
        print(usage, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    missing = missing_tools(tools)
    if missing:
        print(f"{name}: missing tools: {' '.join(missing)} (scripts/install-deps installs them)",
              file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix=f"qvx-{name}-") as scratch:
        workdir = os.path.join(scratch, "work")
        os.mkdir(workdir)
        try:
            with XSession(scratch) as session:
                test(binary, session, workdir)
        except (Failure, subprocess.TimeoutExpired) as error:
            print(f"{name}: FAILED: {error}", file=sys.stderr)
            return 1
    print(f"{name}: passed")
    return 0


class XSession:
    """Xvfb (1280x1024 unless screen says otherwise, 24 bits) on a free
    display, openbox managing it.

    scratch is a folder of the caller's; the session makes "runtime" in it
    for XDG_RUNTIME_DIR, with private_home also "home" for HOME,
    XDG_CONFIG_HOME and XDG_DATA_HOME (keeps Qt's and openbox's per-user files,
    and the editors a Download brings up to date, out of the real home), and with framebuffer also "fb", where Xvfb keeps its screen as an
    XWD file (self.fbdir). self.env is the environment for programs on the
    display.
    """

    def __init__(self, scratch, private_home=False, framebuffer=False, screen=(1280, 1024)):
        self.procs = []
        self.fbdir = None
        self.screen = screen
        try:
            self._start(scratch, private_home, framebuffer)
        except BaseException:
            self.close()
            raise

    def _start(self, scratch, private_home, framebuffer):
        options = ["-screen", "0", f"{self.screen[0]}x{self.screen[1]}x24", "-nolisten", "tcp"]
        if framebuffer:
            self.fbdir = os.path.join(scratch, "fb")
            os.mkdir(self.fbdir)
            options += ["-fbdir", self.fbdir]
        read_fd, write_fd = os.pipe()
        command = ["Xvfb", "-displayfd", str(write_fd), *options]
        try:
            xvfb = subprocess.Popen(command, pass_fds=(write_fd,),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except BaseException:
            os.close(read_fd)
            raise
        finally:
            os.close(write_fd)
        self.procs.append(xvfb)
        self.name = f":{_read_display_number(read_fd, xvfb)}"

        self.env = dict(os.environ)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["DISPLAY"] = self.name
        runtime = os.path.join(scratch, "runtime")
        os.mkdir(runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        if private_home:
            home = os.path.join(scratch, "home")
            os.mkdir(home)
            self.env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                            XDG_DATA_HOME=os.path.join(home, ".local/share"))

        openbox_log = tempfile.TemporaryFile()
        openbox = subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env,
            stdout=subprocess.DEVNULL, stderr=openbox_log)
        self.procs.append(openbox)

        def managed():
            if openbox.poll() is not None:
                openbox_log.seek(0)
                raise Failure(f"openbox ended at start ({openbox.returncode}): "
                              f"{openbox_log.read().decode(errors='replace').strip()}")
            return self.run(["wmctrl", "-m"], check=False).returncode == 0
        # A busy machine may take a while to start it.
        wait_for(managed, "openbox to manage the display", timeout=60)

    def run(self, args, check=True, timeout=20, input=None):
        """Runs a program on the display; output is kept as bytes. With
        check, a non-zero status is a Failure."""
        result = subprocess.run(args, env=self.env, capture_output=True, timeout=timeout,
                                input=input)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(args)} failed ({result.returncode}): "
                          f"{result.stderr.decode(errors='replace').strip()}")
        return result

    def frame_extents(self, wid):
        """(left, right, top, bottom) of the frame the window manager put
        around the window; None while it has none."""
        out = self.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], check=False).stdout.decode()
        numbers = re.findall(r"\d+", out.partition("=")[2])
        return tuple(int(n) for n in numbers) if len(numbers) == 4 else None

    def geometry(self, wid):
        """(outer x, outer y, client width, client height): where the frame's
        top-left corner stands and the size inside the frame."""
        out = self.run(["xwininfo", "-id", wid]).stdout.decode()
        values = {key: int(value) for key, value in re.findall(
            r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)", out, re.M)}
        extents = self.frame_extents(wid)
        check(extents is not None, f"no frame extents on window {wid}")
        left, _, top, _ = extents
        return (values["Absolute upper-left X"] - left, values["Absolute upper-left Y"] - top,
                values["Width"], values["Height"])

    def pixels(self):
        """The screen's pixels, straight from Xvfb's framebuffer file (a
        session made with framebuffer)."""
        with open(os.path.join(self.fbdir, "Xvfb_screen0"), "rb") as f:
            data = f.read()
        (header_size, _, _, depth, width, height, _, byte_order, _, _, _, bits_per_pixel,
         bytes_per_line, _, _, _, _, _, _, ncolors) = struct.unpack(">20I", data[:80])
        check(depth == 24 and bits_per_pixel == 32, "unexpected framebuffer format")
        offset = header_size + 12 * ncolors
        return Framebuffer(data[offset:], width, height, bytes_per_line, byte_order)

    def close(self):
        """Stops openbox, then Xvfb. Safe to call more than once."""
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(timeout=5)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class Framebuffer:
    """The screen's pixels at one moment, as XSession.pixels() read them."""

    def __init__(self, data, width, height, stride, byte_order):
        self.data, self.width, self.height, self.stride = data, width, height, stride
        self.little = byte_order == 0

    def rgb(self, x, y):
        i = y * self.stride + 4 * x
        b0, b1, b2, b3 = self.data[i:i + 4]
        return (b2, b1, b0) if self.little else (b1, b2, b3)

    def dark_pixels(self, x0, y0, x1, y1):
        return sum(1 for y in range(y0, y1) for x in range(x0, x1)
                   if sum(self.rgb(x, y)) < 3 * 110)

    def png(self, x0, y0, x1, y1):
        """The PNG file of the rectangle from (x0, y0) up to (x1, y1), cut to
        the screen."""
        x0, y0 = max(0, x0), max(0, y0)
        x1, y1 = min(self.width, x1), min(self.height, y1)
        rows = bytearray()
        for y in range(y0, y1):
            rows.append(0)
            for x in range(x0, x1):
                rows.extend(self.rgb(x, y))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        return (b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", x1 - x0, y1 - y0, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))

    def write_png(self, path, x0, y0, x1, y1):
        with open(path, "wb") as f:
            f.write(self.png(x0, y0, x1, y1))
