#!/usr/bin/env python3
"""pukonbo-server against a real database: the API, a table of crafted
submissions, and its faults.

    server_test.py SERVER REPLAY_TOOL sqlite|postgresql

SERVER is pukonbo-server, REPLAY_TOOL pukonbo-replay (which finds each
seed's game). The postgresql run starts Debian's PostgreSQL 15 in a
temporary folder as user postgres (it refuses root), and exits 77
(skipped) only when that PostgreSQL is not installed.

Accepted games: a ticket is a seed and its issue time under a MAC with the
deployment's key, which the test holds (it made the key file). So, rather
than sleep through a game's real length, the test mints tickets issued far
enough in the past, as a player who played that long would hold, and the
server checks them exactly as its own. The tickets the server itself issues
are checked too: refusals, and spends across two processes, where the test
waits, by the clock, the few seconds the rule demands.
"""
import base64
import concurrent.futures
import hashlib
import hmac
import http.client
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback

PG_BIN = "/usr/lib/postgresql/15/bin"
DEADLINE = 120  # seconds for anything to become ready on a busy machine

SERVER, REPLAY, BACKEND = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
failures = []


def check(cond, what):
    if not cond:
        raise AssertionError(what)


# --- Games, from the replay tool ----------------------------------------------
_games = {}


def game(seed):
    """(ticks, score) of the game seed N plays with no key pressed."""
    if seed not in _games:
        out = subprocess.run([REPLAY], input=f"seed {seed}\ntick 10000000\n",
                             capture_output=True, text=True, check=True).stdout
        over = json.loads(out.strip().splitlines()[-1])["gameover"]
        check(over["title"] == "GAME OVER", out)
        _games[seed] = (over["tick"], int(over["text"].split()[-1]))
    return _games[seed]


def script(seed, extra_ticks=0):
    return f"seed {seed}\ntick {game(seed)[0] + extra_ticks}\n"


# --- Tickets, minted with the deployment's key -------------------------------
def mint(key, seed, issued_s, nonce=None):
    payload = struct.pack(">IQ", seed, int(issued_s * 1000)) + (nonce or os.urandom(8))
    mac = hmac.new(key, payload, hashlib.sha512).digest()[:32]
    return base64.urlsafe_b64encode(payload + mac).rstrip(b"=").decode()


# --- HTTP ---------------------------------------------------------------------
def request(port, method, path, body=None, headers=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=DEADLINE)
    try:
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
        elif isinstance(body, str):
            body = body.encode()
        c.request(method, path, body=body if body is not None else b"", headers=headers or {})
        r = c.getresponse()
        data = r.read()
        return r.status, r.getheader("Content-Type") or "", data
    finally:
        c.close()


def call(port, method, path, body=None):
    status, ctype, data = request(port, method, path, body)
    check(ctype.startswith("application/json"), f"{method} {path}: {status} {ctype} {data[:200]!r}")
    return status, json.loads(data)


# --- Servers ------------------------------------------------------------------
class Server:
    def __init__(self, work, db, key_file, *extra, wrap=()):
        self.work, self.db, self.key_file, self.extra, self.wrap = work, db, key_file, extra, wrap
        self.start()

    def start(self):
        self.log = os.path.join(self.work, f"server-{time.monotonic_ns()}.log")
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen(
                [*self.wrap, SERVER, "--listen", "127.0.0.1:0", "--db", self.db, "--secret-file", self.key_file,
                 *self.extra], stdout=log, stderr=log, cwd=self.work,
                # Its words stay English on a Japanese machine: clients read them.
                env=dict(os.environ, LANGUAGE="ja", LC_ALL="ja_JP.UTF-8"))
        end = time.monotonic() + DEADLINE
        while True:
            text = open(self.log, encoding="utf-8", errors="replace").read()
            m = re.search(r"serving http://127\.0\.0\.1:(\d+)/", text)
            if m:
                self.port = int(m.group(1))
                return
            check(self.proc.poll() is None, f"the server stopped: {text}")
            check(time.monotonic() < end, f"the server did not start: {text}")
            time.sleep(0.05)

    def wait_health(self, want):
        end = time.monotonic() + DEADLINE
        while True:
            status, body = call(self.port, "GET", "/healthz")
            if status == want:
                return body
            check(time.monotonic() < end, f"/healthz stayed {status} {body}, not {want}")
            time.sleep(0.05)

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait()


