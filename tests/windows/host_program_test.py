#!/usr/bin/env python3
"""The Windows stand-in host, glanceway-host.exe, run under Wine as a user runs it: it loads the
Windows module through its "PIPL" resource and unloads it, keeps the settings the module stores,
refuses broken module files by stage, reads footage the way the Linux host does, arms the fault
options, and its demo snapshots show what the Linux host's show. Where a Linux host and module are
given, the two hosts run the same project files and scripts and their results are compared.

Usage: host_program_test.py <wine-run> <glanceway-host.exe> <Glanceway.aex> <work folder>
                            [<Linux glanceway-host> <Linux Glanceway.aex>] [-- unittest args]
       host_program_test.py ... -- make-demo     (runs both demos afresh; the CTest fixture)
       host_program_test.py ... -- make-scaled-demo   (the Windows host's demo at 150%, afresh)"""
import collections
import concurrent.futures
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import threading
import time
import unittest
import zlib

ARGS, UNITTEST_ARGS = (sys.argv[1:sys.argv.index("--")], sys.argv[sys.argv.index("--") + 1:]) \
    if "--" in sys.argv else (sys.argv[1:], [])
WINE_RUN, HOST_EXE, MODULE, WORK = (os.path.abspath(a) for a in ARGS[:4])
LINUX_HOST = os.path.abspath(ARGS[4]) if len(ARGS) > 4 and ARGS[4] else None
LINUX_MODULE = os.path.abspath(ARGS[5]) if len(ARGS) > 5 and ARGS[5] else None
WITH_DISPLAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "with-display.sh")
# A sound device for the Windows host: a PulseAudio daemon of the run's own with a null sink.
WITH_SOUND_SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "with-sound-server.sh")
NO_LINUX = "no Linux host and module to compare with"

# The Linux host may come from the sanitised build: the same options as the test run's.
LINUX_ENV = dict(os.environ)
LINUX_ENV.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1:detect_odr_violation=0")
LINUX_ENV.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")


def settings_document(**changed):
    """The settings document as the module stores it, line by line with CR LF: the defaults, with
    the given attributes changed."""
    values = dict(backgroundType="1", scalingMode="0", soundMuted="0", soundVolume="1", autoPlay="1",
                  loopPlayback="1", showInfo="1", startupUpdateCheck="1", backgroundColor="4278190080")
    values.update(changed)
    v = values
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Glanceway>\r\n"
            f"  <Settings backgroundType=\"{v['backgroundType']}\" scalingMode=\"{v['scalingMode']}\" "
            f"soundMuted=\"{v['soundMuted']}\" soundVolume=\"{v['soundVolume']}\"\r\n"
            f"            autoPlay=\"{v['autoPlay']}\" loopPlayback=\"{v['loopPlayback']}\" showInfo=\"{v['showInfo']}\" "
            f"startupUpdateCheck=\"{v['startupUpdateCheck']}\"\r\n"
            f"            backgroundColor=\"{v['backgroundColor']}\"/>\r\n</Glanceway>\r\n")


def persistent_data_file(document):
    """The host's persistent data file holding one settings document (its escapes for CR and LF)."""
    value = document.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")
    return "# glanceway-host persistent data\n[BrindlecoveGlanceway]\nsettings=" + value + "\n"


# Every run of a host is on an X server of its own: nothing else is on screen where a panel is read
# back, and no other test's window meets the host's. The Windows host also has a Wine prefix of its
# own: the Wine processes of one prefix share a wineserver, whose desktop (the pointer among it)
# would otherwise pass between the host on its display and the other Windows tests on theirs.
WINE_ENV = dict(os.environ, GLANCEWAY_WINE_PREFIX=os.path.join(WORK, "wine-prefix"))


def run_windows(arguments, with_sound=False):
    sound = ["bash", WITH_SOUND_SERVER] if with_sound else []
    return run(sound + [WINE_RUN, HOST_EXE] + arguments, WINE_ENV)


def run_linux(arguments):
    return run([LINUX_HOST] + arguments, LINUX_ENV)


def run(command, env=None):
    command = ["env", "-u", "DISPLAY", "bash", WITH_DISPLAY] + command
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, timeout=240)
    output = done.stdout.decode("utf-8", "replace")
    # Without a sound card, Wine's ALSA driver says so on every start; it says nothing of the host.
    output = "\n".join(line for line in output.splitlines() if not line.startswith("ALSA lib ")) + "\n"
    return done.returncode, output


def lines_after(output, heading):
    """The indented lines that follow a heading line of the host's report."""
    lines = output.splitlines()
    start = lines.index(heading) + 1
    end = start
    while end < len(lines) and lines[end].startswith("  "):
        end += 1
    return lines[start:end]


