#!/usr/bin/python3
"""A peer for the network tests: speaks the frame header, the connect handshake and the
reliable datagram header, or WebSocket through python3-websockets. Its first line is the
port it listens on (0 when it listens on none); every later line reports what it got."""
import asyncio
import socket
import struct
import sys
import zlib

GREETING = b"PONDREL-NET-HELLO\0"
ANSWER = struct.pack("<IIII", 0xC0DEF00D, 0x00010001, 16, 0)
REPLY = struct.pack("<III", 0xF00DC0DE, 0x00010002, 12)
MAGIC = 0xDEADC0DE


def say(text):
    print(text, flush=True)


def read_exactly(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def frame(payload):
    return struct.pack("<III", MAGIC, 12, len(payload)) + payload


def read_frame(conn):
    magic, size, length = struct.unpack("<III", read_exactly(conn, 12))
    assert magic == MAGIC and size == 12
    return read_exactly(conn, length)


def wait_closed(conn):
    while conn.recv(64):
        pass
    say("closed")


def framed_server(bad):
    """bad: "greeting" or "reply" sends that message wrong and reports when the client closes."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    say(listener.getsockname()[1])
    conn, _ = listener.accept()
    if bad == "greeting":
        conn.sendall(b"PONDREL-NET-HELLA\0")
        wait_closed(conn)
        return
    conn.sendall(GREETING)
    answer = read_exactly(conn, 16)
    say("answer ok" if answer == ANSWER else "answer bad")
    if bad == "reply":
        conn.sendall(struct.pack("<III", 0xF00DC0DE, 0x00010002, 13))
        wait_closed(conn)
        return
    conn.sendall(REPLY)
    try:
        while True:
            payload = read_frame(conn)
            say("got " + payload.hex())
            conn.sendall(frame(payload[::-1]))
    except EOFError:
        pass


def framed_client(port, bad):
    say(0)
    conn = socket.create_connection(("127.0.0.1", port))
    greeting = read_exactly(conn, 18)
    say("greeting ok" if greeting == GREETING else "greeting bad")
    if bad:
        conn.sendall(b"\x01" * 16)
        say("closed" if conn.recv(100) == b"" else "open")
        return
    conn.sendall(ANSWER)
    say("reply ok" if read_exactly(conn, 12) == REPLY else "reply bad")
    conn.sendall(frame(b"from-python"))
    say("got " + read_frame(conn).hex())


def crc(body):
    return zlib.crc32(body) ^ 0xFFFFFFFF


def reliable_packet(kind, sequence, payload):
    body = struct.pack("<II", kind, sequence) + payload
    return struct.pack("<I", crc(body)) + body


def reliable(port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    sock.settimeout(10)
    say(sock.getsockname()[1])
    sock.sendto(reliable_packet(1, 7, b"rely-python"), ("127.0.0.1", port))
    acked = False
    got = False
    while not (acked and got):
        data, sender = sock.recvfrom(65536)
        if crc(data[4:]) != struct.unpack("<I", data[:4])[0]:
            say("crc bad")
            continue
        kind, sequence = struct.unpack("<II", data[4:12])
        if kind == 2:
            ids = struct.unpack("<%dI" % ((len(data) - 12) // 4), data[12:])
            if 7 in ids and not acked:
                acked = True
                say("acked 7")
        elif kind == 1 and not got:
            got = True
            say("data " + data[12:].hex())
            sock.sendto(reliable_packet(2, 900, struct.pack("<I", sequence)), sender)


async def ws_echo_server():
    import websockets

    async def echo(connection, *_):
        async for message in connection:
            await connection.send(message)

    async with websockets.serve(echo, "127.0.0.1", 0, max_size=None) as server:
        say(server.sockets[0].getsockname()[1])
        await asyncio.Future()


async def ws_client(port, count, size):
    import websockets

    async with websockets.connect("ws://127.0.0.1:%d/" % port, max_size=None) as connection:
        if count == 1 and size == 0:
            await connection.send(b"ws-python")
            say("got " + bytes(await connection.recv()).hex())
            return
        payload = b"x" * size
        loop = asyncio.get_running_loop()
        start = loop.time()
        for _ in range(count):
            await connection.send(payload)
            await connection.recv()
        say("seconds %.9f" % (loop.time() - start))


def main():
    mode = sys.argv[1]
    if mode == "framed-server":
        framed_server(sys.argv[2] if len(sys.argv) > 2 else None)
    elif mode == "framed-client":
        framed_client(int(sys.argv[2]), len(sys.argv) > 3 and sys.argv[3] == "bad")
    elif mode == "reliable":
        reliable(int(sys.argv[2]))
    elif mode == "ws-echo-server":
        asyncio.run(ws_echo_server())
    elif mode == "ws-client":
        say(0)
        count = int(sys.argv[3]) if len(sys.argv) > 3 else 1
        size = int(sys.argv[4]) if len(sys.argv) > 4 else 0
        asyncio.run(ws_client(int(sys.argv[2]), count, size))


if __name__ == "__main__":
    main()
