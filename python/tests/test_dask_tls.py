"""pexolin.dask on a cluster that speaks TLS only, by role: a `dask scheduler`
and a `dask worker` started as processes on 127.0.0.1 with the roles preload,
a CA and a certificate for each role made here by openssl (the scheduler's
and the worker's naming their host, hostname checks on). A client with the
client's certificate solves files; a worker's certificate cannot act as a
client; a client without a certificate, with one from another CA or an
expired one is refused, and told why."""

import asyncio
import json
import os
import subprocess
import sys
import time

import pytest

distributed = pytest.importorskip("distributed")

import pexolin
import pexolin.dask
from pexolin import dask_roles
from conftest import make_random_inputs

CA_CONFIG = """[ca]
default_ca = here
[here]
database = index.txt
new_certs_dir = .
certificate = ca.pem
private_key = ca.key
serial = serial
default_md = sha256
policy = any
copy_extensions = copy
[any]
commonName = supplied
organizationalUnitName = optional
"""


def openssl(*arguments, cwd):
    subprocess.run(["openssl", *arguments], cwd=cwd, check=True, capture_output=True)


def make_ca(folder, name):
    folder.mkdir()
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
            f"/CN={name}", "-keyout", "ca.key", "-out", "ca.pem", cwd=folder)
    (folder / "ca.cnf").write_text(CA_CONFIG)
    (folder / "index.txt").write_text("")
    (folder / "serial").write_text("01\n")


def make_certificate(ca, name, role, names="", dates=("-days", "2")):
    """A key and certificate NAME.key and NAME.pem that the CA in `ca` signed
    for `role`, naming `names` (subjectAltName) as its host."""
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", f"/OU={role}/CN=pexolin {name}",
            "-keyout", f"{name}.key", "-out", f"{name}.csr", cwd=ca)
    usage = "serverAuth,clientAuth" if names else "clientAuth"
    (ca / f"{name}.ext").write_text((f"subjectAltName={names}\n" if names else "") +
                                    f"extendedKeyUsage={usage}\n")
    openssl("ca", "-batch", "-config", "ca.cnf", "-in", f"{name}.csr", "-extfile",
            f"{name}.ext", "-out", f"{name}.pem", *dates, cwd=ca)
    os.chmod(ca / f"{name}.key", 0o600)
    return str(ca / f"{name}.pem"), str(ca / f"{name}.key")


@pytest.fixture(scope="module")
def certificates(tmp_path_factory):
    folder = tmp_path_factory.mktemp("tls")
    make_ca(folder / "ca", "pexolin test CA")
    make_ca(folder / "other", "another CA")
    ca = folder / "ca"
    made = {"ca": str(ca / "ca.pem")}
    made["scheduler"] = make_certificate(ca, "scheduler", "scheduler", "IP:127.0.0.1")
    made["worker"] = make_certificate(ca, "worker", "worker", "IP:127.0.0.1")
    made["client"] = make_certificate(ca, "client", "client")
    made["expired"] = make_certificate(ca, "expired", "client", dates=(
        "-startdate", "20200101000000Z", "-enddate", "20200102000000Z"))
    made["other CA"] = make_certificate(folder / "other", "client", "client")
    # A scheduler certificate for another host: a client that checks
    # hostnames does not take it.
    made["misnamed"] = make_certificate(ca, "misnamed", "scheduler", "DNS:elsewhere.example")
    return made