def fresh_folder(name):
    path = os.path.join(WORK, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


#==================================================================================================
class HostProgram(unittest.TestCase):
    def settings_runs(self, run_host, module, folder):
        """Two runs on one persistent data file, the first of which turns "Show Info" off through
        the panel's flyout; the start-up update check is off from the start, so nothing asks the
        network. The two runs' outputs and the file's bytes after the second."""
        data = os.path.join(folder, "preferences.txt")
        with open(data, "w", newline="") as f:
            f.write(persistent_data_file(settings_document(startupUpdateCheck="0")))
        first = run_host(["--module", module, "--fast", "--ticks", "12", "--open-panels", "--flyout-command", "2:40",
                          "--data", data])
        second = run_host(["--module", module, "--fast", "--ticks", "3", "--open-panels", "--data", data])
        with open(data, "rb") as f:
            return first, second, data, f.read()

    def test_loads_and_unloads_the_module_and_keeps_its_settings(self):
        folder = fresh_folder("settings-windows")
        (code, output), (code2, output2), data, stored = self.settings_runs(run_windows, MODULE, folder)
        self.assertEqual(code, 0, output)
        for line in ("registration: name \"Glanceway\", category \"General Plugin\", kind \"AEgx\", "
                     "version 1.1.0 (release, build 0), entry point \"EntryPointFunc\"",
                     "chose Window > Glanceway: handled, hook result 0",
                     "tick 2: flyout command 40 to \"QK Glanceway Main Panel\": 0",
                     "unload: death hook returned 0, module closed",
                     "persistent data file: written to " + data,
                     "balance: OK"):
            self.assertIn(line + "\n", output)
        self.assertIn("load: EntryPointFunc returned 0, global refcon ", output)
        hooks = [line.split(", refcon")[0] for line in lines_after(output, "hooks registered, in order:")]
        self.assertEqual(hooks, ["  1. command hook (priority 1, every command)", "  2. idle hook", "  3. death hook",
                                 "  4. update-menu hook",
                                 "  5. create-panel hook \"QK Glanceway Main Panel\" (host paints the background)"])
        # The panel got a real window to live in.
        self.assertRegex(output, r"panel \"QK Glanceway Main Panel\" open, title \"Glanceway\", container 0*[1-9a-f]")

        # The second run read what the first stored, and wrote it over the file again.
        self.assertEqual(code2, 0, output2)
        self.assertIn("persistent data: " + data + ": read\n", output2)
        self.assertIn("persistent data file: written to " + data + "\n", output2)
        self.assertEqual(stored.decode("utf-8"),
                         persistent_data_file(settings_document(showInfo="0", startupUpdateCheck="0")))
        self.assertEqual(sorted(os.listdir(folder)), ["preferences.txt"])   # no temporary file left

    @unittest.skipUnless(LINUX_HOST and LINUX_MODULE, NO_LINUX)
    def test_the_settings_file_is_the_linux_hosts_byte_for_byte(self):
        _, _, _, windows = self.settings_runs(run_windows, MODULE, fresh_folder("settings-windows-2"))
        (code, output), _, _, linux = self.settings_runs(run_linux, LINUX_MODULE, fresh_folder("settings-linux"))
        self.assertEqual(code, 0, output)
        self.assertEqual(windows, linux)

    def test_broken_module_files_are_refused_by_stage(self):
        folder = fresh_folder("refused")
        with open(MODULE, "rb") as f:
            module = f.read()
        # The registration resource's entry point property, as the resource stores it.
        entry = b"MIB84668" + struct.pack("<II", 0, 16) + b"EntryPointFunc\0\0"
        self.assertEqual(module.count(entry), 1)

        def copy(name, old, new):
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(module.replace(old, new))
            return path

        text = os.path.join(folder, "notes.aex")
        with open(text, "w") as f:
            f.write("not a module\n")
        cases = [
            (os.path.join(folder, "missing.aex"), "load: FAILED (file unreadable), error 1: cannot read "),
            (text, "load: FAILED (no registration resource), error 1: not a Windows module"),
            # A PE file without the resource: the host program itself.
            (HOST_EXE, "load: FAILED (no registration resource), error 1: resource missing: no resource of type "
                       "\"PIPL\", id 16000, language 1033"),
            (copy("other-entry.aex", entry, entry.replace(b"EntryPointFunc", b"EntryPointFunX")),
             "load: FAILED (entry point missing), error 1: the module exports no \"EntryPointFunX\""),
            (copy("other-kind.aex", b"MIB8dnik" + struct.pack("<II", 0, 4) + b"xgEA",
                  b"MIB8dnik" + struct.pack("<II", 0, 4) + b"xgEB"),
             "load: FAILED (bad registration resource), error 1: kind \"BEgx\" is not a general plug-in (\"AEgx\")"),
        ]
        for path, expected in cases:
            with self.subTest(path=os.path.basename(path)):
                code, output = run_windows(["--module", path, "--fast", "--ticks", "1"])
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)
                self.assertNotIn("hooks registered", output)

    def test_footage_is_read_as_the_linux_host_reads_it(self):
        folder = fresh_folder("footage")
        # Two seconds of a 320x240 test pattern at 25 frames a second with a tone: uncompressed in
        # an AVI and H.264 with AAC in an MP4; the tone alone in a WAV; a PNG still.
        pattern = ["-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2",
                   "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-shortest"]
        for name, codecs in (("clip.avi", ["-c:v", "rawvideo", "-pix_fmt", "bgr24", "-c:a", "pcm_s16le"]),
                             ("clip.mp4", ["-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"])):
            subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y"] + pattern + codecs + [os.path.join(folder, name)],
                           check=True)
        subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                        "-c:a", "pcm_s16le", os.path.join(folder, "tone.wav")], check=True)
        subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc=size=160x90",
                        "-frames:v", "1", os.path.join(folder, "still.png")], check=True)
        with open(os.path.join(folder, "broken.mp4"), "wb") as f:
            f.write(b"\0\0\0\x18ftypmp42" + b"\x17" * 200)
        project = os.path.join(folder, "project.json")
        with open(project, "w") as f:
            f.write("""{ "items": [
  { "type": "movie", "name": "AVI", "file": "clip.avi" },
  { "type": "movie", "name": "MP4", "file": "clip.mp4" },
  { "type": "sound", "name": "WAV", "file": "tone.wav" },
  { "type": "still", "name": "PNG", "file": "still.png" },
  { "type": "movie", "name": "Broken", "file": "broken.mp4" },
  { "type": "movie", "name": "Told", "file": "clip.avi", "width": 64, "height": 48, "fps": 12, "duration": 1, "audio": false } ] }
""")
        expected = ["  #1 footage    AVI: movie 320x240, 25 fps, 2.00 s, with sound",
                    "  #2 footage    MP4: movie 320x240, 25 fps, 2.00 s, with sound",
                    "  #3 footage    WAV: sound, 2.00 s",
                    "  #4 footage    PNG: still 160x90",
                    "  #5 footage    Broken: movie 0x0, 0 fps, 0.00 s",
                    "  #6 footage    Told: movie 64x48, 12 fps, 1.00 s"]
        code, output = run_windows(["--module", MODULE, "--project", project, "--fast", "--ticks", "0"])
        self.assertEqual(code, 0, output)
        listing = lines_after(output, "project: " + project + ", 6 items")
        self.assertEqual(listing, expected)
        if LINUX_HOST and LINUX_MODULE:
            code, linux = run_linux(["--module", LINUX_MODULE, "--project", project, "--fast", "--ticks", "0"])
            self.assertEqual(code, 0, linux)
            self.assertEqual(lines_after(linux, "project: " + project + ", 6 items"), listing)

    def test_a_module_and_project_in_a_folder_outside_the_code_page_load(self):
        # Greek and CJK letters, which no single ANSI code page holds.
        folder = fresh_folder("Ελληνικά 漢字")
        module = os.path.join(folder, "Γλάνσγουεϊ 模块.aex")
        shutil.copyfile(MODULE, module)
        subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc=size=160x90",
                        "-frames:v", "1", os.path.join(folder, "εικόνα 图.png")], check=True)
        project = os.path.join(folder, "έργο 项目.json")
        with open(project, "w", encoding="utf-8") as f:
            f.write('{ "items": [ { "type": "still", "name": "Εικόνα 图", "file": "εικόνα 图.png" } ] }\n')
        # Wine turns the arguments into the program's wide command line from the locale's UTF-8.
        env = dict(WINE_ENV, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        code, output = run([WINE_RUN, HOST_EXE, "--module", module, "--project", project, "--fast", "--ticks", "3",
                            "--open-panels", "--select", "Εικόνα 图"], env)
        self.assertEqual(code, 0, output)
        self.assertEqual(lines_after(output, "project: " + project + ", 1 items"), ["  #1 footage    Εικόνα 图: still 160x90"])
        self.assertIn("module: Z:" + module.replace("/", "\\") + "\n", output)   # made absolute, on drive Z:
        self.assertIn("load: EntryPointFunc returned 0, global refcon ", output)
        # The still was selected and rendered for the panel.
        self.assertIn("tick 0: selected \"Εικόνα 图\"\n", output)
        self.assertIn("frames: 1 checked out, 1 checked in\n", output)
        self.assertIn("balance: OK\n", output)

    def test_the_fault_options_work_as_in_the_linux_host(self):
        folder = fresh_folder("faults")
        data = os.path.join(folder, "preferences.txt")
        options = ["--fast", "--ticks", "12", "--open-panels", "--fail", "AEGP_IsShown 7 from 5",
                   "--fail", "AEGP_GetItemFlags 1 on 1", "--missing-suite", "AEGP Render Suite 2", "--data", data]

        def faults_of(run_host, module):
            with open(data, "w", newline="") as f:
                f.write(persistent_data_file(settings_document(startupUpdateCheck="0")))
            code, output = run_host(["--module", module] + options)
            return code, output, lines_after(output, "faults:")

        windows_code, output, faults = faults_of(run_windows, MODULE)
        self.assertEqual(windows_code, 0, output)
        for line in ("fault: fail AEGP_IsShown 7 from 5", "fault: fail AEGP_GetItemFlags 1 on 1",
                     "fault: missing suite AEGP Render Suite 2"):
            self.assertIn(line + "\n", output)
        # The update-menu hook asks once (the Window menu is listed), the idle hook once a tick: 13
        # calls in 12 ticks, the 5th and later fail.
        self.assertIn("  AEGP_IsShown: error 7 from its 5th call: 13 calls, 9 failed", faults)
        self.assertIn("  suite \"AEGP Render Suite\" 2: missing", faults)

        # A suite the module cannot start without ends the load with the module's error.
        code, missing = run_windows(["--module", MODULE, "--fast", "--missing-suite", "AEGP Workspace Panel Suite 1"])
        self.assertEqual(code, 1, missing)
        self.assertIn("load: FAILED (entry point failed), error 13: the entry point returned 13", missing)

        if LINUX_HOST and LINUX_MODULE:
            linux_code, linux_output, linux_faults = faults_of(run_linux, LINUX_MODULE)
            self.assertEqual(linux_code, windows_code, linux_output)
            self.assertEqual(faults, linux_faults)


#==================================================================================================
LOOPBACK_SERVERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "loopback_servers.py")
INTERNET_CONNECTIONS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections"


