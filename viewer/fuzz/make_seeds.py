#!/usr/bin/env python3
"""Writes the seed corpora of the viewer's fuzz targets: data files for
viewer_fuzz_data_file (data_file_corpus/) and viewer_fuzz_data_blocks
(data_blocks_corpus/), and message sequences for viewer_fuzz_window
(window_corpus/).  The order of the fields of a message
sequence follows one_message() in fuzz_window.cpp."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "transform", "fuzz"))
from fdp_encode import Input  # noqa: E402

DATA_FILES = {
    "example": b"4\n0.5\n1\n-2.25\n3e-1\n",
    "several-per-line": b"4 0.5 1\n-2.25\t3e-1",
    "blank-lines-crlf": b"\r\n4\r\n\r\n0.5\r\n1\r\n \t\r\n-2.25\r\n3e-1\r\n",
    "more-than-count": b"2\n0.5\n1\n-2.25\n",
    "count-zero": b"0\n",
    "count-minus-zero": b"-0\n",
    "count-minus-one": b"-1\n",
    "count-beyond-32-bits": b"2147483648\n1\n",
    "count-int-min": b"-2147483648\n",
    "count-beyond-heap": b"20000000\n1\n2\n",
    "leading-zeros": b"+0003\n7 8 9",
    "ends-early": b"3\n1\n2\n",
    "decimal-comma": b"3\n0,5\n1\n2\n",
    "not-a-number": b"2\n1\nx\n",
    "empty": b"",
    "no-count": b"abc\n1\n",
    "exponent-without-digits": b"2\n1e\n5\n",
    "hex-without-digits": b"3\n0x.\n0x5\n-0x1p\n",
    "nan-inf-hex-values": b"5\nnan\ninf\n-INFINITY\n0x1.8p1\n1e-45\n",
    "nan-payload": b"2\nnan(12)\n3\n",
    "huge-values": b"3\n1e39\n-3.4e38\n1e-50\n",
    "nul-byte": b"3\n1\n\x002\n3\n",
    "count-then-point": b"3.5\n1\n2\n",
    # Eleven digits whose first ten are 2^31: beyond 32 bits, not a count.
    "count-eleven-digits-minus": b"-21474836483\n1\n",
    # A count followed by something other than white space.
    "count-then-letter": b"3x 1 2 3\n",
    "count-then-nul": b"0\x00",
    # Forms the C libraries read apart: the reader reads them as glibc does.
    "hex-point-exponent": b"2\n0x.p1\n7\n",
    "hex-exponent-only": b"2\n0xp1 0x.8p1\n",
    # An exponent that wraps to 1 where its digits are not capped.
    "exponent-2-to-64-plus-1": b"2\n1e18446744073709551617\n1e-18446744073709551617\n",
}

# Operation numbers of fuzz_window.cpp.
(OPEN, OPEN_GENERATED, CANCEL, OPEN_MISSING, COMMAND, ANY_COMMAND, SIZE, SCROLL,
 MOUSE_MOVE, BUTTON_DOWN, BUTTON_UP, PAINT, FAIL_ALLOCATION, OTHER_MESSAGE,
 MODAL_MESSAGES, DESTROY, EXIT, WHEEL, KEY, DROP, COMMAND_LINE) = range(21)
LAST = COMMAND_LINE
HARTLEY, POWER, PHASE = 2, 3, 4
HUGE = "huge"
# Sources of a given file, and the keys the harness picks from, in order.
RAW, GENERATED, MISSING = range(3)
LEFT, RIGHT, PAGE_UP, PAGE_DOWN, HOME, END = 0x25, 0x27, 0x21, 0x22, 0x24, 0x23
PLUS, ADD, MINUS, SUBTRACT, ZERO, NUMPAD_ZERO = 0xBB, 0x6B, 0xBD, 0x6D, 0x30, 0x60
HANDLED_KEYS = [LEFT, RIGHT, PAGE_UP, PAGE_DOWN, HOME, END,
                PLUS, ADD, MINUS, SUBTRACT, ZERO, NUMPAD_ZERO]
NOTCH, SHIFT, CONTROL = 120, 0x0004, 0x0008


class Sequence:
    def __init__(self):
        self.i = Input()

    def op(self, n):
        self.i.int_range(0, LAST, n)
        return self

    def open_text(self, text):
        self.op(OPEN)
        self.i.string(text)
        return self

    def open_values(self, values, count=None, short=False):
        """A generated file of these values (count: a small count, or HUGE)."""
        self.op(OPEN_GENERATED)
        return self.generated(values, count, short)

    def generated(self, values, count=None, short=False):
        if count == HUGE:
            self.i.int_range(0, 4, 3)
            return self
        n = len(values) + (1 if short else 0)
        self.i.int_range(0, 4, 2).int_range(0, 3000, n)
        if n > 0:
            self.i.boolean(short)
        for v in values:
            self.i.integral(16, True, v).int_range(0, 3, 0)
        return self

    def given(self, op, source, text=None, values=None, count=None):
        """A file dropped (op DROP) or on the command line (COMMAND_LINE):
        raw text, generated values, or missing."""
        self.op(op).i.int_range(0, 2, source)
        if source == RAW:
            self.i.string(text)
        elif source == GENERATED:
            self.generated(values, count)
        return self

    def wheel(self, delta, horizontal=False, keys=0, x=0):
        """x: the pointer's screen column (the client area starts at 0)."""
        self.op(WHEEL).i.boolean(horizontal).integral(16, False, keys)
        self.i.integral(16, True, delta).integral(32, False, 0).integral(16, True, x)
        return self

    def key(self, code, ctrl=False):
        self.op(KEY)
        if code in HANDLED_KEYS:
            self.i.boolean(True).int_range(0, len(HANDLED_KEYS) - 1, HANDLED_KEYS.index(code))
        else:
            self.i.boolean(False).integral(32, False, code)
        self.i.boolean(ctrl)
        return self

    def command(self, c):
        self.op(COMMAND).i.int_range(0, 4, c)
        return self

    def any_command(self, c):
        self.op(ANY_COMMAND).i.integral(64, False, c)
        return self

    def size(self, width, height):
        self.op(SIZE)
        for e in (width, height):
            self.i.int_range(0, 3, 3).integral(16, False, e)
        return self

    def scroll(self, code, thumb=0, full=None):
        self.op(SCROLL).i.int_range(0, 15, code).integral(16, False, thumb)
        self.i.boolean(full is not None).integral(32, True, full or 0).integral(32, False, 0)
        return self

    def mouse(self, op, y, x=10):
        self.op(op).i.integral(16, False, x).integral(16, False, y)
        return self

    def fail(self, k):
        self.op(FAIL_ALLOCATION).i.int_range(1, 3, k)
        return self

    def other(self, msg, wparam=0, lparam=0):
        self.op(OTHER_MESSAGE).i.integral(16, False, msg)
        self.i.integral(64, False, wparam).integral(64, True, lparam)
        return self

    def modal(self, in_dialog, kinds):
        """kinds: 'paint', 'size', ('mouse', y), ('scroll', code), 'close',
        'destroy', 'drop', ('zoom', in, x): a notch of Ctrl with the wheel."""
        self.op(MODAL_MESSAGES).i.boolean(in_dialog).int_range(0, 4, len(kinds))
        plain = {"paint": 0, "size": 1, "close": 4, "destroy": 5, "drop": 6}
        for k in kinds:
            if k in plain:
                self.i.int_range(0, 7, plain[k])
            elif k[0] == "mouse":
                self.i.int_range(0, 7, 2).integral(16, False, k[1])
            elif k[0] == "zoom":
                self.i.int_range(0, 7, 7).boolean(k[1]).integral(16, False, k[2])
            else:
                self.i.int_range(0, 7, 3).int_range(0, 15, k[1])
        return self

    def data(self):
        return self.i.data()


