"""Runs the example `exchange` end to end: exchange_test.py PROGRAM [unittest arguments]"""

import fcntl
import hashlib
import json
import os
import pty
import resource
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = os.path.abspath(sys.argv.pop(1))
SECRET = "hush-hush"
SETTINGS = {
    "server": {"address": "vyn.example.net:13000", "identifier": 4711},
    "credentials": {"userName": "device", "password": SECRET},
    "tls": {
        "minimumVersion": 771,
        "trustedCertificates": "trusted.pem",
        "certificate": "own.pem",
        "privateKey": "own.key",
        "ciphers": "HIGH",
    },
    "timeouts": {"connectMilliseconds": 10000, "requestMilliseconds": 60000},
    "connector": {
        "heartbeatSeconds": 1, "reconnectSeconds": 2, "maxReconnectSeconds": 3, "maxQueuedEvents": 4,
        "maxQueuedBytes": 5, "logLevel": 6,
    },
    "parameters": {"site": "Field station", "tags": ["edge"]},
    "product": {"package": "editor"},
    "subscriptions": {"1": ["Updated"], "3": ["Threat", "Alarm"]},
}
MACHINE = {
    "etc/os-release": 'PRETTY_NAME="Test OS 1"\nID=test\nVERSION_ID="1"\n# a comment\n',
    "etc/machine-id": "000102030405060708090a0b0c0d0eff\n",
    "proc/meminfo": "MemTotal:       2048 kB\nMemAvailable:   1024 kB\n",
    "proc/cpuinfo": "processor : 0\nmodel name\t: Test CPU\n",
    "var/lib/dpkg/status": "Package: other\nStatus: install ok installed\nVersion: 9\n\n"
                           "Package: editor\nStatus: install ok installed\nVersion: 1.2-3\nInstalled-Size: 7\n"
                           "Description: edits\nMaintainer: nobody\n",
    "var/log/syslog": "".join(f"Nov 21 line {i} of the log\n" for i in range(12)),
}
EVERY_RECORD = [
    "VynConnectionParameters", "VynConnectorSettings", "VynServerData", "VynParams", "AppInfo", "DynamicAppInfo",
    "VynSubscriptionsWithHash", "VynUpdateIdentifierContainer", "VynEvent", "ClientCertsInfo", "ClientCertParams",
    "FileInfoParams", "FileInfo", "FileChunkParams", "FileChunk", "VynConnectorState",
]
MIB = 1 << 20
END = b"VYN1" + bytes(12)


def frame(name, wire, arena=b""):
    name = name.encode()
    return b"VYN1" + struct.pack("=III", len(name), len(wire), len(arena)) + name + wire + arena


def state(code):
    return frame("VynConnectorState", struct.pack("=i", code))


def file_info(name, size):
    return frame("FileInfo", struct.pack("=IIBB6xqQ", 0, len(name), 0, 0, 0, size), name.encode())


def file_chunk(name, offset, size, data):
    wire = struct.pack("=IIQQII", 0, len(name), offset, size, len(name), len(data))
    return frame("FileChunk", wire, name.encode() + data)


def file_chunk_params(name, offset, size):
    return frame("FileChunkParams", struct.pack("=IIQQ", 0, len(name), offset, size), name.encode())


