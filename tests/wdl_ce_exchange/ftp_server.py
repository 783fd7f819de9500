"""FTP peer of the upload tests, on loopback at a free port (printed on the first line).

usage: ftp_server.py <root> <user> <password> <mode>
modes: normal   - every right in <root>
       readonly - no right to store
       cut      - a stored file is cut off after 100 bytes (disk full), the transfer fails
       silent   - a listener that takes connections and never answers
"""
import socket
import sys
import time

root, user, password, mode = sys.argv[1:5]

if mode == 'silent':
    server = socket.socket()
    server.bind(('127.0.0.1', 0))
    server.listen(8)
    print(server.getsockname()[1], flush=True)
    held = []
    while True:
        conn, _ = server.accept()
        held.append(conn)

import logging

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer

LIMIT = 100


class CutFile:
    def __init__(self, f):
        self._f = f
        self._n = 0

    def write(self, data):
        if self._n + len(data) > LIMIT:
            self._f.write(data[:LIMIT - self._n])
            self._f.flush()
            self._n = LIMIT
            raise OSError(28, 'No space left on device')
        self._f.write(data)
        self._n += len(data)

    def __getattr__(self, name):
        return getattr(self._f, name)


class CutFS(AbstractedFS):
    def open(self, filename, mode):
        f = super().open(filename, mode)
        return CutFile(f) if 'w' in mode or 'a' in mode else f


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm='elr' if mode == 'readonly' else 'elradfmw')
handler = FTPHandler
handler.authorizer = authorizer
handler.auth_failed_timeout = 0.1  # answer a wrong password at once
config_logging(level=logging.WARNING)
if mode == 'cut':
    handler.abstracted_fs = CutFS
server = FTPServer(('127.0.0.1', 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