def start_cluster(folder, certificates, scheduler_role="scheduler"):
    ca = certificates["ca"]

    def tls(role):
        cert, key = certificates[role]
        return ["--tls-ca-file", ca, "--tls-cert", cert, "--tls-key", key]

    environment = dict(os.environ, DASK_DISTRIBUTED__COMM__REQUIRE_ENCRYPTION="True")
    roles = ["--preload", "pexolin.dask_roles"]
    started = [subprocess.Popen(
        [sys.executable, "-m", "distributed.cli.dask_scheduler", "--protocol", "tls",
         "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
         "--scheduler-file", str(folder / "scheduler.json"), *roles, *tls(scheduler_role)],
        env=environment, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    deadline = time.monotonic() + 60
    while not (folder / "scheduler.json").exists():
        assert time.monotonic() < deadline and started[0].poll() is None
        time.sleep(0.1)
    time.sleep(0.2)  # written whole
    address = json.loads((folder / "scheduler.json").read_text())["address"]
    assert address.startswith("tls://127.0.0.1:")
    started.append(subprocess.Popen(
        [sys.executable, "-m", "distributed.cli.dask_worker", address, "--nworkers", "2",
         "--nthreads", "1", "--host", "127.0.0.1", "--no-dashboard", *roles,
         "--preload-nanny", "pexolin.dask_roles", *tls("worker")],
        env=environment, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    return address, started


def stop(started):
    for process in reversed(started):
        process.terminate()
    for process in started:
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


@pytest.fixture(scope="module")
def tls_cluster(certificates, tmp_path_factory):
    address, started = start_cluster(tmp_path_factory.mktemp("cluster"), certificates)
    try:
        yield address
    finally:
        stop(started)


def security(certificates, role):
    if role is None:
        return dask_roles.Security(tls_ca_file=certificates["ca"], require_encryption=True)
    cert, key = certificates[role]
    return dask_roles.Security(tls_ca_file=certificates["ca"], tls_client_cert=cert,
                               tls_client_key=key, require_encryption=True)


def test_a_client_with_the_clients_certificate_solves(tls_cluster, certificates, tmp_path):
    files = make_random_inputs(tmp_path, 3000, 9)
    with dask_roles.connect(tls_cluster, security(certificates, "client")) as client:
        client.wait_for_workers(2, timeout=60)
        run = pexolin.dask.solve(client, files, chunk_size=200)
        assert [o for _, o in run] == pexolin.solve_many(files)
        assert len(run.solved_by) == 2
        # The scheduler forwards a client's run to the workers.
        assert len(set(client.run(os.getpid).values())) == 2


def test_a_workers_certificate_cannot_act_as_a_client(tls_cluster, certificates):
    with pytest.raises(ImportError, match="'register-client' is for a certificate of role "
                                          "client .* the peer's is of role 'worker'"):
        dask_roles.connect(tls_cluster, security(certificates, "worker"))
    # Nor ask the scheduler to run code on the workers, without a client.
    from distributed.core import rpc

    async def broadcast():
        async with rpc(tls_cluster, connection_args=security(
                certificates, "worker").get_connection_args("client")) as scheduler:
            return await scheduler.broadcast(msg={"op": "run", "function": b"",
                                                  "args": b"", "kwargs": b""})

    with pytest.raises(PermissionError, match="'broadcast' is for a certificate of role client"):
        asyncio.run(broadcast())


@pytest.mark.parametrize("role, reason", [
    (None, "CERTIFICATE_REQUIRED"),
    ("other CA", "UNKNOWN_CA"),
    ("expired", "CERTIFICATE_EXPIRED"),
])
def test_a_refused_client_is_told_why(tls_cluster, certificates, role, reason):
    if role is None:
        # Dask itself will not dial TLS without a certificate.
        assert reason in dask_roles.tls_refusal(tls_cluster, security(certificates, role))
    else:
        with pytest.raises(dask_roles.TLSRefused, match=reason):
            dask_roles.connect(tls_cluster, security(certificates, role), timeout=5)
    assert dask_roles.tls_refusal(tls_cluster, security(certificates, "client")) is None
    # Dask's own client, without TLS, is refused too.
    with pytest.raises((OSError, TimeoutError)):
        distributed.Client(tls_cluster.replace("tls://", "tcp://"), timeout=5)


def test_a_scheduler_whose_certificate_names_another_host_is_not_taken(certificates, tmp_path):
    address, started = start_cluster(tmp_path, certificates, scheduler_role="misnamed")
    try:
        with pytest.raises(dask_roles.TLSRefused, match="CERTIFICATE_VERIFY_FAILED"):
            dask_roles.connect(address, security(certificates, "client"), timeout=5)
    finally:
        stop(started)
