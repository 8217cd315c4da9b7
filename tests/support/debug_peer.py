#!/usr/bin/python3
"""A remote-debugger peer for the debugger tests: connects to the runner's debugger server on
127.0.0.1:PORT (retrying while it is not yet listening), answers the connect handshake and
plays one scenario. Its first line is 0 (it listens on no port), then "tcp" once the
connection is made and "connected" after the handshake; every later line reports what it got.

Scenarios (argument 2):
  status ECHO        a status request; "status paused=P echo=E messages=N first=TEXT"
  resume ECHO        a status request, then in one write a resume, an empty breakpoint
                     list and another status request (ECHO + 1)
  resumehold ECHO    as resume, then it stays connected until the game ends the connection;
                     "closed" then (or "still open" after 10 seconds)
  ping               before connecting, binds UDP 127.0.0.1:PORT and listens for the game's
                     pings for 1.5 seconds from the first: "pings text=TEXT apart=A" (A 1 when
                     there were at least two, on average at least 0.45 s apart); after the
                     handshake, "after=N" for the pings of the next 0.8 seconds; then a resume
  output             two status requests half a second apart; "output=TEXT" each (line
                     breaks shown as |)
  batch              a batch of status and interpreter state; "batch replies=R n=N subs=A,B"
  buffer INDEX PAGE  the buffers command; "buffer index=I size=S offset=O count=C"
  unknown            command 5, then a status request; "synced"
  structure          the game-structure message; "tags CODE,OBJ_,... version=V rooms=R
                     first=NAME:CODE objects=NAME:N,..." (the first room's name and creation
                     code, "none" for none; each object's name and count of its own events)
  pausestep          a pause, then a step into; "sent"
  quit               a quit, then a status request; "alive", then it disconnects
  short              a request shorter than its header, then a status; "status ..."
  names FORMAT       the game-structure message read chunk by chunk up to 'FUNC', whose
                     names it reads for game data of FORMAT (1 or 2); "names functions=F
                     variables=V first=NAME globals=G instance=I bodies=B table=T strings=S
                     :A|B|... next=TAG" (variables, first, table and strings "-" for 2; G and I
                     are followed by ":ID" of their first entry when they have one)
  watch HEX          the watch command with one watch (id 7) of the expression bytes HEX;
                     "watch id=7 kind=K value=V" (a real, or a string's text)
  watches HEX ...    the watch command with one watch per HEX (ids 1, 2, ...) in one request;
                     "watches n=N", then per watch "watch id=I kind=K value=V" as for watch
  pixels ID:TEX ...  the pixels command for surfaces (TEX 0) and textures (TEX 1); a line
                     "pixels n=N" then per item "missing" or "texture=T surface=S size=WxH
                     bytes=B first=RRGGBBAA last=RRGGBBAA"
  state              interpreter-state requests (flags 0) until the game is paused, then a
                     resume; "state output=TEXT message=TEXT" with the output texts of every
                     reply and the message text of the paused one (line breaks shown as |)
  step ADDRESS KIND  a breakpoint at ADDRESS ("armed"); at the stop "stopped code=C pos=P",
                     a step of KIND, at the next stop the same line again, then a resume
  breakpoints ADDRESS ...  one breakpoint list setting a breakpoint at each ADDRESS, then a
                     status request; "armed" once it is answered; it stays connected
  datastructure KIND INDEX START  the data-structures command for one container; "ds
                     kind=K index=I start=S words=A,B,C" with the first three words of the
                     container's content (fewer when the reply ends sooner)
  condition ADDRESS HEX  a breakpoint at ADDRESS with the condition bytes ("armed"); then
                     "stopped" (and a resume) when the game stops within a second, else "ran"
"""
import socket
import struct
import sys
import time

GREETING = b"PONDREL-NET-HELLO\0"
ANSWER = struct.pack("<IIII", 0xC0DEF00D, 0x00010001, 16, 0)
REPLY_SIZE = 12
MAGIC = 0xBE11C0DE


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


def request(command, fields=b""):
    return struct.pack("<IIII", MAGIC, 44, 16 + len(fields), command) + fields


def read_reply(conn):
    magic, length = struct.unpack("<II", read_exactly(conn, 8))
    assert magic == MAGIC, hex(magic)
    return read_exactly(conn, length - 8)


