#!/usr/bin/env python3
"""bench/server.sh's measurements: server_bench.py BUILD_DIR SECONDS."""
import base64
import concurrent.futures
import hashlib
import hmac
import http.client
import json
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

BUILD, SECONDS = sys.argv[1], int(sys.argv[2])
SERVER = os.path.abspath(f"{BUILD}/server/pukonbo-server")
FLOOR = os.path.abspath(f"{BUILD}/bench/pukonbo-server-floor")
REPLAY = os.path.abspath(f"{BUILD}/pukonbo-replay")
PG_BIN = "/usr/lib/postgresql/15/bin"
DEADLINE = 120


def start(argv, work):
    log = os.path.join(work, f"log-{time.monotonic_ns()}")
    proc = subprocess.Popen(argv, stdout=open(log, "wb"), stderr=subprocess.STDOUT, cwd=work)
    end = time.monotonic() + DEADLINE
    while True:
        m = re.search(r"serving http://127\.0\.0\.1:(\d+)/", open(log).read())
        if m:
            return proc, int(m.group(1))
        if proc.poll() is not None or time.monotonic() > end:
            sys.exit(f"server_bench: {argv[0]} did not start: {open(log).read()}")
        time.sleep(0.05)


def stop(proc):
    proc.terminate()
    proc.wait()


def game(seed):
    out = subprocess.run([REPLAY], input=f"seed {seed}\ntick 10000000\n", capture_output=True,
                         text=True, check=True).stdout
    return json.loads(out.strip().splitlines()[-1])["gameover"]["tick"]


def mint(key, seed, issued_s):
    payload = struct.pack(">IQ", seed, int(issued_s * 1000)) + os.urandom(8)
    mac = hmac.new(key, payload, hashlib.sha512).digest()[:32]
    return base64.urlsafe_b64encode(payload + mac).rstrip(b"=").decode()


class Client:
    def __init__(self, port):
        self.c = http.client.HTTPConnection("127.0.0.1", port, timeout=DEADLINE)

    def post(self, path, body):
        self.c.request("POST", path, body=json.dumps(body).encode(),
                       headers={"Content-Type": "application/json"})
        r = self.c.getresponse()
        self.timing = dict(re.findall(r"(\w+);dur=([\d.]+)", r.getheader("Server-Timing") or ""))
        return r.status, json.loads(r.read())


def p(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, int(q * len(values)))]


def wrk(port, path, connections, seconds=None):
    out = subprocess.run(["wrk", "-t2", f"-c{connections}", f"-d{seconds or SECONDS}s", "--latency",
                          f"http://127.0.0.1:{port}{path}"], capture_output=True, text=True,
                         check=True).stdout
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p99 = re.search(r"99%\s+([\d.]+\w+)", out).group(1)
    return rps, p99


def read_figures(port, work, body_size):
    floor, floor_port = start([FLOOR, str(body_size)], work)
    try:
        for name, at in [("server", port), ("floor", floor_port), ("server", port), ("floor", floor_port)]:
            rps, p99 = wrk(at, "/api/scores", 16)
            print(f"  top-10 read, {name:6}: {rps:9.0f} requests/s, p99 {p99}")
    finally:
        stop(floor)


def submissions(port, key, script, seed, count, threads):
    bodies = [{"ticket": mint(key, seed, time.time() - 3600), "name": "bench", "replay": script}
              for _ in range(count)]
    lock = threading.Lock()
    latencies, verify, store = [], [], []

    def worker(part):
        c = Client(port)
        for b in part:
            t = time.perf_counter()
            status, body = c.post("/api/scores", b)
            if status != 201:
                sys.exit(f"server_bench: a submission was refused: {status} {body}")
            with lock:
                latencies.append(time.perf_counter() - t)
                verify.append(float(c.timing["verify"]) / 1000)
                store.append(float(c.timing["store"]) / 1000)

    start_t = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(threads) as pool:
        list(pool.map(worker, [bodies[i::threads] for i in range(threads)]))
    return count / (time.perf_counter() - start_t), latencies, verify, store


def replay_time(script, runs=100):
    """pukonbo-replay's median run on the script, and on its seed alone (the
    tool's start-up and reading), alternated so that both meet the same load."""
    seed_alone = script.splitlines()[0] + "\n"
    whole, start_up = [], []
    for _ in range(runs):
        for text, into in [(script, whole), (seed_alone, start_up)]:
            t = time.perf_counter()
            subprocess.run([REPLAY], input=text, capture_output=True, text=True, check=True)
            into.append(time.perf_counter() - t)
    return statistics.median(whole), statistics.median(start_up)


