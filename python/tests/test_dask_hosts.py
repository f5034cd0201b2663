"""pexolin.dask across hosts: five network namespaces on a bridge of their
own, made here as root, with `dask scheduler` in one, a `dask worker`
process in each of three others and the client in the fifth; the files are
bind-mounted at one path that every host sees. The same files are solved
four times: plainly (as the batch's lines), with one worker's link cut by
nftables a third of the way in and restored, with one worker killed a third
of the way in and started again, and with one worker's process stopped a
third of the way in. Each time every file has exactly one outcome, in order,
equal to pexolin-batch's line, and the run names the worker it lost or
found slow.

Only the namespaces' own addresses are used. Everything started is stopped
and the namespaces are removed, also when the test fails. Where namespaces
cannot be made (not root, no CAP_SYS_ADMIN), the test is skipped and says so.

PEXOLIN_CLUSTER_FILES sets the number of files (100,000 by default).
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import time

import pytest

distributed = pytest.importorskip("distributed")

from conftest import binary, make_random_inputs

FILES = int(os.environ.get("PEXOLIN_CLUSTER_FILES", "100000"))
# Each of the three runs ends within this, and the whole test (with the
# cluster's start, the files and the batch) within WHOLE_DEADLINE.
RUN_DEADLINE = 240
WHOLE_DEADLINE = 900
# The scheduler gives a silent worker up after this.
WORKER_TTL = "6s"

TAG = f"px{os.getpid() % 100000}"
SUBNET = f"10.213.{os.getpid() % 250}"
HOSTS = {"scheduler": 2, "w1": 3, "w2": 4, "w3": 5, "client": 6}
WORKER_PORT = 40100


def namespace(host):
    return f"{TAG}-{host}"


def address(host):
    return f"{SUBNET}.{HOSTS[host]}"


def ip(*arguments):
    subprocess.run(["ip", *arguments], check=True, capture_output=True)


def in_host(host, command):
    return ["ip", "netns", "exec", namespace(host), *command]


def can_make_namespaces():
    probe = f"{TAG}-probe"
    made = subprocess.run(["ip", "netns", "add", probe], capture_output=True, text=True)
    if made.returncode != 0:
        return made.stderr.strip() or "ip netns add failed"
    subprocess.run(["ip", "netns", "del", probe], capture_output=True)
    return None


class Hosts:
    """The namespaces, the bridge and the bind mount; stop() undoes them all."""

    def __init__(self, files_folder):
        self.processes = []
        self.made = []
        self.mount = None
        self.switch = f"{TAG}-switch"
        try:
            ip("netns", "add", self.switch)
            self.made.append(self.switch)
            ip("-n", self.switch, "link", "add", "br0", "type", "bridge")
            ip("-n", self.switch, "link", "set", "br0", "up")
            for host in HOSTS:
                ip("netns", "add", namespace(host))
                self.made.append(namespace(host))
                ip("-n", self.switch, "link", "add", f"v-{host}", "type", "veth", "peer", "name",
                   "eth0", "netns", namespace(host))
                ip("-n", self.switch, "link", "set", f"v-{host}", "master", "br0", "up")
                ip("-n", namespace(host), "addr", "add", f"{address(host)}/24", "dev", "eth0")
                ip("-n", namespace(host), "link", "set", "eth0", "up")
                ip("-n", namespace(host), "link", "set", "lo", "up")
            # One path for the files on every host.
            self.mount = f"/run/{TAG}-files"
            os.makedirs(self.mount, exist_ok=True)
            subprocess.run(["mount", "--bind", files_folder, self.mount], check=True)
        except BaseException:
            self.stop()
            raise

    def start(self, host, command, **kwargs):
        process = subprocess.Popen(in_host(host, command), start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def stop(self):
        for process in self.processes:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        if self.mount is not None:
            subprocess.run(["umount", self.mount], capture_output=True)
            os.rmdir(self.mount)
        for made in reversed(self.made):
            subprocess.run(["ip", "netns", "del", made], capture_output=True)
        for host in ("w1", "w2", "w3"):
            shutil.rmtree(f"/tmp/{TAG}-{host}", ignore_errors=True)


def worker_command(host):
    return [sys.executable, "-m", "distributed.cli.dask_worker",
            f"tcp://{address('scheduler')}:8786", "--nthreads", "1", "--no-nanny",
            "--no-dashboard", "--host", address(host), "--worker-port", str(WORKER_PORT),
            "--name", host, "--local-directory", f"/tmp/{TAG}-{host}"]


CUT = f"""table inet {TAG} {{
  chain input {{ type filter hook input priority 0; policy drop; iif "lo" accept; }}
  chain output {{ type filter hook output priority 0; policy drop; oif "lo" accept; }}
}}
"""

# The client, in its namespace: the three runs, each line of each run to a
# file, "third N" when a third is yielded (the test then cuts or kills and
# answers on standard input), and what each run lost and took.
CLIENT = r"""
import json, sys, time
from distributed import Client
import pexolin.dask

scheduler, listed, out = sys.argv[1:4]
paths = open(listed).read().splitlines()
with Client(scheduler, timeout=60) as client:
    client.wait_for_workers(3, timeout=120)
    report = []
    for number in (1, 2, 3, 4):
        started = time.monotonic()
        run = pexolin.dask.solve(client, paths, chunk_size=1000, timeout=60)
        if number == 1:
            # The batch's lines as they come.
            with open(f"{out}.{number}", "wb") as lines:
                for block in run.lines():
                    lines.write(block)
        else:
            with open(f"{out}.{number}", "w") as lines:
                for count, (path, outcome) in enumerate(run, 1):
                    lines.write(f"{path}\t{outcome.line}\n")
                    if count == len(paths) // 3:
                        print("third", number, flush=True)
                        sys.stdin.readline()
        report.append({"seconds": time.monotonic() - started, "lost": run.lost_workers,
                       "slow": run.slow_workers, "done": run.done})
        print("ran", number, flush=True)
        if number > 1:
            sys.stdin.readline()  # the test has mended the cluster
            if number < 4:
                client.wait_for_workers(3, timeout=120)
    print(json.dumps(report), flush=True)
