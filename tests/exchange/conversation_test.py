"""What the steps of the conversation send and print."""

import hashlib
import json
import os
import subprocess
import unittest

from exchange import EVERY_RECORD, PROGRAM, SECRET, Case


class Conversation(Case):
    def test_every_record_is_exchanged_and_counted(self):
        table, = [json.loads(line) for line in self.run_well("--json").splitlines()]
        self.assertEqual([row["record"] for row in table["records"]], EVERY_RECORD)
        for row in table["records"]:
            self.assertGreater(row["messages"], 0)
            self.assertGreater(row["wireBytes"], 0)
            self.assertLessEqual(row["largestBytes"] , row["wireBytes"] + row["arenaBytes"])

    def test_two_programs_count_the_same_messages(self):
        path = self.path("socket")
        server = self.start("serve", path, "--json")
        self.wait_until_listening(path)
        outputs = self.run_well("connect", path, "--json"), self.finish(server).stdout
        one, other = map(json.loads, outputs)
        self.assertEqual((one["side"], other["side"]), ("connector", "server"))
        counts = [[[row[key] for key in ("record", "messages", "wireBytes", "arenaBytes", "largestBytes")]
                   for row in table["records"]] for table in (one, other)]
        self.assertEqual(counts[0], counts[1])

    def test_one_step_alone_by_its_name_or_that_of_a_record(self):
        for name in "states", "VynConnectorState":
            out = self.run_well("--record", name, "--json")
            for line in out.splitlines():
                self.assertEqual([row["record"] for row in json.loads(line)["records"]], ["VynConnectorState"])
        for record in EVERY_RECORD:
            out = self.run_well("--record", record, "--json")
            self.assertIn(record, [row["record"] for row in json.loads(out.splitlines()[0])["records"]])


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

    def test_a_string_over_its_limit_is_refused_by_its_path(self):
        self.assertEqual(self.proxy("http://" + "u" * 128 + "@a:1")[3], "u" * 128)
        self.assert_refused(
            self.run_exchange("--proxy", "http://" + "u" * 129 + f":{SECRET}@a:1"),
            "exchange: connector: VynConnectionParameters: serverParameters.proxy.credentials.userName: 129 bytes, "
            "at most 128")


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
        fields = self.labelled_fields(out, "VynSubscriptionsWithHash")
        self.assertEqual(fields[0], (2, "hash", "", str(number)))
        self.assertEqual(sorted(fields[3:]), [
            (6, "severity", "0", "(none)"), (6, "severity", "0", "(none)"),  # the two entries that are not in use
            (6, "severity", "1", "Updated"), (6, "severity", "3", "Alarm, Threat")])

    def test_more_than_ten_identifiers_go_in_batches_of_ten(self):
        devices = [f"{i:08x}-0000-4000-8000-000000000000" for i in range(25)]
        for name in devices:
            self.write("root/dev/disk/by-uuid/" + name, "")
        out = self.run_well("--record", "subscriptions")
        self.assertIn("update identifiers: 25 UUIDs of block devices, 0 random ones", self.lines(out, "connector"))
        sizes = [line for line in self.lines(out) if line.startswith("VynUpdateIdentifierContainer: ")]
        self.assertEqual([line.split(", ")[1] for line in sizes],
                         ["160 in the arena", "160 in the arena", "80 in the arena"])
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
        self.assertIn("ClientCertsInfo: 8 bytes on the wire, 0 in the arena", self.lines(out))
        self.assertIn((2, "field4", "0"), self.fields(out, "ClientCertParams"))

    def test_a_folder_that_is_not_there(self):
        result = self.run_exchange("--certificates", self.path("none"))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.splitlines()), 1)
        self.assertIn(self.path("none"), result.stderr)


if __name__ == "__main__":
    unittest.main()