class Postgres:
    def __init__(self, work):
        self.dir = os.path.join(work, "pg")
        os.mkdir(self.dir)
        self.root = os.geteuid() == 0
        if self.root:
            shutil.chown(work, "postgres")
            shutil.chown(self.dir, "postgres")
        self.as_user([f"{PG_BIN}/initdb", "-D", f"{self.dir}/data", "-E", "UTF8",
                      "--locale=C", "-U", "postgres", "--auth=trust"])
        self.port = 5432  # the socket lives in our own folder: no other server meets it
        self.url = f"postgresql:///postgres?host={self.dir}&port={self.port}&user=postgres"
        self.start()

    def as_user(self, argv):
        if self.root:
            argv = ["runuser", "-u", "postgres", "--"] + argv
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)

    def start(self):
        self.as_user([f"{PG_BIN}/pg_ctl", "-D", f"{self.dir}/data", "-w", "-t", str(DEADLINE),
                      "-l", f"{self.dir}/log", "-o",
                      f"-p {self.port} -k {self.dir} -c listen_addresses=''", "start"])

    def stop(self):
        self.as_user([f"{PG_BIN}/pg_ctl", "-D", f"{self.dir}/data", "-w", "-t", str(DEADLINE),
                      "-m", "fast", "stop"])


class Skip(Exception):
    pass


# --- The tests ------------------------------------------------------------------
def entries(port):
    status, body = call(port, "GET", "/api/scores?limit=100")
    check(status == 200, body)
    return body["scores"]


def submit(port, ticket, replay, name="Tester"):
    return call(port, "POST", "/api/scores", {"ticket": ticket, "name": name, "replay": replay})


def test_accepted_and_listed(ctx):
    port, key = ctx["server"].port, ctx["key"]
    long_ago = time.time() - 3600
    # Games the rules score differently: seed 6 scores 1; the others 0 in fewer or more ticks.
    seeds = [3, 6, 1]
    ids = {}
    for seed in seeds:
        replay = script(seed)
        status, body = submit(port, mint(key, seed, long_ago), replay, name=f"seed {seed}")
        ticks, score = game(seed)
        check(status == 201, (seed, body))
        check(body["score"] == score and body["ticks"] == ticks, (seed, body, ticks, score))
        ids[seed] = body["id"]
    # Same score and length as seed 1's, later: after it.
    status, body = submit(port, mint(key, 1, long_ago), script(1), name="second")
    check(status == 201 and body["rank"] == 3, body)
    order = [(e["name"], e["rank"]) for e in entries(port)]
    check(order == [("seed 6", 1), ("seed 1", 2), ("second", 3), ("seed 3", 4)], order)
    status, body = call(port, "GET", "/api/scores")
    check(status == 200 and len(body["scores"]) == 4, body)
    e = body["scores"][0]
    check(set(e) == {"id", "rank", "name", "score", "ticks", "played"}, e)
    check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", e["played"]), e)
    status, body = call(port, "GET", "/api/scores?limit=2")
    check([x["name"] for x in body["scores"]] == ["seed 6", "seed 1"], body)
    for bad in ["0", "101", "abc", "-1", ""]:
        status, body = call(port, "GET", f"/api/scores?limit={bad}")
        check(status == 400 and "limit" in body["error"], (bad, status, body))
    # The replay exactly as sent: CRLF, a comment and a byte-order mark stand.
    exact = "\ufeff# my best\r\nseed 7\r\ntick %d\r\n" % game(7)[0]
    status, body = submit(port, mint(key, 7, long_ago), exact)
    check(status == 201, body)
    status, ctype, data = request(port, "GET", f"/api/scores/{body['id']}/replay")
    check(status == 200 and ctype.startswith("text/plain") and data == exact.encode(), (status, ctype, data))
    for missing in ["999999", "99999999999999999999"]:
        status, body = call(port, "GET", f"/api/scores/{missing}/replay")
        check(status == 404 and body["error"], body)
    # SQL in a name is a name, stored and shown as it was sent; so are the
    # characters a JSON answer must escape.
    sql = "'; DROP TABLE s; \\\""
    status, body = submit(port, mint(key, 3, long_ago), script(3), name=f"  {sql} ")
    check(status == 201, body)
    check(any(x["name"] == sql for x in entries(port)), entries(port))


