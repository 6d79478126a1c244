#!/usr/bin/python3
# The spreadsheet program behind TQAxObject: runs LibreOffice headless and
# performs the workbook calls the viewer makes, one JSON object per line.
#
#   viewer -> helper  {"id": 3, "op": "query", "obj": 2, "name": "Open", "args": ["/tmp/x/r.xls"]}
#   helper -> viewer  {"id": 3, "obj": 4}            (a new object; "obj": null when there is none)
#   viewer -> helper  {"id": 9, "op": "set", "obj": 7, "name": "Value", "args": ["2019"]}
#   helper -> viewer  {"id": 9, "value": true}       ("error": "..." when the call failed)
#   viewer -> helper  {"op": "release", "obj": 7}    (no answer)
#
# ops: create (the application, starts the office), query (a sub-object),
# call (a method, or reading a property), set (a property), release, quit.
# Objects are numbered by the helper; the application is always 1.
#
# Usage: tq_ax_helper.py WORKDIR
# WORKDIR is the caller's private folder: the office profile, the office's
# temporary files and its home live there, nothing anywhere else. The office
# runs in this process's group; when the viewer goes away (end of input),
# when it asks to quit, or when it kills the group after a time-out, the
# office goes too.

import json
import os
import pathlib
import queue
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

# The office needs a few seconds on a quiet machine, far more under load.
OFFICE_START_SECONDS = 120

# Excel's measures are points; the office's are 1/100 mm.
HMM_PER_POINT = 2540.0 / 72.0

# SaveAs by the file's suffix; the filter names are the office's own.
FILTERS = {
    ".xls": "MS Excel 97",
    ".xlsx": "Calc MS Excel 2007 XML",
    ".ods": "calc8",
    ".csv": "Text - txt - csv (StarCalc)",
}


def reply(message):
    sys.stdout.write(json.dumps(message) + "\n")
    sys.stdout.flush()


class Office:
    def __init__(self, workdir):
        self.workdir = workdir
        self.process = None
        self.own_group = os.getpgrp() == os.getpid()
        self.desktop = None
        self.context = None

    def start(self):
        program = shutil.which("soffice")
        if not program:
            raise RuntimeError("soffice not found on PATH")
        home = os.path.join(self.workdir, "home")
        tmp = os.path.join(self.workdir, "tmp")
        os.makedirs(home, exist_ok=True)
        os.makedirs(tmp, exist_ok=True)
        run = os.path.join(self.workdir, "run")
        os.makedirs(run, mode=0o700, exist_ok=True)
        env = dict(os.environ)
        # Everything the office writes stays in the private folder.
        env.update(HOME=home, TMPDIR=tmp, XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_RUNTIME_DIR=run,
                   GSETTINGS_BACKEND="memory", SAL_USE_VCLPLUGIN="svp")
        env.pop("DISPLAY", None)
        port = free_port()
        profile = pathlib.Path(os.path.abspath(os.path.join(self.workdir, "profile"))).as_uri()
        self.process = subprocess.Popen(
            [program, "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
             "--nolockcheck", "-env:UserInstallation=" + profile,
             "--accept=socket,host=127.0.0.1,port=%d,tcpNoDelay=1;urp;StarOffice.ComponentContext" % port],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=env, start_new_session=not self.own_group)
        # Loading the bridge takes a while too; the office starts meanwhile.
        import uno

        self.uno = uno
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        url = "uno:socket,host=127.0.0.1,port=%d,tcpNoDelay=1;urp;StarOffice.ComponentContext" % port
        deadline = time.monotonic() + OFFICE_START_SECONDS
        while True:
            try:
                self.context = resolver.resolve(url)
                break
            except Exception:
                if self.process.poll() is not None:
                    raise RuntimeError("the office ended at start (status %d)" % self.process.returncode)
                if time.monotonic() > deadline:
                    raise RuntimeError("the office did not answer")
                time.sleep(0.02)
        self.desktop = self.context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", self.context)

    def kill(self):
        # Quitting is ending the office: its documents are saved and closed
        # by then, and the profile it would write on the way out is thrown
        # away with the private folder. The office's launcher starts the
        # office proper as its own child; the process group takes both. As
        # group leader this ends the helper too, so it is the last thing the
        # helper does.
        if self.process is None or self.process.poll() is not None:
            # The launcher waits for the office proper: when it has ended,
            # nothing of the office is left.
            return
        try:
            if self.own_group:
                sys.stdout.flush()
                os.killpg(0, signal.SIGKILL)
            else:
                os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process = None


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def prop(name, value):
    import uno

    p = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
    p.Name = name
    p.Value = value
    return p