def replies_within(conn, seconds):
    """Every reply that arrives within the time."""
    conn.settimeout(seconds)
    got = []
    try:
        while True:
            got.append(read_reply(conn))
    except (socket.timeout, EOFError):
        pass
    conn.settimeout(None)
    return got


def parse_status(body, at, with_output=False):
    paused, echo, samples = struct.unpack_from("<III", body, at)
    at += 12 + 4 * samples + 4  # the samples, the frames per second
    at += 4 + 8  # memory in use, the zero word
    (count,) = struct.unpack_from("<H", body, at)
    at += 2
    first = ""
    for i in range(count):
        _, length = struct.unpack_from("<HI", body, at)
        at += 6
        if i == 0:
            first = body[at:at + length - 1].decode()
        at += length
    if with_output:
        (length,) = struct.unpack_from("<I", body, at)
        return body[at + 4:at + 4 + length - 1].decode()
    return paused, echo, count, first


def status_request(echo):
    return request(1, struct.pack("<Ii", echo, 0))


def status(conn, echo):
    conn.sendall(status_request(echo))
    report_status(conn)


def report_status(conn):
    body = read_reply(conn)
    (command,) = struct.unpack_from("<I", body, 0)
    assert command == 1
    paused, got_echo, count, first = parse_status(body, 4)
    say("status paused=%d echo=%d messages=%d first=%s" % (paused, got_echo, count, first))


def hold_until_closed(conn):
    """Stays connected until the game ends the connection (or 10 s pass), then says which."""
    conn.settimeout(10.0)
    try:
        while conn.recv(4096):
            pass
        say("closed")
    except OSError:
        say("still open")


def is_paused(conn):
    conn.sendall(request(1, struct.pack("<Ii", 0, 0)))
    body = read_reply(conn)
    return struct.unpack_from("<I", body, 4)[0] == 1


def set_breakpoint(conn, address, condition=b""):
    conn.sendall(request(9, struct.pack("<IQII", 1, address, 1, len(condition)) + condition))
    is_paused(conn)  # the breakpoint is in once this is answered
    say("armed")


def report_stop(conn):
    while not is_paused(conn):
        time.sleep(0.005)
    conn.sendall(request(11, struct.pack("<i", 0)))
    body = read_reply(conn)
    command, paused, _, _, code, position = struct.unpack_from("<IIIQQI", body, 0)
    assert command == 11 and paused == 1
    say("stopped code=%d pos=%d" % (code, position))


def state_text_at(body, at):
    """A text of the paused-state reply: a lone NUL, or u32 (length + 1) and the text."""
    if body[at] == 0:
        return "", at + 1
    return text_at(body, at)


def parse_state(body):
    """Whether the game is paused, the output text and the message text of an
    interpreter-state reply to flags 0 with no code running."""
    command, paused = struct.unpack_from("<II", body, 0)
    assert command == 11
    if not paused:
        return False, "", ""
    at = 8 + 4 + 8  # memory in use, the zero word
    (frame,) = struct.unpack_from("<Q", body, at)
    assert frame == 0xFFFFFFFFFFFFFFFF
    at += 8 + 4  # no frame, no globals
    output, at = state_text_at(body, at)
    at += 24 + 4 + 4 + 4  # the ds counts, no instances, no render state, the table section
    message, at = state_text_at(body, at)
    assert at == len(body)
    return True, output, message


def text_at(body, at):
    (n,) = struct.unpack_from("<I", body, at)
    return body[at + 4:at + 3 + n].decode(errors="replace"), at + 4 + n


def watch_value(body, at, kind):
    """A watch reply's value of that kind at `at` as text, and where the next item starts."""
    kind_only = kind & 0x0FFFFFFF
    if kind_only in (0, 13):
        return "%g" % struct.unpack_from("<d", body, at)[0], at + 8
    if kind_only == 1:
        end = body.index(b"\0", at)
        return body[at:end].decode(errors="replace"), end + 1
    if kind_only == 7:
        return "%d" % struct.unpack_from("<i", body, at)[0], at + 4
    return "?", len(body)


