"""Roles by certificate on a Dask cluster that speaks TLS: a preload for the
scheduler, the workers and their nannies. Dask takes any certificate its CA
signed for any role, so a worker's key could submit tasks or run code on
every worker as a client does. With this preload, each certificate names its
role in its subject's organizational unit (OU=client, OU=worker or
OU=scheduler), and a peer may call only its role's operations:

    dask scheduler --preload pexolin.dask_roles ...
    dask worker --preload pexolin.dask_roles --preload-nanny pexolin.dask_roles ...

A refused client is told why (Dask shows it as an ImportError at connect);
a refused call raises PermissionError at the caller. The preload also turns
on the hostname check that Dask leaves off, for every connection the
server makes: each certificate names its host (DNS or IP), as a peer dials
it. On the client, Security() here does the same, and connect() says why
the scheduler refused a TLS session (no certificate, another CA, expired)
where Dask reports only a timed-out handshake.
"""

from __future__ import annotations

import inspect
import logging
import socket
import ssl

import distributed

logger = logging.getLogger("pexolin.dask_roles")

# The scheduler's operations only a client may call: submitting, reading
# and changing the cluster's work, running code, plugins.
_CLIENT = frozenset({"client"})
_SCHEDULER_OPS = {
    **dict.fromkeys(["register-client", "scatter", "gather", "cancel", "retry", "feed",
                     "terminate", "broadcast", "proxy", "run_function", "restart", "update_data",
                     "rebalance", "replicate", "retire_workers", "set_metadata",
                     "set_restrictions", "register_scheduler_plugin", "register_worker_plugin",
                     "unregister_worker_plugin", "register_nanny_plugin",
                     "unregister_nanny_plugin", "dump_cluster_state_to_url"], _CLIENT),
    # ... and only a worker or its nanny: joining as one.
    **dict.fromkeys(["register-worker", "register_nanny", "heartbeat_worker"],
                    frozenset({"worker"})),
}
# A worker's and a nanny's operations that run code or end it: the
# scheduler's alone (it forwards a client's run), actors a client's too.
_SCHEDULER = frozenset({"scheduler"})
_WORKER_OPS = {
    **dict.fromkeys(["run", "run_coroutine", "plugin-add", "plugin-remove", "upload_file",
                     "terminate", "plugin_add", "plugin_remove"], _SCHEDULER),
    **dict.fromkeys(["actor_execute", "actor_attribute"], frozenset({"scheduler", "client"})),
}


def role_of(comm) -> str | None:
    """The role a peer's certificate names, or None (no certificate, or no OU)."""
    certificate = comm.extra_info.get("peercert") or {}
    for part in certificate.get("subject", ()):
        for key, value in part:
            if key == "organizationalUnitName":
                return value
    return None


def _guarded(op: str, handler, roles: frozenset):
    takes_comm = next(iter(inspect.signature(handler).parameters), None) == "comm"

    # Not functools.wraps: Dask reads the signature, through __wrapped__,
    # to learn whether a handler takes the comm, and this one always does.
    async def guarded(comm, **message):
        role = role_of(comm)
        if role not in roles:
            why = (f"refused: {op!r} is for a certificate of role "
                   f"{' or '.join(sorted(roles))} (OU=...), and the peer's is "
                   f"{'of role ' + repr(role) if role else 'of no role'}")
            logger.warning("%s at %s", why, comm.peer_address)
            if op == "register-client":
                # The client waits for this message, and shows its error.
                await comm.write([{"op": "stream-start", "error": why}])
                comm.abort()
                return None
            raise PermissionError(why)
        result = handler(comm, **message) if takes_comm else handler(**message)
        if inspect.isawaitable(result):
            result = await result
        return result

    guarded.__name__ = getattr(handler, "__name__", op)
    return guarded


def dask_setup(server) -> None:
    """Guards `server`'s operations (Dask calls this for a preload)."""
    from distributed import Scheduler

    _check_hostnames(server.connection_args)
    ops = _SCHEDULER_OPS if isinstance(server, Scheduler) else _WORKER_OPS
    for op, roles in ops.items():
        if op in server.handlers:
            server.handlers[op] = _guarded(op, server.handlers[op], roles)


def _check_hostnames(connection_args: dict) -> None:
    context = connection_args.get("ssl_context")
    if context is not None:
        context.check_hostname = True


class Security(distributed.Security):
    """distributed.Security with the hostname check on for the connections
    made: the scheduler's certificate must name the host dialled."""

    def get_connection_args(self, role):
        args = super().get_connection_args(role)
        _check_hostnames(args)
        return args


class TLSRefused(ConnectionError):
    """The scheduler refused the client's TLS session; `reason` is why, as
    the scheduler's TLS alert says it."""

    def __init__(self, address: str, reason: str):
        super().__init__(f"the scheduler at {address} refused this client: {reason}")
        self.reason = reason


def tls_refusal(address: str, security: distributed.Security, timeout: float = 5) -> str | None:
    """Why the scheduler at `address` (tls://HOST:PORT) ends a TLS session of
    the client's `security`, or None when it keeps it open."""
    host, port = address.removeprefix("tls://").rsplit(":", 1)
    context = security.get_connection_args("client")["ssl_context"]
    if context is None:  # no certificate of the client's: Dask makes no context
        context = ssl.create_default_context(cafile=security.tls_ca_file)
    try:
        with socket.create_connection((host, int(port)), timeout=timeout) as plain, \
                context.wrap_socket(plain, server_hostname=host) as connection:
            try:
                # TLS 1.3 sends the server's verdict on the client's
                # certificate after the handshake: it comes with a read.
                return None if connection.recv(1) else "the connection was closed"
            except TimeoutError:
                return None
    except ssl.SSLError as error:
        return error.reason or str(error)
    except OSError as error:
        return str(error)


def connect(address: str, security: distributed.Security, timeout: float = 30,
            **kwargs) -> distributed.Client:
    """A Client of the scheduler at `address`; TLSRefused, with the reason,
    when the scheduler refuses the client's TLS session."""
    try:
        return distributed.Client(address, security=security, timeout=timeout, **kwargs)
    except (OSError, TimeoutError) as error:
        reason = tls_refusal(address, security) if address.startswith("tls://") else None
        if reason is not None:
            raise TLSRefused(address, reason) from error
        raise
