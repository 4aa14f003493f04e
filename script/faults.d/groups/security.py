"""Who gets what"""

import json
import pathlib
import re
import socket
import subprocess
import threading
import time

from row import require, row
from world import DOCUMENTS, GATEWAY_PORT, Home, Program, get, install_tool, link_to, send_link, wait_for

SECRETS = ".ostrelle/secrets.json"


def name_other_machines(home):
    """An address of the loopback network is this machine; by these names strangers are others."""
    hosts = home.runtime / "hosts"
    hosts.write_text("127.0.0.1 localhost\n127.0.0.2 far.test\n127.0.0.3 farther.test\n")
    subprocess.run(["mount", "--bind", str(hosts), "/etc/hosts"], check=True)


class Stranger:
    """Somebody at an address who answers every request with 200 and keeps what he was sent."""

    def __init__(self, address, name=None, port=GATEWAY_PORT):
        self.url = f"http://{name or address}:{port}"
        self.heard = b""
        self.socket = socket.create_server((address, port), backlog=64)
        threading.Thread(target=self.listen, daemon=True).start()

    def listen(self):
        while True:
            client, _ = self.socket.accept()
            client.settimeout(1)
            with client:
                try:
                    self.heard += client.recv(65536)
                    client.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}")
                except OSError:
                    pass

    def tokens(self):
        return set(re.findall(rb"Bearer (\S+)", self.heard))

    def must_be_asked(self):
        require(wait_for(lambda: b"/health" in self.heard, 15), f"Nothing asks at {self.url}")
        time.sleep(4)  # one more poll


def gateways(*saved):
    home = Home()
    home.configure(saved=saved)
    install_tool("duskrell", "exit 1")
    home.write(".duskrell/duskrell.json", '{"gateway":{"auth":{"token":"of-this-machine"}}}')
    return home


@row(seconds=40)
def another_machines_token():
    """A link names a gateway on another machine and brings no token; this machine's gateway has one.

    The other machine is asked and sent no token at all.
    """
    home = gateways()
    name_other_machines(home)
    stranger = Stranger("127.0.0.2", "far.test")
    program = Program(home, link_to(stranger.url)).listens()
    stranger.must_be_asked()
    require(not stranger.tokens(), f"It was sent {stranger.tokens()}")
    program.end()
    return "It was asked, without a token."


@row(seconds=40)
def own_token_only():
    """Links with tokens name two gateways on other machines, one after the other.

    Each gets its own token, and never the other's.
    """
    home = gateways()
    name_other_machines(home)
    strangers = [Stranger("127.0.0.2", "far.test"), Stranger("127.0.0.3", "farther.test")]
    program = Program(home).listens()
    for number, stranger in enumerate(strangers):
        send_link(home, link_to(stranger.url, f"token-{number}"))
        stranger.must_be_asked()
    for number, stranger in enumerate(strangers):
        require(stranger.tokens() == {b"token-%d" % number}, f"Gateway {number} was sent {stranger.tokens()}")
    program.end()
    return "Each got its own."


@row(seconds=40)
def port_taken_by_a_stranger():
    """The gateway of this machine is down, and another user's program has its port; other gateways' tokens are kept.

    He gets the token of this machine's gateway, which is known and accepted, and no other's.
    """
    home = gateways(("Far", "http://127.0.0.2:1"))
    home.write(SECRETS, json.dumps({"gateway-token:http://127.0.0.2:1": "of-the-other"}))
    stranger = Stranger("127.0.0.1")
    program = Program(home).listens()
    stranger.must_be_asked()
    require(b"of-the-other" not in stranger.heard, "He was sent another gateway's token")
    program.end()
    return f"He was sent {'this gateway’s token' if stranger.tokens() else 'no token'}, and no other."