class Case(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        self.directory = directory.name
        self.environment = {k: v for k, v in os.environ.items() if k.lower() != "https_proxy"}
        for name, content in MACHINE.items():
            self.write("root/" + name, content)
        os.makedirs(self.path("root/etc/ssl/certs"))

    def path(self, name):
        return os.path.join(self.directory, name)

    def write(self, name, content):
        os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
        with open(self.path(name), "wb") as file:
            file.write(content if isinstance(content, bytes) else content.encode())
        return self.path(name)

    def large_file(self):
        """So large that a transfer is not over before it is interrupted. It has a size and takes no room."""
        path = self.write("large", b"")
        os.truncate(path, 4096 * MIB)
        return path

    def settings(self, change=lambda settings: None):
        settings = json.loads(json.dumps(SETTINGS))
        change(settings)
        return self.write("settings.json", json.dumps(settings))

    def received(self, name):
        return self.path(os.path.join("received", name))

    def left_over(self):
        return sorted(os.listdir(self.path("received"))) if os.path.exists(self.path("received")) else []

    def defaults(self, arguments):
        """Every run sees the machine of the test and writes into its directory."""
        given = list(arguments)
        for option, value in (("--root", self.path("root")), ("--into", self.path("received"))):
            if option not in given:
                given += [option, value]
        if "--settings" not in given and "serve" not in given:
            given += ["--settings", self.settings()]
        return [PROGRAM, *given]

    def run_exchange(self, *arguments, preexec=None, **environment):
        """Nothing that the sides print may hold the password."""
        result = subprocess.run(self.defaults(arguments), capture_output=True, text=True, errors="replace", timeout=120,
                                preexec_fn=preexec, cwd=self.directory, env={**self.environment, **environment})
        self.assertNotIn(SECRET, result.stdout + result.stderr)
        return result

    def run_well(self, *arguments, **environment):
        result = self.run_exchange(*arguments, **environment)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        return result.stdout

    def lines(self, output, side="server"):
        return [line.split(" |", 1)[1][1:] for line in output.splitlines() if line.startswith(side)]

    def fields(self, output, record):
        """What the server printed below the record's line, as (indentation, name, value)."""
        lines = self.lines(output)
        start = next(i for i, line in enumerate(lines) if line.startswith(record + ":"))
        found = []
        for line in lines[start + 1:]:
            if not line.startswith(" "):
                break
            name, _, value = line.strip().partition(" ")
            found.append((len(line) - len(line.lstrip()), name, value.strip()))
        return found

    def assert_refused(self, result, line, status=1):
        self.assertEqual(result.stderr, line + "\n")
        self.assertEqual(result.returncode, status)

    def start(self, *arguments, preexec=None):
        process = subprocess.Popen(self.defaults(arguments), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   errors="replace", env=self.environment, cwd=self.directory, preexec_fn=preexec)
        self.addCleanup(process.communicate)
        self.addCleanup(process.kill)
        return process

    def finish(self, process):
        out, err = process.communicate(timeout=120)
        return subprocess.CompletedProcess(process.args, process.returncode, out, err)

    def wait_for(self, condition, what):
        deadline = time.monotonic() + 60
        while not condition():
            self.assertLess(time.monotonic(), deadline, what)
            time.sleep(0.001)

    def serve(self, *arguments):
        """Starts a server by hand and returns it with a socket that is connected to it."""
        path = self.path("socket")
        server = self.start("serve", path, *arguments)
        peer = socket.socket(socket.AF_UNIX)
        self.addCleanup(peer.close)

        def connected():
            try:
                peer.connect(path)
                return True
            except (FileNotFoundError, ConnectionRefusedError):
                return False
        self.wait_for(connected, "the server does not listen")
        return server, peer

    def answer_to(self, *frames, options=()):
        """What a server says and returns when this is all that its peer sends."""
        server, peer = self.serve(*options)
        try:
            peer.sendall(b"".join(frames))
            peer.shutdown(socket.SHUT_WR)
        except BrokenPipeError:
            pass
        return self.finish(server)

    def connect(self, *arguments):
        """Starts a connector by hand and returns it with a socket that it has connected to."""
        listener = socket.socket(socket.AF_UNIX)
        self.addCleanup(listener.close)
        listener.bind(self.path("listener"))
        listener.listen(1)
        listener.settimeout(60)
        connector = self.start("connect", self.path("listener"), *arguments)
        peer, _ = listener.accept()
        self.addCleanup(peer.close)
        peer.settimeout(60)
        return connector, peer

    def receive(self, peer):
        """The next frame's record, wire structure and arena."""
        def exactly(size):
            data = b""
            while len(data) < size:
                more = peer.recv(size - len(data))
                self.assertNotEqual(more, b"", "the connector has closed the connection")
                data += more
            return data
        header = exactly(16)
        self.assertEqual(header[:4], b"VYN1")
        name, wire, arena = (exactly(size) for size in struct.unpack("=III", header[4:]))
        return name.decode(), wire, arena


class Conversation(Case):
    def test_every_record_is_exchanged_and_counted_on_both_sides(self):
        tables = [json.loads(line) for line in self.run_well("--json").splitlines()]
        self.assertEqual({table["side"] for table in tables}, {"connector", "server"})
        for table in tables:
            self.assertEqual([row["record"] for row in table["records"]], EVERY_RECORD)
            for row in table["records"]:
                self.assertGreater(row["messages"], 0)
                self.assertGreater(row["wireBytes"], 0)
        rows = [{row["record"]: row for row in table["records"]} for table in tables]
        for record in EVERY_RECORD:
            one, other = rows[0][record], rows[1][record]
            for key in "messages", "wireBytes", "arenaBytes":
                self.assertEqual(one[key], other[key], record)
            times = {(row["encodeNanoseconds"] is None, row["decodeNanoseconds"] is None) for row in (one, other)}
            self.assertEqual(times, {(True, False), (False, True)}, "one side encodes, the other decodes")

    def test_both_sides_print_the_table(self):
        out = self.run_well()
        for side in "connector", "server":
            table = [line.split() for line in self.lines(out, side)]
            start = table.index(["record", "messages", "wire", "bytes", "arena", "bytes", "encode", "ns", "decode", "ns"])
            self.assertEqual([row[0] for row in table[start + 1:]], EVERY_RECORD)

    def test_one_step_alone_by_its_name_or_that_of_a_record(self):
        for name in "states", "VynConnectorState":
            out = self.run_well("--record", name, "--json")
            for line in out.splitlines():
                self.assertEqual([row["record"] for row in json.loads(line)["records"]], ["VynConnectorState"])
        for record in EVERY_RECORD:
            out = self.run_well("--record", record, "--json")
            self.assertIn(record, [row["record"] for row in json.loads(out.splitlines()[0])["records"]])

    def test_two_processes_started_by_hand_talk_as_well(self):
        path = self.path("socket")
        server = self.start("serve", path, "--file", PROGRAM)
        self.wait_for(lambda: os.path.exists(path), "the server does not listen")
        self.assertEqual(os.stat(path).st_mode & 0o077, 0)
        connector = self.run_exchange("connect", path, "--file", PROGRAM)
        server = self.finish(server)
        self.assertEqual((connector.returncode, connector.stderr, server.returncode, server.stderr), (0, "", 0, ""))
        self.assertFalse(os.path.exists(path))
        with open(PROGRAM, "rb") as sent, open(self.received("exchange"), "rb") as got:
            self.assertEqual(sent.read(), got.read())

    def test_every_message_is_captured_as_it_travels(self):
        self.run_well("--record", "states", "--capture", self.path("captured"))
        names = sorted(os.listdir(self.path("captured")))
        self.assertEqual(names[0], "000001-sent-VynConnectorState.vyn")
        self.assertEqual(len(names), 13)
        for code, name in enumerate(names, 1):
            with open(self.path("captured/" + name), "rb") as file:
                self.assertEqual(file.read(), state(code))
            self.assertEqual(os.stat(self.path("captured/" + name)).st_mode & 0o077, 0)


    def test_a_captured_message_holds_wire_structure_and_arena(self):
        self.run_well("--record", "events", "--capture", self.path("captured"))
        names = sorted(os.listdir(self.path("captured")))
        self.assertEqual(len(names), 10)
        with open(self.path("captured/" + names[-1]), "rb") as file:
            content = file.read()
        magic, name_size, wire_size, arena_size = struct.unpack_from("=4sIII", content)
        self.assertEqual((magic, name_size, wire_size), (b"VYN1", len("VynEvent"), 136))
        self.assertEqual(len(content), 16 + name_size + wire_size + arena_size)
        self.assertEqual(content[16:16 + name_size], b"VynEvent")
        wire, arena = content[24:24 + 136], content[24 + 136:]
        offset, size = struct.unpack_from("=II", wire, 44)
        self.assertEqual(arena[offset:offset + size], b"Nov 21 line 11 of the log")

    def test_both_directions_are_captured(self):
        self.run_well("--record", "file", "--file", self.write("file", b"abc"), "--capture", self.path("captured"))
        self.assertEqual(sorted(os.listdir(self.path("captured"))), [
            "000001-received-FileInfoParams.vyn", "000002-sent-FileInfo.vyn", "000003-received-FileChunkParams.vyn",
            "000004-sent-FileChunk.vyn", "000005-received-FileChunkParams.vyn", "000006-sent-FileChunk.vyn"])

    def test_no_part_of_a_capture_file_is_left_on_a_full_disk(self):
        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (20, 20))
        captured = self.path("captured")
        self.assert_refused(self.run_exchange("--record", "states", "--capture", captured, preexec=limit),
                            f"exchange: connector: {captured}/000001-sent-VynConnectorState.vyn: File too large")
        self.assertEqual(os.listdir(captured), [])

    def test_a_connector_that_is_killed_is_reported(self):
        path = self.large_file()
        both = self.start("--record", "file", "--file", path)
        part = self.received("large.part")
        self.wait_for(lambda: os.path.exists(part) and os.stat(part).st_size > MIB, "nothing arrives")
        with open(f"/proc/{both.pid}/task/{both.pid}/children") as file:
            os.kill(int(file.read()), signal.SIGKILL)
        self.assert_refused(self.finish(both), "exchange: connector: killed by signal 9")
        self.assertEqual(self.left_over(), ["large.part"])