def test_refusals(ctx):
    """The table of crafted submissions: status, words, and nothing stored."""
    port, key = ctx["server"].port, ctx["key"]
    long_ago = time.time() - 3600
    seed = 6
    ticks = game(seed)[0]
    status, real = call(port, "POST", "/api/tickets")
    check(status == 201 and 0 <= real["seed"] < 2**32 and real["ticket"], real)
    forged = real["ticket"][:-3] + ("AAA" if real["ticket"][-3:] != "AAA" else "BBB")
    good = {"ticket": mint(key, seed, long_ago), "name": "Tester", "replay": script(seed)}
    spent = mint(key, seed, long_ago)
    status, body = submit(port, spent, script(seed))
    check(status == 201, body)
    other_key = bytes(32)
    allowance_short = time.time() - (ticks / 64 - 2) + 5  # 5 s short of the game's length
    big = json.dumps({**good, "replay": ""}).encode()
    big = big[:-3] + b" " * (1024 * 1024 + 1 - len(big)) + big[-3:]
    check(len(big) == 1024 * 1024 + 1, len(big))

    def body_of(**fields):
        return json.dumps({**good, **fields}).encode()

    table = [
        ("forged ticket", body_of(ticket=forged), 403, "not one of ours"),
        ("ticket under another key", body_of(ticket=mint(other_key, seed, long_ago)), 403, "not one of ours"),
        ("ticket of another shape", body_of(ticket="hello"), 403, "not one of ours"),
        ("expired ticket", body_of(ticket=mint(key, seed, time.time() - 25 * 3600)), 403, "expired"),
        ("used ticket", body_of(ticket=spent), 409, "already used"),
        ("another seed", body_of(replay=script(seed).replace(f"seed {seed}", f"seed {seed + 1}")), 422, "seed is not the ticket's"),
        ("no seed", body_of(replay=f"tick {ticks}\n"), 422, "no seed"),
        ("draws of its own", body_of(replay=f"seed {seed}\ndraws 0.5\ntick {ticks}\n"), 422, "draws of its own"),
        ("too fast", body_of(ticket=mint(key, seed, allowance_short)), 422, "faster than real time"),
        ("a huge tick count", body_of(replay=f"seed {seed}\ntick 2000000000\n"), 422, "faster than real time"),
        ("truncated", body_of(replay=script(seed, -1)), 422, "ends before GAME OVER"),
        ("cut mid-line", body_of(replay=f"seed {seed}\nti"), 422, "line 2"),
        ("ticks after GAME OVER", body_of(replay=script(seed, 1)), 422, "after GAME OVER"),
        ("not a script", body_of(replay="<html>"), 422, "line 1"),
        ("binary", body_of(replay=f"seed {seed}\n\0tick {ticks}\n"), 422, "binary"),
        ("1 MiB + 1 byte", big, 413, "larger than 1 MiB"),
        ("bad JSON", b'{"ticket": ', 400, "not JSON"),
        ("bad UTF-8", body_of(name="AB").replace(b'"AB"', b'"A\xffB"'), 400, "not UTF-8"),
        ("not an object", b"[1, 2]", 400, "not a JSON object"),
        ("no replay", json.dumps({"ticket": good["ticket"], "name": "x"}).encode(), 400, "no replay"),
        ("replay not a string", body_of(replay=5), 400, "replay is not a string"),
        ("bidirectional name", body_of(name="abc\u202edef"), 400, "bidirectional"),
        ("control name", body_of(name="a\u0007b"), 400, "control"),
        ("newline in a name", body_of(name="a\nb"), 400, "control"),
        ("invisible name", body_of(name="a\u200bb"), 400, "invisible"),
        ("empty name", body_of(name="   "), 400, "empty"),
        ("21 characters", body_of(name="é" * 21), 400, "longer than 20"),
    ]
    before = entries(port)
    for what, data, want, words in table:
        status, ctype, raw = request(port, "POST", "/api/scores", data,
                                     {"Content-Type": "application/json"})
        check(ctype.startswith("application/json"), (what, status, ctype, raw[:100]))
        body = json.loads(raw)
        check(status == want and set(body) == {"error"} and words in body["error"],
              f"{what}: wanted {want} '{words}', got {status} {body}")
    check(entries(port) == before, "a refusal stored something")
    # The ones that fell through only for one fault are good otherwise:
    # the same good body stands.
    status, body = submit(port, good["ticket"], good["replay"], "é" * 20)
    check(status == 201, body)