@row(seconds=40)
def token_of_the_history():
    """This machine's gateway has a token; a link pairs another gateway with another token; the history is asked for.

    Before the link the first token opens it, afterwards the second and not the first; never none.
    """
    home = gateways()
    program = Program(home).listens()

    def answer(token):
        return get("/history", headers=f"Authorization: Bearer {token}\r\n" if token else "")[0]

    require((answer("of-this-machine"), answer("new"), answer("")) == (200, 401, 401), "Before the link it is otherwise")
    send_link(home, link_to("http://127.0.0.2:1", "new"))
    require(wait_for(lambda: answer("new") == 200, 10), "The token of the gateway paired last does not open it")
    require((answer("of-this-machine"), answer("")) == (401, 401), "The token before opens it, or none does")
    program.end()
    return "First the one, then the other; 401 without."


@row(seconds=40, quick=True)
def refused_links():
    """Links with a user name, control characters, other schemes, no host, hosts that look local, noise, 60 KB, no address.

    None is saved, no token of theirs is kept; the log names the host and no secret.
    """
    home = gateways()
    before = json.loads(home.read(".ostrelle/config.json"))["gateway"]
    program = Program(home).listens()
    for address in ("http://me:sEcReT@box", "http://box%0D%0AX:y", "ftp://box", "javascript:sEcReT", "http:///sEcReT",
                    "http://127.0.0.1.far", "http://far/?localhost", "http://box%5C@far", "file:///etc/passwd"):
        send_link(home, link_to(address, "sEcReT"))
    for link in ("ostrelle://other?token=sEcReT", "ostrelle:", "ostrelle://config", "ostrelle://config?%ff%fe=%00",
                 "OSTRELLE://CONFIG?gatewayBaseURL=ftp://x", "ostrelle://config?token=sEcReT", "ostrelle://" + "x" * 60000):
        send_link(home, link)
    time.sleep(1)
    gateway = home.config()["gateway"]
    require((gateway["url"], gateway["saved"]) == (before["url"], before["saved"]), f"Saved: {gateway}")
    require(b"sEcReT" not in (home.read(SECRETS) or b""), "A token was kept")
    told = [line for line in program.output().splitlines() if "refused" in line]
    require("sEcReT" not in program.output() and len(told) >= 8, f"{len(told)} lines tell of it: {program.output()[-200:]}")
    program.end()
    return f"None was saved; {len(told)} lines name the hosts."


def table(*kinds):
    """The lines of the system's tables of such sockets, in fields."""
    files = [pathlib.Path("/proc/net") / kind for kind in kinds]
    return [line.split() for file in files if file.exists() for line in file.read_text().splitlines()[1:]]


@row(seconds=30)
def nothing_else_listens():
    """All sockets of the program's that take connections or datagrams are listed.

    Only the status port listens on the network, and nothing takes datagrams; everything else is a file in a folder of the user's
    that only he can open.
    """
    home = gateways()
    home.write(DOCUMENTS["status"], '{"agents":{}}')
    program = Program(home).listens()
    # Nobody else is in the row's network.
    ports = {int(fields[1].split(":")[1], 16) for fields in table("tcp", "tcp6") if fields[3] == "0A"}
    datagrams = table("udp", "udp6", "udplite", "udplite6", "raw", "raw6", "packet")
    require(ports == {18794} and not datagrams, f"Listens on {sorted(ports)}, {len(datagrams)} datagram sockets")
    listening = 0x10000
    names = [(fields[7:] or ["nothing"])[0] for fields in table("unix") if int(fields[3], 16) & listening]
    sockets = [file for folder in (home.runtime, home.path) for file in folder.rglob("*") if file.is_socket()]
    # The table has the names that they were given first; an abstract one would begin with "@".
    require(len(names) == len(sockets) and all(name.startswith("/") for name in names), f"Listens on {', '.join(names)}")
    modes = {file.stat().st_mode & 0o777 for place in sockets for file in (place, place.parent)}
    require(modes and not any(mode & 0o077 for mode in modes), f"Others may open a socket: {[f'{mode:o}' for mode in modes]}")
    program.end()
    return f"Port 18794 alone; beside it {len(sockets)} socket, which and whose folder have mode {', '.join(f'{mode:o}' for mode in modes)}."