def flood(port, key, seed, script):
    """Ticket and submission latencies while wrk floods the reads with 100 connections."""
    w = subprocess.Popen(["wrk", "-t2", "-c100", f"-d{SECONDS}s", f"http://127.0.0.1:{port}/api/scores"],
                         stdout=subprocess.DEVNULL)
    tickets, subs = [], []
    time.sleep(0)  # the flood and the probes start together
    end = time.monotonic() + SECONDS * 0.8
    c = Client(port)
    while time.monotonic() < end:
        t = time.perf_counter()
        status, _ = c.post("/api/tickets", {})
        tickets.append(time.perf_counter() - t)
        t = time.perf_counter()
        status, body = c.post("/api/scores", {"ticket": mint(key, seed, time.time() - 3600),
                                               "name": "flood", "replay": script})
        subs.append(time.perf_counter() - t)
        if status != 201:
            sys.exit(f"server_bench: refused under the flood: {status} {body}")
    w.wait()
    return tickets, subs


def bench_store(name, db, work, key_file, script, seed, replay_s):
    proc, port = start([SERVER, "--listen", "127.0.0.1:0", "--db", db, "--secret-file", key_file,
                        "--rate-limit", "0"], work)
    key = open(key_file, "rb").read()
    try:
        print(f"{name}:")
        rate, lat, verify, store = submissions(port, key, script, seed, 100 if SECONDS > 2 else 40, 1)
        whole, start_up = replay_s
        ms = lambda x: f"{x * 1000:.3f} ms"
        print(f"  verified submission, one at a time (medians): {ms(statistics.median(lat))} as the "
              f"client sees it (p99 {ms(p(lat, 0.99))});\n"
              f"    in the server: the rules {ms(statistics.median(verify))}, the store "
              f"{ms(statistics.median(store))} (the durable commit and the rank);\n"
              f"    the request less the store: {ms(statistics.median(lat) - statistics.median(store))}"
              f" = {(statistics.median(lat) - statistics.median(store)) / whole:.2f}x pukonbo-replay's "
              f"run on the same script, {ms(whole)};\n"
              f"    the rules alone: server {ms(statistics.median(verify))}, pukonbo-replay about "
              f"{ms(max(0.0, whole - start_up))} (a run less a run of the seed alone, {ms(start_up)})")
        rate, lat, _, _ = submissions(port, key, script, seed, 200 if SECONDS > 2 else 40, 8)
        print(f"  accepted submissions per s, 8 clients: {rate:.0f}")
        c = http.client.HTTPConnection("127.0.0.1", port)
        c.request("GET", "/api/scores")
        size = len(c.getresponse().read())
        read_figures(port, work, size)
        tickets, subs = flood(port, key, seed, script)
        print(f"  under a 100-connection read flood: ticket p99 {p(tickets, 0.99) * 1000:.1f} ms, "
              f"submission p99 {p(subs, 0.99) * 1000:.1f} ms ({len(subs)} each)")
    finally:
        stop(proc)


def main():
    work = tempfile.mkdtemp(prefix="pukonbo-server-bench-")
    os.chmod(work, 0o755)
    seed = 6
    script = f"seed {seed}\ntick {game(seed)}\n"
    replay_s = replay_time(script)
    key_file = os.path.join(work, "ticket.key")
    pg = None
    try:
        bench_store("SQLite", "sqlite:" + os.path.join(work, "scores.db"), work, key_file, script, seed, replay_s)
        if os.path.exists(f"{PG_BIN}/initdb"):
            pg = os.path.join(work, "pg")
            os.mkdir(pg)
            as_user = []
            if os.geteuid() == 0:
                shutil.chown(work, "postgres")
                shutil.chown(pg, "postgres")
                as_user = ["runuser", "-u", "postgres", "--"]
            run = lambda argv: subprocess.run(as_user + argv, check=True, stdout=subprocess.DEVNULL)
            run([f"{PG_BIN}/initdb", "-D", f"{pg}/data", "-E", "UTF8", "--locale=C", "-U", "postgres",
                 "--auth=trust"])
            run([f"{PG_BIN}/pg_ctl", "-D", f"{pg}/data", "-w", "-l", f"{pg}/log", "-o",
                 f"-p 5432 -k {pg} -c listen_addresses=''", "start"])
            bench_store("PostgreSQL 15", f"postgresql:///postgres?host={pg}&port=5432&user=postgres",
                        work, key_file, script, seed, replay_s)
            run([f"{PG_BIN}/pg_ctl", "-D", f"{pg}/data", "-w", "-m", "fast", "stop"])
        else:
            print("PostgreSQL 15: not installed, not measured")
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