class Helper:
    def __init__(self, workdir):
        self.office = Office(workdir)
        self.objects = {}
        self.next_id = 1

    def add(self, kind, target, **extra):
        oid = self.next_id
        self.next_id += 1
        self.objects[oid] = dict(kind=kind, target=target, **extra)
        return oid

    def file_url(self, path):
        return self.office.uno.systemPathToFileUrl(os.path.abspath(path))

    # --- the calls -------------------------------------------------------

    def create(self, name):
        if name != "Excel.Application":
            raise RuntimeError("unknown control " + name)
        self.office.start()
        return {"obj": self.add("application", None)}

    def query(self, obj, name, args):
        kind, target = obj["kind"], obj["target"]
        if kind == "application" and name == "Workbooks":
            return self.add("workbooks", None)
        if kind == "workbooks" and name == "Open":
            doc = self.office.desktop.loadComponentFromURL(
                self.file_url(str(args[0])), "_blank", 0, (prop("Hidden", True),))
            if doc is None or not hasattr(doc, "Sheets"):
                if doc is not None:
                    doc.close(True)
                return None
            return self.add("workbook", doc)
        if kind in ("workbook", "worksheet") and name in ("Worksheets", "Sheets"):
            doc = target if kind == "workbook" else obj["doc"]
            return self.add("worksheets", doc.Sheets, doc=doc)
        if kind == "worksheets" and name == "Item":
            sheets = target
            key = args[0]
            if isinstance(key, str) and not key.strip().lstrip("-").isdigit():
                if not sheets.hasByName(key):
                    return None
                return self.add("worksheet", sheets.getByName(key), doc=obj["doc"])
            index = int(key) - 1  # Excel counts sheets from 1
            if index < 0 or index >= sheets.Count:
                return None
            return self.add("worksheet", sheets.getByIndex(index), doc=obj["doc"])
        if kind == "worksheet" and name == "Range":
            try:
                cells = target.getCellRangeByName(str(args[0]))
            except Exception:
                return None
            return self.add("range", cells)
        if kind == "worksheet" and name == "Shapes":
            return self.add("shapes", target.DrawPage, doc=obj["doc"])
        if kind == "shapes" and name == "Item":
            index = int(args[0]) - 1
            if index < 0 or index >= target.Count:
                return None
            return self.add("picture", target.getByIndex(index))
        if kind == "shapes" and name == "AddPicture":
            return self.add_picture(obj, args)
        raise RuntimeError("no sub-object %s on a %s" % (name, kind))

    def add_picture(self, obj, args):
        path, _link, _save, left, top, width, height = args
        uno = self.office.uno
        ctx = self.office.context
        provider = ctx.ServiceManager.createInstanceWithContext("com.sun.star.graphic.GraphicProvider", ctx)
        try:
            graphic = provider.queryGraphic((prop("URL", self.file_url(str(path))),))
        except Exception:
            return None
        if graphic is None:
            return None
        # The picture is always kept inside the workbook: the caller may
        # remove the file once the workbook is saved.
        shape = obj["doc"].createInstance("com.sun.star.drawing.GraphicObjectShape")
        shape.Graphic = graphic
        obj["target"].add(shape)
        point = uno.createUnoStruct("com.sun.star.awt.Point")
        point.X, point.Y = round(float(left) * HMM_PER_POINT), round(float(top) * HMM_PER_POINT)
        size = uno.createUnoStruct("com.sun.star.awt.Size")
        size.Width, size.Height = round(float(width) * HMM_PER_POINT), round(float(height) * HMM_PER_POINT)
        shape.setSize(size)
        shape.setPosition(point)
        return self.add("picture", shape)

    def call(self, obj, name, args):
        kind, target = obj["kind"], obj["target"]
        if kind == "workbook" and name in ("SaveAs", "SaveCopyAs"):
            path = os.path.abspath(str(args[0]))
            suffix = os.path.splitext(path)[1].lower()
            if suffix not in FILTERS:
                return False
            try:
                store = target.storeAsURL if name == "SaveAs" else target.storeToURL
                store(self.file_url(path), (prop("FilterName", FILTERS[suffix]), prop("Overwrite", True)))
            except Exception:
                return False
            return True
        if kind == "workbook" and name == "Close":
            try:
                target.close(True)
            except Exception:
                target.dispose()
            return True
        if kind == "range" and name == "Value":
            cell = target.getCellByPosition(0, 0)
            if cell.Type.value == "TEXT":
                return cell.String
            if cell.Type.value == "EMPTY":
                return None
            return cell.Value
        if kind == "picture" and name in ("Left", "Top", "Width", "Height"):
            if name in ("Left", "Top"):
                p = target.Position
                value = p.X if name == "Left" else p.Y
            else:
                s = target.Size
                value = s.Width if name == "Width" else s.Height
            return value / HMM_PER_POINT
        if kind == "shapes" and name == "Count":
            return target.Count
        raise RuntimeError("no call %s on a %s" % (name, kind))

    def set(self, obj, name, args):
        kind, target = obj["kind"], obj["target"]
        value = args[0] if args else None
        if kind in ("application", "workbook") and name in ("Visible", "DisplayAlerts", "ScreenUpdating"):
            return True  # a headless office has no window and asks nothing
        if kind == "range" and name == "Value":
            cells = target
            for row in range(cells.Rows.Count):
                for column in range(cells.Columns.Count):
                    cell = cells.getCellByPosition(column, row)
                    if isinstance(value, bool) or value is None:
                        cell.String = "" if value is None else ("TRUE" if value else "FALSE")
                    elif isinstance(value, (int, float)):
                        cell.Value = value
                    else:
                        # Text is stored as text, never read as a formula:
                        # a place name may come from a web page.
                        cell.String = str(value)
            return True
        raise RuntimeError("no property %s on a %s" % (name, kind))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: tq_ax_helper.py WORKDIR\n")
        return 2
    helper = Helper(sys.argv[1])
    lines = queue.Queue()

    def read_input():
        for line in sys.stdin:
            lines.put(line)
        # The viewer is gone: take the office down at once, even while the
        # main thread waits inside a call.
        helper.office.kill()
        os._exit(0)

    threading.Thread(target=read_input, daemon=True).start()
    while True:
        line = lines.get()
        try:
            request = json.loads(line)
        except ValueError:
            continue
        op = request.get("op")
        rid = request.get("id")
        try:
            if op == "release":
                helper.objects.pop(request.get("obj"), None)
                continue
            if op == "quit":
                reply({"id": rid, "value": True})
                helper.office.kill()
                return 0
            if op == "create":
                reply(dict(id=rid, **helper.create(request.get("name"))))
                continue
            obj = helper.objects.get(request.get("obj"))
            if obj is None:
                raise RuntimeError("no such object")
            name = request.get("name", "")
            args = request.get("args", [])
            if op == "query":
                reply({"id": rid, "obj": helper.query(obj, name, args)})
            elif op == "call":
                if obj["kind"] == "application" and name == "Quit":
                    reply({"id": rid, "value": True})
                    helper.office.kill()
                    return 0
                reply({"id": rid, "value": helper.call(obj, name, args)})
            elif op == "set":
                reply({"id": rid, "value": helper.set(obj, name, args)})
            else:
                raise RuntimeError("unknown op %s" % op)
        except Exception as e:  # every failure goes back as an answer
            reply({"id": rid, "error": "%s: %s" % (type(e).__name__, e)})


if __name__ == "__main__":
    code = main()
    sys.stdout.flush()
    sys.exit(code)