def proxy_record(proxy):
    """The user's connection record (DefaultConnectionSettings) naming one manual proxy: version,
    change counter, flags (direct and manual proxy), the proxy, the bypass list and the script's
    address, each as a length and its characters, then reserved space."""
    def text(value):
        return struct.pack("<I", len(value)) + value.encode("ascii")
    return struct.pack("<III", 0x46, 1, 1 | 2) + text(proxy) + text("") + text("") + bytes(32)


def run_timed(command, env, timeout_s):
    """Runs a command, each line of its output with the wall time it came at; the exit code."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    lines = []

    def read():
        for raw in process.stdout:
            lines.append((time.time(), raw.decode("utf-8", "replace").rstrip("\n")))

    reader = threading.Thread(target=read)
    reader.start()
    try:
        code = process.wait(timeout=timeout_s)
    except subprocess.TimeoutExpired:
        process.kill()
        code = process.wait()
    reader.join()
    return code, lines, time.time()


class UnloadBehindAHostileProxy(unittest.TestCase):
    """The module's unload while its start-up update check is held by the user's proxy, which
    takes the request and never answers, or answers with interim heads without end: the death hook
    returns within 2 s, the host exits normally, and nothing crashes afterwards, while WinHTTP may
    still be busy with the request the module left behind (its worker keeps the module loaded)."""

    def test_the_unload_returns_within_two_seconds(self):
        folder = fresh_folder("unload-behind-proxy")
        env = dict(os.environ, GLANCEWAY_WINE_PREFIX=os.path.join(folder, "wine-prefix"))
        data = os.path.join(folder, "preferences.txt")

        def unload_time(lines):
            at = lambda prefix: next((t for t, text in lines if text.startswith(prefix)), None)
            return at("ran 150 idle ticks"), at("unload: death hook returned 0")

        # The same run with no check and no proxy: what the unload takes without any transfer (Wine's
        # display driver waits for the panel's window to be withdrawn, up to 2 s with no window
        # manager on the display).
        with open(data, "w", newline="") as f:
            f.write(persistent_data_file(settings_document(startupUpdateCheck="0")))
        code, lines, _ = run_timed(["env", "-u", "DISPLAY", "bash", WITH_DISPLAY, WINE_RUN, HOST_EXE, "--module", MODULE,
                                    "--open-panels", "--ticks", "150", "--data", data], env, 120)
        start, end = unload_time(lines)
        self.assertEqual(code, 0)
        self.assertTrue(start and end)
        baseline = end - start
        print(f"[no check, no proxy] unload took {1000 * baseline:.0f} ms")

        for mode in ("silent", "continue"):
            with self.subTest(mode=mode):
                with socket.socket() as probe:
                    probe.bind(("127.0.0.1", 0))
                    port = probe.getsockname()[1]
                log_path = os.path.join(folder, mode + ".log")
                server = subprocess.Popen(["python3", "-W", "ignore", LOOPBACK_SERVERS, "hostile", str(port), log_path, mode])
                try:
                    deadline = time.time() + 10
                    while not os.path.exists(log_path) and time.time() < deadline:
                        time.sleep(0.05)
                    code, _ = run([WINE_RUN, "reg", "add", INTERNET_CONNECTIONS, "/v",
                                   "DefaultConnectionSettings", "/t", "REG_BINARY", "/d",
                                   proxy_record(f"127.0.0.1:{port}").hex(), "/f"], env)
                    self.assertEqual(code, 0, _)
                    with open(data, "w", newline="") as f:
                        f.write(persistent_data_file(settings_document(startupUpdateCheck="1")))

                    # Five seconds of idle ticks with the panel open, whose first panel starts the
                    # check; then the host unloads the module.
                    code, lines, ended = run_timed(
                        ["env", "-u", "DISPLAY", "bash", WITH_DISPLAY, WINE_RUN, HOST_EXE, "--module", MODULE,
                         "--open-panels", "--ticks", "150", "--data", data], env, 120)
                finally:
                    open(log_path + ".stop", "w").close()
                    server.wait(timeout=30)
                    run([WINE_RUN, "reg", "delete", INTERNET_CONNECTIONS, "/v",
                         "DefaultConnectionSettings", "/f"], env)

                output = "\n".join(f"{at - lines[0][0]:7.3f} s: {text}" for at, text in lines) if lines else ""
                with open(log_path) as f:
                    events = [json.loads(line) for line in f if line.strip()]
                unload_start, unload_end = unload_time(lines)
                connections = [e for e in events if e["event"] == "connected"]
                requests = [e for e in events if e["event"] == "request"]

                self.assertEqual(code, 0, output)
                self.assertIsNotNone(unload_start, output)
                self.assertIsNotNone(unload_end, output)
                # The check was held by the proxy when the unload began.
                self.assertTrue(connections and requests, f"{events}\n{output}")
                self.assertLess(requests[0]["t"], unload_start, f"{events}\n{output}")
                # Within its 2 s, and the transfer adds no more than a second to what the unload
                # takes without one.
                self.assertLess(unload_end - unload_start, max(2.0, baseline + 0.1), output)
                self.assertLess(unload_end - unload_start - baseline, 1.0, output)
                self.assertNotIn("killing thread by force", output)
                for crash in ("Unhandled exception", "unhandled exception", "page fault", "Backtrace"):
                    self.assertNotIn(crash, output)
                ended_events = [e for e in events if e["event"] == "ended"]
                # A proxy that never answers still holds the check when the unload begins. Wine's
                # WinHTTP gives the tunnel up itself after interim heads, so the check may have
                # ended (after its retries) before the unload; what it did is printed.
                if mode == "silent":
                    self.assertTrue(not ended_events or ended_events[0]["t"] > unload_start, events)
                print(f"[{mode}] proxy saw: {requests[0]['request']}; unload took {1000 * (unload_end - unload_start):.0f} ms "
                      f"({1000 * baseline:.0f} ms without a check), "
                      f"the host exited {1000 * (ended - unload_end):.0f} ms after it; the proxy "
                      + (f"sent {ended_events[0]['sent']} bytes, client hung up: {ended_events[0]['hung_up']}, "
                         f"at {ended_events[0]['t'] - unload_start:+.1f} s from the unload's start" if ended_events
                         else "saw no end of the connection"))


#==================================================================================================
# The demo, run by both hosts on the same project files and script. Both start with the start-up
# update check off, so that nothing asks the network.
DEMO = os.path.join(WORK, "demo")
SNAPSHOTS = {"linux": os.path.join(WORK, "demo-snapshots-linux"), "windows": os.path.join(WORK, "demo-snapshots-windows")}
DEMO_STAMP = os.path.join(WORK, "demo-snapshots.stamp")


def demo_signature():
    parts = []
    for path in (HOST_EXE, MODULE, LINUX_HOST, LINUX_MODULE, os.path.abspath(__file__)):
        s = os.stat(path)
        parts.append(f"{path} {s.st_size} {s.st_mtime_ns}")
    return "\n".join(parts) + "\n"


def make_demo():
    os.makedirs(WORK, exist_ok=True)
    shutil.rmtree(DEMO, ignore_errors=True)
    for folder in SNAPSHOTS.values():
        shutil.rmtree(folder, ignore_errors=True)
    if os.path.exists(DEMO_STAMP):
        os.remove(DEMO_STAMP)
    code, output = run_linux(["--module", LINUX_MODULE, "--write-demo", DEMO, "--fast", "--ticks", "0"])
    if code != 0 or not os.path.exists(os.path.join(DEMO, "clip.mp4")):
        raise RuntimeError("the demo project could not be written:\n" + output)
    def run_demo(platform, run_host, module):
        data = os.path.join(WORK, f"demo-preferences-{platform}.txt")
        with open(data, "w", newline="") as f:
            f.write(persistent_data_file(settings_document(startupUpdateCheck="0")))
        return run_host(["--module", module, "--project", os.path.join(DEMO, "project.json"), "--data", data,
                         "--script", os.path.join(DEMO, "demo-script.txt"), "--out", SNAPSHOTS[platform]])

    # The two hosts at once, each on its own display; the Windows one plays its sound through Wine's
    # output device, as the Linux one does through the virtual device.
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        runs = {"linux": pool.submit(run_demo, "linux", run_linux, LINUX_MODULE),
                "windows": pool.submit(run_demo, "windows", lambda a: run_windows(a, with_sound=True), MODULE)}
        outputs = {}
        for platform, future in runs.items():
            code, output = future.result()
            if code != 0:
                raise RuntimeError(f"the {platform} host's demo failed ({code}):\n" + output)
            outputs[platform] = output
    with open(DEMO_STAMP, "w") as f:
        f.write(demo_signature())
    return outputs


def read_png(path):
    """An 8-bit RGB or RGBA PNG (what the hosts write) as (width, height, RGB bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG file")
    pos, compressed = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                raise ValueError(path + ": not an 8-bit RGB(A) image")
        elif kind == b"IDAT":
            compressed += body
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(compressed)
    stride = width * bpp
    previous = bytearray(stride)
    rgb = bytearray()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                line[i] = (line[i] + ((line[i - bpp] if i >= bpp else 0) + previous[i]) // 2) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = previous[i]
                c = previous[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        previous = line
        if bpp == 4:
            line = bytearray(line)
            del line[3::4]
        rgb += line
    return width, height, rgb


# Where the panel (800x500, as the demo script sizes it) draws what the steps compare, from the
# panel's layout: the item's name and size at (8, 8) with its shadow one pixel lower right; the
# players' bars at the bottom, each with the playing position's timecode above the duration's at
# the right; the waveform above the sound player's bar.
INFO_TEXT = (8, 8, 510, 50)
POSITION_TIMECODE = (723, 472, 795, 487)
DURATION_TIMECODE = (723, 485, 795, 500)
VIDEO_BAR = (0, 450, 800, 500)
WAVEFORM = (0, 0, 800, 471)
# The movie's picture area (everything above the video bar) but the info text over it.
VIDEO_AREA_BUT_INFO = [(0, 0, 800, 8), (0, 50, 800, 450), (0, 8, 8, 50), (510, 8, 800, 50)]

PIXEL_TOLERANCE = 4          # per channel, outside text
TEXT_BLUR_RADIUS = 2         # text is compared as 5x5 box averages ...
TEXT_TOLERANCE = 24          # ... per channel: glyph edges rasterised a fraction of a pixel apart

# Per step: the text regions, the regions left out, and why.
STEPS = {
    "01-composition": {},
    "02-composition-fit": {},
    "03-composition-info-off": {},
    "04-still-grid": {},
    "05-still-custom-colour": {},
    "06-still-composition-background": {},
    "07-sequence": {},
    # Under Wine 8 here the movie does not load: the Enhanced Video Renderer's presenter gets no
    # Direct3D 9 device from Wine's GDI back-end (the one the prefix gives programs, since with
    # the others Wine's EVR ends the process on the bottom-up pictures Wine's decoders make), so
    # the graph is not built, the panel shows "Unsupported format" and draws its whole bar
    # disabled. Only the info text is compared; the picture area
    # and the bar (buttons, time slider, timecodes, mute and volume) are left out.
    "08-movie": {"masks": VIDEO_AREA_BUT_INFO + [VIDEO_BAR]},
    # The playhead and the position's timecode move with the time the sound has played: both are
    # left out (the playhead's columns, found where the two differ all down the empty band above
    # the waveform).
    "09-sound": {"text": [DURATION_TIMECODE], "masks": [POSITION_TIMECODE], "playhead": True},
    "10-light-scheme": {},
}


def inside(rects, x, y):
    return any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in rects)


PLAYHEAD_BAND = (60, 130)    # rows between the info text and the waveform's shape: only the playhead
SOUND_SECONDS = 2.0          # the demo's tone, shown whole across the waveform's width


def playhead(path):
    """A sound snapshot's playhead: the columns that differ from the band's background on every
    row of the band, and the sound position in seconds at their centre (the playhead is 1.5 pixels
    wide, centred on the position; None without columns)."""
    width, _, rgb = read_png(path)
    top, bottom = PLAYHEAD_BAND
    pixel = lambda x, y: bytes(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3])
    background = collections.Counter(pixel(x, top) for x in range(width)).most_common(1)[0][0]
    columns = [x for x in range(width) if all(pixel(x, y) != background for y in range(top, bottom))]
    if not columns:
        return columns, None
    centre = (min(columns) + max(columns) + 1) / 2
    return columns, centre / (WAVEFORM[2] - WAVEFORM[0]) * SOUND_SECONDS


def playhead_columns(a, b, width):
    """Columns in which the two pictures differ on every row of the band between the info text
    and the waveform's shape (rows 60 to 129): there is nothing but the playhead in that band."""
    columns = []
    for x in range(width):
        if all(a[(y * width + x) * 3:(y * width + x) * 3 + 3] != b[(y * width + x) * 3:(y * width + x) * 3 + 3]
               for y in range(*PLAYHEAD_BAND)):
            columns.append(x)
    return columns


def box_average(rgb, width, height, rect, radius):
    """Per channel averages over the (2 radius + 1)^2 square round each pixel of rect (cut at the
    picture's edges), from a summed-area table."""
    x0, y0, x1, y1 = rect
    ax0, ay0, ax1, ay1 = max(0, x0 - radius), max(0, y0 - radius), min(width, x1 + radius), min(height, y1 + radius)
    w = ax1 - ax0
    tables = []
    for c in range(3):
        table = [[0] * (w + 1) for _ in range(ay1 - ay0 + 1)]
        for y in range(ay0, ay1):
            running, above, here = 0, table[y - ay0], table[y - ay0 + 1]
            base = y * width
            for x in range(ax0, ax1):
                running += rgb[(base + x) * 3 + c]
                here[x - ax0 + 1] = above[x - ax0 + 1] + running
        tables.append(table)
    out = {}
    for y in range(y0, y1):
        top, bottom = max(ay0, y - radius) - ay0, min(ay1, y + radius + 1) - ay0
        for x in range(x0, x1):
            left, right = max(ax0, x - radius) - ax0, min(ax1, x + radius + 1) - ax0
            area = (bottom - top) * (right - left)
            out[(x, y)] = [(t[bottom][right] - t[top][right] - t[bottom][left] + t[top][left]) / area for t in tables]
    return out


def compare(reference_path, candidate_path, text=(), masks=(), playhead=False):
    """How far the candidate picture is from the reference: outside the text regions pixel by
    pixel, inside them (the info text always among them) as box averages; masked pixels count as
    equal. A dictionary of figures; `ok` when everything is within tolerance."""
    w1, h1, a = read_png(reference_path)
    w2, h2, b = read_png(candidate_path)
    if (w1, h1) != (w2, h2):
        return {"ok": False, "why": f"sizes differ: {w1}x{h1} and {w2}x{h2}"}
    width, height = w1, h1
    b = bytearray(b)
    masks = list(masks)
    columns = playhead_columns(a, b, width) if playhead else []
    masks += [(x, WAVEFORM[1], x + 1, WAVEFORM[3]) for x in columns]
    masked = 0
    for x0, y0, x1, y1 in masks:
        for y in range(y0, y1):
            i, j = (y * width + x0) * 3, (y * width + x1) * 3
            masked += sum(1 for k in range(i, j, 3) if a[k:k + 3] != b[k:k + 3])
            b[i:j] = a[i:j]
    text = [INFO_TEXT] + list(text)

    figures = {"masked pixels that differed": masked, "playhead columns": columns}
    differing, outside, worst = 0, 0, 0
    for y in range(height):
        row = slice(y * width * 3, (y + 1) * width * 3)
        if a[row] == b[row]:
            continue
        for x in range(width):
            i = (y * width + x) * 3
            d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
            if d == 0:
                continue
            differing += 1
            if not inside(text, x, y):
                worst = max(worst, d)
                if d > PIXEL_TOLERANCE:
                    outside += 1
    text_worst, text_over = 0.0, 0
    for rect in text:
        ra = box_average(a, width, height, rect, TEXT_BLUR_RADIUS)
        rb = box_average(b, width, height, rect, TEXT_BLUR_RADIUS)
        for key, va in ra.items():
            d = max(abs(p - q) for p, q in zip(va, rb[key]))
            text_worst = max(text_worst, d)
            if d > TEXT_TOLERANCE:
                text_over += 1
    figures.update({"differing pixels": differing, "pixels over tolerance outside text": outside,
                    "largest difference outside text": worst, "text pixels over tolerance": text_over,
                    "largest text difference": round(text_worst, 1)})
    figures["ok"] = outside == 0 and text_over == 0
    return figures


def made_afresh_when_stale(stamp_path, make):
    """Runs a demo again unless its stamp says it was made by this very build and script."""
    stamp = open(stamp_path).read() if os.path.exists(stamp_path) else ""
    if stamp != demo_signature():
        make()


class DemoSnapshots(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not (LINUX_HOST and LINUX_MODULE):
            raise unittest.SkipTest(NO_LINUX)
        made_afresh_when_stale(DEMO_STAMP, make_demo)

    def check_step(self, step):
        names = {p: os.path.join(SNAPSHOTS[p], step + ".png") for p in SNAPSHOTS}
        for path in names.values():
            self.assertTrue(os.path.exists(path), path + " was not written")
        how = STEPS[step]
        figures = compare(names["linux"], names["windows"], how.get("text", []), how.get("masks", []),
                          how.get("playhead", False))
        print(f"\n{step}: {figures}", flush=True)
        self.assertTrue(figures["ok"], f"{step}: the Windows snapshot differs from the Linux one: {figures}")
        if how.get("playhead"):
            # One playhead in each picture, one to three columns side by side, and nothing else
            # found; where the two differ, nothing but those columns.
            found = {p: playhead(names[p]) for p in names}
            positions = {p: position for p, (_, position) in found.items()}
            print(f"{step}: playhead columns { {p: c for p, (c, _) in found.items()} }, positions {positions}", flush=True)
            for platform, (columns, _) in found.items():
                self.assertTrue(1 <= len(columns) <= 3 and columns[-1] - columns[0] == len(columns) - 1,
                                f"{platform}: {found}")
            self.assertLessEqual(set(figures["playhead columns"]), set(found["linux"][0]) | set(found["windows"][0]),
                                 (figures, found))
            # Both hosts played the sound for the second the script waits: their playheads have
            # moved from the start (the position 0 would put one across the first two columns),
            # and about as far.
            for platform, position in positions.items():
                self.assertGreater(position, 0.2, f"{platform}: the sound did not play ({positions})")
            self.assertLess(abs(positions["windows"] - positions["linux"]), 0.6, positions)

    def test_the_comparison_tells_different_pictures_apart(self):
        linux = SNAPSHOTS["linux"]
        # "Show Info" off: the same picture, no info text.
        info = compare(os.path.join(linux, "01-composition.png"), os.path.join(linux, "03-composition-info-off.png"))
        self.assertEqual(info["pixels over tolerance outside text"], 0, info)
        self.assertGreater(info["text pixels over tolerance"], 0, info)
        # "Fit" enlarges the picture: the same text, another scaling.
        fit = compare(os.path.join(linux, "01-composition.png"), os.path.join(linux, "02-composition-fit.png"))
        self.assertGreater(fit["pixels over tolerance outside text"], 1000, fit)
        # Another item's name and size.
        name = compare(os.path.join(linux, "05-still-custom-colour.png"), os.path.join(linux, "07-sequence.png"),
                       masks=[(0, 50, 800, 500)])
        self.assertGreater(name["text pixels over tolerance"], 0, name)
        print(f"\ninfo text off: {info}\nfit: {fit}\nanother name: {name}", flush=True)


for _step in STEPS:
    setattr(DemoSnapshots, "test_" + _step.replace("-", "_"), lambda self, step=_step: self.check_step(step))


#==================================================================================================
# The demo once more in the Windows host at 150% display scaling: a Wine prefix of its own whose
# display is 144 DPI (HKCU\Control Panel\Desktop, LogPixels). The host lays out its panel at the
# display's scale (800x500 becomes 1200x750 pixels) and the module draws its content at 1.5 times
# its size, so each snapshot is the Linux host's (at 96 DPI) enlarged by 1.5. Compared: the size;
# the whole picture, brought back to 800x500 by area averaging, against the Linux one as box
# averages (the content lies where it lies at 100%, text and icons at 1.5 times their size); and
# each pixel on the container's four edges against the Linux picture there (the content reaches
# the container's edges, with no gap and nothing cut off).
SCALED_DPI = 144
SCALED_SNAPSHOTS = os.path.join(WORK, "demo-snapshots-windows-150")
SCALED_STAMP = os.path.join(WORK, "demo-snapshots-150.stamp")
SCALED_WINE_ENV = dict(os.environ, GLANCEWAY_WINE_PREFIX=os.path.join(WORK, f"wine-prefix-{SCALED_DPI}dpi"),
                       GLANCEWAY_WINE_DPI=str(SCALED_DPI))
SCALED_SIZE = (1200, 750)
SCALED_TOLERANCE = 16        # per channel, box averages outside text: edges resampled twice
SCALED_TEXT_TOLERANCE = 36   # ... inside text: glyphs hinted at another size
EDGE_TOLERANCE = 8           # per channel, an edge pixel against the Linux picture's pixels round it


def make_scaled_demo():
    shutil.rmtree(SCALED_SNAPSHOTS, ignore_errors=True)
    if os.path.exists(SCALED_STAMP):
        os.remove(SCALED_STAMP)
    data = os.path.join(WORK, "demo-preferences-windows-150.txt")
    with open(data, "w", newline="") as f:
        f.write(persistent_data_file(settings_document(startupUpdateCheck="0")))
    # Its sound plays through Wine's output device, as in the demo at 100%.
    code, output = run(["bash", WITH_SOUND_SERVER, WINE_RUN, HOST_EXE, "--module", MODULE, "--project", os.path.join(DEMO, "project.json"),
                        "--data", data, "--script", os.path.join(DEMO, "demo-script.txt"), "--out", SCALED_SNAPSHOTS],
                       SCALED_WINE_ENV)
    if code != 0:
        raise RuntimeError(f"the Windows host's demo at {SCALED_DPI} dpi failed ({code}):\n" + output)
    with open(SCALED_STAMP, "w") as f:
        f.write(demo_signature())
    return output


def shrink_by_two_thirds(image):
    """A picture brought to two thirds of its size by area averaging: each output pixel is the
    mean of the 1.5 x 1.5 input pixels it covers (weights 1 and 1/2 along each axis)."""
    width, height, rgb = image
    def taps(n):
        return [((3 * (i // 2), 1.0), (3 * (i // 2) + 1, 0.5)) if i % 2 == 0 else
                ((3 * (i // 2) + 1, 0.5), (3 * (i // 2) + 2, 1.0)) for i in range(n)]
    out_w, out_h = width * 2 // 3, height * 2 // 3
    columns = taps(out_w)
    rows = []
    for y in range(height):
        base = y * width * 3
        line = [0.0] * (out_w * 3)
        for x, ((x0, w0), (x1, w1)) in enumerate(columns):
            for c in range(3):
                line[x * 3 + c] = rgb[base + x0 * 3 + c] * w0 + rgb[base + x1 * 3 + c] * w1
        rows.append(line)
    out = bytearray(out_w * out_h * 3)
    for y, ((y0, w0), (y1, w1)) in enumerate(taps(out_h)):
        r0, r1, o = rows[y0], rows[y1], y * out_w * 3
        for i in range(out_w * 3):
            out[o + i] = min(255, int(round((r0[i] * w0 + r1[i] * w1) / 2.25)))
    return out_w, out_h, out


def compare_scaled(reference_path, scaled_path, text=(), masks=(), playhead=False):
    """How far a snapshot at 150% is from the reference at 100% (module docstring above the
    constants); a dictionary of figures, `ok` when everything is within tolerance."""
    reference = read_png(reference_path)
    scaled = read_png(scaled_path)
    if scaled[:2] != SCALED_SIZE:
        return {"ok": False, "why": f"the snapshot is {scaled[0]}x{scaled[1]}, not {SCALED_SIZE[0]}x{SCALED_SIZE[1]}"}
    width, height, a = reference
    _, _, b = shrink_by_two_thirds(scaled)
    b = bytearray(b)
    masks = list(masks)
    columns = playhead_columns(a, b, width) if playhead else []
    masks += [(x, WAVEFORM[1], x + 1, WAVEFORM[3]) for x in columns]
    for x0, y0, x1, y1 in masks:
        for y in range(y0, y1):
            i, j = (y * width + x0) * 3, (y * width + x1) * 3
            b[i:j] = a[i:j]
    text = [INFO_TEXT] + list(text)
    ra = box_average(a, width, height, (0, 0, width, height), TEXT_BLUR_RADIUS)
    rb = box_average(b, width, height, (0, 0, width, height), TEXT_BLUR_RADIUS)
    over, text_over, worst, text_worst = 0, 0, 0.0, 0.0
    for (x, y), va in ra.items():
        d = max(abs(p - q) for p, q in zip(va, rb[(x, y)]))
        if inside(text, x, y):
            text_worst = max(text_worst, d)
            text_over += d > SCALED_TEXT_TOLERANCE
        else:
            worst = max(worst, d)
            over += d > SCALED_TOLERANCE

    # The container's edges, pixel by pixel, each against the reference's pixels within one pixel
    # of where it maps to, where those are all alike. Where they are not, the pixel lies on a
    # boundary of the content, which may fall a pixel either way and whose resampled pixels mix
    # the sides (the scaled image's corners come out lighter than either side): those are counted
    # and left out, and must be few.
    big_w, big_h, big = scaled
    edge = [(x, 0) for x in range(big_w)] + [(x, big_h - 1) for x in range(big_w)] + \
           [(0, y) for y in range(1, big_h - 1)] + [(big_w - 1, y) for y in range(1, big_h - 1)]
    edge_over, edge_worst, edge_boundaries = 0, 0, 0
    for x, y in edge:
        rx, ry = x * 2 // 3, y * 2 // 3
        if inside(masks + text, rx, ry):
            continue
        j = (y * big_w + x) * 3
        around = [(yy * width + xx) * 3 for xx in range(max(0, rx - 1), min(width, rx + 2))
                  for yy in range(max(0, ry - 1), min(height, ry + 2))]
        d, spread = 0, 0
        for c in range(3):
            values = [a[i + c] for i in around]
            spread = max(spread, max(values) - min(values))
            d = max(d, min(values) - big[j + c], big[j + c] - max(values))
        if spread > EDGE_TOLERANCE:
            edge_boundaries += 1
            continue
        edge_worst = max(edge_worst, d)
        edge_over += d > EDGE_TOLERANCE
    figures = {"playhead columns": columns, "box averages over tolerance outside text": over,
               "largest difference outside text": round(worst, 1), "text pixels over tolerance": text_over,
               "largest text difference": round(text_worst, 1), "edge pixels over tolerance": edge_over,
               "largest edge difference": edge_worst, "edge pixels on boundaries": edge_boundaries}
    figures["ok"] = over == 0 and text_over == 0 and edge_over == 0 and edge_boundaries <= len(edge) // 50
    return figures


class ScaledDemoSnapshots(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not (LINUX_HOST and LINUX_MODULE):
            raise unittest.SkipTest(NO_LINUX)
        made_afresh_when_stale(DEMO_STAMP, make_demo)
        made_afresh_when_stale(SCALED_STAMP, make_scaled_demo)

    def check_step(self, step):
        reference = os.path.join(SNAPSHOTS["linux"], step + ".png")
        scaled = os.path.join(SCALED_SNAPSHOTS, step + ".png")
        self.assertTrue(os.path.exists(scaled), scaled + " was not written")
        how = STEPS[step]
        figures = compare_scaled(reference, scaled, how.get("text", []), how.get("masks", []), how.get("playhead", False))
        print(f"\n{step} at 150%: {figures}", flush=True)
        self.assertTrue(figures["ok"], f"{step}: the snapshot at 150% is not the Linux one enlarged: {figures}")

    def test_the_comparison_tells_different_pictures_apart(self):
        linux, scaled = SNAPSHOTS["linux"], SCALED_SNAPSHOTS
        # The composition at 150% against another scaling of it, and against the picture without
        # the info text.
        fit = compare_scaled(os.path.join(linux, "02-composition-fit.png"), os.path.join(scaled, "01-composition.png"))
        self.assertGreater(fit["box averages over tolerance outside text"], 1000, fit)
        info = compare_scaled(os.path.join(linux, "03-composition-info-off.png"), os.path.join(scaled, "01-composition.png"))
        self.assertEqual(info["box averages over tolerance outside text"], 0, info)
        self.assertGreater(info["text pixels over tolerance"], 0, info)
        # What a module that ignores the scale would show: its content at 100% in the corner of
        # the larger container (here the Linux picture in the top left of a 1200x750 one whose
        # rest is the container's own black).
        width, height, rgb = read_png(os.path.join(linux, "04-still-grid.png"))
        big = bytearray(SCALED_SIZE[0] * SCALED_SIZE[1] * 3)
        for y in range(height):
            big[y * SCALED_SIZE[0] * 3:(y * SCALED_SIZE[0] + width) * 3] = rgb[y * width * 3:(y + 1) * width * 3]
        unscaled = os.path.join(WORK, "unscaled-04-still-grid.png")
        write_png(unscaled, SCALED_SIZE[0], SCALED_SIZE[1], big)
        corner = compare_scaled(os.path.join(linux, "04-still-grid.png"), unscaled)
        self.assertGreater(corner["box averages over tolerance outside text"], 1000, corner)
        self.assertGreater(corner["edge pixels over tolerance"], 1000, corner)
        print(f"\nfit: {fit}\ninfo text off: {info}\nunscaled: {corner}", flush=True)


def write_png(path, width, height, rgb):
    """An 8-bit RGB PNG of the given pixels."""
    raw = b"".join(b"\0" + bytes(rgb[y * width * 3:(y + 1) * width * 3]) for y in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


for _step in STEPS:
    setattr(ScaledDemoSnapshots, "test_" + _step.replace("-", "_"), lambda self, step=_step: self.check_step(step))


if __name__ == "__main__":
    if UNITTEST_ARGS == ["make-demo"]:
        if not (LINUX_HOST and LINUX_MODULE):
            print("skipped '" + NO_LINUX + "'")
            sys.exit(0)
        for platform, output in make_demo().items():
            print(f"{platform} host:\n{output}")
        sys.exit(0)
    if UNITTEST_ARGS == ["make-scaled-demo"]:
        if not (LINUX_HOST and LINUX_MODULE):
            print("skipped '" + NO_LINUX + "'")
            sys.exit(0)
        print(f"windows host at {SCALED_DPI} dpi:\n" + make_scaled_demo())
        sys.exit(0)
    unittest.main(argv=[sys.argv[0]] + UNITTEST_ARGS, verbosity=2)
