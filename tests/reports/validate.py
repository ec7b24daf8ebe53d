#!/usr/bin/env python3
"""Validates report documents of initdat.

    validate.py sarif SCHEMA LOG...    each LOG against the SARIF schema
    validate.py gitlab REPORT...       each REPORT against the code quality keys

Prints one line per fault and exits 1 when there is any.
"""
import json
import sys

import jsonschema

# What GitLab reads of a code quality report: an array of issues, each with
# these keys and types; severity from its fixed list.
GITLAB_SCHEMA = {
    "type": "array",
    "items": {
        "type": "object",
        "required": ["description", "check_name", "fingerprint", "severity", "location"],
        "properties": {
            "description": {"type": "string", "minLength": 1},
            "check_name": {"type": "string", "minLength": 1},
            "fingerprint": {"type": "string", "minLength": 1},
            "severity": {"enum": ["info", "minor", "major", "critical", "blocker"]},
            "location": {
                "type": "object",
                "required": ["path", "lines"],
                "properties": {
                    "path": {"type": "string", "minLength": 1},
                    "lines": {
                        "type": "object",
                        "required": ["begin"],
                        "properties": {"begin": {"type": "integer", "minimum": 1}},
                    },
                },
            },
        },
    },
}


def load(path):
    with open(path, encoding="utf-8") as stream:
        return json.load(stream)


def check(validator, paths):
    faults = 0
    for path in paths:
        try:
            document = load(path)
        except (OSError, ValueError) as error:
            print(f"FAIL: {path}: not JSON: {error}")
            faults += 1
            continue
        for error in validator.iter_errors(document):
            where = "/".join(str(part) for part in error.absolute_path)
            print(f"FAIL: {path}: /{where}: {error.message}")
            faults += 1
    return faults


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip())
        return 2
    if argv[1] == "sarif":
        schema = load(argv[2])
        cls = jsonschema.validators.validator_for(schema)
        cls.check_schema(schema)
        faults = check(cls(schema), argv[3:])
    elif argv[1] == "gitlab":
        faults = check(jsonschema.Draft202012Validator(GITLAB_SCHEMA), argv[2:])
    else:
        print(f"unknown kind {argv[1]}")
        return 2
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