def read_names(body, first_format):
    """The 'FUNC' chunk of a game-structure message body (after its command id)."""
    at = 4 + 12  # 'VER_', the format version, the platform
    tag, count = struct.unpack_from("<II", body, at)
    assert tag == 0x434F4445  # CODE
    at += 8
    for _ in range(count):
        _, at = text_at(body, at + 4)
        (size,) = struct.unpack_from("<I", body, at)
        at += 4 + (size + 3) // 4 * 4
    tag, count = struct.unpack_from("<II", body, at)
    assert tag == 0x4F424A5F  # OBJ_
    at += 8
    for _ in range(count):
        _, at = text_at(body, at + 24)
        for _ in range(15):
            (events,) = struct.unpack_from("<I", body, at)
            at += 4
            for _ in range(events):
                _, at = text_at(body, at + 16)
    tag, count = struct.unpack_from("<II", body, at)
    assert tag == 0x53435254  # SCRT
    at += 8
    for _ in range(count):
        (index,) = struct.unpack_from("<i", body, at)
        _, at = text_at(body, at + (20 if index >= 0 else 4))
    tag, count = struct.unpack_from("<II", body, at)
    assert tag == 0x46554E43  # FUNC
    at += 8
    for _ in range(count):
        _, at = text_at(body, at)
    got = {"functions": count, "variables": "-", "first": "-", "table": "-", "strings": "-"}
    if first_format:
        (count,) = struct.unpack_from("<I", body, at)
        at += 4
        names = []
        for _ in range(count):
            name, at = text_at(body, at)
            names.append(name)
        got["variables"] = count
        got["first"] = names[0] if names else ""
    for key in ("globals", "instance"):
        (count,) = struct.unpack_from("<I", body, at)
        at += 4
        ids = []
        for _ in range(count):
            ids.append(struct.unpack_from("<i", body, at)[0])
            _, at = text_at(body, at + 4)
        got[key] = "%d%s" % (count, "".join(":%d" % i for i in ids[:1]))
    (count,) = struct.unpack_from("<I", body, at)
    at += 4
    for _ in range(count):
        _, at = text_at(body, at)
        (locals_,) = struct.unpack_from("<I", body, at)
        at += 4
        for _ in range(locals_):
            _, at = text_at(body, at + 4)
    got["bodies"] = count
    if first_format:
        table, count = struct.unpack_from("<QI", body, at)
        at += 12
        strings = []
        for _ in range(count):
            string, at = text_at(body, at)
            strings.append(string)
        got["table"] = 1 if table else 0
        got["strings"] = "%d:%s" % (count, "|".join(strings))
    (tag,) = struct.unpack_from("<I", body, at)
    got["next"] = struct.pack(">I", tag).decode()
    return ("names functions=%(functions)s variables=%(variables)s first=%(first)s globals=%(globals)s "
            "instance=%(instance)s bodies=%(bodies)s table=%(table)s strings=%(strings)s next=%(next)s" % got)


PING_SOCKET = None


def pings_within(seconds, stop_after=None):
    """The arrival times and texts of the framed pings that arrive within the time (or until
    stop_after of them have come)."""
    got = []
    deadline = time.time() + seconds
    while time.time() < deadline and (stop_after is None or len(got) < stop_after):
        PING_SOCKET.settimeout(max(0.01, deadline - time.time()))
        try:
            data = PING_SOCKET.recv(2048)
        except socket.timeout:
            break
        magic, size, length = struct.unpack_from("<III", data, 0)
        assert magic == 0xDEADC0DE and size == 12 and len(data) == 12 + length
        got.append((time.time(), data[12:].decode()))
    return got


def listen_for_pings(port):
    global PING_SOCKET
    PING_SOCKET = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    PING_SOCKET.bind(("127.0.0.1", port))
    # The game may take a while to start on a busy machine: the 1.5 seconds count from its
    # first ping. Two datagrams read back to back after this peer was held up arrive together,
    # so the spacing is judged on average over the whole run.
    got = pings_within(10, stop_after=1)
    if got:
        got += pings_within(1.5)
    apart = len(got) >= 2 and (got[-1][0] - got[0][0]) / (len(got) - 1) >= 0.45
    say("pings text=%s apart=%d" % (got[0][1] if got else "", 1 if apart else 0))


def connect(port):
    deadline = time.time() + 10
    while True:
        try:
            conn = socket.create_connection(("127.0.0.1", port))
            break
        except OSError:
            if time.time() > deadline:
                raise
            time.sleep(0.02)
    say("tcp")
    assert read_exactly(conn, len(GREETING)) == GREETING
    conn.sendall(ANSWER)
    read_exactly(conn, REPLY_SIZE)
    return conn


