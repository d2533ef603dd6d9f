#!/usr/bin/env python3
"""Checks that the properties lumvex_add_test gives reach each test ctest runs.

gtest_discover_tests passes them as a flat list: one value that holds a list
shifts every pair after it, and the timeout, the locale or RUN_SERIAL then
silently reach no test.
"""
import json
import os
import subprocess
import sys

build, serial_program = sys.argv[1], sys.argv[2]
listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True,
                         capture_output=True, text=True).stdout
faults = []
discovered = 0
serial = 0
for test in json.loads(listing)["tests"]:
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    if "SKIP_REGULAR_EXPRESSION" not in props:
        continue  # not one of lumvex_add_test's
    discovered += 1
    name = test["name"]
    if "LC_ALL=C.UTF-8" not in props.get("ENVIRONMENT", []):
        faults.append(f"{name}: environment {props.get('ENVIRONMENT')}")
    if props.get("TIMEOUT") != 300:
        faults.append(f"{name}: timeout {props.get('TIMEOUT')}")
    if serial_program in (os.path.basename(part) for part in test.get("command", [])):
        serial += 1
        if props.get("RUN_SERIAL") is not True:
            faults.append(f"{name}: not run alone")
if discovered == 0 or serial == 0:
    faults.append(f"found {discovered} discovered tests, {serial} of {serial_program}")
for fault in faults[:20]:
    print(fault)
print(f"{discovered} tests checked, {len(faults)} faults")
sys.exit(1 if faults else 0)
