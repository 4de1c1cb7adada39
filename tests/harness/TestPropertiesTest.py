#!/usr/bin/env python3
"""The properties the build gives its tests are the ones CTest runs them with: every GoogleTest
case has TZ=UTC and LC_ALL=C.UTF-8 in its environment and its folder's label, every test is
labelled with the folder its name starts with (gtest_discover_tests passes its properties on as
one list: a value holding a semicolon splits it, and what follows is lost). Run by CTest (label
harness) as: TestPropertiesTest.py <ctest> <build folder>."""

import json
import subprocess
import sys
import unittest

CTEST, BUILD = sys.argv[1], sys.argv[2]


def registered_tests():
    run = subprocess.run([CTEST, "--test-dir", BUILD, "--show-only=json-v1"], capture_output=True, text=True,
                         timeout=600)
    if run.returncode != 0:
        raise AssertionError(run.stderr)
    return json.loads(run.stdout)["tests"]


def as_list(value):
    return value if isinstance(value, list) else [value]


class TestPropertiesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tests = [t for t in registered_tests() if not t["name"].endswith("_NOT_BUILT")]

    def test_some_googletest_cases_are_registered(self):
        self.assertTrue(any(self.is_googletest(t) for t in self.tests), [t["name"] for t in self.tests])

    @staticmethod
    def is_googletest(test):
        return any(arg.startswith("--gtest_filter=") for arg in test.get("command", []))

    @staticmethod
    def properties(test):
        return {p["name"]: p["value"] for p in test.get("properties", [])}

    def assertNone(self, faults, what):
        if faults:
            self.fail(f"{len(faults)} tests {what}, such as:\n  " + "\n  ".join(faults[:10]))

    def test_every_googletest_case_runs_in_utc_and_a_utf8_locale(self):
        faults = []
        for test in filter(self.is_googletest, self.tests):
            properties = self.properties(test)
            if "TZ=UTC" not in as_list(properties.get("ENVIRONMENT", [])) or \
                    "LC_ALL=set:C.UTF-8" not in as_list(properties.get("ENVIRONMENT_MODIFICATION", [])):
                faults.append(f"{test['name']}: {properties.get('ENVIRONMENT')} {properties.get('ENVIRONMENT_MODIFICATION')}")
        self.assertNone(faults, "run without TZ=UTC and LC_ALL=C.UTF-8")

    def test_every_test_is_labelled_with_its_folder(self):
        faults = [f"{t['name']}: {self.properties(t).get('LABELS')}" for t in self.tests
                  if t["name"].split(".")[0] not in as_list(self.properties(t).get("LABELS", []))]
        self.assertNone(faults, "lack their folder's label")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
