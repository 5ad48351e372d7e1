#!/usr/bin/env python3
"""Every JSON output of chargerctl validated against its schema in
docs/schemas with Debian's python3-jsonschema: on the simulated phone and
fold, on a phone whose nodes fail (each failed value null with its error),
on check's fixtures with findings, the capture manifests, and sessions of the
simulated phone (session.json, check DIR, compare), with failing nodes too.
The schemas are strict: a document with a key they do not name fails.

Usage: chargerctl_json_schema_test.py SCHEMAS PHONE FOLD [LAUNCHER...] CHARGERCTL
"""
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import jsonschema

SCHEMAS = PHONE = FOLD = ""
COMMAND = []

BATTERY = "sys/class/power_supply/battery"


def load_schema(name):
    with open(os.path.join(SCHEMAS, name + ".schema.json")) as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


class JsonSchemaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.validators = {name: load_schema(name) for name in
                          ("dump", "watch", "status", "nodes", "scenes", "check", "capture",
                           "session", "compare")}

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="chargerctl-schema-")
        self.phone = self.copy(PHONE, "phone")
        self.fold = self.copy(FOLD, "fold")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def copy(self, source, name):
        target = os.path.join(self.dir, name)
        shutil.copytree(source, target, symlinks=True)
        return target

    def run_tool(self, *args, statuses=(0,)):
        r = subprocess.run(COMMAND + list(args), capture_output=True, timeout=60,
                           stdin=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C.UTF-8"))
        self.assertIn(r.returncode, statuses, r.stderr.decode(errors="replace"))
        return r.stdout.decode()

    def valid(self, schema, text):
        document = json.loads(text)
        errors = sorted(self.validators[schema].iter_errors(document), key=str)
        self.assertEqual([], [e.message + " at " + "/".join(map(str, e.absolute_path))
                              for e in errors], text[:2000])
        return document

    def outputs(self, root):
        """Every document that reads the device below root, by schema."""
        yield "dump", self.run_tool("--root", root, "dump", "--json")
        yield "dump", self.run_tool("--root", root, "dump", "--json", "--compact")
        yield "dump", self.run_tool("--root", root, "get", "--json", "capacity", "iin_thermal",
                                    "batt_temp", "charge_status", statuses=(0, 1))
        yield "status", self.run_tool("--root", root, "status", "--json")
        yield "status", self.run_tool("--root", root, "status", "--json", "--compact")
        yield "check", self.run_tool("--root", root, "check", "--json", statuses=(0, 10))
        lines = self.run_tool("--root", root, "watch", "--json", "--interval", "0.05",
                              "--count", "2", "capacity", "iin_thermal", "vbat", "batt_temp")
        self.assertTrue(lines.endswith("\n"))
        for line in lines.splitlines():
            yield "watch", line

    def test_the_simulated_phones(self):
        for root in (self.phone, self.fold):
            for schema, text in self.outputs(root):
                with self.subTest(root=os.path.basename(root), schema=schema):
                    self.valid(schema, text)
        status = self.valid("status", self.run_tool("--root", self.fold, "status", "--json"))
        self.assertEqual([b["name"] for b in status["batteries"]], ["main", "aux"])

    def test_the_lists(self):
        nodes = self.valid("nodes", self.run_tool("nodes", "--json"))
        self.assertGreater(len(nodes["nodes"]), 0)
        scenes = self.valid("scenes", self.run_tool("scenes", "--json"))
        self.assertIn("as", {s["read"] for s in scenes["scenes"]})
        self.valid("scenes", self.run_tool("scenes", "--json", "--compact"))

    def test_failing_nodes_give_null_with_the_error(self):
        os.remove(os.path.join(self.phone, BATTERY, "capacity"))
        os.remove(os.path.join(self.phone, BATTERY, "temp"))
        os.mkdir(os.path.join(self.phone, BATTERY, "temp"))
        os.remove(os.path.join(self.phone, BATTERY, "voltage_now"))
        os.mkfifo(os.path.join(self.phone, BATTERY, "voltage_now"))
        os.remove(os.path.join(self.phone, BATTERY, "current_now"))
        failed = set()
        for schema, text in self.outputs(self.phone):
            with self.subTest(schema=schema):
                document = self.valid(schema, text)
                rows = document.get("scenes", [document] if schema == "watch" else [])
                for row in rows:
                    if row["result"] != 0:
                        self.assertIsNone(row["value"])
                        self.assertEqual(row["error"]["code"], "read_failed")
                        failed.add(row["scene"])
        self.assertTrue({"capacity", "batt_temp", "vbat", "ibat"} <= failed, failed)
        status = json.loads(self.run_tool("--root", self.phone, "status", "--json"))
        battery = status["battery"]
        for key, file, message in (("level_percent", "capacity", "No such file or directory"),
                                   ("temperature_celsius", "temp", "Is a directory"),
                                   ("voltage_v", "voltage_now", "No such device or address"),
                                   ("current_a", "current_now", "No such file or directory")):
            with self.subTest(key=key):
                self.assertIsNone(battery[key])
                reason = battery[key + "_error"]["reason"]
                self.assertIn("/" + BATTERY + "/" + file + ": " + message, reason)

    def test_check_with_findings(self):
        folder = os.path.join(self.phone, BATTERY)
        for name, text in (("capacity", "106\n"), ("current_now", "-523\n"),
                           ("voltage_ocv", "-22\n"), ("charge_counter", "-5\n")):
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        document = self.valid("check", self.run_tool("--root", self.phone, "check", "--json",
                                                     "--fail-on", "info", statuses=(10,)))
        rules = {f["rule"] for f in document["findings"]}
        self.assertTrue({"capacity-range", "current-unit", "ocv-range",
                         "charge-counter-negative"} <= rules, rules)
        empty = os.path.join(self.dir, "empty")
        os.mkdir(empty)
        self.valid("check", self.run_tool("--root", empty, "check", "--json", statuses=(10,)))

    def test_capture_manifests(self):
        # A node that fails to read stands as a directory in the capture.
        os.remove(os.path.join(self.phone, BATTERY, "temp"))
        os.mkdir(os.path.join(self.phone, BATTERY, "temp"))
        for root in (self.phone, self.fold):
            with self.subTest(root=os.path.basename(root)):
                out = os.path.join(self.dir, "capture-" + os.path.basename(root))
                self.run_tool("--root", root, "capture", out)
                with open(os.path.join(out, "capture.json")) as f:
                    manifest = self.valid("capture", f.read())
                self.assertEqual(manifest["captured"] + manifest["not_read"],
                                 len(manifest["items"]))
        stand_ins = [i for i in manifest_of(self.dir, "phone")["items"] if "stand_in" in i]
        self.assertEqual(len(stand_ins), 1)

    def record(self, root, name, count=4):
        out = os.path.join(self.dir, name)
        self.run_tool("--root", root, "record", out, "--interval", "0.05", "--count", str(count))
        with open(os.path.join(out, "session.json")) as f:
            return out, self.valid("session", f.read())

    def valid_compare(self, *args):
        """compare --json and --compact of the DIRs, each value beside its error."""
        pretty = self.run_tool("compare", *args, "--json")
        compact = self.run_tool("compare", *args, "--json", "--compact")
        self.assertEqual(compact.count("\n"), 1)
        self.assertEqual(json.loads(compact), json.loads(pretty))
        document = self.valid("compare", pretty)
        rows = [row for key in ("figures", "not_read", "scenes", "nodes")
                for row in (document.get(key) or [])]
        for row in rows:
            self.assertEqual(len(row["values"]), len(args), row)
            self.assertEqual(len(row["errors"]), len(args), row)
            for value, error in zip(row["values"], row["errors"]):
                if value is None:
                    self.assertIsInstance(error, dict, row)
                elif "item" not in row:
                    self.assertIsNone(error, row)
        return document

    def test_sessions(self):
        phone_session, manifest = self.record(self.phone, "session-phone")
        self.assertEqual(manifest["samples"], 4)
        fold_session, _ = self.record(self.fold, "session-fold")
        # Nodes that fail on the phone: a missing level, a temperature that
        # stands as a directory, no current.
        os.remove(os.path.join(self.phone, BATTERY, "capacity"))
        os.remove(os.path.join(self.phone, BATTERY, "temp"))
        os.mkdir(os.path.join(self.phone, BATTERY, "temp"))
        os.remove(os.path.join(self.phone, BATTERY, "current_now"))
        failing, manifest = self.record(self.phone, "session-failing")
        not_read = {(i["kind"], i.get("path", i.get("scene"))): i for i in manifest["not_read"]}
        node = not_read[("node", "/" + BATTERY + "/capacity")]
        self.assertEqual(node["error"]["code"], "missing")
        self.assertEqual(node["samples"], 4)
        self.assertNotEqual(not_read[("scene", "capacity")]["error"]["code"], 0)
        for session in (phone_session, fold_session, failing):
            with self.subTest(check=os.path.basename(session)):
                document = self.valid("check", self.run_tool("check", session, "--json",
                                                             statuses=(0, 10)))
                self.assertEqual(document["session"]["samples"], 4)
                self.valid("check", self.run_tool("check", session, "--json", "--compact",
                                                  statuses=(0, 10)))
        failed = self.valid("check", self.run_tool("check", failing, "--json", statuses=(10,)))
        self.assertIn("node-missing", {f["rule"] for f in failed["findings"]})
        sessions = self.valid_compare(phone_session, failing)
        self.assertEqual(sessions["kind"], "sessions")
        start = next(r for r in sessions["figures"] if r["figure"] == "start_level_percent")
        self.assertEqual(start["values"][0], 87)
        self.assertIsNone(start["values"][1])
        self.assertIsInstance(start["errors"][1]["code"], str)
        out = os.path.join(self.dir, "capture-failing")
        self.run_tool("--root", self.phone, "capture", out)
        captures = self.valid_compare(phone_session, out, fold_session)
        self.assertEqual(captures["kind"], "captures")
        self.assertTrue(any(r["values"][1] is None for r in captures["nodes"]), captures)

    def test_the_schemas_refuse_what_they_do_not_name(self):
        # A check that could not fail would prove nothing: each schema refuses
        # a camelCase key, a missing schema_version and a failed value without
        # its error.
        dump = json.loads(self.run_tool("--root", self.phone, "dump", "--json"))
        status = json.loads(self.run_tool("--root", self.phone, "status", "--json"))
        bad = []
        d = copy.deepcopy(dump)
        d["scenes"][0]["readsAs"] = None
        bad.append(("dump", d))
        d = copy.deepcopy(dump)
        del d["schema_version"]
        bad.append(("dump", d))
        d = copy.deepcopy(dump)
        d["scenes"][0]["result"] = 1
        d["scenes"][0]["value"] = None
        bad.append(("dump", d))
        s = copy.deepcopy(status)
        s["battery"]["voltage_v"] = None
        bad.append(("status", s))
        s = copy.deepcopy(status)
        s["batteries"] = 1
        bad.append(("status", s))
        s = copy.deepcopy(status)
        del s["battery"]["current_direction"]
        bad.append(("status", s))
        session_out, manifest = self.record(self.phone, "session-refused", count=2)
        m = copy.deepcopy(manifest)
        m["intervalS"] = m.pop("interval_s")
        bad.append(("session", m))
        m = copy.deepcopy(manifest)
        del m["schema_version"]
        bad.append(("session", m))
        m = copy.deepcopy(manifest)
        m["not_read"][0]["error"] = None
        bad.append(("session", m))
        compared = json.loads(self.run_tool("compare", session_out, session_out, "--json"))
        c = copy.deepcopy(compared)
        c["figures"][0]["notRead"] = []
        bad.append(("compare", c))
        c = copy.deepcopy(compared)
        c["kind"] = "captures"
        bad.append(("compare", c))
        c = copy.deepcopy(compared)
        c["figures"][0]["errors"][0] = "missing"
        bad.append(("compare", c))
        checked = json.loads(self.run_tool("check", session_out, "--json"))
        k = copy.deepcopy(checked)
        del k["session"]
        bad.append(("check", k))
        for schema, document in bad:
            with self.subTest(schema=schema, document=json.dumps(document)[:200]):
                self.assertFalse(self.validators[schema].is_valid(document))


def manifest_of(directory, name):
    with open(os.path.join(directory, "capture-" + name, "capture.json")) as f:
        return json.load(f)


if __name__ == "__main__":
    SCHEMAS, PHONE, FOLD = sys.argv[1:4]
    COMMAND = sys.argv[4:]
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)
