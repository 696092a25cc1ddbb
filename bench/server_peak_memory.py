#!/usr/bin/env python3
"""Measures the real server's peak memory during one whole-document formatting request, as a
multiple of its memory at rest: starts the built kavex_yaml, opens a Kubernetes-style manifest of
the given size (bench/generate_inputs.py's, deterministic), waits for its diagnostics, reads
VmRSS (at rest), starts a new peak (clear_refs "5"), asks textDocument/formatting and reads VmHWM
once the answer is in. Talks only to the child over its stdio; needs Linux's /proc.

Usage: server_peak_memory.py PATH/TO/kavex_yaml [--mib 10] [--runs 3]
"""

import argparse
import json
import os
import random
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_inputs  # noqa: E402  (the benchmark inputs' own generator)

TIMEOUT_SECONDS = 120


def status_kib(pid, field):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    return 0


class Server:
    def __init__(self, binary):
        # No proxy that reaches anything, no catalog: the request touches no network.
        env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        env["ALL_PROXY"] = "http://127.0.0.1:9"
        self.process = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        env=env)
        self.next_id = 1

    def send(self, message):
        body = json.dumps(message).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()

    def receive(self):
        length = 0
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the server closed its output")
            if line in (b"\r\n", b"\n"):
                break
            name, _, value = line.decode().partition(":")
            if name.strip().lower() == "content-length":
                length = int(value)
        return json.loads(self.process.stdout.read(length))

    def request(self, method, params):
        request_id = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": request_id, "method": method, "params": params})
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while time.monotonic() < deadline:
            message = self.receive()
            if message.get("id") == request_id and "method" not in message:
                return message
            if "method" in message and "id" in message:  # a request of the server's: refuse it
                self.send({"jsonrpc": "2.0", "id": message["id"], "result": None})
        raise RuntimeError(f"no answer to {method}")

    def wait_for_diagnostics(self, uri):
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while time.monotonic() < deadline:
            message = self.receive()
            if message.get("method") == "textDocument/publishDiagnostics" and \
                    message["params"]["uri"] == uri:
                return
            if "method" in message and "id" in message:
                self.send({"jsonrpc": "2.0", "id": message["id"], "result": None})
        raise RuntimeError("no diagnostics")

    def close(self):
        try:
            self.request("shutdown", None)
            self.send({"jsonrpc": "2.0", "method": "exit"})
            self.process.stdin.close()
            self.process.wait(timeout=10)
        except Exception:  # noqa: BLE001  (a server that hangs is ended by its id)
            self.process.kill()
            self.process.wait()


def measure(binary, text):
    server = Server(binary)
    try:
        pid = server.process.pid
        server.request("initialize", {"processId": os.getpid(), "rootUri": None,
                                      "capabilities": {}})
        server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
        uri = "file:///tmp/kavex-peak-memory/manifest.yaml"
        server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {
            "textDocument": {"uri": uri, "languageId": "yaml", "version": 1, "text": text}}})
        server.wait_for_diagnostics(uri)
        time.sleep(0.5)  # the run's free pages go back after its publication
        rest = status_kib(pid, "VmRSS:")
        with open(f"/proc/{pid}/clear_refs", "w", encoding="ascii") as refs:
            refs.write("5")
        started = time.monotonic()
        answer = server.request("textDocument/formatting", {
            "textDocument": {"uri": uri}, "options": {"tabSize": 2, "insertSpaces": True}})
        seconds = time.monotonic() - started
        peak = status_kib(pid, "VmHWM:")
        edits = answer.get("result") or []
        return rest, peak, seconds, len(edits)
    finally:
        server.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--mib", type=float, default=10.0, help="size of the manifest in MiB")
    parser.add_argument("--runs", type=int, default=3, help="fresh servers measured")
    args = parser.parse_args()
    text = generate_inputs.build(generate_inputs.deployment, int(args.mib * (1 << 20)),
                                 random.Random(1))
    worst = 0.0
    for run in range(args.runs):
        rest, peak, seconds, edits = measure(args.binary, text)
        ratio = peak / rest if rest else 0
        worst = max(worst, ratio)
        print(f"run {run + 1}: rest {rest / 1024:.1f} MiB, peak {peak / 1024:.1f} MiB, "
              f"peak/rest {ratio:.2f}, formatting {seconds * 1000:.0f} ms, {edits} edit(s)")
    print(f"worst peak/rest: {worst:.2f}")


if __name__ == "__main__":
    main()
