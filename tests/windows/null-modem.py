#!/usr/bin/env python3
"""Two pseudo-terminals joined like a null-modem cable: prints their slave
paths on one line, then copies bytes between the masters until killed."""
import os
import pty
import select
import sys

ends = [pty.openpty() for _ in range(2)]
print(os.ttyname(ends[0][1]), os.ttyname(ends[1][1]), flush=True)
masters = [master for master, _ in ends]
while True:
    ready, _, _ = select.select(masters, [], [])
    for index, master in enumerate(masters):
        if master in ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                data = b""  # no process holds the slave open at the moment
            if data:
                os.write(masters[1 - index], data)
