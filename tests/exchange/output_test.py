"""What the exchange prints: speeds, labels, limits, and nothing that steers a terminal or tells a password."""

import json
import unittest

from exchange import Case, SECRET


class Table(Case):
    def test_the_times_are_those_of_warm_conversions(self):
        # The first conversion of these takes a microsecond or more, a warm one some nanoseconds.
        table = json.loads(self.run_well("--record", "connection", "--json"))
        for row in table["records"]:
            if row["record"] in ("VynConnectorSettings", "VynServerData"):
                for direction in "encode", "decode":
                    nanoseconds = row[direction + "Nanoseconds"]
                    self.assertGreater(nanoseconds, 0)
                    self.assertLess(nanoseconds, 400, row)

    def test_the_throughput_is_that_of_the_largest_message(self):
        table = json.loads(self.run_well("--json"))
        for row in table["records"]:
            for direction in "encode", "decode":
                bytes_per_second = row["largestBytes"] * 1e9 / row[direction + "Nanoseconds"]
                self.assertAlmostEqual(row[direction + "BytesPerSecond"] / bytes_per_second, 1, delta=0.1)

    def test_one_program_prints_one_table(self):
        out = self.run_well("--record", "states")
        heading = [line for line in out.splitlines() if line.startswith("record ")]
        self.assertEqual([line.split() for line in heading],
                         [["record", "messages", "bytes", "largest", "encode", "decode"]])
        row = next(line.split() for line in out.splitlines() if line.startswith("VynConnectorState "))
        self.assertEqual(row[:4], ["VynConnectorState", "13", "52", "4"])
        self.assertEqual(len(row), 8)

    def test_two_programs_print_one_each(self):
        path = self.path("socket")
        server = self.start("serve", path, "--record", "states")
        self.wait_until_listening(path)
        for out in self.run_well("connect", path, "--record", "states"), self.finish(server).stdout:
            self.assertEqual(out.count("VynConnectorState "), 1)


class Labels(Case):
    def test_fields_say_what_they_hold(self):
        fields = self.labelled_fields(self.run_well("--record", "inventory"), "AppInfo")
        for field in ((2, "deviceInfo", "the machine", ""), (4, "field2", "operating system", "Test OS 1"),
                      (4, "field8", "memory, bytes", str(2048 * 1024)), (4, "field10", "CPU", "Test CPU")):
            self.assertIn(field, fields)
        out = self.run_well("--record", "connection")
        self.assertIn((2, "field1", "heartbeat, s", "1"), self.labelled_fields(out, "VynConnectorSettings"))

    def test_one_byte_is_one_byte(self):
        out = self.run_well("--settings", self.settings(lambda s: s.update(parameters={"one": 1, "two": 22})),
                            "--record", "connection")
        self.assertEqual(self.fields(out, "VynParams")[1:], [(4, "one:", "(1 byte)"), (4, "two:", "(2 bytes)")])


class OverTheLimit(Case):
    def refused(self, change, problem):
        self.assert_refused(self.run_exchange("--settings", self.settings(change)), "exchange: connector: " + problem)

    def test_the_line_names_field_size_and_limit(self):
        self.refused(lambda s: s["server"].update(address="a" * 129),
                     "VynConnectionParameters: serverParameters.address: 129 bytes, at most 128")
        self.refused(lambda s: s["tls"].update(privateKey="k" * 129),
                     "VynConnectionParameters: serverParameters.ssl.field4: 129 bytes, at most 128")
        self.refused(lambda s: s["credentials"].update(password=SECRET + "p" * 128),
                     "VynConnectionParameters: credentials.password: 137 bytes, at most 128")
        self.refused(lambda s: s["parameters"].update({"n" * 129: 1}),
                     "VynParams: params[0].name: 129 bytes, at most 128")
        self.refused(lambda s: s["parameters"].update(tags="v" * 65537),
                     "VynParams: params[1].value: 65537 bytes, at most 65536")
        self.refused(lambda s: s["subscriptions"].update({"2": ["t" * 129]}),
                     "VynSubscriptionsWithHash: subscriptions.entries[2].eventTypes[]: 129 bytes, at most 128")
        self.refused(lambda s: s["subscriptions"].update({"2": [str(i) for i in range(129)]}),
                     "VynSubscriptionsWithHash: subscriptions.entries[2].eventTypes: 129 items, at most 128")


class Escapes(Case):
    def test_what_is_not_printable_in_a_log_is_written_out(self):
        log = self.write("log", b"nul \x00 c1 \x9b utf-8 \xc2\x9b turned \xe2\x80\xae half \xe2\x80 sep \xe2\x80\xa8 "
                                b"fine \xc3\xa9\xe6\x97\xa5\n")
        out = self.run_well("--record", "events", "--log", log)
        self.assertIn("event 1, severity 0: nul \\x00 c1 \\x9b utf-8 \\xc2\\x9b turned \\xe2\\x80\\xae "
                      "half \\xe2\\x80 sep \\xe2\\x80\\xa8 fine \u00e9\u65e5", self.lines(out))

    def test_error_lines_are_written_out_as_well(self):
        self.assert_refused(self.run_exchange("--record", "events", "--log", "none\u202e\x1b[2J"),
                            "exchange: connector: none\\xe2\\x80\\xae\\x1b[2J: No such file or directory")
        result = self.run_exchange("--record", "\u202e\x1b[2J")
        self.assertIn("\\xe2\\x80\\xae\\x1b[2J", result.stderr)
        self.assertNotIn("\x1b", result.stderr)

    def test_a_password_in_the_servers_address_is_masked(self):
        for address, shown in ((f"http://jo:{SECRET}@proxy.example:3128", "http://jo:********@proxy.example:3128"),
                               (f"http://jo:{SECRET}@x@proxy", "http://jo:********@proxy"),
                               (f"jo:{SECRET}@proxy:1", "jo:********@proxy:1"),
                               ("proxy.example:3128", "proxy.example:3128"), ("jo@proxy:1", "jo@proxy:1")):
            out = self.run_well("--record", "connection", "--settings",
                                self.settings(lambda s, address=address: s["server"].update(address=address)))
            self.assertIn((4, "address", shown), self.fields(out, "VynConnectionParameters"))


if __name__ == "__main__":
    unittest.main()
