"""Runs the example `exchange` end to end: exchange_test.py PROGRAM [unittest arguments]"""

import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = sys.argv.pop(1)
SECRET = "hush-hush"
SETTINGS = {
    "credentials": {"userName": "device", "password": SECRET},
    "tls": {
        "minimumVersion": 771,
        "trustedCertificates": "trusted.pem",
        "certificate": "own.pem",
        "privateKey": "own.key",
        "ciphers": "HIGH",
    },
}


def frame(name, wire, arena=b""):
    name = name.encode()
    return b"VYN1" + struct.pack("=III", len(name), len(wire), len(arena)) + name + wire + arena


def credentials(user, password):
    """A frame with a record that is encoded here, by hand."""
    return frame("Credentials", struct.pack("=IIII", 0, len(user), len(user), len(password)), user + password)


class Case(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        self.directory = directory.name
        self.environment = {k: v for k, v in os.environ.items() if k.lower() != "https_proxy"}

    def path(self, name):
        return os.path.join(self.directory, name)

    def settings(self, change=lambda settings: None):
        settings = json.loads(json.dumps(SETTINGS))
        change(settings)
        with open(self.path("settings.json"), "w") as file:
            json.dump(settings, file)
        return self.path("settings.json")

    def run_exchange(self, *arguments, **environment):
        """Both sides; nothing that they print may hold the password."""
        result = subprocess.run([PROGRAM, *arguments], capture_output=True, text=True, timeout=60,
                                env={**self.environment, **environment})
        self.assertNotIn(SECRET, result.stdout + result.stderr)
        return result

    def fields(self, output, record):
        """What the server printed below the record's line, as (indentation, name, value)."""
        lines = [line.split(" | ", 1)[1] for line in output.splitlines() if line.startswith("server")]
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

    def serve(self):
        """Starts a server by hand and returns it with a socket that is connected to it."""
        path = self.path("socket")
        server = subprocess.Popen([PROGRAM, "serve", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                  env=self.environment)
        self.addCleanup(server.communicate)
        self.addCleanup(server.kill)
        peer = socket.socket(socket.AF_UNIX)
        self.addCleanup(peer.close)
        deadline = time.monotonic() + 20
        while True:
            try:
                peer.connect(path)
                return server, peer
            except (FileNotFoundError, ConnectionRefusedError):
                self.assertLess(time.monotonic(), deadline, "the server does not listen")
                time.sleep(0.01)

    def answer_to(self, *frames):
        """What a server says and returns when this is all that its peer sends."""
        server, peer = self.serve()
        try:
            peer.sendall(b"".join(frames))
            peer.shutdown(socket.SHUT_WR)
        except BrokenPipeError:
            pass
        out, err = server.communicate(timeout=60)
        return subprocess.CompletedProcess(server.args, server.returncode, out, err)


class Connection(Case):
    def test_the_server_prints_what_the_connector_sent(self):
        result = self.run_exchange("--settings", self.settings(),
                                   https_proxy=f"http://jo:{SECRET}@proxy.example.net:3128")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn(f"ProxySettings: 28 bytes of wire structure, {17 + 2 + len(SECRET)} bytes of arena",
                      result.stdout)
        self.assertEqual(self.fields(result.stdout, "ProxySettings"), [
            (2, "address", "proxy.example.net"), (2, "port", "3128"), (2, "credentials", ""),
            (4, "userName", "jo"), (4, "password", "********")])
        self.assertIn("SslSettings: 36 bytes of wire structure, 29 bytes of arena", result.stdout)
        self.assertEqual(self.fields(result.stdout, "SslSettings"), [
            (2, "field1", "771"), (2, "field2", "trusted.pem"), (2, "field3", "own.pem"), (2, "field4", "own.key"),
            (2, "field5", "HIGH")])
        self.assertIn(f"Credentials: 16 bytes of wire structure, {6 + len(SECRET)} bytes of arena", result.stdout)
        self.assertEqual(self.fields(result.stdout, "Credentials"),
                         [(2, "userName", "device"), (2, "password", "********")])

    def test_without_a_settings_file_the_one_beside_the_program_is_read(self):
        result = self.run_exchange()
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn(("userName", "device-17"), [field[1:] for field in self.fields(result.stdout, "Credentials")])

    def test_two_processes_started_by_hand_talk_as_well(self):
        path = self.path("socket")
        server = subprocess.Popen([PROGRAM, "serve", path], stdout=subprocess.PIPE, text=True, env=self.environment)
        while not os.path.exists(path):
            self.assertIsNone(server.poll())
            time.sleep(0.01)
        self.assertEqual(os.stat(path).st_mode & 0o077, 0)
        connector = self.run_exchange("connect", path, "--settings", self.settings())
        out, _ = server.communicate(timeout=60)
        self.assertEqual((connector.returncode, server.returncode), (0, 0))
        self.assertEqual(self.fields(out, "Credentials")[0], (2, "userName", "device"))
        self.assertFalse(os.path.exists(path))


class Proxy(Case):
    def proxy(self, url, **environment):
        result = self.run_exchange("--settings", self.settings(), *(["--proxy", url] if url else []), **environment)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        return [value for _, _, value in self.fields(result.stdout, "ProxySettings")]

    def test_the_option_goes_before_the_environment(self):
        self.assertEqual(self.proxy("http://a:1", https_proxy="http://b:2")[:2], ["a", "1"])

    def test_the_environment_is_also_read_in_upper_case(self):
        self.assertEqual(self.proxy(None, HTTPS_PROXY="http://b:2")[:2], ["b", "2"])

    def test_without_a_proxy_an_empty_one_is_sent(self):
        self.assertEqual(self.proxy(None)[:2], ["(empty)", "0"])

    def test_ports_are_those_of_the_scheme_where_the_url_has_none(self):
        self.assertEqual(self.proxy("http://a")[:2], ["a", "80"])
        self.assertEqual(self.proxy("https://a")[:2], ["a", "443"])
        self.assertEqual(self.proxy("socks5://a")[:2], ["a", "1080"])
        self.assertEqual(self.proxy("a:65535")[:2], ["a", "65535"])

    def test_percent_signs_of_the_login_are_resolved(self):
        self.assertEqual(self.proxy("http://j%40o:x@a:1")[3], "j@o")

    def test_a_port_out_of_range_is_refused(self):
        for url in f"http://u:{SECRET}@a:65536", "a:70000", "a:12x":
            self.assert_refused(
                self.run_exchange("--settings", self.settings(), "--proxy", url),
                "exchange: connector: the proxy's URL: Port number was not a decimal number between 0 and 65535")
        self.assert_refused(self.run_exchange("--settings", self.settings(), "--proxy", f"http://u:{SECRET}@a:0"),
                            "exchange: connector: the proxy's URL: there is no port 0")

    def test_a_string_over_its_limit_is_refused_with_the_text_of_the_library(self):
        self.proxy("http://" + "u" * 128 + "@a:1")
        self.assert_refused(
            self.run_exchange("--settings", self.settings(), "--proxy", "http://" + "u" * 129 + f":{SECRET}@a:1"),
            "exchange: connector: ProxySettings: zt string: string size larger than zt buffer")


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
        with open(self.path("broken"), "w") as file:
            file.write(f'{{"password": "{SECRET}')
        self.assert_refused(self.run_exchange("--settings", self.path("broken")),
                            f"exchange: connector: {self.path('broken')}: not JSON: syntax error at byte 24")

    def test_a_missing_value(self):
        self.refused(lambda settings: settings["tls"].pop("ciphers"), "/tls/ciphers: missing")

    def test_a_value_of_another_type(self):
        self.refused(lambda settings: settings["credentials"].update(password=[SECRET]),
                     "/credentials/password: not a string")

    def test_a_number_out_of_range(self):
        for number in 65536, -1, 1.5, "1":
            self.refused(lambda settings, number=number: settings["tls"].update(minimumVersion=number),
                         "/tls/minimumVersion: not a whole number from 0 to 65535")

    def test_a_password_over_its_limit(self):
        self.assert_refused(
            self.run_exchange("--settings", self.settings(lambda s: s["credentials"].update(password=SECRET * 15))),
            "exchange: connector: Credentials: zt string: string size larger than zt buffer")


class Hostile(Case):
    """A peer that does not keep to the rules."""

    PROXY = frame("ProxySettings", bytes(28))
    SSL = frame("SslSettings", bytes(36))

    def assert_error(self, result, line, status=1):
        self.assert_refused(result, "exchange: server: " + line, status)

    def test_a_good_peer_that_is_not_ours_is_understood(self):
        result = self.answer_to(self.PROXY, self.SSL, credentials(b"u\x1b[31m", b"p"))
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(self.fields(result.stdout, "Credentials")[0][2], r"u\x1b[31m")

    def test_a_peer_that_closes_early(self):
        for sent in b"", self.PROXY[:3], self.PROXY[:20], self.PROXY[:-1], self.PROXY:
            self.assert_error(self.answer_to(sent), "the peer has closed the connection", 2)

    def test_another_protocol(self):
        self.assert_error(self.answer_to(b"GET / HTTP/1.1\r\n\r\n"), "the peer does not speak this protocol")

    def test_an_impossible_size(self):
        for sizes in (65, 0, 0), (0, 1025, 0), (0, 0, 2**24 + 1), (2**32 - 1,) * 3:
            self.assert_error(self.answer_to(b"VYN1" + struct.pack("=III", *sizes)),
                              "the peer announces a message of impossible size: {} + {} + {} bytes".format(*sizes))

    def test_another_record_than_the_one_that_is_due(self):
        self.assert_error(self.answer_to(self.SSL), 'the peer sent "SslSettings" where ProxySettings is due')

    def test_a_wire_structure_of_another_size(self):
        for size in 27, 29:
            self.assert_error(self.answer_to(frame("ProxySettings", bytes(size))),
                              f"ProxySettings: the wire structure has {size} bytes instead of 28")

    def test_pointers_that_lie(self):
        for offset, size in (0, 5), (4, 1), (5, 0), (2**32 - 1, 1), (1, 2**32 - 1):
            self.assert_error(
                self.answer_to(frame("ProxySettings", struct.pack("=II", offset, size) + bytes(20), b"1234")),
                f"ProxySettings: zt string: zt_arena does not contain an element with the address {offset}")


class CommandLine(Case):
    def test_help_names_every_option(self):
        result = self.run_exchange("--help")
        self.assertEqual(result.returncode, 0)
        for word in "--settings", "--proxy", "--help", "serve", "connect":
            self.assertIn(word, result.stdout)

    def test_arguments_too_many_are_not_quoted(self):
        self.assert_refused(self.run_exchange(f"http://u:{SECRET}@a"),
                            "exchange: there are arguments too many; see --help")

    def test_a_socket_that_is_not_there(self):
        self.assert_refused(self.run_exchange("connect", self.path("none")),
                            f"exchange: connector: {self.path('none')}: No such file or directory")


if __name__ == "__main__":
    unittest.main()