def test_rate_limit(ctx):
    """A burst from one address past --rate-limit 5 a minute gets 429, counted
    in the database: spread over two processes, the count is one."""
    servers = [Server(ctx["work"], ctx["db"], ctx["key_file"], "--rate-limit", "5") for _ in range(2)]
    try:
        # 11 in a row lie in at most two windows of a minute: at most 10 pass.
        answers = [call(servers[i % 2].port, "POST", "/api/tickets") for i in range(11)]
        statuses = [s for s, _ in answers]
        check(statuses[0] == 201 and 429 in statuses, statuses)
        check(set(statuses) == {201, 429} and statuses.count(201) <= 10, statuses)
        refused = next(b for s, b in answers if s == 429)
        check("too many requests" in refused["error"], refused)
        before = entries(servers[0].port)
        status, body = submit(servers[1].port, mint(ctx["key"], 1, time.time() - 3600), script(1))
        check(status == 429 and entries(servers[0].port) == before, (status, body))
    finally:
        for s in servers:
            s.stop()


def test_default_rate(ctx):
    """Without the option, 120 requests a minute from one address are served."""
    db = "sqlite:" + os.path.join(ctx["work"], "default-rate.db")
    server = Server(ctx["work"], db, ctx["key_file"])
    try:
        statuses = {call(server.port, "POST", "/api/tickets")[0] for _ in range(120)}
        check(statuses == {201}, statuses)
    finally:
        server.stop()


def test_kill_after_201(ctx):
    server = ctx["server"]
    status, body = submit(server.port, mint(ctx["key"], 9, time.time() - 3600), script(9), "durable")
    check(status == 201, body)
    server.kill()
    server.start()
    server.wait_health(200)
    check(any(e["id"] == body["id"] and e["name"] == "durable" for e in entries(server.port)),
          "the entry was lost")


def test_full_disk(ctx):
    """SQLite on a small filesystem that fills: a refusal in words, and the
    table as it was. The filesystem is a size-limited tmpfs mounted in a mount
    namespace of the server's own, so nothing outside sees it."""
    if os.geteuid() != 0:
        raise Skip("mounting a small filesystem needs root (CI runs as root)")
    disk = tempfile.mkdtemp(prefix="full-", dir=ctx["work"])
    mount = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
             'mount -t tmpfs -o size=256k pukonbo-full "$0" && exec "$@"', disk]
    probe = subprocess.run(mount + ["true"], capture_output=True, text=True)
    if probe.returncode != 0:
        raise Skip(f"no mount namespace here: {probe.stderr.strip()}")
    server = Server(ctx["work"], "sqlite:" + os.path.join(disk, "scores.db"), ctx["key_file"],
                    "--rate-limit", "0", wrap=mount)
    try:
        # About 60 KiB a replay (comment lines): a few fill 256 KiB.
        big = "".join(f"# {i:06d} " + "x" * 90 + "\n" for i in range(600)) + script(6)
        accepted, refusal = [], None
        for _ in range(40):
            status, body = submit(server.port, mint(ctx["key"], 6, time.time() - 3600), big)
            if status != 201:
                refusal = (status, body)
                break
            accepted.append(body["id"])
        check(refusal is not None, "256 KiB never filled")
        status, body = refusal
        check(status == 507 and "disk is full" in body["error"], refusal)
        listed = entries(server.port)
        check(sorted(e["id"] for e in listed) == sorted(accepted), (listed, accepted))
        # Still full, still refused, still nothing half-written; reads go on.
        status, body = submit(server.port, mint(ctx["key"], 6, time.time() - 3600), big)
        check(status == 507, (status, body))
        check(entries(server.port) == listed, "a refusal stored something")
        server.wait_health(200)
    finally:
        server.stop()


def wait_until_playable(issued, seed):
    """Waits, by the clock, until a game of seed's length fits the time since issued."""
    due = issued + game(seed)[0] / 64 - 2 + 0.25
    while time.time() < due:
        time.sleep(min(0.2, due - time.time()))