"""


@pytest.fixture(scope="module")
def cluster_files(tmp_path_factory):
    reason = can_make_namespaces()
    if reason is not None:
        pytest.skip(f"test_dask_hosts: network namespaces cannot be made here ({reason})")
    folder = tmp_path_factory.mktemp("hosts")
    return str(folder), make_random_inputs(folder, FILES, 25)


def test_three_workers_on_hosts_of_their_own_lose_nothing(cluster_files, tmp_path):
    whole_start = time.monotonic()
    folder, made = cluster_files
    hosts = Hosts(folder)
    try:
        paths = [hosts.mount + p[len(folder):] for p in made]
        listed = tmp_path / "list"
        listed.write_text("".join(p + "\n" for p in paths))
        batch_start = time.monotonic()
        batch = subprocess.run([binary("PEXOLIN_BATCH_BINARY"), "--jobs", "3", "--files-from",
                                str(listed)], capture_output=True, text=True)
        batch_seconds = time.monotonic() - batch_start
        assert batch.stderr == ""
        expected = batch.stdout.splitlines()
        assert len(expected) == FILES

        environment = dict(os.environ, DASK_DISTRIBUTED__SCHEDULER__WORKER_TTL=WORKER_TTL)
        logs = open(tmp_path / "cluster.log", "w")
        hosts.start("scheduler", [sys.executable, "-m", "distributed.cli.dask_scheduler",
                                  "--host", address("scheduler"), "--port", "8786",
                                  "--no-dashboard"], env=environment, stdout=logs, stderr=logs)
        workers = {h: hosts.start(h, worker_command(h), stdout=logs, stderr=logs)
                   for h in ("w1", "w2", "w3")}
        (tmp_path / "client.py").write_text(CLIENT)
        client = hosts.start("client", [sys.executable, str(tmp_path / "client.py"),
                                        f"tcp://{address('scheduler')}:8786", str(listed),
                                        str(tmp_path / "lines")],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=logs,
                             text=True)

        def said():
            line = client.stdout.readline()
            assert line, f"the client ended: {(tmp_path / 'cluster.log').read_text()[-3000:]}"
            return line.split()

        def answer():
            client.stdin.write("\n")
            client.stdin.flush()

        assert said() == ["ran", "1"]
        # 2: w2's link cut a third of the way in, restored once the
        # scheduler has given it up.
        assert said() == ["third", "2"]
        subprocess.run(in_host("w2", ["nft", "-f", "-"]), input=CUT, text=True, check=True)
        answer()
        assert said() == ["ran", "2"]
        subprocess.run(in_host("w2", ["nft", "delete", "table", "inet", TAG]), check=True)
        # A worker the scheduler gave up on ends itself (a nanny would start
        # it again): once the link is back, it is started again.
        try:
            workers["w2"].wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass
        if workers["w2"].poll() is not None:
            workers["w2"] = hosts.start("w2", worker_command("w2"), stdout=logs, stderr=logs)
        answer()
        # 3: w3 killed a third of the way in, and started again after the run.
        assert said() == ["third", "3"]
        workers["w3"].kill()
        answer()
        assert said() == ["ran", "3"]
        workers["w3"] = hosts.start("w3", worker_command("w3"), stdout=logs, stderr=logs)
        answer()
        # 4: w1's process stopped a third of the way in: its link stays up.
        assert said() == ["third", "4"]
        os.kill(workers["w1"].pid, signal.SIGSTOP)
        answer()
        try:
            assert said() == ["ran", "4"]
        finally:
            os.kill(workers["w1"].pid, signal.SIGCONT)
        answer()
        report = json.loads(client.stdout.readline())
        assert client.wait(timeout=60) == 0
        assert time.monotonic() - whole_start < WHOLE_DEADLINE
    finally:
        hosts.stop()

    worker = {h: f"tcp://{address(h)}:{WORKER_PORT}" for h in ("w1", "w2", "w3")}
    for number, named in ((1, []), (2, [worker["w2"]]), (3, [worker["w3"]]), (4, [worker["w1"]])):
        lines = (tmp_path / f"lines.{number}").read_text().splitlines()
        # Every file once, in order, with the batch's line.
        assert lines == expected, number
        # The stopped worker is given up by the scheduler (lost) once it
        # misses its heartbeats, or found slow by the run, whichever first.
        assert report[number - 1]["lost"] + report[number - 1]["slow"] == named, number
        assert report[number - 1]["done"] == FILES
        assert report[number - 1]["seconds"] < RUN_DEADLINE, number
    print(f"\n{FILES} files: the cluster of 3 workers in "
          f"{report[0]['seconds']:.1f} s ({FILES / report[0]['seconds']:,.0f} files/s), "
          f"pexolin-batch --jobs 3 in {batch_seconds:.1f} s "
          f"({FILES / batch_seconds:,.0f} files/s); with the cut link "
          f"{report[1]['seconds']:.1f} s, with the killed worker {report[2]['seconds']:.1f} s, "
          f"with the stopped worker {report[3]['seconds']:.1f} s")
