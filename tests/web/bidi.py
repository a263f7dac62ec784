"""A small WebDriver BiDi client (the W3C protocol over a WebSocket), enough to drive Debian's
firefox-esr without geckodriver: commands, their results, and the events the browser sends.

Needs websocket-client (Debian package python3-websocket). Firefox refuses a handshake that
carries an Origin header, so none is sent.
"""

import json
import threading


class Error(Exception):
    pass


class Connection:
    """One WebSocket to the browser's BiDi server; a thread of its own reads what comes."""

    def __init__(self, url, limit):
        import websocket

        self.limit = limit
        self.socket = websocket.create_connection(url, timeout=limit, suppress_origin=True)
        # Reads block until a message comes; the socket's timeout is for the handshake alone.
        self.socket.settimeout(None)
        self.sending = threading.Lock()
        self.changed = threading.Condition()
        self.next_id = 0
        self.results = {}
        self.handlers = {}
        self.closed = None
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        try:
            while True:
                text = self.socket.recv()
                if not text:
                    raise Error("the browser closed the connection")
                message = json.loads(text)
                if "id" in message and message["id"] is not None:
                    with self.changed:
                        self.results[message["id"]] = message
                        self.changed.notify_all()
                elif message.get("type") == "event":
                    handler = self.handlers.get(message.get("method"))
                    if handler:
                        handler(message.get("params", {}))
        except Exception as error:  # the socket's end, however it came
            with self.changed:
                self.closed = error
                self.changed.notify_all()

    def on(self, event, handler):
        """Calls handler(params) for each such event (the session must subscribe to it)."""
        self.handlers[event] = handler

    def command(self, method, params, limit=None):
        """Sends the command and returns its result; raises Error where the browser answers with
        an error or gives no answer within the limit."""
        with self.sending:
            self.next_id += 1
            number = self.next_id
            self.socket.send(json.dumps({"id": number, "method": method, "params": params}))
        with self.changed:
            answered = self.changed.wait_for(
                lambda: number in self.results or self.closed is not None,
                timeout=limit or self.limit)
            if not answered:
                raise Error("%s got no answer within %d s" % (method, limit or self.limit))
            if number not in self.results:
                raise Error("%s: the connection ended (%s)" % (method, self.closed))
            message = self.results.pop(number)
        if message.get("type") == "error":
            raise Error("%s: %s: %s" % (method, message.get("error"), message.get("message")))
        return message.get("result", {})

    def close(self):
        try:
            self.socket.close()
        except Exception:
            pass