class Connection(Case):
    def connection(self, *arguments, **environment):
        return self.run_well("--record", "connection", *arguments, **environment)

    def proxy(self, url, **environment):
        out = self.connection(*(["--proxy", url] if url else []), **environment)
        fields = self.fields(out, "VynConnectionParameters")
        start = [name for _, name, _ in fields].index("proxy")
        return fields[start][2] or [value for _, _, value in fields[start + 1:start + 6]]

    def test_the_server_prints_what_the_connector_sent(self):
        out = self.connection(https_proxy=f"http://jo:{SECRET}@proxy.example.net:3128")
        self.assertEqual(self.fields(out, "VynConnectionParameters"), [
            (2, "serverParameters", ""), (4, "address", "vyn.example.net:13000"),
            (4, "proxy", ""), (6, "address", "proxy.example.net"), (6, "port", "3128"), (6, "credentials", ""),
            (8, "userName", "jo"), (8, "password", "********"),
            (4, "ssl", ""), (6, "field1", "771"), (6, "field2", "trusted.pem"), (6, "field3", "own.pem"),
            (6, "field4", "own.key"), (6, "field5", "HIGH"),
            (4, "timeouts", ""), (6, "field1", "10000"), (6, "field2", "60000"),
            (2, "credentials", ""), (4, "userName", "device"), (4, "password", "********")])
        self.assertEqual(self.fields(out, "VynConnectorSettings"),
                         [(2, f"field{i}", str(i)) for i in range(1, 7)])
        self.assertEqual(self.fields(out, "VynServerData"), [(2, "field1", "4711")])
        self.assertEqual(self.fields(out, "VynParams"), [
            (2, "params", ""), (4, "site:", "(13 bytes)"), (4, "tags:", "(8 bytes)")])

    def test_without_a_settings_file_the_one_beside_the_program_is_read(self):
        result = subprocess.run([PROGRAM, "--record", "connection"], capture_output=True, text=True, timeout=60,
                                env=self.environment, cwd=self.directory)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn((4, "userName", "device-17"), self.fields(result.stdout, "VynConnectionParameters"))

    def test_the_proxy_of_the_command_line_goes_before_that_of_the_environment(self):
        self.assertEqual(self.proxy("http://a:1", https_proxy="http://b:2")[:2], ["a", "1"])
        self.assertEqual(self.proxy(None, https_proxy="http://b:2")[:2], ["b", "2"])
        self.assertEqual(self.proxy(None, HTTPS_PROXY="http://b:2")[:2], ["b", "2"])
        self.assertEqual(self.proxy(None), "(absent)")

    def test_ports_are_those_of_the_scheme_where_the_url_has_none(self):
        self.assertEqual(self.proxy("http://a")[:2], ["a", "80"])
        self.assertEqual(self.proxy("https://a")[:2], ["a", "443"])
        self.assertEqual(self.proxy("socks5://a")[:2], ["a", "1080"])
        self.assertEqual(self.proxy("a:65535")[:2], ["a", "65535"])

    def test_a_port_out_of_range_is_refused(self):
        for url in f"http://u:{SECRET}@a:65536", "a:70000", "a:12x":
            self.assert_refused(
                self.run_exchange("--proxy", url),
                "exchange: connector: the proxy's URL: Port number was not a decimal number between 0 and 65535")
        self.assert_refused(self.run_exchange("--proxy", f"http://u:{SECRET}@a:0"),
                            "exchange: connector: the proxy's URL: there is no port 0")

    def test_a_string_over_its_limit_is_refused_with_the_text_of_the_library(self):
        self.assertEqual(self.proxy("http://" + "u" * 128 + "@a:1")[3], "u" * 80 + "... (128 bytes)")
        self.assert_refused(
            self.run_exchange("--proxy", "http://" + "u" * 129 + f":{SECRET}@a:1"),
            "exchange: connector: VynConnectionParameters: zt string: string size larger than zt buffer")


