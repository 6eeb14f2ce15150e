#!/usr/bin/env python3
"""An X connection that breaks under a write, on demand:

    x_proxy.py LISTEN_SOCKET SERVER_SOCKET BREAK_FILE

Relays every client of LISTEN_SOCKET to the X server at SERVER_SOCKET. When
BREAK_FILE appears, it stops reading from the clients it has (shutdown
SHUT_RD) and leaves the server for them, but keeps their sockets open: a
client's next write fails with EPIPE while its reads see neither data nor an
end. That is an X server that went away in the middle of a request, with the
write first, which a real crash gives only now and then. It then creates
BREAK_FILE.done; clients that come later are relayed as usual, and the next
BREAK_FILE breaks them in turn.
"""

import os
import socket
import sys
import threading
import time

listen_path, server_path, break_file = sys.argv[1:4]
lock = threading.Lock()
live = []  # [client, server, broken] of the connections not broken yet
kept = []  # the broken clients' sockets, open until the proxy ends


def relay(source, sink, broken):
    try:
        while not broken.is_set():
            data = source.recv(65536)
            if not data or broken.is_set():
                return
            sink.sendall(data)
    except OSError:
        return


def watch_breaks():
    while True:
        while not os.path.exists(break_file):
            time.sleep(0.01)
        with lock:
            for client, server, broken in live:
                broken.set()
                for sock, how in ((client, socket.SHUT_RD), (server, socket.SHUT_RDWR)):
                    try:
                        sock.shutdown(how)
                    except OSError:
                        pass
                kept.append(client)
            live.clear()
        open(break_file + ".done", "w").close()
        while os.path.exists(break_file):
            time.sleep(0.01)


listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(listen_path)
listener.listen(8)
threading.Thread(target=watch_breaks, daemon=True).start()
while True:
    client, _ = listener.accept()
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.connect(server_path)
    broken = threading.Event()
    with lock:
        live.append((client, server, broken))
    threading.Thread(target=relay, args=(client, server, broken), daemon=True).start()
    threading.Thread(target=relay, args=(server, client, broken), daemon=True).start()
