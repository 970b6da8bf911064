"""A language-server client for the tests: the program started on pipes, messages framed as the
protocol frames them, every wait ending at a deadline."""

import json
import os
import queue
import subprocess
import threading
import time


class Client:
    def __init__(self, program, cwd=None, runner=()):
        self.proc = subprocess.Popen([*runner, program, "--lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, cwd=cwd)
        self.messages = queue.Queue()
        self.next_id = 1
        self.kept = []  # messages read but not yet asked for
        self.arrivals = {}  # by id() of a message: when its last byte was read, before it was decoded
        self.last_arrival = None  # of the message wait_for returned last
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.proc.stdout
        while True:
            headers = {}
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.decode("ascii").partition(":")
                headers[name.strip().lower()] = value.strip()
            body = out.read(int(headers["content-length"]))
            arrived = time.perf_counter()
            message = json.loads(body)
            self.arrivals[id(message)] = arrived
            self.messages.put(message)

    def write_raw(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, message):
        message = dict(message, jsonrpc="2.0")
        body = json.dumps(message, ensure_ascii=False).encode("utf-8")
        self.write_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def request(self, method, params=None):
        i = self.next_id
        self.next_id += 1
        self.send({"id": i, "method": method, "params": params or {}})
        return i

    def notify(self, method, params=None):
        self.send({"method": method, "params": params or {}})

    def wait_for(self, accept, timeout=20):
        """The first message, kept or new, that accept() takes; an AssertionError at the deadline."""
        for m in self.kept:
            if accept(m):
                self.kept.remove(m)
                self.last_arrival = self.arrivals.pop(id(m), None)
                return m
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no such message within %ss; kept: %s" % (timeout, self.kept[-5:]))
            try:
                m = self.messages.get(timeout=left)
            except queue.Empty:
                continue
            if m is None:
                raise AssertionError("the server closed its output; kept: %s" % self.kept[-5:])
            if accept(m):
                self.last_arrival = self.arrivals.pop(id(m), None)
                return m
            self.kept.append(m)

    def response(self, i, timeout=20):
        return self.wait_for(lambda m: m.get("id") == i and "method" not in m, timeout)

    def call(self, method, params=None, timeout=20):
        m = self.response(self.request(method, params), timeout)
        if "error" in m:
            raise AssertionError("%s failed: %s" % (method, m["error"]))
        return m["result"]

    def diagnostics(self, uri, version=None, timeout=20):
        return self.wait_for(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                             and m["params"]["uri"] == uri
                             and (version is None or m["params"].get("version") == version), timeout)["params"]

    def initialize(self, capabilities=None, root=None):
        result = self.call("initialize", {"processId": os.getpid(), "rootUri": root,
                                          "capabilities": capabilities if capabilities is not None else {}})
        self.notify("initialized")
        return result

    def wait_exit(self, timeout=20):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise AssertionError("the server did not end within %ss" % timeout)