class BadSettings(Case):
    def refused(self, change, problem):
        path = self.settings(change)
        self.assert_refused(self.run_exchange("--settings", path), f"exchange: connector: {path}: {problem}")

    def test_no_such_file(self):
        self.assert_refused(self.run_exchange("--settings", self.path("none")),
                            f"exchange: connector: {self.path('none')}: No such file or directory")

    def test_a_directory(self):
        self.assert_refused(self.run_exchange("--settings", self.directory),
                            f"exchange: connector: {self.directory}: Is a directory")

    def test_broken_json_is_not_quoted(self):
        path = self.write("broken", f'{{"password": "{SECRET}')
        self.assert_refused(self.run_exchange("--settings", path),
                            f"exchange: connector: {path}: not JSON: syntax error at byte 24")

    def test_a_missing_value(self):
        self.refused(lambda settings: settings["tls"].pop("ciphers"), "/tls/ciphers: missing")

    def test_a_value_of_another_type(self):
        self.refused(lambda settings: settings["credentials"].update(password=[SECRET]),
                     "/credentials/password: not a string")
        self.refused(lambda settings: settings.update(parameters=3), "/parameters: not an object")
        self.refused(lambda settings: settings["subscriptions"].update({"1": "x"}),
                     "/subscriptions/1: not a list of names")

    def test_a_number_out_of_range(self):
        for number in 65536, -1, 1.5, "1":
            self.refused(lambda settings, number=number: settings["tls"].update(minimumVersion=number),
                         "/tls/minimumVersion: not a whole number from 0 to 65535")

    def test_more_severities_than_there_are(self):
        path = self.settings(lambda settings: settings.update(subscriptions={str(i): [] for i in range(5)}))
        self.assert_refused(self.run_exchange("--settings", path),
                            "exchange: connector: VynSubscriptionsWithHash: vyn subscriptions: "
                            "Vyn event severity types more than 4")


class Inventory(Case):
    def test_the_machine_is_described(self):
        fields = self.fields(self.run_well("--record", "inventory"), "AppInfo")
        values = [value for _, _, value in fields]
        self.assertIn("Test CPU", values)
        self.assertIn("Test OS 1", values)
        self.assertIn("000102030405060708090a0b0c0d0eff", values)
        self.assertIn((4, "field8", str(2048 * 1024)), fields)
        self.assertEqual(fields[:7], [
            (2, "productInfo", ""), (4, "field1", "editor"), (4, "field2", "1.2-3"), (4, "field3", str(7 * 1024)),
            (4, "field4", "edits"), (4, "field5", "nobody"), (4, "updCfgArray", "")])

    def test_what_the_machine_lacks_is_left_empty(self):
        os.makedirs(self.path("bare"))
        out = self.run_well("--record", "inventory", "--root", self.path("bare"))
        self.assertIn("editor is not installed", self.lines(out, "connector"))
        fields = self.fields(out, "AppInfo")
        self.assertIn((4, "field10", "(empty)"), fields)
        self.assertIn((4, "field14", "00" * 16), fields)

    def test_what_is_too_long_is_cut_with_a_notice(self):
        self.write("root/proc/cpuinfo", "model name : " + "x" * 255 + "\u00e4yz")
        out = self.run_well("--record", "inventory")
        self.assertIn("AppInfo.deviceInfo.field10 is cut from 259 to 255 bytes", self.lines(out, "connector"))
        self.write("root/etc/os-release", "".join(f"KEY{i}=value\n" for i in range(33)))
        out = self.run_well("--record", "inventory")
        self.assertIn("AppInfo.productInfo.updCfgArray.items is cut from 33 to 32 items", self.lines(out, "connector"))


class Subscriptions(Case):
    def test_they_arrive_with_the_hash_that_the_server_computes_as_well(self):
        out = self.run_well("--record", "subscriptions")
        self.assertIn("the hash is that of the subscriptions", self.lines(out))
        text = "1 Updated\n3 Alarm\n3 Threat\n"
        number = int.from_bytes(hashlib.sha256(text.encode()).digest()[:8], "big")
        fields = [(name, " ".join(value.split())) for _, name, value in self.fields(out, "VynSubscriptionsWithHash")]
        self.assertEqual(fields[0], ("hash", str(number)))
        self.assertEqual(sorted(fields[3:]), [
            ("severity", "0 (none)"), ("severity", "1 Updated"), ("severity", "3 Alarm, Threat")])

    def test_more_than_ten_identifiers_go_in_batches_of_ten(self):
        devices = [f"{i:08x}-0000-4000-8000-000000000000" for i in range(25)]
        for name in devices:
            self.write("root/dev/disk/by-uuid/" + name, "")
        out = self.run_well("--record", "subscriptions")
        self.assertIn("update identifiers: 25 UUIDs of block devices, 0 random ones", self.lines(out, "connector"))
        sizes = [line for line in self.lines(out) if line.startswith("VynUpdateIdentifierContainer: ")]
        self.assertEqual([line.split(", ")[1] for line in sizes],
                         ["160 bytes of arena", "160 bytes of arena", "80 bytes of arena"])
        shown = [line.strip() for line in self.lines(out) if line.strip().endswith("400080000000" + "0" * 8)]
        self.assertEqual(shown, [name.replace("-", "") for name in devices])