def ramp(n):
    return [((k * 37) % 200) - 100 for k in range(n)]


def window_seeds():
    s = {}
    q = Sequence().open_values(ramp(40)).size(20, 200).op(PAINT)
    for c in (HARTLEY, POWER, PHASE):
        q.command(c).op(PAINT)
    q.scroll(3).scroll(1).scroll(5, 7).op(PAINT)
    # the bar takes 17 of the 200 rows: the splitter lies at 91.5
    q.mouse(MOUSE_MOVE, 91).mouse(BUTTON_DOWN, 91).mouse(MOUSE_MOVE, 150).op(PAINT)
    q.op(BUTTON_UP).mouse(MOUSE_MOVE, 20).op(EXIT)
    s["session"] = q

    q = Sequence()
    for c in (HARTLEY, POWER, PHASE):
        q.command(c)
    q.op(PAINT).scroll(1).scroll(3).mouse(MOUSE_MOVE, 100).mouse(BUTTON_DOWN, 100)
    q.op(CANCEL).command(HARTLEY).op(PAINT).op(DESTROY)
    s["before-any-file"] = q

    q = Sequence().open_text(b"4\n0.5\n1\n-2.25\n3e-1\n").size(0, 0).op(PAINT)
    q.size(65535, 65535).op(PAINT).size(2, 100)
    for code in range(16):
        q.scroll(code, 65535)
    q.op(PAINT).op(DESTROY)
    s["sizes-and-scroll-codes"] = q

    q = Sequence().open_text(b"0\n").op(PAINT)
    for c in (HARTLEY, POWER, PHASE):
        q.command(c)
    q.scroll(5, 3).scroll(3).size(1, 1).op(PAINT).mouse(MOUSE_MOVE, 0)
    s["no-samples"] = q

    s["count-beyond-heap"] = Sequence().open_values([], count=HUGE)
    s["negative-count"] = Sequence().open_values(ramp(3)).open_text(b"-1\n")
    s["vanished-file"] = Sequence().open_values(ramp(10)).op(PAINT).op(OPEN_MISSING)
    s["samples-allocation-fails"] = Sequence().open_values(ramp(4)).fail(1).open_values(ramp(10))
    s["display-allocation-fails"] = Sequence().open_values(ramp(4)).fail(2).open_values(ramp(10))

    q = Sequence().open_values(ramp(16)).fail(1).command(HARTLEY).op(PAINT)
    q.fail(1).command(POWER).fail(1).command(PHASE).op(PAINT)
    s["transform-allocation-fails"] = q

    q = Sequence().open_values(ramp(8)).size(4, 200).op(PAINT)
    q.modal(True, ["paint", "size", ("mouse", 100), ("scroll", 1)]).modal(False, ["paint"])
    q.open_values(ramp(12)).open_text(b"3\n1\nx\n").op(CANCEL).op(PAINT)
    s["modal-loops"] = q

    # The window closed from outside while the dialog is up, after a load,
    # whether the dialog then cancels or chooses; and destroyed inside the
    # box of a malformed file.
    q = Sequence().open_values(ramp(3)).op(PAINT).modal(True, ["close", "paint"]).op(CANCEL)
    s["closed-inside-the-dialog"] = q
    q = Sequence().open_values(ramp(3)).modal(True, ["destroy", ("mouse", 5)])
    s["destroyed-inside-the-dialog"] = q.open_values(ramp(7))
    q = Sequence().open_values(ramp(3)).modal(False, ["destroy", "paint"]).open_text(b"3\n1\nx\n")
    s["destroyed-inside-a-box"] = q

    q = Sequence().open_values(ramp(500)).size(100, 200).op(PAINT)
    q.scroll(3).scroll(3).scroll(3).scroll(5, 450)
    q.open_values(ramp(5)).scroll(1).scroll(3).scroll(5, 300).scroll(5, 0, full=-7)
    q.scroll(5, 0, full=1 << 30).op(PAINT)
    s["smaller-file-after-scrolling"] = q

    q = Sequence().open_values(ramp(10)).size(100, 0).op(PAINT)
    q.mouse(MOUSE_MOVE, 0).mouse(BUTTON_DOWN, 0).mouse(MOUSE_MOVE, 1).op(PAINT)
    q.mouse(MOUSE_MOVE, 0).op(PAINT).op(BUTTON_UP).size(100, 200).op(PAINT)
    q.mouse(MOUSE_MOVE, 65535).mouse(BUTTON_DOWN, 65535)
    s["drag-in-no-height"] = q

    q = Sequence().open_values(ramp(6)).other(0x0100, 0x41).other(0x0020, 1, 1 << 40)
    q.any_command(5).any_command(1 << 32).any_command(0xFFFFFFFFFFFFFFFF).op(PAINT)
    s["other-messages"] = q

    q = Sequence().open_text(b"3\n1e30\n1.0000001e30\n1e30\n").size(100, 65535).op(PAINT)
    q.open_text(b"4\n5\n5\n5\n5\n").op(PAINT).command(POWER).op(PAINT).command(PHASE).op(PAINT)
    s["nearly-constant-and-constant"] = q

    # The wheel at both ends in both directions, whole and part notches,
    # Shift, the horizontal wheel and the extreme turns.
    q = Sequence().open_values(ramp(500)).size(100, 200).op(PAINT)
    q.wheel(NOTCH).wheel(-NOTCH).wheel(-NOTCH, keys=SHIFT).wheel(NOTCH // 2).wheel(NOTCH // 2)
    q.wheel(3 * NOTCH, horizontal=True).wheel(-60, horizontal=True).wheel(-60, horizontal=True)
    q.wheel(-32768).op(PAINT).wheel(-NOTCH).wheel(32767, horizontal=True).op(PAINT)
    q.wheel(32767).wheel(-1).wheel(NOTCH).op(PAINT)
    s["wheel-both-ways-at-both-ends"] = q

    q = Sequence().open_values(ramp(300)).size(100, 200).op(PAINT)
    for code in (LEFT, PAGE_UP, HOME, RIGHT, PAGE_DOWN, PAGE_DOWN, LEFT, END, RIGHT, PAGE_DOWN):
        q.key(code)
    q.op(PAINT).key(0x26).key(0x41).key(0).key(0xFFFFFFFF).key(0x100 | HOME).key(HOME).op(PAINT)
    s["keys-at-both-ends"] = q

    q = Sequence().wheel(-NOTCH).wheel(NOTCH, horizontal=True).key(END).key(RIGHT).op(CANCEL)
    q.wheel(-5 * NOTCH).key(PAGE_DOWN).key(END).open_text(b"0\n").wheel(NOTCH).key(END)
    s["wheel-and-keys-with-no-file"] = q

    # Zooming with Ctrl and the wheel about pointers inside and outside the
    # client area, out to the whole file and in to sixteen columns a sample,
    # with the keys of both keyboards, scrolling and resizing between.
    q = Sequence().open_values(ramp(2500)).size(100, 200).op(PAINT)
    q.wheel(-NOTCH, keys=CONTROL, x=50).op(PAINT).wheel(-3 * NOTCH, keys=CONTROL, x=99)
    q.wheel(-NOTCH // 2, keys=CONTROL, x=-5).wheel(-NOTCH // 2, keys=CONTROL, x=500).op(PAINT)
    q.wheel(-32768, keys=CONTROL | SHIFT).op(PAINT).key(END).key(LEFT).scroll(3).op(PAINT)
    q.size(30, 200).wheel(-NOTCH, keys=CONTROL).op(PAINT).size(300, 200).op(PAINT)
    q.key(ZERO, ctrl=True).op(PAINT).key(PLUS, ctrl=True).key(ADD, ctrl=True).op(PAINT)
    q.wheel(32767, keys=CONTROL, x=40).op(PAINT).key(END).scroll(5, 0, full=1 << 30).op(PAINT)
    q.key(MINUS, ctrl=True).key(SUBTRACT, ctrl=True).key(PLUS).key(NUMPAD_ZERO, ctrl=True)
    q.key(RIGHT, ctrl=True).op(PAINT).size(0, 200).op(PAINT).wheel(-NOTCH, keys=CONTROL)
    q.command(POWER).op(PAINT).open_values(ramp(64)).op(PAINT).key(MINUS, ctrl=True).op(PAINT)
    s["zoom-wheel-and-keys"] = q
    # Ctrl with the wheel from inside the dialog (no lower pane: nothing) and
    # inside the box of a refused dropped file.
    q = Sequence().open_values(ramp(3000)).size(50, 200).op(PAINT)
    q.modal(True, [("zoom", False, 10), "paint"]).op(CANCEL)
    q.modal(False, [("zoom", False, 40), ("zoom", False, 0), "paint", ("zoom", True, 25)])
    q.given(DROP, RAW, text=b"3\n1\nx\n").op(PAINT)
    s["zoom-inside-modal-loops"] = q
    # Zooming with no file, an empty one and a single sample.
    q = Sequence().wheel(-NOTCH, keys=CONTROL).key(MINUS, ctrl=True).open_text(b"0\n")
    q.wheel(-NOTCH, keys=CONTROL).key(PLUS, ctrl=True).op(PAINT).open_text(b"1\nnan\n")
    q.wheel(4 * NOTCH, keys=CONTROL).op(PAINT).key(MINUS, ctrl=True).op(PAINT).key(END)
    s["zoom-with-few-samples"] = q

    q = Sequence().given(DROP, GENERATED, values=ramp(30)).op(PAINT).scroll(3)
    q.given(DROP, RAW, text=b"3\n1\nx\n").given(DROP, MISSING).op(PAINT)
    q.given(DROP, GENERATED, count=HUGE).given(DROP, RAW, text=b"2\n7\n8\n").op(PAINT)
    s["dropped-files"] = q
    s["dropped-count-beyond-heap"] = Sequence().given(DROP, GENERATED, count=HUGE)
    s["dropped-negative-count"] = Sequence().open_values(ramp(3)).given(DROP, RAW, text=b"-1\n")

    s["command-line-file"] = Sequence().given(COMMAND_LINE, GENERATED, values=ramp(50)).op(
        PAINT).key(END).wheel(NOTCH).op(PAINT)
    s["command-line-malformed"] = Sequence().given(COMMAND_LINE, RAW, text=b"2\n1\n").op(PAINT)
    q = Sequence().given(COMMAND_LINE, MISSING).op(PAINT).given(COMMAND_LINE, MISSING)
    s["command-line-missing"] = q.given(DROP, GENERATED, values=ramp(5))

    # Drops that arrive while the dialog or a box is up are released untaken.
    q = Sequence().open_values(ramp(4)).modal(True, ["drop", "paint", "drop"]).open_values(ramp(9))
    q.modal(False, ["drop"]).open_text(b"3\n1\nx\n").given(DROP, RAW, text=b"1\n")
    q.modal(True, ["drop"]).op(CANCEL).given(DROP, GENERATED, values=ramp(6))
    s["drops-inside-the-dialog-and-boxes"] = q
    q = Sequence().open_values(ramp(3)).modal(False, ["drop", "destroy", "drop"])
    s["destroyed-inside-a-dropped-file-box"] = q.given(DROP, MISSING)
    # A drop arriving in the memory box of a dropped file whose copy for the
    # lower pane (its third allocation) is refused.
    q = Sequence().open_values(ramp(3)).modal(False, ["drop"]).fail(3)
    s["drop-inside-a-memory-box"] = q.given(DROP, GENERATED, values=ramp(8))

    return s


def write(folder, files):
    path = os.path.join(HERE, folder)
    os.makedirs(path, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


def main():
    write("data_file_corpus", DATA_FILES)
    # The same files for viewer_fuzz_data_blocks, each after a byte that puts
    # the end of the reader's first block 0 to 6 bytes past its first sample.
    write("data_blocks_corpus",
          {name: bytes([k % 7]) + text for k, (name, text) in enumerate(DATA_FILES.items())})
    write("window_corpus", {k: v.data() for k, v in window_seeds().items()})


if __name__ == "__main__":
    main()