def test_two_processes(ctx):
    """A server-issued ticket taken at one process and spent at another."""
    a = ctx["server"]
    b = Server(ctx["work"], ctx["db"], ctx["key_file"])
    try:
        # Of a few tickets, the one whose game is shortest: little to wait.
        best = None
        for _ in range(8):
            issued = time.time()
            status, t = call(a.port, "POST", "/api/tickets")
            check(status == 201, t)
            if best is None or game(t["seed"])[0] < game(best[1]["seed"])[0]:
                best = (issued, t)
        issued, t = best
        wait_until_playable(issued, t["seed"])
        replay = script(t["seed"])
        # Both processes at once: exactly one spends it.
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            answers = list(pool.map(lambda s: submit(s.port, t["ticket"], replay), [b, a]))
        check(sorted(s for s, _ in answers) == [201, 409], answers)
        status, body = submit(b.port, t["ticket"], replay)
        check(status == 409 and "already used" in body["error"], body)
        check(entries(a.port) == entries(b.port), "the processes disagree")
    finally:
        b.stop()


def test_database_away(ctx):
    server, pg = ctx["server"], ctx["pg"]
    pg.stop()
    try:
        body = server.wait_health(503)
        check("database" in body["error"], body)
        status, body = submit(server.port, mint(ctx["key"], 3, time.time() - 3600), script(3))
        check(status == 503 and "database" in body["error"], body)
        status, body = call(server.port, "GET", "/api/scores")
        check(status == 503 and "database" in body["error"], body)
    finally:
        pg.start()
    server.wait_health(200)
    status, body = submit(server.port, mint(ctx["key"], 3, time.time() - 3600), script(3))
    check(status == 201, body)


def test_command_line(ctx):
    for argv, words in [
        (["--listen", "nowhere"], "--listen"),
        (["--db", "mysql://x"], "--db"),
        (["--rate-limit", "many"], "--rate-limit"),
        (["--site", os.path.join(ctx["work"], "none")], "not a folder"),
        (["--secret-file", "/proc/version"], "secret file"),
        (["--frobnicate"], "unknown option"),
        (["--db"], "needs a value"),
    ]:
        r = subprocess.run([SERVER, "--secret-file", ctx["key_file"], "--listen", "127.0.0.1:0", *argv],
                           capture_output=True, text=True, timeout=DEADLINE, cwd=ctx["work"])
        lines = r.stderr.strip().splitlines()
        check(r.returncode != 0 and len(lines) == 1 and words in lines[0], (argv, r.returncode, r.stderr))


def test_key_file(ctx):
    mode = os.stat(ctx["key_file"]).st_mode & 0o777
    check(mode == 0o600, oct(mode))
    check(len(ctx["key"]) == 32, len(ctx["key"]))
    log = open(ctx["server"].log, "rb").read()
    check(ctx["key"].hex().encode() not in log and ctx["key"] not in log, "the key was logged")


def main():
    if BACKEND == "postgresql" and not os.path.exists(f"{PG_BIN}/initdb"):
        print("skipped: PostgreSQL 15 is not installed (apt-get install postgresql-15)")
        return 77
    work = tempfile.mkdtemp(prefix="pukonbo-server-test-")
    os.chmod(work, 0o755)
    ctx = {"work": work, "key_file": os.path.join(work, "ticket.key"), "pg": None}
    try:
        if BACKEND == "postgresql":
            ctx["pg"] = Postgres(work)
            ctx["db"] = ctx["pg"].url
        else:
            ctx["db"] = "sqlite:" + os.path.join(work, "scores.db")
        # No limit on the main server: only test_rate_limit's servers count requests.
        ctx["server"] = Server(work, ctx["db"], ctx["key_file"], "--rate-limit", "0")
        ctx["server"].wait_health(200)
        ctx["key"] = open(ctx["key_file"], "rb").read()
        tests = [test_command_line, test_key_file, test_accepted_and_listed, test_refusals,
                 test_rate_limit, test_kill_after_201]
        if BACKEND == "sqlite":
            tests += [test_default_rate, test_full_disk]
        if BACKEND == "postgresql":
            tests += [test_two_processes, test_database_away]
        for t in tests:
            try:
                t(ctx)
                print(f"ok   {t.__name__}")
            except Skip as why:
                print(f"skip {t.__name__}: {why}")
            except Exception:
                failures.append(t.__name__)
                print(f"FAIL {t.__name__}\n{traceback.format_exc()}")
        ctx["server"].stop()
    finally:
        if ctx["pg"]:
            try:
                ctx["pg"].stop()
            except subprocess.CalledProcessError:
                pass
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(failures)} failed: {failures}" if failures else f"server tests on {BACKEND}: all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