class Events(Case):
    def test_the_last_ten_lines_of_the_log_arrive(self):
        out = self.run_well("--record", "events")
        events = [line for line in self.lines(out) if line.startswith("event ")]
        self.assertEqual(events, [f"event {n}, severity 0: Nov 21 line {n + 1} of the log" for n in range(1, 11)])

    def test_a_field_that_does_not_fit_is_named_and_the_rest_goes_on(self):
        log = self.write("log", "ok\n" + "w" * 600 + "\n" + "last error\n")
        out = self.run_well("--record", "events", "--log", log)
        for notice in ("event 2: field5 has 600 bytes, which do not fit: sent without it",
                       "event 2: stringArray[0] has 600 bytes, which do not fit: sent without it"):
            self.assertIn(notice, self.lines(out, "connector"))
        events = [line for line in self.lines(out) if line.startswith("event ")]
        self.assertEqual(events, ["event 1, severity 0: ok", "event 2, severity 0: " + "w" * 600,
                                  "event 3, severity 3: last error"])

    def test_a_log_that_cannot_be_read(self):
        self.assert_refused(self.run_exchange("--log", self.path("none")),
                            f"exchange: connector: {self.path('none')}: No such file or directory")


    def test_a_machine_without_a_log_sends_no_event(self):
        os.unlink(self.path("root/var/log/syslog"))
        out = self.run_well("--record", "events")
        self.assertIn("there is no log file", self.lines(out, "connector"))
        self.assertEqual([line for line in self.lines(out) if line.startswith("event ")], [])

    def test_the_largest_line_that_fits(self):
        words = " ".join(["word"] * 400)
        log = self.write("log", f"fits {words}"[:1024] + "\n" + f"long {words}"[:1025] + "\n")
        out = self.run_well("--record", "events", "--log", log)
        self.assertIn("event 2: field7 has 1025 bytes, which do not fit: sent without it", self.lines(out, "connector"))
        events = [line for line in self.lines(out) if line.startswith("event ")]
        self.assertEqual(events, ["event 1, severity 0: " + f"fits {words}"[:1024], "event 2, severity 0: "])

    def test_only_the_end_of_a_large_log_is_read(self):
        log = self.write("log", "".join(f"line {i}\n" for i in range(100000)))
        out = self.run_well("--record", "events", "--log", log)
        events = [line.split(": ")[1] for line in self.lines(out) if line.startswith("event ")]
        self.assertEqual(events, [f"line {i}" for i in range(99990, 100000)])


class Certificates(Case):
    # The subject of a certificate made for this test: CN=Test
    def setUp(self):
        super().setUp()
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-keyout", "/dev/null", "-days", "1",
                        "-subj", "/CN=Test", "-out", self.path("one.pem")], check=True, capture_output=True)
        with open(self.path("one.pem")) as file:
            self.pem = file.read()

    def test_they_go_in_batches_of_ten(self):
        for i in range(12):
            self.write(f"root/etc/ssl/certs/{i:02}.pem", self.pem)
        out = self.run_well("--record", "certificates")
        self.assertEqual([line for line in self.lines(out) if " certificates, " in line],
                         ["  10 certificates, the first is of CN=Test", "  2 certificates, the first is of CN=Test"])
        fields = self.fields(out, "ClientCertParams")
        self.assertIn((2, "field3", "true"), fields)
        self.assertIn((2, "field4", "12"), fields)

    def test_what_cannot_be_sent_is_named_and_left_out(self):
        folder = "root/etc/ssl/certs/"
        fits = self.write(folder + "a.pem", self.pem.ljust(16384, "\n"))
        large = self.write(folder + "b.pem", self.pem.ljust(16385, "\n"))
        other = self.write(folder + "c.pem", "no certificate")
        out = self.run_well("--record", "certificates")
        self.assertEqual([line for line in self.lines(out, "connector") if line.startswith("not sent")],
                         [f"not sent: {large}: 16385 bytes are over the limit of 16384",
                          f"not sent: {other}: there is no certificate in it"])
        self.assertEqual(os.stat(fits).st_size, 16384)
        self.assertIn((2, "field4", "1"), self.fields(out, "ClientCertParams"))
        self.assertIn((2, "field3", "false"), self.fields(out, "ClientCertParams"))

    def test_a_folder_without_certificates_is_an_empty_list(self):
        out = self.run_well("--record", "certificates")
        self.assertIn("ClientCertsInfo: 8 bytes of wire structure, 0 bytes of arena", self.lines(out))
        self.assertIn((2, "field4", "0"), self.fields(out, "ClientCertParams"))

    def test_a_folder_that_is_not_there(self):
        result = self.run_exchange("--certificates", self.path("none"))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.splitlines()), 1)
        self.assertIn(self.path("none"), result.stderr)


