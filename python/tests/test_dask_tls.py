"""pexolin.dask on a cluster that speaks TLS only: a `dask scheduler` and a
`dask worker` started as processes on 127.0.0.1, with a CA and certificates
made here by openssl. A client with the certificate solves files; one
without it, or without TLS, is refused."""

import json
import os
import socket
import ssl
import subprocess
import sys
import time

import pytest

distributed = pytest.importorskip("distributed")

import pexolin
import pexolin.dask
from conftest import make_random_inputs


def openssl(*arguments, cwd):
    subprocess.run(["openssl", *arguments], cwd=cwd, check=True, capture_output=True)


def make_certificates(folder):
    """A CA, and a certificate it signed for 127.0.0.1 that the scheduler,
    the workers and the client share."""
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
            "/CN=pexolin test CA", "-keyout", "ca.key", "-out", "ca.pem", cwd=folder)
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
            "-keyout", "cluster.key", "-out", "cluster.csr", cwd=folder)
    (folder / "extensions").write_text("subjectAltName=IP:127.0.0.1\n"
                                       "extendedKeyUsage=serverAuth,clientAuth\n")
    openssl("x509", "-req", "-in", "cluster.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-days", "2", "-extfile", "extensions", "-out", "cluster.pem",
            cwd=folder)
    os.chmod(folder / "cluster.key", 0o600)
    return {name: str(folder / name) for name in ("ca.pem", "cluster.pem", "cluster.key")}


@pytest.fixture(scope="module")
def tls_cluster(tmp_path_factory):
    folder = tmp_path_factory.mktemp("tls")
    certs = make_certificates(folder)
    tls = ["--tls-ca-file", certs["ca.pem"], "--tls-cert", certs["cluster.pem"],
           "--tls-key", certs["cluster.key"]]
    environment = dict(os.environ, DASK_DISTRIBUTED__COMM__REQUIRE_ENCRYPTION="True")
    started = []
    try:
        started.append(subprocess.Popen(
            [sys.executable, "-m", "distributed.cli.dask_scheduler", "--protocol", "tls",
             "--host", "127.0.0.1", "--port", "0", "--dashboard-address", "127.0.0.1:0",
             "--scheduler-file", str(folder / "scheduler.json"), *tls],
            env=environment, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        deadline = time.monotonic() + 60
        while not (folder / "scheduler.json").exists():
            assert time.monotonic() < deadline and started[0].poll() is None
            time.sleep(0.1)
        time.sleep(0.2)  # written whole
        address = json.loads((folder / "scheduler.json").read_text())["address"]
        assert address.startswith("tls://127.0.0.1:")
        started.append(subprocess.Popen(
            [sys.executable, "-m", "distributed.cli.dask_worker", address, "--nworkers", "2",
             "--nthreads", "1", "--host", "127.0.0.1", "--no-dashboard", *tls],
            env=environment, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        yield address, certs
    finally:
        for process in reversed(started):
            process.terminate()
        for process in started:
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def test_a_client_with_the_certificate_solves(tls_cluster, tmp_path):
    address, certs = tls_cluster
    files = make_random_inputs(tmp_path, 3000, 9)
    security = distributed.Security(tls_ca_file=certs["ca.pem"],
                                    tls_client_cert=certs["cluster.pem"],
                                    tls_client_key=certs["cluster.key"], require_encryption=True)
    with distributed.Client(address, security=security, timeout=30) as client:
        client.wait_for_workers(2, timeout=60)
        run = pexolin.dask.solve(client, files, chunk_size=200)
        assert [o for _, o in run] == pexolin.solve_many(files)
        assert len(run.solved_by) == 2


def tls_session_ends_at_once(address, context):
    """Whether the scheduler ends a TLS session of `context` at its start (an
    alert, or the connection closed), rather than waiting for a message."""
    host, port = address.removeprefix("tls://").rsplit(":", 1)
    with socket.create_connection((host, int(port)), timeout=5) as plain, \
            context.wrap_socket(plain, server_hostname=host) as connection:
        try:
            return connection.recv(1) == b""
        except (ssl.SSLError, ConnectionResetError):
            return True
        except TimeoutError:
            return False


def test_a_client_without_a_certificate_or_tls_is_refused(tls_cluster):
    address, certs = tls_cluster
    without = ssl.create_default_context(cafile=certs["ca.pem"])
    assert tls_session_ends_at_once(address, without)
    # With the certificate the session stays: the scheduler waits for a message.
    with_certificate = ssl.create_default_context(cafile=certs["ca.pem"])
    with_certificate.load_cert_chain(certs["cluster.pem"], certs["cluster.key"])
    assert not tls_session_ends_at_once(address, with_certificate)
    # Dask's own client, without TLS.
    with pytest.raises((OSError, TimeoutError)):
        distributed.Client(address.replace("tls://", "tcp://"), timeout=5)
