#!/usr/bin/python3
# A stand-in for the spreadsheet helper: answers every call without an
# office, writes each request to $REPORT_FAKE_LOG (one JSON per line) and
# gives no object for the names in $REPORT_FAKE_REFUSE (comma-separated:
# a call name such as "Open", or "Range:H12" for one range); "create" in it
# stands for a machine without the program. SaveAs writes a small file and
# answers $REPORT_FAKE_SAVE ("false" for a failed save, "empty" for a save
# that says yes but leaves an empty file). $REPORT_FAKE_DELAY
# seconds of delay before answering Open stand for the office's work.
import json
import os
import sys
import time

log = open(os.environ["REPORT_FAKE_LOG"], "a")
refuse = set(filter(None, os.environ.get("REPORT_FAKE_REFUSE", "").split(",")))
next_id = 1

for line in sys.stdin:
    request = json.loads(line)
    log.write(json.dumps(request) + "\n")
    log.flush()
    op, name, args = request.get("op"), request.get("name", ""), request.get("args", [])
    answer = {"id": request.get("id")}
    if op == "release":
        continue
    if op == "create":
        if "create" in refuse:
            answer["error"] = "no spreadsheet program here"
        else:
            answer["obj"] = next_id
            next_id += 1
    elif op == "query":
        if name == "Open":
            time.sleep(float(os.environ.get("REPORT_FAKE_DELAY", "0")))
        key = name + (":" + str(args[0]) if name == "Range" and args else "")
        if name in refuse or key in refuse:
            answer["obj"] = None
        else:
            answer["obj"] = next_id
            next_id += 1
    elif op == "call" and name == "SaveAs":
        save = os.environ.get("REPORT_FAKE_SAVE", "true")
        if save != "false":
            with open(args[0], "wb") as f:
                f.write(b"new report" if save == "true" else b"")
        answer["value"] = save != "false"
    else:
        answer["value"] = True
    sys.stdout.write(json.dumps(answer) + "\n")
    sys.stdout.flush()
    if op == "call" and name == "Quit":
        break