class FileTransfer(Case):
    def transfer(self, path, *arguments, **more):
        return self.run_exchange("--record", "file", "--file", path, *arguments, **more)

    def assert_received(self, path, content):
        with open(self.received(os.path.basename(path)), "rb") as file:
            self.assertEqual(hashlib.sha256(file.read()).digest(), hashlib.sha256(content).digest())
        self.assertEqual(self.left_over(), [os.path.basename(path)])

    def test_files_of_every_size_arrive_whole(self):
        for size in 0, 1, 65535, 65536, 65537, 3 * 65536:
            content = os.urandom(size)
            path = self.write(f"file{size}", content)
            result = self.transfer(path, "--into", self.path(f"into{size}"))
            self.assertEqual((result.returncode, result.stderr), (0, ""))
            with open(self.path(f"into{size}/file{size}"), "rb") as file:
                self.assertEqual(file.read(), content)
            self.assertIn(f"SHA-256 {hashlib.sha256(content).hexdigest()} agrees", self.lines(result.stdout))

    def test_a_killed_peer_leaves_no_file_and_the_transfer_resumes(self):
        content = os.urandom(MIB) * 256
        path = self.write("large", content)
        server = self.start("serve", self.path("socket"), "--record", "file", "--file", path)
        self.wait_for(lambda: os.path.exists(self.path("socket")), "the server does not listen")
        connector = self.start("connect", self.path("socket"), "--record", "file", "--file", path)
        part = self.received("large.part")
        self.wait_for(lambda: os.path.exists(part) and os.stat(part).st_size > 8 * MIB, "nothing arrives")
        connector.kill()
        server = self.finish(server)
        self.assertEqual((server.returncode, server.stderr),
                         (2, "exchange: server: the peer has closed the connection\n"))
        self.assertEqual(self.left_over(), ["large.part"])
        have = os.stat(part).st_size
        self.assertLess(have, len(content))
        self.assertIn(f"{have} bytes stay in {part}; --resume goes on from there", self.lines(server.stdout))

        # In constant memory: neither side may take as much as the file is large.
        def limit():
            resource.setrlimit(resource.RLIMIT_DATA, (128 * MIB, 128 * MIB))
        limited = None if "SANITIZED" in os.environ else limit
        result = self.transfer(path, "--resume", preexec=limited)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn(f"goes on after {have} bytes", self.lines(result.stdout))
        self.assert_received(path, content)

    def test_a_killed_server_leaves_no_file_under_the_final_name(self):
        path = self.large_file()
        server = self.start("serve", self.path("socket"), "--record", "file", "--file", path)
        self.wait_for(lambda: os.path.exists(self.path("socket")), "the server does not listen")
        connector = self.start("connect", self.path("socket"), "--record", "file", "--file", path)
        part = self.received("large.part")
        self.wait_for(lambda: os.path.exists(part) and os.stat(part).st_size > MIB, "nothing arrives")
        server.send_signal(signal.SIGKILL)
        self.assert_refused(self.finish(connector), "exchange: connector: the peer has closed the connection", 2)
        self.assertEqual(self.left_over(), ["large.part"])

    def test_what_was_left_of_another_content_is_not_taken_for_this_one(self):
        path = self.write("file", b"right" * 40000)
        self.write("received/file.part", b"wrong" * 20000)
        self.assert_refused(self.transfer(path, "--resume"),
                            f"exchange: server: {path}: what was received has another SHA-256")
        self.assertEqual(self.left_over(), [])

    def test_a_missing_or_unreadable_file(self):
        self.assert_refused(self.transfer(self.path("none")),
                            f"exchange: connector: {self.path('none')}: No such file or directory")
        self.assert_refused(self.transfer(self.directory),
                            f"exchange: connector: {self.directory}: not a regular file")
        os.mkfifo(self.path("pipe"))
        for path in self.path("pipe"), "/dev/zero":
            self.assert_refused(self.transfer(path), f"exchange: connector: {path}: not a regular file")
        self.assertEqual(self.left_over(), [])

    def test_more_than_there_is_to_resume_begins_anew(self):
        content = b"right" * 10
        path = self.write("file", content)
        self.write("received/file.part", b"wrong" * 20)
        result = self.transfer(path, "--resume")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assert_received(path, content)

    def test_without_resume_what_was_left_is_dropped(self):
        content = b"right" * 10
        path = self.write("file", content)
        self.write("received/file.part", b"wrong")
        result = self.transfer(path)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assert_received(path, content)

    def test_a_file_of_that_name_stays_as_it_is_until_the_new_one_is_complete(self):
        path = self.write("file", os.urandom(4 * MIB))
        self.write("received/file", b"old")

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (MIB, MIB))
        self.assertEqual(self.transfer(path, preexec=limit).returncode, 1)
        with open(self.received("file"), "rb") as file:
            self.assertEqual(file.read(), b"old")
        self.assertEqual(self.transfer(path).returncode, 0)
        self.assertEqual(self.left_over(), ["file"])
        self.assertEqual(os.stat(self.received("file")).st_size, 4 * MIB)

    def test_two_transfers_of_one_file_do_not_mix(self):
        path = self.write("file", b"abc")
        part = self.write("received/file.part", b"")
        with open(part) as other:
            fcntl.flock(other, fcntl.LOCK_EX)
            self.assert_refused(self.transfer(path),
                                f"exchange: server: {part}: Resource temporarily unavailable")
        self.assertEqual(self.left_over(), ["file.part"])

    def test_a_full_disk_leaves_nothing(self):
        path = self.write("file", os.urandom(4 * MIB))

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (MIB, MIB))
        self.assert_refused(self.transfer(path, preexec=limit),
                            f"exchange: server: {self.received('file.part')}: File too large")
        self.assertEqual(self.left_over(), [])

    def test_a_file_that_changes_during_the_transfer(self):
        for change, words in ((65536, "shrank from 200000 to 65536"), (200001, "grew from 200000 to 200001")):
            with self.subTest(words):
                path = self.write("file", os.urandom(200000))
                if os.path.exists(self.path("listener")):
                    os.unlink(self.path("listener"))
                connector, peer = self.connect("--record", "file", "--file", path)
                peer.sendall(frame("FileInfoParams", struct.pack("=II", 0, len(path)), path.encode()))
                self.assertEqual(self.receive(peer)[0], "FileInfo")
                peer.sendall(file_chunk_params(path, 0, 65536))
                self.assertEqual(len(self.receive(peer)[2]), len(path) + 65536)
                os.truncate(path, change)
                # What is gone is missed at once; what was added, at the end, when the digest is asked for.
                peer.sendall(file_chunk_params(path, *((65536, 65536) if change < 200000 else (200000, 0))))
                self.assertEqual(len(self.receive(peer)[2]), len(path), "an answer without data")
                self.assert_refused(self.finish(connector),
                                    f"exchange: connector: {path}: {words} bytes during the transfer")

    def test_the_server_leaves_nothing_of_a_file_that_changed(self):
        info = file_info("f", 200000)
        first = file_chunk("f", 0, 65536, bytes(65536))
        for answers, line in (
                ([file_chunk("f", 65536, 65536, b"")], "f: it has changed during the transfer"),
                ([file_chunk("f", 65536, 65536, bytes(65535))], "FileChunk: not the bytes that were asked for"),
                ([file_chunk("f", 0, 65536, bytes(65536))], "FileChunk: not the bytes that were asked for"),
                ([file_chunk("g", 65536, 65536, bytes(65536))], "FileChunk: not the bytes that were asked for")):
            result = self.answer_to(info, first, *answers, options=("--record", "file", "--file", "f"))
            self.assertEqual(result.stderr, "exchange: server: " + line + "\n")
            self.assertNotEqual(result.returncode, 0)
            self.assertEqual(self.left_over(), [])

    def test_the_server_refuses_another_file(self):
        result = self.answer_to(file_info("g", 3), options=("--record", "file", "--file", "f"))
        self.assert_refused(result, "exchange: server: FileInfo: not of the file that was asked for")
        self.assertEqual(self.left_over(), [])

    def test_another_file_than_the_one_that_was_asked_for_is_refused(self):
        self.assert_refused(self.answer_to(file_info("g", 3), options=("--record", "file", "--file", "f")),
                            "exchange: server: FileInfo: not of the file that was asked for")
        self.assertEqual(self.left_over(), [])

    def test_a_wrong_digest_leaves_nothing(self):
        result = self.answer_to(file_info("f", 3), file_chunk("f", 0, 3, b"abc"), file_chunk("f", 3, 0, bytes(32)),
                                options=("--record", "file", "--file", "f"))
        self.assert_refused(result, "exchange: server: f: what was received has another SHA-256")
        self.assertEqual(self.left_over(), [])

    def test_the_connector_gives_away_nothing_but_the_file(self):
        path = self.write("file", b"abc")
        other = self.write("other", b"secret")
        connector, peer = self.connect("--record", "file", "--file", path)
        peer.sendall(frame("FileInfoParams", struct.pack("=II", 0, len(other)), other.encode()))
        self.assert_refused(self.finish(connector),
                            f"exchange: connector: the peer asks for {other}, which is not offered")

    def test_the_connector_refuses_bytes_that_do_not_exist(self):
        path = self.write("file", b"abc")
        for offset, size in (0, 4), (4, 0), (2**64 - 1, 2), (0, 65537):
            if os.path.exists(self.path("listener")):
                os.unlink(self.path("listener"))
            connector, peer = self.connect("--record", "file", "--file", path)
            peer.sendall(frame("FileInfoParams", struct.pack("=II", 0, len(path)), path.encode()))
            self.receive(peer)
            peer.sendall(file_chunk_params(path, offset, size))
            self.assert_refused(self.finish(connector),
                                "exchange: connector: FileChunkParams: the peer asks for bytes that do not exist")

    def test_progress_is_a_bar_on_a_terminal_and_lines_elsewhere(self):
        path = self.write("file", b"")
        os.truncate(path, 256 * MIB)
        plain = self.transfer(path)
        self.assertNotIn("\r", plain.stdout)
        self.assertRegex(plain.stdout, r"file: 256\.0 of 256\.0 MiB, [0-9.]+ MiB/s")
        master, slave = pty.openpty()
        terminal = subprocess.Popen(self.defaults(["--record", "file", "--file", path]), stdout=slave,
                                    env=self.environment, cwd=self.directory)
        os.close(slave)
        shown = b""
        while True:
            try:
                more = os.read(master, 65536)
            except OSError:
                break
            if not more:
                break
            shown += more
        os.close(master)
        self.assertEqual(terminal.wait(timeout=60), 0)
        self.assertRegex(shown.decode(), r"\r\x1b\[Kserver +\| \[#*\.+\] file: [0-9.]+ of 256\.0 MiB, [0-9.]+ MiB/s, "
                                         r"[0-9]+:[0-9]{2} left")


