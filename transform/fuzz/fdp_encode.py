"""Writes inputs for fuzz targets that read them with libFuzzer's
FuzzedDataProvider: integers are taken from the end of the input, most
significant byte first, and strings from the front, ended by a backslash and
another character.  Calls are made in the order the target consumes."""


class Input:
    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()  # in the order consumed

    def int_range(self, lo, hi, value):
        """ConsumeIntegralInRange(lo, hi) giving value."""
        assert lo <= value <= hi
        span, used = hi - lo, 0
        while used < 8 and (span >> (8 * used)) > 0:
            used += 1
        r = value - lo
        for i in reversed(range(used)):
            self.back.append((r >> (8 * i)) & 0xFF)
        return self

    def integral(self, bits, signed, value):
        """ConsumeIntegral<T>() of a T of that many bits giving value."""
        lo = -(1 << (bits - 1)) if signed else 0
        return self.int_range(lo, lo + (1 << bits) - 1, value)

    def boolean(self, value):
        return self.integral(8, False, 1 if value else 0)

    def string(self, text):
        """ConsumeRandomLengthString of fewer than its maximum bytes."""
        for b in text:
            self.front += b"\\\\" if b == 0x5C else bytes([b])
        self.front += b"\\."
        return self

    def data(self):
        return bytes(self.front) + bytes(reversed(self.back))
