#!/usr/bin/env python3
"""An X connection that breaks under a write, on demand:

    x_proxy.py LISTEN_SOCKET SERVER_SOCKET BREAK_FILE

Relays every client of LISTEN_SOCKET to the X server at SERVER_SOCKET. Once
BREAK_FILE exists, it stops reading from its clients (shutdown SHUT_RD) and
leaves the server, but keeps the clients' sockets open: a client's next write
fails with EPIPE while its reads see neither data nor an end. That is an X
server that went away in the middle of a request, with the write first, which
a real crash gives only now and then. It then creates BREAK_FILE.done.
"""

import os
import socket
import sys
import threading
import time

listen_path, server_path, break_file = sys.argv[1:4]
broken = threading.Event()
lock = threading.Lock()
pairs = []  # (client, server) of every connection so far; never closed


def relay(source, sink):
    try:
        while not broken.is_set():
            data = source.recv(65536)
            if not data or broken.is_set():
                return
            sink.sendall(data)
    except OSError:
        return


def watch_break():
    while not os.path.exists(break_file):
        time.sleep(0.01)
    with lock:
        broken.set()
        for client, server in pairs:
            try:
                client.shutdown(socket.SHUT_RD)
            except OSError:
                pass
            # Wakes the relay that waits on the server; the client is left alone.
            try:
                server.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
    open(break_file + ".done", "w").close()


listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(listen_path)
listener.listen(8)
threading.Thread(target=watch_break, daemon=True).start()
while True:
    client, _ = listener.accept()
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.connect(server_path)
    with lock:
        if broken.is_set():
            client.shutdown(socket.SHUT_RD)
        pairs.append((client, server))
    threading.Thread(target=relay, args=(client, server), daemon=True).start()
    threading.Thread(target=relay, args=(server, client), daemon=True).start()