class Hostile(Case):
    """A peer that does not keep to the rules."""

    def assert_error(self, result, line, status=1):
        self.assert_refused(result, "exchange: server: " + line, status)

    def connection(self, address=(0, 0), arena=b""):
        return frame("VynConnectionParameters", struct.pack("=II", *address) + bytes(40), arena)

    def test_a_good_peer_that_is_not_ours_is_understood(self):
        frames = [state(code) for code in range(1, 14)]
        result = self.answer_to(*frames, END, END, END, options=("--record", "states"))
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn("states, with their codes: 0 (1) 1 (2)", result.stdout)

    def test_control_characters_do_not_reach_the_terminal(self):
        result = self.answer_to(self.connection((0, 9), b"\x1b[31m\xc2\x9b\x7f\n"))
        self.assertIn("address               \\x1b[31m\\xc2\\x9b\\x7f\\x0a\n", result.stdout)
        self.assertNotIn("\x1b", result.stdout)
        result = self.answer_to(frame("\x1b[31m", b""))
        self.assert_error(result, 'the peer sent "\\x1b[31m" where "VynConnectionParameters" is due')

    def test_a_truncated_message_or_conversation(self):
        good = self.connection()
        for sent in b"", good[:3], good[:20], good[:-1], good:
            self.assert_error(self.answer_to(sent), "the peer has closed the connection", 2)

    def test_another_protocol(self):
        self.assert_error(self.answer_to(b"GET / HTTP/1.1\r\n\r\n"), "the peer does not speak this protocol")

    def test_impossible_sizes(self):
        self.assert_error(self.answer_to(b"VYN1" + struct.pack("=III", 65, 0, 0)),
                          "the peer sent a record name of 65 bytes")
        self.assert_error(self.answer_to(b"VYN1" + struct.pack("=III", *(2**32 - 1,) * 3)),
                          f"the peer sent a record name of {2**32 - 1} bytes")
        name = b"VynConnectionParameters"
        for size in 47, 49, 2**32 - 1:
            self.assert_error(self.answer_to(b"VYN1" + struct.pack("=III", len(name), size, 0) + name),
                              f"VynConnectionParameters: the wire structure has {size} bytes instead of 48")
        result = self.answer_to(b"VYN1" + struct.pack("=III", len(name), 48, 2**32 - 1) + name)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, f"^exchange: server: VynConnectionParameters: the arena has {2**32 - 1} bytes, "
                                        "which is more than [0-9]+\n$")

    def test_a_record_that_nobody_knows_or_that_is_not_due(self):
        for name in "NoSuchRecord", "VynServerData":
            self.assert_error(self.answer_to(frame(name, bytes(8))),
                              f'the peer sent "{name}" where "VynConnectionParameters" is due')
        self.assert_error(self.answer_to(END), 'the peer sent the end where "VynConnectionParameters" is due')

    def test_pointers_that_lie(self):
        for offset, size in (0, 5), (4, 1), (5, 0), (2**32 - 1, 1), (1, 2**32 - 1):
            self.assert_error(
                self.answer_to(self.connection((offset, size), b"1234")),
                "VynConnectionParameters: zt string: zt_arena does not contain an element with the address "
                f"{offset}")

    def test_an_event_that_lies(self):
        wire = bytearray(136)
        struct.pack_into("=II", wire, 0, 9, 9)
        self.assert_error(self.answer_to(frame("VynEvent", bytes(wire), b"1234"), options=("--record", "events")),
                          "VynEvent: a field lies outside the arena, or the severity is unknown")

    def test_a_state_that_does_not_exist(self):
        for code in 0, 14, -1:
            self.assert_error(self.answer_to(state(code), options=("--record", "states")),
                              f"VynConnectorState: there is no state with the code {code}")

    def test_a_connector_refuses_a_lying_server_as_well(self):
        path = self.write("file", b"abc")
        connector, peer = self.connect("--record", "file", "--file", path)
        peer.sendall(frame("FileInfoParams", struct.pack("=II", 7, 7), b"1234"))
        self.assert_refused(self.finish(connector),
                            "exchange: connector: FileInfoParams: zt string: zt_arena does not contain an element "
                            "with the address 7")

    def test_a_silent_peer_is_given_up(self):
        server, _ = self.serve("--timeout", "1")
        self.assert_error(self.finish(server), "the peer has been silent for too long", 2)