def main():
    port = int(sys.argv[1])
    scenario = sys.argv[2]
    args = sys.argv[3:]
    say(0)
    if scenario == "ping":
        listen_for_pings(port)
    conn = connect(port)
    say("connected")
    if scenario == "status":
        status(conn, int(args[0]))
    elif scenario == "resume":
        status(conn, int(args[0]))
        # In one write: the game answers the status before it starts on the resume.
        conn.sendall(request(4) + request(9, struct.pack("<I", 0)) + status_request(int(args[0]) + 1))
        report_status(conn)
    elif scenario == "resumehold":
        status(conn, int(args[0]))
        conn.sendall(request(4) + request(9, struct.pack("<I", 0)) + status_request(int(args[0]) + 1))
        report_status(conn)
        hold_until_closed(conn)
    elif scenario == "ping":
        is_paused(conn)  # the handshake is done on the game's side too
        PING_SOCKET.setblocking(False)
        try:
            while True:
                PING_SOCKET.recv(2048)  # pings sent before the handshake
        except BlockingIOError:
            pass
        PING_SOCKET.setblocking(True)
        say("after=%d" % len(pings_within(0.8)))
        conn.sendall(request(4))
    elif scenario == "output":
        for echo in (1, 2):
            time.sleep(0.5)
            conn.sendall(request(1, struct.pack("<Ii", echo, 0)))
            say("output=" + parse_status(read_reply(conn), 4, True).replace("\n", "|"))
    elif scenario == "batch":
        conn.sendall(request(19, struct.pack("<iIiI", 2, 1, 0, 0) + struct.pack("<ii", 11, 0)))
        got = replies_within(conn, 1.0)
        command, n, first = struct.unpack_from("<III", got[0], 0)
        assert command == 19
        _, _, count, _ = parse_status(got[0], 12)
        say("batch replies=%d n=%d first=%d" % (len(got), n, first))
    elif scenario == "buffer":
        conn.sendall(request(16, struct.pack("<iiI", 1, int(args[0]), int(args[1]))))
        body = read_reply(conn)
        command, n, index, size, kind, align, pos, offset, count = struct.unpack_from("<IIIIIIIII", body, 0)
        assert len(body) == 36 + count
        say("buffer index=%d size=%d offset=%d count=%d" % (index, size, offset, count))
    elif scenario == "unknown":
        conn.sendall(request(5))
        status(conn, 1)
        say("synced")
    elif scenario == "structure":
        conn.sendall(request(2))
        body = read_reply(conn)
        (command,) = struct.unpack_from("<I", body, 0)
        assert command == 2
        # Each chunk tag is a little-endian u32 of four letters; list them in order.
        tags = []
        for name in (b"CODE", b"OBJ_", b"SCRT", b"FUNC", b"CCOD", b"TMLN"):
            at = body.find(name[::-1])
            tags.append((at, name.decode()))
        (version,) = struct.unpack_from("<I", body, 8)  # after the command id and 'VER_'
        # The first room of 'CCOD': its name and creation code index ("none" without one).
        at = body.find(b"CCOD"[::-1]) + 4
        (rooms,) = struct.unpack_from("<I", body, at)
        first = ""
        if rooms:
            name, at = text_at(body, at + 4)
            (code,) = struct.unpack_from("<I", body, at)
            first = " first=%s:%s" % (name, "none" if code == 0xFFFFFFFF else code)
        # Per object of 'OBJ_': its name and the number of events it defines itself.
        at = body.find(b"OBJ_"[::-1]) + 4
        (count,) = struct.unpack_from("<I", body, at)
        at += 4
        objects = []
        for _ in range(count):
            name, at = text_at(body, at + 24)
            own = 0
            for _ in range(15):
                (events,) = struct.unpack_from("<I", body, at)
                at += 4
                own += events
                for _ in range(events):
                    _, at = text_at(body, at + 16)
            objects.append("%s:%d" % (name, own))
        say("tags " + ",".join(t for a, t in sorted(tags) if a >= 0) + " version=%d rooms=%d%s objects=%s" %
            (version, rooms, first, ",".join(objects)))
    elif scenario == "names":
        conn.sendall(request(2))
        body = read_reply(conn)
        assert struct.unpack_from("<I", body, 0)[0] == 2
        say(read_names(body, args[0] == "1"))
    elif scenario == "pausestep":
        conn.sendall(request(3))
        conn.sendall(request(6, struct.pack("<I", 0)))
        say("sent")
        replies_within(conn, 5.0)
    elif scenario == "quit":
        conn.sendall(request(20))
        status(conn, 5)
        say("alive")
        # The runner looks at its server after reading this line: the close waits so that the
        # runner's service cannot see it first.
        time.sleep(1.0)
        conn.close()
    elif scenario == "state":
        output = ""
        while True:
            conn.sendall(request(11, struct.pack("<i", 0)))
            paused, out, message = parse_state(read_reply(conn))
            output += out
            if paused:
                break
            time.sleep(0.005)
        say("state output=%s message=%s" % (output.replace("\r\n", "|").replace("\n", "|"),
                                            message.replace("\r\n", "|").replace("\n", "|")))
        conn.sendall(request(4))
    elif scenario == "step":
        set_breakpoint(conn, int(args[0]))
        report_stop(conn)
        conn.sendall(request(6, struct.pack("<I", int(args[1]))))
        report_stop(conn)
        conn.sendall(request(4))
        is_paused(conn)
    elif scenario == "breakpoints":
        addresses = [int(a) for a in args]
        fields = struct.pack("<I", len(addresses))
        for address in addresses:
            fields += struct.pack("<QII", address, 1, 0)
        conn.sendall(request(9, fields))
        is_paused(conn)
        say("armed")
        replies_within(conn, 10.0)  # connected, so that the breakpoints stay, until the test ends
    elif scenario == "datastructure":
        conn.sendall(request(13, struct.pack("<IIii", 1, int(args[0]), int(args[1]), int(args[2]))))
        body = read_reply(conn)
        command, n, kind, index, start = struct.unpack_from("<IIIii", body, 0)
        assert command == 13 and n == 1
        words = [str(w) for w in struct.unpack_from("<%dI" % min(3, (len(body) - 20) // 4), body, 20)]
        say("ds kind=%d index=%d start=%d words=%s" % (kind, index, start, ",".join(words)))
    elif scenario == "condition":
        set_breakpoint(conn, int(args[0]), bytes.fromhex(args[1]))
        deadline = time.time() + 1.0
        stopped = False
        while time.time() < deadline and not stopped:
            stopped = is_paused(conn)
            time.sleep(0.005)
        if stopped:
            conn.sendall(request(4))
        say("stopped" if stopped else "ran")
    elif scenario == "watch":
        conn.sendall(request(10, struct.pack("<II", 1, 7) + bytes.fromhex(args[0])))
        body = read_reply(conn)
        command, n, watch, kind = struct.unpack_from("<IIII", body, 0)
        assert command == 10 and n == 1
        value, _ = watch_value(body, 16, kind)
        say("watch id=%d kind=%d value=%s" % (watch, kind, value))
    elif scenario == "watches":
        fields = struct.pack("<I", len(args))
        for i, expression in enumerate(args):
            fields += struct.pack("<I", i + 1) + bytes.fromhex(expression)
        conn.sendall(request(10, fields))
        body = read_reply(conn)
        command, n = struct.unpack_from("<II", body, 0)
        assert command == 10
        say("watches n=%d" % n)
        at = 8
        for _ in range(n):
            watch, kind = struct.unpack_from("<II", body, at)
            value, at = watch_value(body, at + 8, kind)
            say("watch id=%d kind=%d value=%s" % (watch, kind, value))
    elif scenario == "pixels":
        items = [tuple(int(v) for v in a.split(":")) for a in args]
        fields = struct.pack("<i", len(items)) + b"".join(struct.pack("<iI", i, t) for i, t in items)
        conn.sendall(request(18, fields))
        body = read_reply(conn)
        command, n = struct.unpack_from("<II", body, 0)
        assert command == 18
        say("pixels n=%d" % n)
        at = 8
        for _ in range(n):
            (texture,) = struct.unpack_from("<i", body, at)
            at += 4
            if texture == -1:
                say("missing")
                continue
            surface, width, height, count = struct.unpack_from("<iIII", body, at)
            at += 16
            pixels = body[at:at + count]
            at += count
            say("texture=%d surface=%d size=%dx%d bytes=%d first=%s last=%s"
                % (texture, surface, width, height, count, pixels[:4].hex(), pixels[-4:].hex()))
        assert at == len(body)
    elif scenario == "hold":
        hold_until_closed(conn)
    elif scenario == "short":
        conn.sendall(struct.pack("<III", MAGIC, 44, 12))
        status(conn, 9)
    conn.close()


if __name__ == "__main__":
    main()