class CommandLine(Case):
    def test_help_names_every_option(self):
        result = self.run_exchange("--help")
        self.assertEqual(result.returncode, 0)
        for word in ("--settings", "--proxy", "--root", "--log", "--certificates", "--file", "--into", "--resume",
                     "--record", "--capture", "--json", "--timeout", "--help", "serve", "connect", *EVERY_RECORD):
            self.assertIn(word, result.stdout)

    def test_arguments_too_many_are_not_quoted(self):
        self.assert_refused(self.run_exchange(f"http://u:{SECRET}@a"),
                            "exchange: there are arguments too many; see --help")

    def test_a_record_that_does_not_exist(self):
        result = self.run_exchange("--record", "Nothing")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.splitlines()), 1)
        self.assertIn("there is no step or record Nothing", result.stderr)

    def test_a_socket_that_a_dead_server_left_behind_is_taken_over(self):
        server = self.start("serve", self.path("socket"))
        self.wait_for(lambda: os.path.exists(self.path("socket")), "the server does not listen")
        server.kill()
        server.wait()
        self.assertTrue(os.path.exists(self.path("socket")))
        server, peer = self.serve()
        peer.close()
        self.assertEqual(self.finish(server).returncode, 2)

    def test_a_file_where_the_socket_should_be_is_left_alone(self):
        path = self.write("socket", "precious")
        self.assert_refused(self.run_exchange("serve", path), f"exchange: server: {path}: Address already in use")
        with open(path) as file:
            self.assertEqual(file.read(), "precious")

    def test_a_path_too_long_for_a_socket(self):
        path = "x" * 108
        self.assert_refused(self.run_exchange("serve", path),
                            f"exchange: server: {path}: too long for a socket's path")

    def test_a_socket_that_is_not_there(self):
        self.assert_refused(self.run_exchange("connect", self.path("none")),
                            f"exchange: connector: {self.path('none')}: No such file or directory")


if __name__ == "__main__":
    unittest.main()
